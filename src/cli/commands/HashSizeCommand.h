// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "hash-size": job 6 through getEcrHashSize, the scale's hash-table sizes.
class HashSizeCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("hash-size"); }
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;
};
