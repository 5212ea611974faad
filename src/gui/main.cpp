#include "app/GuiStartup.h"
#include "app/Screenshots.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"ScaleDesk"_s);
    QApplication::setApplicationVersion(QStringLiteral(SCALEDESK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"ScaleDesk: desktop manager for cash-register scales."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOption(
        u"home"_s,
        u"Home folder holding iap.ini, the databases and the data files (default: $SCALEDESK_HOME, "
        "the program's folder when it holds iap.ini, else the user's data folder)."_s,
        u"DIR"_s);
    parser.addOption(homeOption);
    const QCommandLineOption screenshotsOption(
        u"screenshots"_s,
        u"Render the main window with sample PLUs and the connection, scale list, flags and progress "
        "windows, in English and in Chinese, to PNG files in DIR, then exit. The home's PLU list, "
        "language and settings are left as they were."_s,
        u"DIR"_s);
    parser.addOption(screenshotsOption);
    parser.process(application);

    GuiStartup started = GuiStartup::start(parser.value(homeOption), QApplication::applicationDirPath());
    if (!started.window)
        return started.exitCode;
    if (parser.isSet(screenshotsOption)) {
        Screenshots shots(*started.window);
        const bool ok = shots.take(parser.value(screenshotsOption));
        for (const QString& path : shots.written())
            std::fprintf(stdout, "%s\n", qUtf8Printable(path));
        if (!ok)
            std::fprintf(stderr, "scaledesk: %s\n", qUtf8Printable(shots.errorString()));
        return ok ? 0 : 1;
    }
    started.window->show();
    return application.exec();
}
