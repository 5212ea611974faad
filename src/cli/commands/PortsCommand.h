// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "ports": the serial ports of this machine with their stable names.
class PortsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("ports"); }
    QString summary() const override;
    QString usage() const override;
    bool needsHome() const override { return false; }
    int run(CliContext& context, const QStringList& arguments) override;
};
