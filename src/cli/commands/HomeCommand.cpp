// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/HomeCommand.h"

#include "cli/CliContext.h"
#include "core/app/StartupFlags.h"
#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

QString HomeCommand::summary() const
{
    return u"show the home folder and its main database"_s;
}

QString HomeCommand::usage() const
{
    return u"home\n  Prints the home folder, where it came from, and the main database it names."_s;
}

// needsHome() is false, so this runs even when the home has no usable iap.ini. Exit statuses: 2
// when given words, 1 when iap.ini is missing (said on stdout, not as an error) or cannot be
// loaded, 0 otherwise.
int HomeCommand::run(CliContext& context, const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        context.fail(u"home takes no arguments"_s);
        return 2;
    }
    const app::AppHome home = context.home();
    // Indexed by the integer value of home.source(), so the order of these texts has to follow the
    // order of AppHome's source values.
    static const char* const sources[] = {"--home", "SCALEDESK_HOME", "portable (beside the program)",
                                          "user data folder"};
    context.out() << u"home: "_s << home.path() << Qt::endl;
    context.out() << u"from: "_s << QString::fromUtf8(sources[static_cast<int>(home.source())]) << Qt::endl;
    if (!home.hasConfigFile()) {
        context.out() << u"iap.ini: missing"_s << Qt::endl;
        return 1;
    }
    app::IniFile ini(home.iniPath());
    if (!ini.load()) {
        context.fail(ini.errorString());
        return 1;
    }
    const app::StartupFlags flags = app::StartupFlags::read(ini);
    // The database is the one named by iap.ini's datafile flag, resolved against the home folder.
    const auto location = app::DatabaseLocation::fromDatafile(flags.datafile, home.path());
    context.out() << u"iap.ini: "_s << home.iniPath() << Qt::endl;
    context.out() << u"database: "_s << location.displayName() << Qt::endl;
    context.out() << u"codepage: "_s << flags.codepage << Qt::endl;
    return 0;
}
