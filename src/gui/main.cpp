// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/GuiStartup.h"
#include "gui/app/Screenshots.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

/// The command line of the windowed program.
struct Options
{
    // The value is read with parser.value(options.home) and passed to GuiStartup::start() together
    // with the program's folder; when the option is absent the value is an empty string.
    QCommandLineOption home{
        u"home"_s,
        u"Home folder holding iap.ini, the databases and the data files (default: "
        "$SCALEDESK_HOME, the program's folder when it holds iap.ini, else the user's data "
        "folder)."_s,
        u"DIR"_s};
    // When this option is set, main() renders the screenshots and returns instead of showing the
    // window and running the event loop.
    QCommandLineOption screenshots{
        u"screenshots"_s,
        u"Render the main window with sample PLUs and the connection, scale list, flags and progress "
        "windows, in English and in Chinese, to PNG files in DIR, then exit. The home's PLU list, "
        "language and settings are left as they were."_s,
        u"DIR"_s};

    // Called twice, once for the text-only parser and once for the windowed one, so that both
    // parsers accept the same options and the help text lists them all.
    void addTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(u"ScaleDesk: desktop manager for cash-register scales."_s);
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(home);
        parser.addOption(screenshots);
    }
};

// The name and the version are static application settings; they are set after each application
// object is made, so that --version and --help show them.
void nameApplication()
{
    QCoreApplication::setApplicationName(u"ScaleDesk"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(SCALEDESK_VERSION));
}

/// Whether the command line asks for the help or the version text, which need no display.
bool asksForText(int argc, char* argv[])
{
    // The scan starts at 1 to skip the program's own path. Only exact words match, so "scaledesk
    // --home D -h" returns true, while "--version=1" does not.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView word(argv[i]);
        if (word == "--help" || word == "-h" || word == "-?" || word == "--help-all" || word == "--version" ||
            word == "-v")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    const Options options;
    if (asksForText(argc, argv)) {
        // Answered without a window system, so that --help works on a terminal without one.
        QCoreApplication application(argc, argv);
        nameApplication();
        QCommandLineParser parser;
        options.addTo(parser);
        // parse() is used instead of process() because it does not fail on options it does not
        // know. showVersion() and showHelp() both end the process, so control never leaves this
        // block.
        parser.parse(QCoreApplication::arguments()); // window-system options are not known here
        if (parser.isSet(u"version"_s))
            parser.showVersion();
        parser.showHelp(0);
    }

    QApplication application(argc, argv);
    nameApplication();
    // Ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(u"org.scaledesk.ScaleDesk"_s);
    QApplication::setWindowIcon(QIcon::fromTheme(u"org.scaledesk.ScaleDesk"_s));

    QCommandLineParser parser;
    options.addTo(parser);
    // process() ends the process on an unknown option, so no window is made for a bad command
    // line.
    parser.process(application);

    GuiStartup started = GuiStartup::start(parser.value(options.home), QApplication::applicationDirPath());
    // Startup made no window: its exit code is returned without starting the event loop.
    if (!started.window)
        return started.exitCode;
    // Each written path is printed to stdout on its own line, even when a later shot fails; the
    // error goes to stderr and the exit code is 1.
    if (parser.isSet(options.screenshots)) {
        Screenshots shots(*started.window);
        const bool ok = shots.take(parser.value(options.screenshots));
        for (const QString& path : shots.written())
            std::fprintf(stdout, "%s\n", qUtf8Printable(path));
        if (!ok)
            std::fprintf(stderr, "scaledesk: %s\n", qUtf8Printable(shots.errorString()));
        return ok ? 0 : 1;
    }
    started.window->show();
    return application.exec();
}
