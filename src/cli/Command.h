// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class CliContext;

/// One command of scaledesk-cli.
class Command
{
public:
    virtual ~Command() = default;
    /// The word that selects the command.
    virtual QString name() const = 0;
    /// One line for the command list of --help.
    virtual QString summary() const = 0;
    /// Usage lines shown by "scaledesk-cli help NAME".
    virtual QString usage() const = 0;
    /// Whether the command needs an opened home folder (iap.ini and databases).
    virtual bool needsHome() const { return true; }
    /// Runs with the words after the command name; returns the exit status.
    virtual int run(CliContext& context, const QStringList& arguments) = 0;
};
