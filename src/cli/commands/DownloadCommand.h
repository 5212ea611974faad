// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "download": job 3, files to the scale.
class DownloadCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("download"); }
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;
};
