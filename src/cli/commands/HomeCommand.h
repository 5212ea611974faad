// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "home": where the home folder is, whether it is usable, and its main database.
class HomeCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("home"); }
    QString summary() const override;
    QString usage() const override;
    bool needsHome() const override { return false; }
    int run(CliContext& context, const QStringList& arguments) override;
};
