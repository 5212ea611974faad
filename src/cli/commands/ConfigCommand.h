// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "config get|set": reads and writes rows of the Config table.
class ConfigCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("config"); }
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;
};
