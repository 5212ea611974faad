// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "gui/app/GuiStartup.h"
#include "gui/lang/LanguageMenu.h"
#include "gui/widgets/Dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

/// The language of the windowed program: loaded at start, switched at run time, kept for
/// the next start.
class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    // Each test counts only the messages shown during that test.
    void init() { Dialogs::clearShownMessages(); }
    void cleanup()
    {
        // Tests change both the texts and the default locale, so both are restored after each one.
        lang::UiText::resetToDefaults();
        QLocale::setDefault(QLocale::system());
    }

    void newHomeStartsInTheLocalesLanguage_data();
    void newHomeStartsInTheLocalesLanguage();
    void switchTranslatesAndPersists();
    void unknownCodeIsReported();
    void unusableDefaultFallsBack();
};

namespace {

/// The main window's menus as the main-window code builds them (a subset).
struct Menus
{
    QMenu* file;
    QAction* clear;
    QMenu* language;
};

// Builds a File menu with a clear action and a Language menu filled from the window's language.
// The captions given here do not last: after a switch to 002, the clear action created with
// Chinese text reads "Clear &Selection".
Menus addMenus(MainWindow& window)
{
    Menus menus;
    menus.file = window.menuBar()->addMenu(u"&File"_s);
    menus.file->setObjectName(u"F1"_s);
    menus.clear = new QAction(u"清除所选内容"_s, &window);
    menus.clear->setObjectName(u"NClearAct"_s);
    menus.file->addAction(menus.clear);
    menus.language = window.menuBar()->addMenu(u"&Language"_s);
    menus.language->setObjectName(u"mnuLanguage"_s);
    lang::fillLanguageMenu(menus.language, window.language());
    return menus;
}

} // namespace

void TestLanguageSwitch::newHomeStartsInTheLocalesLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // A locale with no language of its own, French in this case, gets 002, the same as the C
    // locale.
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << u"001"_s << u"系统提示"_s;
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << u"002"_s << u"System Message"_s;
}

void TestLanguageSwitch::newHomeStartsInTheLocalesLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // The locale must be set before the home is created, because a new home takes its starting
    // language from it.
    QLocale::setDefault(locale);
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    QCOMPARE(started.window->language().code(), code);
    QCOMPARE(lang::UiText::text(u"STR_SYSTEM_MSG"), message);
    QCOMPARE(QApplication::applicationDisplayName(), lang::UiText::text(u"STR_SYSTEM_TITLE"));
    // Starting in the locale's language shows no message.
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestLanguageSwitch::switchTranslatesAndPersists()
{
    testsupport::TestHome home;
    {
        GuiStartup started = GuiStartup::start(home.path(), {});
        QVERIFY(started.window);
        MainWindow& window = *started.window;
        QCOMPARE(window.language().code(), u"002"_s); // tests run in the C locale
        const Menus menus = addMenus(window);
        QSignalSpy changed(&window, &MainWindow::languageChanged);

        QVERIFY(window.switchLanguage(u"001"_s));
        // One successful switch emits languageChanged exactly once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(window.language().code(), u"001"_s);
        QCOMPARE(lang::UiText::text(u"STR_SYSTEM_ERR"), u"系统错误！"_s);
        QCOMPARE(QApplication::applicationDisplayName(), u"Dudov收银秤管理软件"_s);
        QCOMPARE(window.windowTitle(), u"收银秤管理软件"_s);
        QCOMPARE(menus.clear->text(), u"清除所选内容"_s);
        QCOMPARE(menus.file->title(), u"文件(&F)"_s);
        // The language items have no rows: their titles stay.
        QCOMPARE(menus.language->findChild<QAction*>(u"mnuLang001"_s)->text(), u"简体中文"_s);

        QVERIFY(window.switchLanguage(u"002"_s));
        QCOMPARE(lang::UiText::text(u"STR_SYSTEM_ERR"), u"System Error!"_s);
        QCOMPARE(QApplication::applicationDisplayName(), u"Dudov Cash Register Scale Manager"_s);
        QCOMPARE(menus.clear->text(), u"Clear &Selection"_s);
        QCOMPARE(menus.language->findChild<QAction*>(u"mnuLang002"_s)->text(), u"English"_s);

        // Ends on 001, so the second start can show that the last choice was saved.
        QVERIFY(window.switchLanguage(u"001"_s));
        QVERIFY(window.close());
    }
    {
        GuiStartup again = GuiStartup::start(home.path(), {});
        QVERIFY(again.window);
        QCOMPARE(again.window->language().code(), u"001"_s);
        QCOMPARE(lang::UiText::text(u"STR_SYSTEM_MSG"), u"系统提示"_s);
        const Menus menus = addMenus(*again.window);
        // The menu built after the restart has the saved language checked and no other.
        QVERIFY(menus.language->findChild<QAction*>(u"mnuLang001"_s)->isChecked());
        QVERIFY(!menus.language->findChild<QAction*>(u"mnuLang002"_s)->isChecked());
    }
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestLanguageSwitch::unknownCodeIsReported()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    QSignalSpy changed(started.window.get(), &MainWindow::languageChanged);
    // 009 is not a known language code. The switch returns false, emits nothing and leaves the
    // language on 002.
    QVERIFY(!started.window->switchLanguage(u"009"_s));
    QCOMPARE(changed.size(), 0);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    // The error caption is in the language still in use, and the message text quotes the code.
    QCOMPARE(shown[0].caption, u"System Error!"_s);
    QVERIFY2(shown[0].text.contains(u"\"009\""_s), qPrintable(shown[0].text));
    QCOMPARE(started.window->language().code(), u"002"_s);
    QCOMPARE(lang::UiText::text(u"STR_SYSTEM_MSG"), u"System Message"_s);
}

void TestLanguageSwitch::unusableDefaultFallsBack()
{
    testsupport::TestHome home;
    {
        GuiStartup first = GuiStartup::start(home.path(), {});
        QVERIFY(first.window);
        QSqlQuery query(app::Database::connection(first.dm->languageConnection()));
        QVERIFY(query.exec(uR"(UPDATE "languageMenu" SET "IsDefault" = 0)"_s));
        QVERIFY(query.exec(uR"(INSERT INTO "languageMenu" ("Code", "Title", "IsEnable", "IsDefault")
                              VALUES ('009', 'Nine', 1, 1))"_s));
    }
    // The message list and the texts are cleared so that what follows comes from the second start
    // alone.
    Dialogs::clearShownMessages();
    lang::UiText::resetToDefaults();
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    // The second start cannot use 009, so it falls back to 001 and reports the code once.
    QCOMPARE(started.window->language().code(), u"001"_s);
    QCOMPARE(lang::UiText::text(u"STR_SYSTEM_MSG"), u"系统提示"_s);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"\"009\""_s), qPrintable(shown[0].text));
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
