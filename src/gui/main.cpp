#include "app/GuiStartup.h"

#include <QApplication>
#include <QCommandLineParser>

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
    parser.process(application);

    GuiStartup started = GuiStartup::start(parser.value(homeOption), QApplication::applicationDirPath());
    if (!started.window)
        return started.exitCode;
    started.window->show();
    return application.exec();
}
