// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// plu: the PLU catalogue of the current scale (table PLU of the main database):
/// import, export, check, download, upload, rebuild. Each subcommand is a small class of
/// PluCommand.cpp; this one picks it by the first word.
class PluCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("plu"); }
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;
};
