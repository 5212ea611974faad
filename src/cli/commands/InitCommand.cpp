// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/InitCommand.h"

#include "cli/CliContext.h"

using namespace Qt::StringLiterals;

QString InitCommand::summary() const
{
    return u"prepare a home folder from the installed defaults"_s;
}

QString InitCommand::usage() const
{
    return u"init\n  Copies the installed iap.ini and data files into the home folder (files already there\n"
           "  are kept) and creates the databases it names."_s;
}

// seed() copies the installed defaults, keeping files already in the home. openHome() then creates
// the databases iap.ini names and loads the interface language.
int InitCommand::run(CliContext& context, const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        context.fail(u"init takes no arguments"_s);
        return 2;
    }
    const app::AppHome home = context.home();
    const codec::Result<void> seeded =
        app::AppHome::seed(home.path(), app::AppHome::installedDataDir(context.executableDir));
    if (!seeded) {
        context.fail(seeded.error());
        return 1;
    }
    // openHome() prints its own error on stderr, so this only sets the exit status.
    if (!context.openHome())
        return 1;
    context.out() << u"home ready: "_s << home.path() << Qt::endl;
    // The database actually opened, read back from the workspace after openHome().
    context.out() << u"database: "_s << context.workspace().databases().curDbFile() << Qt::endl;
    return 0;
}
