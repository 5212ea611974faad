// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/ConfigCommand.h"

#include "cli/CliContext.h"

using namespace Qt::StringLiterals;

QString ConfigCommand::summary() const
{
    return u"read or write a setting of the Config table"_s;
}

QString ConfigCommand::usage() const
{
    return u"config get GROUP KEY [DEFAULT]\n"
           "  Prints the stored text, or DEFAULT (empty) when there is no such row; exit status 3\n"
           "  when the row is missing.\n"
           "config set GROUP KEY VALUE\n"
           "  Changes the row, or adds it when there is none."_s;
}

// Exit statuses: 0 when found or set, 3 when get finds no row (DEFAULT or an empty line is still
// printed), 1 on a database error, 2 on wrong words. For example, "config get A B x" with no such
// row prints "x" and exits 3.
int ConfigCommand::run(CliContext& context, const QStringList& arguments)
{
    const QString verb = arguments.value(0);
    app::Config config = context.workspace().databases().config();
    // The words are the verb, GROUP and KEY, plus an optional DEFAULT; arguments.value(3) gives an
    // empty text when DEFAULT is absent.
    if (verb == u"get"_s && (arguments.size() == 3 || arguments.size() == 4)) {
        // A sentinel no stored text can equal tells a missing row from a stored default.
        const QString missing = u"\x01missing"_s;
        const QString value = config.readConfigString(arguments[1], arguments[2], missing);
        // readConfigString returns a text even when reading fails, so the error string is checked
        // to tell a database failure from a real value.
        if (!config.errorString().isEmpty()) {
            context.fail(config.errorString());
            return 1;
        }
        context.out() << (value == missing ? arguments.value(3) : value) << Qt::endl;
        return value == missing ? 3 : 0;
    }
    if (verb == u"set"_s && arguments.size() == 4) {
        if (!config.writeConfigString(arguments[1], arguments[2], arguments[3])) {
            context.fail(config.errorString());
            return 1;
        }
        return 0;
    }
    context.fail(u"usage:\n"_s + usage());
    return 2;
}
