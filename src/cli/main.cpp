// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/ConfigCommand.h"
#include "cli/commands/DownloadCommand.h"
#include "cli/commands/HashSizeCommand.h"
#include "cli/commands/HomeCommand.h"
#include "cli/commands/InitCommand.h"
#include "cli/commands/LinkTestCommand.h"
#include "cli/commands/PluCommand.h"
#include "cli/commands/PortsCommand.h"
#include "cli/commands/TableCommand.h"
#include "cli/commands/UploadCommand.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The order of this list is the order of the help text. A command is found by the first entry
// whose name() matches. The two UploadCommand entries answer to "upload" and "usb-upload" through
// their flag.
std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<HomeCommand>());
    commands.push_back(std::make_unique<InitCommand>());
    commands.push_back(std::make_unique<ConfigCommand>());
    commands.push_back(std::make_unique<PortsCommand>());
    commands.push_back(std::make_unique<LinkTestCommand>());
    commands.push_back(std::make_unique<HashSizeCommand>());
    commands.push_back(std::make_unique<UploadCommand>(false));
    commands.push_back(std::make_unique<DownloadCommand>());
    commands.push_back(std::make_unique<UploadCommand>(true));
    commands.push_back(std::make_unique<PluCommand>());
    commands.push_back(std::make_unique<TableCommand>());
    return commands;
}

QString helpText(const std::vector<std::unique_ptr<Command>>& commands)
{
    QString text =
        u"Usage: scaledesk-cli [--home DIR] [--scale N] [--udp HOST:PORT | --serial DEVICE [--baud N]]\n"
        "                     [--timeout MS] [--lang CODE] [--json] COMMAND [ARGUMENTS...]\n\n"
        "Runs ScaleDesk's operations from a terminal.\n\n"
        "Options:\n"
        "  --home DIR         home folder (default: $SCALEDESK_HOME, the program's folder when it\n"
        "                     holds iap.ini, else the user's data folder)\n"
        "  --scale N          scale number (default: COMMUNICATION/SCALENO); names the USB files\n"
        "  --udp HOST:PORT    reach the scale by UDP at HOST:PORT\n"
        "  --serial DEVICE    reach the scale on a serial port (/dev/ttyUSB0, /dev/serial/by-id/...)\n"
        "  --baud N           serial speed after the link test: 9600, 19200, 38400, 57600, 115200\n"
        "  --timeout MS       reply wait per try in milliseconds (default: COMMUNICATION/TIMEOUT)\n"
        "                     Without --udp and --serial the link is the home's COMMUNICATION\n"
        "                     setting, as in the windowed program.\n"
        "  --lang CODE        language of the messages for this run: 001 Chinese, 002 English, or\n"
        "                     another language of the home (default: the home's language, the one\n"
        "                     chosen in the windowed program; the built-in Chinese without a home)\n"
        "  --json             print the result as one JSON object on stdout\n"
        "  --help             this text; \"help COMMAND\" describes one command\n"
        "  --version          the version\n\n"
        "Commands:\n"_s;
    for (const auto& command : commands)
        text += u"  "_s + command->name().leftJustified(11) + command->summary() + u'\n';
    text += u"\nExit status: 0 done, 1 failed (the reason on stderr), 2 wrong usage.\n"
            "A transfer shows a progress bar on stderr when that is a terminal; Ctrl-C cancels it.\n"_s;
    return text;
}

/// Reads a whole decimal number within [low, high].
std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    // Parsing is decimal only, so "0x10" is rejected here. A value that fails to parse or
    // overflows int leaves ok false.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

/// Applies one global option with its value; returns an error text, empty when fine.
QString applyOption(CliContext& context, const QString& option, const QString& value)
{
    app::LinkOverrides& link = context.link;
    if (option == u"--home"_s) {
        context.homeOption = value;
    } else if (option == u"--scale"_s) {
        // Any number from 0 up is taken. A bad value still overwrites scaleNo with nullopt before
        // the error returns.
        link.scaleNo = number(value, 0, std::numeric_limits<int>::max());
        if (!link.scaleNo)
            return u"--scale wants a scale number: "_s + value;
    } else if (option == u"--udp"_s) {
        // The split is at the last colon, so "[::1]:9000" gives host "::1" once the brackets are
        // stripped, and port 9000. Without a colon, colon is -1: left() returns the whole text and
        // the colon <= 0 check rejects it. The same check rejects ":9000" with its empty host.
        const qsizetype colon = value.lastIndexOf(u':');
        QString host = value.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        // Port 0 passes the range check.
        const auto port = number(value.mid(colon + 1), 0, 65535);
        if (colon <= 0 || host.isEmpty() || !port)
            return u"--udp wants HOST:PORT: "_s + value;
        link.udpHost = host;
        link.udpPort = quint16(*port);
    } else if (option == u"--serial"_s) {
        if (value.isEmpty())
            return u"--serial wants a device"_s;
        link.serialDevice = value;
    } else if (option == u"--baud"_s) {
        link.baudRate = number(value, 0, std::numeric_limits<int>::max());
        // The value must first parse as a whole decimal number, and then match one of the five
        // listed speeds exactly.
        if (!link.baudRate || !QList<int>{9600, 19200, 38400, 57600, 115200}.contains(*link.baudRate))
            return u"--baud wants 9600, 19200, 38400, 57600 or 115200: "_s + value;
    } else if (option == u"--lang"_s) {
        // The pattern is built once for the whole run. It accepts exactly three ASCII letters or
        // digits, so a language code such as "002" passes.
        static const QRegularExpression code(u"^[0-9A-Za-z]{3}$"_s);
        if (!code.match(value).hasMatch())
            return u"--lang wants a language code of three letters or digits (001, 002): "_s + value;
        context.langOption = value;
    } else if (option == u"--timeout"_s) {
        // The range 0 to 600000 means at most ten minutes per try, and 0 is accepted.
        link.timeoutMs = number(value, 0, 600000);
        if (!link.timeoutMs)
            return u"--timeout wants milliseconds (0 to 600000): "_s + value;
    } else {
        return u"unknown option: "_s + option;
    }
    return {};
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

    // These options consume the following word as their value, even when that word itself starts
    // with "--".
    static const QStringList withValue{u"--home"_s, u"--scale"_s,   u"--udp"_s, u"--serial"_s,
                                       u"--baud"_s, u"--timeout"_s, u"--lang"_s};
    QStringList words = QCoreApplication::arguments().mid(1);
    // Options are read only before the command word. The first word not starting with "--" ends
    // option parsing, and any later "--" words go to the command untouched.
    while (!words.isEmpty() && words.front().startsWith(u"--"_s)) {
        const QString option = words.takeFirst();
        // --help and --version end the run as soon as they are reached. Options after them are
        // never checked.
        if (option == u"--help"_s) {
            context.out() << helpText(commands);
            return 0;
        }
        if (option == u"--version"_s) {
            context.out() << u"scaledesk-cli "_s << QCoreApplication::applicationVersion() << Qt::endl;
            return 0;
        }
        if (option == u"--json"_s) {
            context.json = true;
            continue;
        }
        // An option from the list that is the last word has no value. It falls through to the
        // "missing value" message below.
        if (withValue.contains(option) && !words.isEmpty()) {
            const QString error = applyOption(context, option, words.takeFirst());
            if (error.isEmpty())
                continue;
            context.fail(error + u"\n\n"_s + helpText(commands));
            return 2;
        }
        context.fail(u"unknown option or missing value: "_s + option + u"\n\n"_s + helpText(commands));
        return 2;
    }
    // This check runs only after all options are read, so the order in which --udp and --serial
    // appear does not matter.
    if (context.link.udpHost && context.link.serialDevice) {
        context.fail(u"--udp and --serial exclude each other"_s);
        return 2;
    }
    // Without a command word, the help goes to stderr and the exit status is 2.
    if (words.isEmpty()) {
        context.err() << helpText(commands);
        return 2;
    }
    // A language of the home's own is checked when the home opens; without one only the
    // shipped languages exist.
    const bool shippedLanguage = context.langOption && context.useShippedLanguage();

    const QString name = words.takeFirst();
    // "help" alone prints the overview with status 0. "help X" with an unknown X also prints the
    // overview, but with status 2.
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
        // A command that opens no home cannot use a language of the home's own. Its --lang must
        // therefore name a shipped language.
        if (context.langOption && !shippedLanguage && !command->needsHome()) {
            context.fail(u"--lang: no shipped language \""_s + *context.langOption + u"\""_s);
            return 2;
        }
        // A home that fails to open gives status 1 (failed). The reason is left to openHome().
        if (command->needsHome() && !context.openHome())
            return 1;
        // The handler is installed just before the command runs, so Ctrl-C can cancel a transfer.
        // Help and usage errors exit before it is installed.
        JobRunner::installInterruptHandler();
        return command->run(context, words);
    }
    // A word that names no registered command gets status 2 and the full help.
    context.fail(u"unknown command: "_s + name + u"\n\n"_s + helpText(commands));
    return 2;
}
