// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "link-test": job 1, the link test and its report.
class LinkTestCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("link-test"); }
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;
};
