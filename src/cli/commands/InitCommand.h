// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "init": makes a home folder from the installed defaults and creates its databases.
class InitCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("init"); }
    QString summary() const override;
    QString usage() const override;
    bool needsHome() const override { return false; }
    int run(CliContext& context, const QStringList& arguments) override;
};
