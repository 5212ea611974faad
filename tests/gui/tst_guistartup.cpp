// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/lang/UiText.h"
#include "core/storage/Config.h"
#include "gui/app/GuiStartup.h"
#include "gui/widgets/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

/// The windowed program's start-up and exit, with real widgets on the offscreen platform.
class TestGuiStartup : public QObject
{
    Q_OBJECT

private slots:
    // Recorded messages are cleared before each test so the counts below start from none.
    void init() { Dialogs::clearShownMessages(); }
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void missingIniShowsMessageAndTouchesNothing();
    void startReadsSettingsAndExitWritesThemBack();
    void flagsHideTheirMenus();
};

void TestGuiStartup::missingIniShowsMessageAndTouchesNothing()
{
    QTemporaryDir empty;
    // An empty folder has no settings file: start gives no window and exit code 1 after one
    // critical message.
    GuiStartup started = GuiStartup::start(empty.path(), {});
    QVERIFY(!started.window);
    QCOMPARE(started.exitCode, 1);
    const auto shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].caption, u"系统提示"_s);
    QCOMPARE(shown[0].text, u"配置文件丢失，程序无法正常运行！"_s);
    // The failed start-up creates nothing in the folder.
    QVERIFY(QDir(empty.path()).isEmpty());
}

void TestGuiStartup::startReadsSettingsAndExitWritesThemBack()
{
    // A home folder with the shipped files, including the iap.ini the last test relies on.
    testsupport::TestHome home;
    {
        // Each run sits in its own block, so the first is gone before the second starts from the
        // same home.
        GuiStartup started = GuiStartup::start(home.path(), {});
        QVERIFY(started.window);
        QCOMPARE(started.window->objectName(), u"FrmMain"_s);
        QCOMPARE(started.window->windowTitle(), u"SCALE MANAGER"_s);
        // Start-up also sets the application display name from the UI text table.
        QCOMPARE(QApplication::applicationDisplayName(), lang::UiText::text(lang::key::STR_SYSTEM_TITLE));
        QCOMPARE(started.window->workspace().settings().scale_NO, 1);
        QCOMPARE(started.window->workspace().settings().PluNum, 20);

        app::CommSettings& edited = started.window->workspace().settings();
        edited.scale_NO = 12;
        edited.comm_IP = u"127.0.0.1"_s;
        started.window->show();
        // Closing the window is what writes the edited settings back; the second run reads them.
        QVERIFY(started.window->close());
    }
    {
        GuiStartup again = GuiStartup::start(home.path(), {});
        QVERIFY(again.window);
        QCOMPARE(again.window->workspace().settings().scale_NO, 12);
        QCOMPARE(again.window->workspace().settings().comm_IP, u"127.0.0.1"_s);

        // Without iap.ini at exit nothing is written back.
        app::CommSettings& edited = again.window->workspace().settings();
        edited.scale_NO = 13;
        // With iap.ini removed, the close must leave the stored scale number at 12, not 13.
        QVERIFY(QFile::remove(home.filePath(u"iap.ini"_s)));
        again.window->close();
        QCOMPARE(again.workspace->databases().config().readConfigInt(u"COMMUNICATION", u"SCALENO", 0), 12);
    }
    // Neither run may raise a message.
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestGuiStartup::flagsHideTheirMenus()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    // The shipped iap.ini hides the language editor (LangEditor=0) and keeps the language menu.
    QAction* editor = started.window->action(u"N58");
    QMenu* language = started.window->menu(u"mnuLanguage");
    QVERIFY(editor && language);
    QVERIFY(!editor->isVisible());
    QVERIFY(language->menuAction()->isVisible());
}

QTEST_MAIN(TestGuiStartup)
#include "tst_guistartup.moc"
