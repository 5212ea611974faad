// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// table: one settings table of the current scale (clerk, dept, division, promoter,
/// default1, default2): export and import as CSV, download to the scale, upload from it.
/// Each subcommand is a small class of TableCommand.cpp; this one picks it by the first word.
class TableCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("table"); }
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;
};
