#include "CliContext.h"
#include "commands/ConfigCommand.h"
#include "commands/HomeCommand.h"
#include "commands/InitCommand.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<HomeCommand>());
    commands.push_back(std::make_unique<InitCommand>());
    commands.push_back(std::make_unique<ConfigCommand>());
    return commands;
}

QString helpText(const std::vector<std::unique_ptr<Command>>& commands)
{
    QString text = u"Usage: scaledesk-cli [--home DIR] COMMAND [ARGUMENTS...]\n\n"
                   "Runs ScaleDesk's operations from a terminal.\n\n"
                   "Options:\n"
                   "  --home DIR   home folder (default: $SCALEDESK_HOME, the program's folder when it\n"
                   "               holds iap.ini, else the user's data folder)\n"
                   "  --help       this text; \"help COMMAND\" describes one command\n"
                   "  --version    the version\n\n"
                   "Commands:\n"_s;
    for (const auto& command : commands)
        text += u"  "_s + command->name().leftJustified(10) + command->summary() + u'\n';
    text += u"\nExit status: 0 done, 1 failed, 2 wrong usage.\n"_s;
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"ScaleDesk"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(SCALEDESK_VERSION));

    const auto commands = allCommands();
    CliContext context;
    context.executableDir = QCoreApplication::applicationDirPath();

    QStringList words = QCoreApplication::arguments().mid(1);
    while (!words.isEmpty() && words.front().startsWith(u"--"_s)) {
        const QString option = words.takeFirst();
        if (option == u"--help"_s) {
            context.out() << helpText(commands);
            return 0;
        }
        if (option == u"--version"_s) {
            context.out() << u"scaledesk-cli "_s << QCoreApplication::applicationVersion() << Qt::endl;
            return 0;
        }
        if (option == u"--home"_s && !words.isEmpty()) {
            context.homeOption = words.takeFirst();
            continue;
        }
        context.fail(u"unknown option or missing value: "_s + option + u"\n\n"_s + helpText(commands));
        return 2;
    }
    if (words.isEmpty()) {
        context.err() << helpText(commands);
        return 2;
    }

    const QString name = words.takeFirst();
    if (name == u"help"_s) {
        for (const auto& command : commands) {
            if (command->name() == words.value(0)) {
                context.out() << command->usage() << Qt::endl;
                return 0;
            }
        }
        context.out() << helpText(commands);
        return words.isEmpty() ? 0 : 2;
    }
    for (const auto& command : commands) {
        if (command->name() != name)
            continue;
        if (command->needsHome() && !context.openHome())
            return 1;
        return command->run(context, words);
    }
    context.fail(u"unknown command: "_s + name + u"\n\n"_s + helpText(commands));
    return 2;
}
