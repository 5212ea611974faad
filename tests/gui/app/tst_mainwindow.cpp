// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/codec/PackedNumber.h"
#include "core/comm/CommThread.h"
#include "core/comm/ScaleList.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "core/plu/PluCopies.h"
#include "core/plu/PluRecord.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/plu/PluTextFile.h"
#include "core/storage/Config.h"
#include "core/storage/Database.h"
#include "core/storage/IniFile.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/GuiStartup.h"
#include "gui/app/MainMenus.h"
#include "gui/app/PluActions.h"
#include "gui/app/Screenshots.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUdpSocket>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

/// The object names of a menu's entries in order, "-" for a separator (hidden ones in brackets).
QStringList entryNames(const QWidget* menu)
{
    QStringList names;
    for (QAction* entry : menu->actions()) {
        // A submenu's entry is named by the submenu's objectName, not by its action's, so the
        // expected lists can use menu names such as "F1" or "Excel1".
        QString name = entry->isSeparator() ? u"-"_s
                       : entry->menu()      ? entry->menu()->objectName()
                                            : entry->objectName();
        // Hidden entries are wrapped in brackets so that one list comparison checks both the order
        // and the visibility. A hidden menu B1 appears as "(B1)", and a hidden separator appears
        // as "(-)".
        if (!entry->isVisible())
            name = u"("_s + name + u")"_s;
        names.append(name);
    }
    return names;
}

/// Writes Config rows into a home before the program starts.
void writeConfig(const QString& homePath, const QList<std::array<QString, 3>>& rows)
{
    // The source is given as Option with the connection name "setup". Each row goes through
    // Config::writeConfigString before any GuiStartup reads the home.
    app::HomeDatabases dm(app::AppHome(homePath, app::AppHome::Source::Option), u"setup"_s);
    // A failing QVERIFY2 inside this void helper returns only from the helper. The calling test is
    // still marked failed, but its own code goes on.
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    app::Config config = dm.config();
    // Each row is a section, key and value triple, passed to writeConfigString in that order.
    for (const auto& row : rows)
        QVERIFY(config.writeConfigString(row[0], row[1], row[2]));
}

/// The UDP link settings of a home: network, 127.0.0.1:port, the time-out.
void useUdp(const QString& homePath, quint16 port, int timeoutMs)
{
    // Five rows go into section COMMUNICATION. The port and the time-out are stored as decimal
    // text, so a time-out of 2000 becomes "2000".
    writeConfig(homePath, {{u"COMMUNICATION"_s, u"COM"_s, u"0"_s},
                           {u"COMMUNICATION"_s, u"USEUDP"_s, u"1"_s},
                           {u"COMMUNICATION"_s, u"IP"_s, u"127.0.0.1"_s},
                           {u"COMMUNICATION"_s, u"PORT"_s, QString::number(port)},
                           {u"COMMUNICATION"_s, u"TIMEOUT"_s, QString::number(timeoutMs)}});
}

void setIniValue(const QString& homePath, const QString& key, const QString& value)
{
    // The file iap.ini sits in the home's root folder. It is loaded first and saved after the
    // single change, so its other keys are written back with it.
    app::IniFile ini(QDir(homePath).filePath(u"iap.ini"_s));
    QVERIFY(ini.load());
    // Every startup flag these tests touch lives under the SYSTEM section.
    ini.setValue(u"SYSTEM", key, value);
    QVERIFY(ini.save());
}

/// Closes the next modal dialog as soon as it is shown; returns its objectName via name.
void closeNextModal(QString* name)
{
    // The timer has no parent and deletes itself through deleteLater once it stops. It polls every
    // 20 ms, because the caller is about to block inside the dialog's own event loop, and only a
    // timer running in that loop can see and close the dialog.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The counter lives on the heap so that it outlives this function. The lambda holds the
    // pointer and frees it when the timer stops.
    int* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, tries] {
        // activeModalWidget is null until the dialog's exec has begun, so early ticks simply find
        // nothing and wait.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *name = dialog->objectName();
            dialog->reject();
        }
        // The timer stops once a name has been caught or after 500 ticks. At 20 ms per tick, that
        // gives up after about 10 seconds.
        if (!name->isEmpty() || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            delete tries;
        }
    });
    timer->start();
}

/// Receives the URLs that QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Requests are stored in the order they arrived, so a test can match the n-th opened URL to
    // the n-th help request.
    QList<QUrl> urls;

public slots:
    // This must be a slot, because QDesktopServices::setUrlHandler names the method to call as the
    // string "open".
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

/// The main window with real widgets on the offscreen platform.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // This is set once for the whole run. Message boxes raised by the window then answer
    // themselves, and the tests read them back through Dialogs::shownMessages.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    // init runs before every data row, so each row starts with an empty list of recorded boxes.
    void init() { Dialogs::clearShownMessages(); }
    // UiText holds process-wide texts. A language switch in one test would otherwise carry into
    // the next row.
    void cleanup() { lang::UiText::resetToDefaults(); }

    void actionsHaveCaptionsAndShortcuts_data();
    void actionsHaveCaptionsAndShortcuts();
    void menusInOrder_data();
    void menusInOrder();
    void popupAndToolbar();
    void startupFlagsHideMenus_data();
    void startupFlagsHideMenus();
    void languageMenuAbsentKeepsDefaultLanguage();
    void statusBarPanes();
    void messagePanel();
    void workerMessages();
    void pauseAfterEveryJobButUpload_data();
    void pauseAfterEveryJobButUpload();
    void hintWhileJobRunsLeavesStatusBar();
    void commTestAgainstSimulator();
    void failedTestExplainsZeroTimeout_data();
    void failedTestExplainsZeroTimeout();
    void aboutPicture_data();
    void aboutPicture();
    void aboutWindowReportsBrokenPicture();
    void helpOpensLanguagesGuide();
    void helpFailureNamesTheFile_data();
    void helpFailureNamesTheFile();
    void languageSwitchChangesCaptionsAndTitles();
    void layoutAndCopiesWrittenAtExit();
    void unreadableCopiesAreKept();
    void gridSignalsReachTheActions();
    void screenshotsInBothLanguages();
    void newEmptiesListAndForgetsFileName();
    void findWindowIsNotModal();
    void commWindowsOpenCentredAndModal_data();
    void commWindowsOpenCentredAndModal();
    void editorKeysRemoveOneCharacter_data();
    void editorKeysRemoveOneCharacter();
    void deleteWithEditorClosedTakesTheKeyPath();
    void changesMarkTheListModified_data();
    void changesMarkTheListModified();
    void saveStaysAvailableAfterSaveAs();
    void actionsCommitTheOpenEditor_data();
    void actionsCommitTheOpenEditor();
    void refusedValueStopsTheAction();
    void exitAsksAboutUnsavedChanges_data();
    void exitAsksAboutUnsavedChanges();
    void rowsOutsideTheListDoNotComeBack();
    void fixedCellsDrawTheirTextLower();
};

// Each row pairs an action's object name with the caption and shortcut it has before any language
// texts are applied. That is why English and Chinese captions sit side by side.
void TestMainWindow::actionsHaveCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // A row without a shortcut gets an empty QKeySequence, which is also what an action with no
    // shortcut reports. The action name doubles as the row's name.
    const auto row = [](const char16_t* name, const char16_t* caption, QKeySequence shortcut = {}) {
        const QString text = QStringView(name).toString();
        QTest::newRow(text.toUtf8().constData()) << text << QStringView(caption).toString() << shortcut;
    };
    row(u"NewAct", u"&New");
    row(u"OpenAct", u"&Open", QKeySequence(u"Ctrl+O"_s));
    row(u"SaveAct", u"&Save", QKeySequence(u"Ctrl+S"_s));
    row(u"SaveAsAct", u"Save &As...");
    row(u"AttributeAct", u"Attribute");
    row(u"ExitAct", u"&Exit");
    row(u"NClearAct", u"清除所选内容", QKeySequence(u"Del"_s));
    row(u"NCopyAct", u"&Copy", QKeySequence(u"Ctrl+C"_s));
    row(u"NCutAct", u"Cut", QKeySequence(u"Ctrl+X"_s));
    row(u"NPasteAct", u"Paste", QKeySequence(u"Ctrl+V"_s));
    row(u"InserthAct", u"插入行", QKeySequence(u"Ctrl+N"_s));
    row(u"DeletehAct", u"删除行", QKeySequence(u"F4"_s));
    row(u"FillAct", u"填充");
    row(u"AddAct", u"增加记录", QKeySequence(u"F3"_s));
    row(u"SelectAllAct", u"选择所有内容", QKeySequence(u"Ctrl+A"_s));
    row(u"FindAct", u"查找", QKeySequence(u"Ctrl+F"_s));
    row(u"RefreshAct", u"Refresh");
    row(u"CancelAct", u"取消下载", QKeySequence(u"Ctrl+D"_s));
    row(u"UploadAct", u"上传");
    row(u"DownloadAct", u"下载");
    row(u"CommSetAct", u"通讯设置");
    row(u"commTestAct", u"通讯测试");
    row(u"CommsSetAct", u"通讯参数设置");
    row(u"WasterUpAct", u"流水帐上传");
    row(u"ClsWasterAct", u"清除所有报表");
    row(u"ClerkAct", u"收银员资料设置");
    row(u"DptTypeAct", u"部类资料设置");
    row(u"DeptAct", u"部门资料设置");
    row(u"BusinAct", u"促销员资料设置");
    row(u"ParaSetAct", u"机器参数设置");
    row(u"KeypadSetAct", u"快捷键设置");
    row(u"RDailyRptAct", u"读日报表");
    row(u"PluWarnStockRptAct", u"单品库存警告报表");
    row(u"AboutAct", u"&About");
    // Help keeps F1. N37 is also the one name the test below excuses from being in the window's
    // own action list.
    row(u"N37", u"Help", QKeySequence(u"F1"_s));
}

void TestMainWindow::actionsHaveCaptionsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    // Every row builds its own home and startup, so no row sees another row's changes.
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    // Before the first showing the window carries its built-in captions.
    QAction* action = started.window->action(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    // Every action is in the window, so its shortcut works without a menu.
    QVERIFY(started.window->actions().contains(action) || name == u"N37"_s);
}

void TestMainWindow::menusInOrder_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // The menu bar row names the top-level menus in order. B1 is bracketed because the Report
    // Forms menu is hidden at startup.
    QTest::newRow("menu bar") << u"MainMenu1"_s << QStringList{u"F1"_s,          u"N9"_s,   u"N4"_s, u"N28"_s,
                                                               u"mnuLanguage"_s, u"(B1)"_s, u"R1"_s, u"F2"_s};
    QTest::newRow("File") << u"F1"_s << QStringList{u"NewAct"_s,    u"OpenAct"_s, u"SaveAct"_s,
                                                    u"SaveAsAct"_s, u"-"_s,       u"AttributeAct"_s,
                                                    u"(N58)"_s,     u"-"_s,       u"ExitAct"_s};
    QTest::newRow("Edit") << u"N9"_s
                          << QStringList{u"NClearAct"_s, u"-"_s,      u"NCopyAct"_s,   u"NCutAct"_s,
                                         u"NPasteAct"_s, u"-"_s,      u"InserthAct"_s, u"DeletehAct"_s,
                                         u"(-)"_s,       u"Excel1"_s, u"-"_s,          u"FillAct"_s};
    // Excel1 is the submenu that the Edit menu lists between its hidden separator and the last
    // separator.
    QTest::newRow("Excel") << u"Excel1"_s << QStringList{u"Excel2"_s, u"Excel3"_s};
    // Both adjacent separators are expected, because entryNames keeps every separator and does not
    // merge them.
    QTest::newRow("Communicate") << u"N4"_s
                                 << QStringList{u"CommsSetAct"_s, u"CommSetAct"_s, u"commTestAct"_s,
                                                u"-"_s,           u"-"_s,          u"N35"_s};
    // HAVE_DEFAULT is 0 in the shipped iap.ini.
    QTest::newRow("Setting") << u"N28"_s << QStringList{u"ClerkAct"_s, u"(DptTypeAct)"_s, u"(BusinAct)"_s,
                                                        u"DeptAct"_s,  u"KeypadSetAct"_s, u"(mnuDefault)"_s,
                                                        u"-"_s,        u"(N3)"_s,         u"ParaSetAct"_s};
    // The Default submenu's own entries are checked even though its entry in Setting is hidden.
    QTest::newRow("Default") << u"mnuDefault"_s << QStringList{u"mnuDefault1"_s, u"mnuDefault2"_s};
    // Report Forms is hidden, but its fourteen entries must still be built in this order.
    QTest::newRow("Report Forms") << u"B1"_s << QStringList{u"XZ1"_s, u"N43"_s, u"XZ4"_s, u"N42"_s, u"N39"_s,
                                                            u"XZ3"_s, u"N45"_s, u"XZ2"_s, u"N44"_s, u"N41"_s,
                                                            u"N36"_s, u"N38"_s, u"-"_s,   u"N66"_s};
    QTest::newRow("Receipt Report") << u"R1"_s
                                    << QStringList{u"WasterUpAct"_s, u"-"_s, u"MenuSReport"_s,
                                                   u"MenuRReport"_s, u"MenuPReport"_s};
    QTest::newRow("Sale Report") << u"MenuSReport"_s
                                 << QStringList{u"menuReport01"_s, u"menuReport02"_s, u"menuReport03"_s};
    QTest::newRow("Purchase Report") << u"MenuPReport"_s
                                     << QStringList{u"MenuReport07"_s, u"MenuReport08"_s, u"MenuReport09"_s};
    QTest::newRow("Help") << u"F2"_s << QStringList{u"N37"_s, u"AboutAct"_s};
}

void TestMainWindow::menusInOrder()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    // The menu bar has no lookup by name, so the row named MainMenu1 takes the QMenuBar itself.
    // The static_cast gives both branches of the conditional one type, QWidget*.
    const QWidget* widget = menu == u"MainMenu1"_s ? static_cast<QWidget*>(started.window->menuBar())
                                                   : started.window->menu(menu);
    QVERIFY(widget);
    // The objectName is compared as well, so a lookup that returned some other widget would fail
    // here, not in the entry list.
    QCOMPARE(widget->objectName(), menu);
    QCOMPARE(entryNames(widget), entries);
}

void TestMainWindow::popupAndToolbar()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainMenus& menus = started.window->menus();
    QCOMPARE(menus.popupMenu()->objectName(), u"PopupMenu1"_s);
    // The popup repeats the Edit actions and adds only PopRebuild at the end.
    QCOMPARE(entryNames(menus.popupMenu()),
             (QStringList{u"NClearAct"_s, u"-"_s, u"NCopyAct"_s, u"NCutAct"_s, u"NPasteAct"_s, u"-"_s,
                          u"InserthAct"_s, u"DeletehAct"_s, u"-"_s, u"FillAct"_s, u"PopRebuild"_s}));
    QCOMPARE(menus.popupRebuild()->text(), u"重建单品"_s);
    // F3 is also the shortcut of AddAct, as listed in the captions table. The check that follows
    // keeps the two from clashing.
    QCOMPARE(menus.popupRebuild()->shortcut(), QKeySequence(Qt::Key_F3));
    // F3 stays AddAct's: the popup entry's shortcut only works inside the popup.
    QCOMPARE(menus.popupRebuild()->shortcutContext(), Qt::WidgetShortcut);

    QToolBar* bar = menus.toolBar();
    QCOMPARE(bar->objectName(), u"RzToolbar1"_s);
    QStringList names = entryNames(bar);
    // Ten entries are expected: nine actions, then the widget action that holds the export button.
    // That last entry is checked separately because its action name is not fixed here.
    QCOMPARE(names.size(), 10);
    QCOMPARE(names.mid(0, 9),
             (QStringList{u"NewAct"_s, u"OpenAct"_s, u"SaveAct"_s, u"RefreshAct"_s, u"commTestAct"_s,
                          u"CommSetAct"_s, u"UploadAct"_s, u"DownloadAct"_s, u"ExitAct"_s}));
    QCOMPARE(menus.exportButton()->objectName(), u"BtnExport"_s);
    // The export button's slot on the toolbar exists but starts hidden.
    QVERIFY(!bar->actions().last()->isVisible());
    QCOMPARE(bar->widgetForAction(bar->actions().last()), menus.exportButton());
}

void TestMainWindow::startupFlagsHideMenus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("visible");
    // Each row writes one SYSTEM key into iap.ini and names the menu or action whose visibility it
    // controls.
    QTest::newRow("LangEditor=1") << u"LangEditor"_s << u"1"_s << u"N58"_s << true;
    QTest::newRow("LangEditor=0") << u"LangEditor"_s << u"0"_s << u"N58"_s << false;
    QTest::newRow("RECEIPT_REPORT_MENU=0") << u"RECEIPT_REPORT_MENU"_s << u"0"_s << u"R1"_s << false;
    QTest::newRow("RECEIPT_REPORT_MENU=1") << u"RECEIPT_REPORT_MENU"_s << u"1"_s << u"R1"_s << true;
    QTest::newRow("HAVE_DEFAULT=1") << u"HAVE_DEFAULT"_s << u"1"_s << u"mnuDefault"_s << true;
    QTest::newRow("PURCHASE_REPORT=0") << u"PURCHASE_REPORT"_s << u"0"_s << u"MenuPReport"_s << false;
    // A value of 2 shows the purchase report just as 1 would, so the flag is not read as strictly
    // 0 or 1.
    QTest::newRow("PURCHASE_REPORT=2") << u"PURCHASE_REPORT"_s << u"2"_s << u"MenuPReport"_s << true;
    QTest::newRow("LanguageMenuHave=0") << u"LanguageMenuHave"_s << u"0"_s << u"mnuLanguage"_s << false;
    // The device report menu stays hidden whatever its flag says.
    QTest::newRow("REPORT_FORMS_MENU=1") << u"REPORT_FORMS_MENU"_s << u"1"_s << u"B1"_s << false;
    QTest::newRow("REPORT_FORMS_MENU=0") << u"REPORT_FORMS_MENU"_s << u"0"_s << u"B1"_s << false;
}

void TestMainWindow::startupFlagsHideMenus()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, menu);
    QFETCH(bool, visible);
    testsupport::TestHome home;
    // The flag is written before start, because the menus are built from iap.ini during startup.
    setIniValue(home.path(), key, value);
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    QAction* entry = nullptr;
    // Names that belong to a submenu use its menuAction. A plain action such as N58 is looked up
    // with action() instead.
    if (QMenu* asMenu = started.window->menu(menu))
        entry = asMenu->menuAction();
    else
        entry = started.window->action(menu);
    QVERIFY(entry);
    QCOMPARE(entry->isVisible(), visible);
    // Visibility is checked twice, before the first show and after it. The flag's effect must
    // therefore survive whatever the window does when it first appears.
    started.window->show();
    QCOMPARE(entry->isVisible(), visible);
}

void TestMainWindow::languageMenuAbsentKeepsDefaultLanguage()
{
    testsupport::TestHome home;
    {
        // The first startup switches to language 001 and is destroyed at the end of this block.
        // Only what it stored in the home reaches the second startup.
        GuiStartup first = GuiStartup::start(home.path(), {});
        QVERIFY(first.window);
        QVERIFY(first.window->switchLanguage(u"001"_s));
    }
    setIniValue(home.path(), u"LanguageMenuHave"_s, u"0"_s);
    // The in-process texts go back to their defaults. Any Chinese text seen below therefore comes
    // from the second startup reading the stored language.
    lang::UiText::resetToDefaults();
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    // With the menu hidden, the user has no way to pick a language, yet the stored choice is still
    // applied.
    QVERIFY(!started.window->menu(u"mnuLanguage")->menuAction()->isVisible());
    QCOMPARE(started.window->language().code(), u"001"_s);
    QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"系统提示"_s);
    started.window->show();
    QCOMPARE(started.window->action(u"NClearAct")->text(), u"清除所选内容"_s);
    // The first grid column's title must be the Chinese one, so the language reached the grid's
    // column layout as well as the actions.
    QCOMPARE(started.window->gridColumns().value(0).title, u"商品条码"_s);
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestMainWindow::statusBarPanes()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    QStatusBar* bar = started.window->statusBar();
    auto* pane1 = bar->findChild<QLabel*>(u"RzStatusPane1"_s);
    auto* pane2 = bar->findChild<QLabel*>(u"RzStatusPane2"_s);
    auto* clock = bar->findChild<QLabel*>(u"RzClockStatus1"_s);
    QVERIFY(pane1 && pane2 && clock);
    // The two text panes have fixed pixel widths of 337 and 152.
    QCOMPARE(pane1->width(), 337);
    QCOMPARE(pane2->width(), 152);
    // The clock pane must already show text right after startup, before any timer tick.
    QVERIFY(!clock->text().isEmpty());
}

void TestMainWindow::messagePanel()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    started.window->show();
    auto* panel = started.window->findChild<QLabel*>(u"MsgPanel"_s);
    QVERIFY(panel);
    // The message panel starts hidden. A non-empty process message shows it, and an empty one
    // hides it again.
    QVERIFY(!panel->isVisible());
    started.window->showProcessMessage(lang::UiText::text(lang::key::STR_GETHASHSIZE));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->text(), lang::UiText::text(lang::key::STR_GETHASHSIZE));
    const QPoint centre = panel->geometry().center();
    // The centre may sit one pixel off, because halving an odd window width or height rounds down.
    QVERIFY(qAbs(centre.x() - started.window->width() / 2) <= 1);
    QVERIFY(qAbs(centre.y() - started.window->height() / 2) <= 1);
    started.window->showProcessMessage({});
    QVERIFY(!panel->isVisible());
}

void TestMainWindow::workerMessages()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    comm::CommThread& worker = window.worker();

    // 0x401: the prompt goes to pane 1.
    emit worker.promptChanged(u"Link test..."_s);
    QCOMPARE(window.statusText(1), u"Link test..."_s);
    // Pane 2 is filled by hand so the next step can prove that the failure signal cleared it.
    window.findChild<QLabel*>(u"RzStatusPane2"_s)->setText(u"busy"_s);

    // 0x403 with error kind 0 only clears pane 2; no box.
    emit worker.jobFailed(comm::JobKind::Download, 0, u"ignored"_s);
    QCOMPARE(window.statusText(2), QString());
    QCOMPARE(window.statusText(1), u"Link test..."_s);
    QVERIFY(Dialogs::shownMessages().isEmpty());

    // 0x403 with an error: the box, then pane 1 cleared.
    emit worker.jobFailed(comm::JobKind::Download, 1, u"No reply"_s);
    // With error kind 1, exactly one Critical box is expected. Its caption is STR_SYSTEM_ERR and
    // its text is the signal's own text.
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages()[0].icon, QMessageBox::Critical);
    QCOMPARE(Dialogs::shownMessages()[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
    QCOMPARE(Dialogs::shownMessages()[0].text, u"No reply"_s);
    QCOMPARE(window.statusText(1), QString());
    // Recorded boxes are cleared between steps, so each check can read its box at index 0.
    Dialogs::clearShownMessages();

    // 0x404: resultText in an information box.
    emit worker.transferFinished(comm::JobKind::Download, lang::UiText::text(lang::key::STR_DL_OK));
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages()[0].icon, QMessageBox::Information);
    QCOMPARE(Dialogs::shownMessages()[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_MSG));
    QCOMPARE(Dialogs::shownMessages()[0].text, lang::UiText::text(lang::key::STR_DL_OK));
    Dialogs::clearShownMessages();

    // 0x406: STR_ERR_NOPLU, whatever the worker's text.
    emit worker.noData(comm::JobKind::Upload, lang::UiText::text(lang::key::STR_NODATA));
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages()[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_MSG));
    QCOMPARE(Dialogs::shownMessages()[0].text, lang::UiText::text(lang::key::STR_ERR_NOPLU));
}

void TestMainWindow::pauseAfterEveryJobButUpload_data()
{
    // The job kind is stored as an int in the data table and turned back with comm::JobKind(work).
    QTest::addColumn<int>("work");
    QTest::addColumn<bool>("pause");
    QTest::newRow("link test") << int(comm::JobKind::LinkTest) << true;
    QTest::newRow("upload") << int(comm::JobKind::Upload) << false;
    QTest::newRow("download") << int(comm::JobKind::Download) << true;
    QTest::newRow("hash size") << int(comm::JobKind::HashSize) << true;
}

void TestMainWindow::pauseAfterEveryJobButUpload()
{
    QFETCH(int, work);
    QFETCH(bool, pause);
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    window.findChild<QLabel*>(u"RzStatusPane2"_s)->setText(u"busy"_s);
    // A finished signal is emitted for a job that never ran. This checks only the window's
    // reaction: pane 2 cleared, and a settling pause for every kind except Upload.
    emit window.worker().jobFinished(comm::JobKind(work));
    QCOMPARE(window.statusText(2), QString());
    QCOMPARE(window.isSettling(), pause);
    // While the window is settling, commTestAct is disabled, so its enabled state is always the
    // opposite of isSettling.
    QCOMPARE(window.action(u"commTestAct")->isEnabled(), !pause);
    // The pause never blocks: the window goes on and the test flag clears by itself.
    QTRY_VERIFY(!window.isSettling());
    QVERIFY(window.action(u"commTestAct")->isEnabled());
}

void TestMainWindow::hintWhileJobRunsLeavesStatusBar()
{
    // A scale that never answers keeps the link test busy until it is cancelled.
    QUdpSocket silent;
    // Binding to port 0 lets the system pick a free port, which localPort then reports. The socket
    // never answers.
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    testsupport::TestHome home;
    // A 60000 ms time-out keeps the link test running through every check below, until CancelAct
    // stops it.
    useUdp(home.path(), silent.localPort(), 60000);
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    window.show();

    // While no job runs, a status tip goes into pane 1.
    QStatusTipEvent idleHint(u"Open a PLU file"_s);
    QApplication::sendEvent(&window, &idleHint);
    QCOMPARE(window.statusText(1), u"Open a PLU file"_s);

    QSignalSpy failed(&window.worker(), &comm::CommThread::jobFailed);
    window.action(u"commTestAct")->trigger();
    QVERIFY(window.worker().isBusy());
    // This waits until the job has actually sent a datagram to the silent socket, so the job is
    // known to be under way.
    QTRY_VERIFY(silent.hasPendingDatagrams());
    // This waits until the worker's prompt has replaced the idle hint in pane 1.
    QTRY_VERIFY(!window.statusText(1).isEmpty() && window.statusText(1) != u"Open a PLU file"_s);
    const QString prompt = window.statusText(1);

    QStatusTipEvent busyHint(u"Save the PLU list"_s);
    QApplication::sendEvent(&window, &busyHint);
    // While a job runs, a new status tip must not overwrite the job's prompt.
    QCOMPARE(window.statusText(1), prompt);

    // Ctrl+D: CancelAct stops the job, which reports the cancel as its error.
    window.action(u"CancelAct")->trigger();
    QVERIFY(failed.wait(10000));
    // The second argument of jobFailed is the error kind. A value of 1 means a box is shown, as
    // the workerMessages test established.
    QCOMPARE(failed[0][1].toInt(), 1);
    QTRY_COMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages()[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
    // The box text must match the failure signal's third argument exactly.
    QCOMPARE(Dialogs::shownMessages()[0].text, failed[0][2].toString());
    QCOMPARE(window.statusText(1), QString());
    // The worker may report the failure slightly before it goes idle, hence the polling check.
    QTRY_VERIFY(!window.worker().isBusy());
}

void TestMainWindow::commTestAgainstSimulator()
{
    ScaleSim sim;
    // The simulator listens on its own UDP port, which is then written into the home's link
    // settings.
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    useUdp(home.path(), sim.udpPort(), 2000);
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    // resolve turns the Config rows written by useUdp into the link settings the worker will use.
    const comm::LinkSettings link = window.workspace().resolve();
    QVERIFY(link.useUdp);
    QCOMPARE(link.udpHost, u"127.0.0.1"_s);
    QCOMPARE(link.udpPort, sim.udpPort());

    QSignalSpy finished(&window.worker(), &comm::CommThread::jobFinished);
    window.action(u"commTestAct")->trigger();
    // This waits up to 20 seconds, against the simulator's 2000 ms time-out, for the link test to
    // report completion.
    QVERIFY(finished.wait(20000));
    // The job kind arrives as a QVariant. It is unpacked with value<comm::JobKind>() and compared
    // as an int.
    QCOMPARE(int(finished[0][0].value<comm::JobKind>()), int(comm::JobKind::LinkTest));
    // Job 1's report came in an information box.
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().icon, QMessageBox::Information);
    QVERIFY(!shown.last().text.isEmpty());
    // No box of the run may be Critical. A failing box's text becomes the failure message.
    for (const Dialogs::Shown& box : shown)
        QVERIFY2(box.icon != QMessageBox::Critical, qPrintable(box.text));
    // The simulator must have counted at least one request under the key "$30", so the test really
    // reached it.
    QVERIFY(sim.requestCount(u"$30"_s) >= 1);
}

void TestMainWindow::failedTestExplainsZeroTimeout_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("explained");
    // With a 0 ms time-out the failure text must explain the zero time-out. With 200 ms it must
    // not.
    QTest::newRow("0 ms") << 0 << true;
    QTest::newRow("200 ms") << 200 << false;
}

void TestMainWindow::failedTestExplainsZeroTimeout()
{
    QFETCH(int, timeoutMs);
    QFETCH(bool, explained);
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    testsupport::TestHome home;
    // The peer never answers, so the link test fails in both rows. Only the time-out differs.
    useUdp(home.path(), silent.localPort(), timeoutMs);
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    QSignalSpy failed(&window.worker(), &comm::CommThread::jobFailed);
    window.action(u"commTestAct")->trigger();
    QVERIFY(failed.wait(20000));
    QTRY_COMPARE(Dialogs::shownMessages().size(), 1);
    const QString text = Dialogs::shownMessages()[0].text;
    // The failure text starts with STR_DETECT_ERR. STR_TIMEOUT_ZERO is expected inside it only in
    // the 0 ms row.
    QVERIFY2(text.startsWith(lang::UiText::text(lang::key::STR_DETECT_ERR)), qPrintable(text));
    QCOMPARE(text.contains(lang::UiText::text(lang::key::STR_TIMEOUT_ZERO)), explained);
    QTRY_VERIFY(!window.worker().isBusy());
}

void TestMainWindow::aboutPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("shown");
    // The shipped picture is read in the data function. If it cannot be opened, the QVERIFY fails
    // this data function.
    QFile shipped(testsupport::TestHome::shippedDataDir() + u"/about.jpg"_s);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QTest::newRow("shipped") << shipped.readAll() << true;
    // An empty content means no file is written at all.
    QTest::newRow("missing") << QByteArray() << false;
    // A short header followed by plain text, so the file exists but is not a picture.
    QTest::newRow("broken") << QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG") << false;
}

void TestMainWindow::aboutPicture()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    testsupport::TestHome home;
    const QString path = home.filePath(u"about.jpg"_s);
    // Any about.jpg already in the home is removed first. The missing row then truly has no file,
    // and the other rows write only their own bytes.
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The dialog is built directly from a HomeDatabases with the connection name "about". No main
    // window is involved.
    app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"about"_s);
    QVERIFY(dm.open());
    // The language tables must be initialised before the dialog reads its translated texts.
    QVERIFY(dm.language().init());
    AboutDialog about(dm.language(), path);
    QCOMPARE(about.objectName(), u"AboutFrm"_s);
    QCOMPARE(about.hasPicture(), shown);
    // A picture that loads leaves the error text empty. A missing or broken one fills it.
    QCOMPARE(about.pictureError().isEmpty(), shown);
    if (!shown)
        QVERIFY2(about.pictureError().contains(QDir::toNativeSeparators(path)),
                 qPrintable(about.pictureError()));
    QCOMPARE(about.findChild<QLabel*>(u"LblVersion"_s)->text(), lang::UiText::text(lang::key::STR_VERSION));
    QCOMPARE(about.findChild<QLabel*>(u"LblBuild"_s)->text(),
             lang::UiText::text(lang::key::STR_BUILD_DATETIME));
    // Translated: the English title and button of the shipped rows (tests start in English).
    QCOMPARE(about.windowTitle(), u"About ScaleDesk"_s);
    QCOMPARE(about.findChild<QPushButton*>(u"BtnOK"_s)->text(), u"OK"_s);
}

void TestMainWindow::aboutWindowReportsBrokenPicture()
{
    testsupport::TestHome home;
    {
        QFile file(home.filePath(u"about.jpg"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Six bytes of text, which cannot load as a picture.
        file.write("broken");
    }
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    started.window->show();
    QString opened;
    // The closer is armed before trigger, because trigger returns only after the modal dialog's
    // loop ends. The timer rejects the dialog from inside that loop.
    closeNextModal(&opened);
    started.window->action(u"AboutAct")->trigger();
    QCOMPARE(opened, u"AboutFrm"_s);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    // Exactly one message box is expected: the report about the broken picture, naming about.jpg.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"about.jpg"_s), qPrintable(shown[0].text));
}

void TestMainWindow::helpOpensLanguagesGuide()
{
    UrlCatcher catcher;
    // Every file URL the window opens reaches the catcher, so no real viewer starts. The handler
    // is removed again before the checks.
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    // The first request comes in the default language and the second after switching to 001. Each
    // must pick that language's guide.
    started.window->action(u"N37")->trigger();
    QVERIFY(started.window->switchLanguage(u"001"_s));
    started.window->action(u"N37")->trigger();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QCOMPARE(catcher.urls.size(), 2);
    QVERIFY2(catcher.urls[0].toLocalFile().endsWith(u"/help/scaledesk-en.html"_s),
             qPrintable(catcher.urls[0].toString()));
    QVERIFY2(catcher.urls[1].toLocalFile().endsWith(u"/help/scaledesk-zh.html"_s),
             qPrintable(catcher.urls[1].toString()));
    // The Chinese guide must exist on disk, not just have a plausible name.
    QVERIFY(QFileInfo(catcher.urls[1].toLocalFile()).isFile());
}

void TestMainWindow::helpFailureNamesTheFile_data()
{
    QTest::addColumn<QString>("helpFile");
    // An empty help file name is stored as SQL NULL.
    QTest::newRow("empty name") << QString();
    QTest::newRow("missing file") << u"help/gone.html"_s;
}

void TestMainWindow::helpFailureNamesTheFile()
{
    QFETCH(QString, helpFile);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    QSqlQuery query(app::Database::connection(started.workspace->databases().languageConnection()));
    QVERIFY(query.prepare(uR"(UPDATE "languageMenu" SET "HelpFile" = ? WHERE "Code" = '002')"_s));
    // QVariant() binds NULL, and a non-empty name binds the text itself.
    query.addBindValue(helpFile.isEmpty() ? QVariant() : QVariant(helpFile));
    QVERIFY(query.exec());
    // Switching to 002 makes the window read the row just updated.
    QVERIFY(started.window->switchLanguage(u"002"_s));
    started.window->action(u"N37")->trigger();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QVERIFY(catcher.urls.isEmpty());
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    // The expected text is the file name, a space, then STR_HELPFILE_ERR. In the empty row it
    // therefore starts with a single space before the message.
    QCOMPARE(shown[0].text, helpFile + u' ' + lang::UiText::text(lang::key::STR_HELPFILE_ERR));
}

void TestMainWindow::languageSwitchChangesCaptionsAndTitles()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    window.show();
    // Language 002 is the default in a fresh home, and its captions are English.
    QCOMPARE(window.language().code(), u"002"_s);
    QCOMPARE(window.action(u"InserthAct")->text(), u"&Insert Row"_s);
    QCOMPARE(window.gridColumns().value(0).title, u"Barcode"_s);
    QCOMPARE(window.pluModel()->headerData(0, Qt::Horizontal).toString(), u"Barcode"_s);
    QCOMPARE(window.pluGrid()->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(window.action(u"NewAct")->statusTip(), u"Empty the PLU list"_s);
    // The raw price 1250 is written straight into row 1. The later display check shows how the new
    // language formats it.
    window.pluTable()[1].UNITPRICE = 1250;
    // A column order and PLU count from the attribute window, not stored yet, stay.
    QList<plu::PluColumn> reordered = window.gridColumns();
    reordered.swapItemsAt(0, 2);
    // The swapped columns and PLU count 33 exist only in the model for now. The checks after the
    // switch prove that they survive it.
    window.pluModel()->setColumns(reordered);
    window.pluModel()->setPluNum(33);

    // Chinese is laid out right to left in this test, with prices in whole units.
    QSqlQuery query(app::Database::connection(started.workspace->databases().languageConnection()));
    // Language 001 is changed to right-to-left with no decimal point before the switch, so the
    // switch must apply both settings.
    QVERIFY(query.exec(
        uR"(UPDATE "languageMenu" SET "RightToLeft" = 1, "IsDotHave" = 0 WHERE "Code" = '001')"_s));

    // Through the language menu, as the user does it.
    QAction* chinese = window.menu(u"mnuLanguage")->findChild<QAction*>(u"mnuLang001"_s);
    QVERIFY(chinese);
    // Triggering the language menu entry runs the same path as a user's click. It must also leave
    // that entry checked.
    chinese->trigger();
    QCOMPARE(window.language().code(), u"001"_s);
    QVERIFY(chinese->isChecked());
    QCOMPARE(window.action(u"InserthAct")->text(), u"插入行"_s);
    QCOMPARE(window.action(u"NewAct")->statusTip(), u"清空单品列表"_s);
    QCOMPARE(window.gridColumns().value(0).title, u"货号"_s);
    // Columns 0 and 2 keep their swapped order while taking the new titles: article number first,
    // barcode third.
    QCOMPARE(window.gridColumns().value(2).title, u"商品条码"_s);
    QCOMPARE(window.pluModel()->headerData(0, Qt::Horizontal).toString(), u"货号"_s);
    QCOMPARE(window.pluNum(), 33);
    QVERIFY(window.pluModel()->rightToLeft());
    QCOMPARE(window.pluGrid()->layoutDirection(), Qt::RightToLeft);
    // The price column is found by field code, because the swapped layout moves columns.
    int priceColumn = -1;
    for (int c = 0; c < window.gridColumns().size(); ++c) {
        if (window.gridColumns()[c].code == plu::FieldCode::UnitPrice)
            priceColumn = c;
    }
    QVERIFY(priceColumn >= 0);
    // With IsDotHave 0, the raw 1250 is shown as "1250" with no decimal point. trimmed drops any
    // padding the cell adds.
    QCOMPARE(window.pluModel()->index(0, priceColumn).data().toString().trimmed(), u"1250"_s);
    QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"系统提示"_s);
    // The application's display name follows the language's STR_SYSTEM_TITLE.
    QCOMPARE(QApplication::applicationDisplayName(), lang::UiText::text(lang::key::STR_SYSTEM_TITLE));
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestMainWindow::layoutAndCopiesWrittenAtExit()
{
    testsupport::TestHome home;
    // A PLU count of 50 is stored in Config before the first startup.
    writeConfig(home.path(), {{u"PLUATTRIBUTE"_s, u"PluNum"_s, u"50"_s}});
    // The PLU copies of the last run come back into the list when the window is first shown.
    {
        plu::PluTable table;
        plu::rebuildSamplePlus(table, 3);
        // Three sample PLUs are written as copies in GBK, with MaxPluCount as the capacity. The
        // first showing loads them back.
        const codec::Result<void> written = plu::downPluASUSB(table, plu::MaxPluCount, home.path(), u"GBK"_s);
        QVERIFY2(written.ok(), qPrintable(written.error()));
    }
    {
        GuiStartup started = GuiStartup::start(home.path(), {});
        QVERIFY(started.window);
        MainWindow& window = *started.window;
        window.show();
        QCOMPARE(window.pluNum(), 50);
        QCOMPARE(window.pluTable()[3].barcode(), plu::samplePlu(3).barcode());
        // Row 4 is changed only in memory. It must reach the copies when the window closes.
        window.pluTable()[4] = plu::samplePlu(4);
        // The attribute window's result: the article number first, then the barcode.
        QList<plu::PluColumn> columns = window.gridColumns();
        QVERIFY(columns.size() > 3);
        columns.swapItemsAt(0, 2);
        window.pluModel()->setColumns(columns);
        window.pluModel()->setPluNum(60);
        // close must return true. The next block then checks what the exit wrote.
        QVERIFY(window.close());
    }
    {
        GuiStartup again = GuiStartup::start(home.path(), {});
        QVERIFY(again.window);
        again.window->show();
        QCOMPARE(again.window->pluTable()[4].barcode(), plu::samplePlu(4).barcode());
        // The PLU count 60 set through the model before closing was stored in Config at exit.
        QCOMPARE(again.workspace->databases().config().readConfigInt(u"PLUATTRIBUTE", u"PluNum", 0), 60);
        QCOMPARE(again.window->pluNum(), 60);
        QCOMPARE(again.window->gridColumns().value(0).code, plu::FieldCode::BatchNo);
        QCOMPARE(again.window->gridColumns().value(2).code, plu::FieldCode::Barcode);
        // The column layout went back in display order.
        QSqlQuery rows(app::Database::connection(again.workspace->databases().languageConnection()));
        // Value1 holds the field code, Value2 the two-digit display position, and Value3 '1'
        // selects the grid layout rows.
        QVERIFY(rows.exec(uR"(SELECT "Value1", "Value2" FROM "languageItem"
                              WHERE "ItemCode" LIKE 'FrmMain.DGPluData.%' AND "Value3" = '1')"_s));
        QMap<int, QString> positions;
        while (rows.next())
            positions.insert(rows.value(0).toInt(), rows.value(1).toString());
        const QList<plu::PluColumn> columns = again.window->gridColumns();
        QVERIFY(!columns.isEmpty());
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(positions.value(int(columns[i].code)), QString::number(i + 1).rightJustified(2, u'0'));
    }
}

void TestMainWindow::unreadableCopiesAreKept()
{
    testsupport::TestHome home;
    // 64 bytes of 0xFF: a PLU record whose article number is no packed number.
    const QByteArray broken(64, '\xFF');
    {
        // Exactly 64 bytes, one record in size, so the file is long enough but cannot be read.
        QFile file(home.filePath(u"PLUDATA.HEX"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    {
        GuiStartup started = GuiStartup::start(home.path(), {});
        QVERIFY(started.window);
        started.window->show();
        const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
        // Exactly one box is expected, with the error caption, reporting the unreadable copies.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
        QVERIFY(started.window->close());
    }
    // The copy that could not be read is not overwritten by the (empty) list at exit.
    QFile file(home.filePath(u"PLUDATA.HEX"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte, the file must still hold the 64 bytes written above.
    QCOMPARE(file.readAll(), broken);
}

void TestMainWindow::gridSignalsReachTheActions()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    window.show();
    PluGridView* grid = window.pluGrid();
    QVERIFY(grid);
    // The grid is the window's central widget, with the object name DGPluData.
    QCOMPARE(grid->objectName(), u"DGPluData"_s);
    QCOMPARE(window.centralWidget(), grid);

    // A key typed into the grid enables Save again.
    window.action(u"SaveAct")->setEnabled(false);
    grid->setFocus();
    // GridRect gives the column and row of the first corner, then of the second, both 1-based.
    // Here it selects the single cell at column 2, row 1.
    grid->setSelectedRect(plu::GridRect{2, 1, 2, 1});
    QTest::keyClicks(grid, u"Apple"_s);
    QVERIFY(window.action(u"SaveAct")->isEnabled());

    // While the grid edits, Delete belongs to the editor, not to NClearAct; a click ends it.
    QVERIFY(grid->editingMode());
    // While editing, NClearAct gives up Delete entirely, so the editor gets the key.
    QCOMPARE(window.action(u"NClearAct")->shortcut(), QKeySequence());
    // Return goes to the editor when one is open, and to the grid otherwise.
    QTest::keyClick(grid->editor() ? static_cast<QWidget*>(grid->editor()) : grid, Qt::Key_Return);
    const QRect cell = grid->visualRect(window.pluModel()->index(3, 0));
    // Clicking row 4, column 1 outside the edited cell ends editing. Delete then returns to
    // NClearAct.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(!grid->editingMode());
    QCOMPARE(window.action(u"NClearAct")->shortcut(), QKeySequence(Qt::Key_Delete));
}

void TestMainWindow::screenshotsInBothLanguages()
{
    testsupport::TestHome home;
    QTemporaryDir out;
    {
        GuiStartup started = GuiStartup::start(home.path(), {});
        QVERIFY(started.window);
        started.window->pluTable()[1] = plu::samplePlu(77);
        Screenshots shots(*started.window);
        QVERIFY2(shots.take(out.path()), qPrintable(shots.errorString()));
        QStringList expected;
        // Thirteen screen names in two languages give 26 files. All English files come first, in
        // the order listed, and written() must match that order exactly.
        for (const QString& suffix : {u"en"_s, u"zh"_s}) {
            for (const QString& name :
                 {u"main"_s, u"connection"_s, u"scale-list"_s, u"progress"_s, u"flags"_s, u"settings-clerk"_s,
                  u"settings-dept"_s, u"settings-division"_s, u"settings-promoter"_s, u"settings-default1"_s,
                  u"settings-default2"_s, u"password"_s, u"purview"_s}) {
                expected.append(out.filePath(name + u'-' + suffix + u".png"_s));
            }
        }
        QCOMPARE(shots.written(), expected);
        for (const QString& path : expected) {
            const QImage image(path);
            // Each file must load as an image of more than 100 by 40 pixels.
            QVERIFY2(!image.isNull() && image.width() > 100 && image.height() > 40, qPrintable(path));
        }
        // The home's language and list are as they were.
        QCOMPARE(started.window->language().code(), u"002"_s);
        QCOMPARE(started.window->pluTable()[1].barcode(), plu::samplePlu(77).barcode());
        QCOMPARE(started.window->pluTable()[2].barcode(), QString());
        QVERIFY(comm::ScaleList(started.workspace->databases().mainConnection()).rows().isEmpty());
    }
    // Nothing was written at exit.
    QVERIFY(!QFile::exists(home.filePath(u"PLUDATA.HEX"_s)));
}

void TestMainWindow::newEmptiesListAndForgetsFileName()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    window.show();
    QVERIFY(window.action(u"NewAct")->isEnabled());
    // After startup the list carries a file name. New must clear it along with the rows.
    QVERIFY(!window.pluFileName().isEmpty());
    window.pluTable()[1] = plu::samplePlu(1);
    window.action(u"NewAct")->trigger();
    // Row 1 was filled just before New, so an empty barcode shows the row was really emptied.
    QCOMPARE(window.pluTable()[1].barcode(), QString());
    QCOMPARE(window.pluFileName(), QString());
}

void TestMainWindow::findWindowIsNotModal()
{
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& window = *started.window;
    window.show();
    // The test expects FindAct to be enabled on a freshly shown window.
    QVERIFY(window.action(u"FindAct")->isEnabled());
    window.action(u"FindAct")->trigger();
    auto* find = window.findChild<QDialog*>(u"FrmFind"_s);
    QVERIFY(find);
    // The dialog may appear only after events are processed, hence the polling check.
    QTRY_VERIFY(find->isVisible());
    QVERIFY(!find->isModal());
    // No modal widget may be active while the find window is open, so the main window stays
    // usable.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The find window is closed here, so it does not stay open alongside the next test.
    find->close();
}

void TestMainWindow::commWindowsOpenCentredAndModal_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    // Each row names an action and the object name of the modal window it must open.
    QTest::newRow("CommSetAct") << u"CommSetAct"_s << u"FrmCommSet"_s;
    QTest::newRow("CommsSetAct") << u"CommsSetAct"_s << u"setcom_Form"_s;
    QTest::newRow("AboutAct") << u"AboutAct"_s << u"AboutFrm"_s;
    QTest::newRow("ClerkAct") << u"ClerkAct"_s << u"FrmClerk"_s;
    QTest::newRow("DeptAct") << u"DeptAct"_s << u"FrmDept"_s;
    QTest::newRow("mnuDefault2") << u"mnuDefault2"_s << u"FrmSettingDefault2"_s;
    QTest::newRow("AttributeAct") << u"AttributeAct"_s << u"FrmAttribute"_s;
}

void TestMainWindow::commWindowsOpenCentredAndModal()
{
    QFETCH(QString, action);
    QFETCH(QString, window);
    testsupport::TestHome home;
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    MainWindow& main = *started.window;
    // A fixed geometry gives a known window centre to measure the dialog against.
    main.setGeometry(100, 80, 1000, 700);
    main.show();
    QVERIFY(main.action(action)->isEnabled());
    QString opened;
    QPoint offset;
    // The lambda captures locals by reference. trigger returns only after the dialog's loop ends,
    // so those locals are still alive whenever the lambda runs.
    auto* timer = new QTimer(&main);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, &main, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->objectName();
            // The offset is the dialog's frame centre minus the main window's frame centre. Zero
            // means perfectly centred.
            offset = dialog->frameGeometry().center() - main.frameGeometry().center();
            dialog->reject();
            // The timer stops after the first dialog, so a later box is not measured in its place.
            timer->stop();
        }
    });
    timer->start();
    main.action(action)->trigger();
    // This second stop covers an action that opened no dialog at all.
    timer->stop();
    QCOMPARE(opened, window);
    // Within the rounding of the halves and the platform's frame.
    QVERIFY2(qAbs(offset.x()) <= 3 && qAbs(offset.y()) <= 3,
             qPrintable(u"off centre by %1,%2"_s.arg(offset.x()).arg(offset.y())));
}

namespace {

/// The grid column (1-based) of field code in the window's layout; 0 when not shown.
int columnOf(const MainWindow& window, plu::FieldCode code)
{
    // The layout is read on each call, so a reordered grid gives the current position.
    const QList<plu::PluColumn> columns = window.gridColumns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].code == code)
            return c + 1;
    }
    return 0;
}

QString cellText(const MainWindow& window, plu::FieldCode code, int gridRow)
{
    // The grid row and the column from columnOf are both 1-based, so each is lowered by one to
    // form the model index.
    const QModelIndex index = window.pluModel()->index(gridRow - 1, columnOf(window, code) - 1);
    // trimmed drops padding, so a price shows as "12.34" whatever the cell's alignment.
    return index.data().toString().trimmed();
}

/// A started main window over home with sample PLUs 1 to count, shown and active; the
/// list is as loaded (not modified).
struct StartedWindow
{
    explicit StartedWindow(const testsupport::TestHome& home, int count = 3)
    {
        // A count of 0 writes no copies, so the window loads whatever copies the home already has.
        // Later tests rely on this when restarting over the copies a previous exit wrote.
        if (count > 0) {
            plu::PluTable table;
            plu::rebuildSamplePlus(table, count);
            // The names are read from the table before it is written, so names[0] belongs to row
            // 1.
            for (int row = 1; row <= count; ++row)
                names.append(table[row].name());
            const codec::Result<void> written =
                plu::downPluASUSB(table, plu::MaxPluCount, home.path(), u"GBK"_s);
            // qFatal stops the whole test run, so every later step can assume the window exists.
            if (!written)
                qFatal("copies: %s", qUtf8Printable(written.error()));
        }
        app = GuiStartup::start(home.path(), {});
        if (!app.window)
            qFatal("no main window");
        app.window->show();
        // Key clicks need an active window with focus. If activation does not happen in time, the
        // failure only warns, and later steps show the effect.
        app.window->activateWindow();
        if (!QTest::qWaitForWindowActive(app.window.get()))
            qWarning("the main window did not become active");
    }
    MainWindow& window() { return *app.window; }

    /// Opens the editor on grid cell (code, row) with the caret at the end.
    QLineEdit* openEditor(plu::FieldCode code, int gridRow)
    {
        PluGridView* grid = window().pluGrid();
        const QModelIndex index = window().pluModel()->index(gridRow - 1, columnOf(window(), code) - 1);
        grid->setFocus();
        // The current index is set before edit, so the editor opens on the intended cell.
        grid->setCurrentIndex(index);
        grid->edit(index);
        QLineEdit* editor = grid->editor();
        // edit may open no editor, in which case the caller receives null.
        if (editor) {
            editor->deselect();
            // The selection is dropped and the caret moved to the end. Backspace then removes the
            // last character, and typing appends.
            editor->end(false);
        }
        return editor;
    }

    /// Opens the name editor of gridRow and types text over the whole name, key by key.
    void typeName(int gridRow, const QString& text)
    {
        QLineEdit* editor = openEditor(plu::FieldCode::Name, gridRow);
        QVERIFY(editor);
        // Selecting the whole name lets the first typed character replace it.
        editor->selectAll();
        for (QChar c : text) {
            // ASCII characters go through keyClicks. Other characters are sent as a key event with
            // Key_unknown and only their text.
            if (c.unicode() < 128)
                QTest::keyClicks(editor, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // The editor must hold exactly the intended text before the caller goes on.
        QCOMPARE(editor->text(), text);
    }

    GuiStartup app;
    /// The names of the sample PLUs written into the copies, row 1 first.
    QStringList names;
};

} // namespace

void TestMainWindow::editorKeysRemoveOneCharacter_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const auto row = [](const char* name, plu::FieldCode code, Qt::Key key, const QString& before,
                        const QString& after) {
        QTest::newRow(name) << int(code) << int(key) << before << after;
    };
    // Backspace at the end of the text, Delete at its start.
    row("barcode, backspace", plu::FieldCode::Barcode, Qt::Key_Backspace, u"12345"_s, u"1234"_s);
    row("barcode, delete", plu::FieldCode::Barcode, Qt::Key_Delete, u"12345"_s, u"2345"_s);
    row("article number, backspace", plu::FieldCode::BatchNo, Qt::Key_Backspace, u"123456"_s, u"12345"_s);
    row("article number, delete", plu::FieldCode::BatchNo, Qt::Key_Delete, u"123456"_s, u"23456"_s);
    row("name, backspace", plu::FieldCode::Name, Qt::Key_Backspace, u"Apple"_s, u"Appl"_s);
    row("name, delete", plu::FieldCode::Name, Qt::Key_Delete, u"Apple"_s, u"pple"_s);
    // The price 12.34 with the last digit removed is 12.3. It is shown with the record's two
    // decimals, as "12.30".
    row("price, backspace", plu::FieldCode::UnitPrice, Qt::Key_Backspace, u"12.34"_s, u"12.30"_s);
    row("price, delete", plu::FieldCode::UnitPrice, Qt::Key_Delete, u"12.34"_s, u"2.34"_s);
    // The stock value 12.345 with its last digit removed must be shown as "12.34".
    row("stock, backspace", plu::FieldCode::PStock, Qt::Key_Backspace, u"12.345"_s, u"12.34"_s);
    row("stock, delete", plu::FieldCode::PStock, Qt::Key_Delete, u"12.345"_s, u"2.345"_s);
}

void TestMainWindow::editorKeysRemoveOneCharacter()
{
    QFETCH(int, code);
    QFETCH(int, key);
    QFETCH(QString, before);
    QFETCH(QString, after);
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    const auto field = plu::FieldCode(code);
    QVERIFY(columnOf(window, field) > 0);
    plu::PluRecord& record = window.pluTable()[2];
    // Each branch fills only the field under test on row 2. The price row ignores the before text
    // and sets the raw 1234 with DECIMAL 2, which shows as "12.34".
    switch (field) {
    case plu::FieldCode::Barcode:
        record.setBarcode(before);
        break;
    case plu::FieldCode::BatchNo:
        record.BATCHNO = before.toUInt();
        break;
    case plu::FieldCode::Name:
        record.setName(before);
        break;
    case plu::FieldCode::UnitPrice:
        record.UNITPRICE = 1234;
        record.DECIMAL = 2;
        break;
    default:
        // The stock text is converted to a packed value and shown with three decimals, which
        // matches the before text "12.345".
        record.PSTOCK = codec::strToPacked(before).value();
        record.DECIMAL = 3;
        break;
    }
    // The record was changed directly, so the model is told about row 2 before the cell is read.
    window.pluModel()->recordsChanged(2, 2);
    QCOMPARE(cellText(window, field, 2), before);

    QLineEdit* editor = started.openEditor(field, 2);
    QVERIFY(editor);
    QCOMPARE(editor->text(), before);
    // Delete removes the character after the caret, so the caret is moved to the start first.
    if (key == Qt::Key_Delete)
        editor->home(false);
    QTest::keyClick(editor, Qt::Key(key));
    // Exactly one character must be gone before the edit is committed.
    QCOMPARE(editor->text().size(), before.size() - 1);
    QTest::keyClick(editor, Qt::Key_Return);
    // Events are processed so that the commit started by Return can finish.
    QCoreApplication::processEvents();
    QTRY_VERIFY(!window.pluGrid()->isEditing());
    QCOMPARE(cellText(window, field, 2), after);
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestMainWindow::deleteWithEditorClosedTakesTheKeyPath()
{
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    PluGridView* grid = window.pluGrid();
    plu::PluRecord& record = window.pluTable()[2];
    // The record is changed directly, without telling the model, so the list still counts as
    // unmodified.
    record.UNITPRICE = 1234;
    record.DECIMAL = 2;
    QVERIFY(!window.pluModel()->isModified());
    QVERIFY(!window.action(u"SaveAct")->isEnabled());

    // A click on the cell: the editing option is off and the clear action holds Delete.
    const QModelIndex price = window.pluModel()->index(1, columnOf(window, plu::FieldCode::UnitPrice) - 1);
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(price).center());
    // A plain click leaves editing mode off. Delete then triggers the clear path, not the editor.
    QTRY_VERIFY(!grid->editingMode());
    QCOMPARE(grid->currentIndex(), price);
    QTest::keyClick(grid, Qt::Key_Delete);
    // Clearing the price cell sets both UNITPRICE and DECIMAL to zero. The name of row 2,
    // names[1], is left as it was.
    QCOMPARE(record.UNITPRICE, 0u);
    QCOMPARE(record.DECIMAL, quint8(0));
    QCOMPARE(record.name(), started.names.value(1));
    // The clear marks the list modified, which in turn enables Save.
    QVERIFY(window.pluModel()->isModified());
    QVERIFY(window.action(u"SaveAct")->isEnabled());
    // Recorded for undo: Ctrl+Z brings the price back.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(record.UNITPRICE, 1234u);
}

void TestMainWindow::changesMarkTheListModified_data()
{
    QTest::addColumn<QString>("change");
    // Each row makes one kind of change. The list must then turn modified, Save must become
    // enabled, and the title must gain a leading "*".
    for (const char* change : {"typing", "InserthAct", "DeletehAct", "FillAct", "NPasteAct", "NCutAct",
                               "NewAct", "NClearAct", "PluNum lowered"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestMainWindow::changesMarkTheListModified()
{
    QFETCH(QString, change);
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    const QString title = window.windowTitle();
    QVERIFY(!title.startsWith(u'*'));
    QVERIFY(!window.pluModel()->isModified());
    QVERIFY(!window.action(u"SaveAct")->isEnabled());

    PluGridView* grid = window.pluGrid();
    const int name = columnOf(window, plu::FieldCode::Name);
    grid->setFocus();
    // The name cells of rows 1 and 2 are selected for the actions. The typing and paste rows
    // narrow this to row 3.
    grid->setSelectedRect(plu::GridRect{name, 1, name, 2});
    if (change == u"typing") {
        grid->setSelectedRect(plu::GridRect{name, 3, name, 3});
        QTest::keyClicks(grid, u"X"_s);
    } else if (change == u"NPasteAct") {
        grid->setSelectedRect(plu::GridRect{name, 3, name, 3});
        // The clipboard holds a single cell of text followed by a tab and a line break.
        QGuiApplication::clipboard()->setText(u"Pear\t\r\n"_s);
        window.action(change)->trigger();
    } else if (change == u"PluNum lowered") {
        // Lowering the PLU count to 2 blanks row 3. That alone must count as a change.
        window.pluModel()->setPluNum(2);
        QVERIFY(window.pluTable()[3].isBlank());
    } else {
        QVERIFY(window.action(change)->isEnabled());
        window.action(change)->trigger();
    }
    QVERIFY(window.pluModel()->isModified());
    QVERIFY(window.action(u"SaveAct")->isEnabled());
    // The title gains exactly one leading "*".
    QCOMPARE(window.windowTitle(), u"*"_s + title);

    // Save stores the list: nothing is left to save.
    grid->cancelEditing();
    window.action(u"SaveAct")->trigger();
    QVERIFY(!window.pluModel()->isModified());
    QVERIFY(!window.action(u"SaveAct")->isEnabled());
    // After Save the title loses its "*" and returns to what it was at startup.
    QCOMPARE(window.windowTitle(), title);
}

void TestMainWindow::saveStaysAvailableAfterSaveAs()
{
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    window.pluGrid()->setSelectedRect(plu::GridRect{1, 1, 1, 1});
    // Inserting a row marks the list modified, which enables Save.
    window.action(u"InserthAct")->trigger();
    QVERIFY(window.action(u"SaveAct")->isEnabled());
    auto* actions = window.findChild<PluActions*>();
    QVERIFY(actions);
    QSignalSpy written(actions, &PluActions::saveAsFinished);
    // The next file dialog answers with list.txt in the home.
    Dialogs::answerNextFile(home.filePath(u"list.txt"_s));
    window.action(u"SaveAsAct")->trigger();
    // Save As finishes asynchronously and reports success in the first argument of saveAsFinished.
    QTRY_COMPARE(written.count(), 1);
    QVERIFY(written.at(0).at(0).toBool());
    // Save As wrote a file; table PLU still lacks the change, so Save stays available.
    QVERIFY(window.action(u"SaveAct")->isEnabled());
    window.action(u"SaveAct")->trigger();
    // A plain Save finally stores the list, which disables Save.
    QVERIFY(!window.action(u"SaveAct")->isEnabled());
}

void TestMainWindow::actionsCommitTheOpenEditor_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Save") << u"SaveAct"_s;
    QTest::newRow("Save As") << u"SaveAsAct"_s;
    QTest::newRow("Export") << u"Excel3"_s;
    QTest::newRow("Exit") << u"ExitAct"_s;
}

void TestMainWindow::actionsCommitTheOpenEditor()
{
    QFETCH(QString, action);
    testsupport::TestHome home;
    // The export writes a workbook. The other actions that need a file write list.txt.
    const QString file = home.filePath(action == u"Excel3" ? u"list.xlsx"_s : u"list.txt"_s);
    {
        StartedWindow started(home);
        MainWindow& window = started.window();
        // typeName leaves the editor open with the new text still uncommitted.
        started.typeName(2, u"Typed name"_s);
        QVERIFY(window.pluGrid()->isEditing());
        // Toolbar buttons and menu entries take no focus: the editor is still open.
        if (action == u"SaveAsAct" || action == u"Excel3")
            Dialogs::answerNextFile(file);
        if (action == u"Excel3")
            Dialogs::answerNextMessage(QMessageBox::Close);
        if (action == u"ExitAct")
            Dialogs::answerNextMessage(QMessageBox::Discard);
        window.action(action)->trigger();
        // Every action must commit the open editor first, so the table row holds the typed text.
        QVERIFY(!window.pluGrid()->isEditing());
        QCOMPARE(window.pluTable()[2].name(), u"Typed name"_s);
        if (action == u"SaveAct") {
            // The stored list for the workspace's scale number is loaded back. Table row 2 is the
            // second stored row, at index 1.
            const auto rows = plu::PluStore(started.app.workspace->databases().mainConnection())
                                  .load(window.workspace().settings().scale_NO);
            QVERIFY(rows);
            QCOMPARE(rows->value(1).name(), u"Typed name"_s);
        } else if (action == u"SaveAsAct") {
            QTRY_VERIFY(QFile::exists(file));
            // The text file is read as GBK. Its three rows show that the whole list was written,
            // including the typed second row.
            QTRY_VERIFY(plu::PluTextFile().read(file, {u"GBK"_s}).rows.size() == 3);
            QCOMPARE(plu::PluTextFile().read(file, {u"GBK"_s}).rows.value(1).name(), u"Typed name"_s);
        } else if (action == u"Excel3") {
            // The workbook is written on a thread of its own; the offer to open it follows.
            QTRY_VERIFY(QFile::exists(file));
            QTRY_VERIFY(!Dialogs::shownMessages().isEmpty());
        } else {
            // ExitAct closes the window, so it is no longer visible.
            QVERIFY(!window.isVisible());
        }
    }
    if (action == u"ExitAct") {
        // The copies written at exit hold the typed name.
        plu::PluTable back;
        // The copies written at exit are read back in GBK. Row 2 must hold the typed name.
        const codec::Result<void> readBack = plu::uploadUSBPlus(back, home.path(), u"GBK"_s);
        QVERIFY2(readBack.ok(), qPrintable(readBack.error()));
        QCOMPARE(back[2].name(), u"Typed name"_s);
    }
}

void TestMainWindow::refusedValueStopsTheAction()
{
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    // The name of row 1 typed into row 2: refused, with its message, and Save stores nothing.
    started.typeName(2, started.names.value(0));
    window.action(u"SaveAct")->trigger();
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_MSG));
    // After the refusal the editor stays open and the table keeps row 2's old name.
    QVERIFY(window.pluGrid()->isEditing());
    QCOMPARE(window.pluTable()[2].name(), started.names.value(1));
    const auto rows = plu::PluStore(started.app.workspace->databases().mainConnection())
                          .load(window.workspace().settings().scale_NO);
    QVERIFY(rows);
    // Save stopped before storing anything, so the store is still empty for this scale.
    QVERIFY(rows->isEmpty());
    // Exit stops there as well.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    // The edit is cancelled, so the window goes out of scope with no refused editor left open.
    window.pluGrid()->cancelEditing();
}

void TestMainWindow::exitAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("storedRows");
    // Save stores the two rows left after the deletion. Discard and Cancel store none.
    QTest::newRow("Save") << int(QMessageBox::Save) << true << 2;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << true << 0;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << 0;
}

void TestMainWindow::exitAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, storedRows);
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    // Unchanged: Exit asks nothing.
    QVERIFY(!window.pluModel()->isModified());
    // Row 3 is selected, and DeletehAct empties it.
    window.pluGrid()->setSelectedRect(plu::GridRect{1, 3, 1, 3});
    window.action(u"DeletehAct")->trigger();
    QCOMPARE(window.pluTable()[3].name(), QString());

    Dialogs::clearShownMessages();
    // The queued answer is given to the single Question box that close raises.
    Dialogs::answerNextMessage(QMessageBox::StandardButton(answer));
    QCOMPARE(window.close(), closed);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].text, lang::UiText::text(lang::key::STR_SAVE_CHANGES));
    const auto rows = plu::PluStore(started.app.workspace->databases().mainConnection())
                          .load(window.workspace().settings().scale_NO);
    QVERIFY(rows);
    QCOMPARE(rows->size(), storedRows);
    // The copies file always exists, because StartedWindow wrote it with three records of 64 bytes
    // each.
    QCOMPARE(QFile::exists(home.filePath(u"PLUDATA.HEX"_s)), true);
    // A closed window, after Save or Discard alike, rewrote the copies with the two remaining
    // records, 2 × 64 = 128 bytes. Cancel leaves the 192 bytes from the start untouched.
    QCOMPARE(QFile(home.filePath(u"PLUDATA.HEX"_s)).size(), closed ? 2 * 64 : 3 * 64);
}

void TestMainWindow::rowsOutsideTheListDoNotComeBack()
{
    testsupport::TestHome home;
    // The list is three rows long, matching the three sample PLUs written below.
    writeConfig(home.path(), {{u"PLUATTRIBUTE"_s, u"PluNum"_s, u"3"_s}});
    QStringList names;
    {
        StartedWindow started(home, 3);
        MainWindow& window = started.window();
        QCOMPARE(window.pluNum(), 3);
        names = started.names;
        QCOMPARE(window.pluTable()[3].name(), names.value(2));
        window.pluGrid()->setSelectedRect(plu::GridRect{1, 1, 1, 1});
        // Inserting at row 1 shifts every row down. Row 3's PLU would land in row 4, which is
        // outside the list of three.
        window.action(u"InserthAct")->trigger();
        // The third PLU left the list of three rows.
        QVERIFY(window.pluTable()[1].isBlank());
        // Row 3 now holds what row 2 had, and row 4 stays blank, so the shifted-out PLU is gone.
        QCOMPARE(window.pluTable()[3].name(), names.value(1));
        QVERIFY(window.pluTable()[4].isBlank());
        // Discard stores nothing in the database, but the copies are still rewritten at exit.
        Dialogs::answerNextMessage(QMessageBox::Discard);
        QVERIFY(window.close());
    }
    {
        // A count of 0 writes no new copies, so this startup loads the copies the exit just wrote.
        StartedWindow again(home, 0);
        MainWindow& window = again.window();
        QCOMPARE(window.pluNum(), 3);
        QCOMPARE(window.pluTable()[3].name(), names.value(1));
        QVERIFY(window.pluTable()[4].isBlank());
        // The record count is 3, so the pushed-out PLU did not return in any row.
        QCOMPARE(window.pluTable().getRecordCount(), 3);
        // New empties the rows past the list too.
        window.pluTable()[7] = plu::samplePlu(7);
        window.action(u"NewAct")->trigger();
        QVERIFY(window.pluTable()[7].isBlank());
    }
}

void TestMainWindow::fixedCellsDrawTheirTextLower()
{
    testsupport::TestHome home;
    StartedWindow started(home);
    MainWindow& window = started.window();
    // The grid's fixed cells next to a plain header over the same model, size and font.
    const auto inkTop = [](QHeaderView* header, int section) {
        // The header is grabbed as an image, and only the chosen section's rectangle is searched.
        const QImage image = header->grab().toImage();
        const int left =
            header->orientation() == Qt::Horizontal ? header->sectionViewportPosition(section) : 0;
        const int width =
            header->orientation() == Qt::Horizontal ? header->sectionSize(section) : header->width();
        const int top = header->orientation() == Qt::Vertical ? header->sectionViewportPosition(section) : 0;
        const int height =
            header->orientation() == Qt::Vertical ? header->sectionSize(section) : header->height();
        // The background is sampled two pixels inside the section's corner.
        const QColor background = image.pixelColor(left + 2, top + 2);
        // The search skips one pixel at the top and bottom and three at each side, to stay clear
        // of borders. It returns the first row whose lightness differs from the background by more
        // than 80, counted from the section top, or -1 if no such row exists.
        for (int y = top + 1; y < top + height - 1; ++y) {
            for (int x = left + 3; x < left + width - 3; ++x) {
                if (qAbs(image.pixelColor(x, y).lightness() - background.lightness()) > 80)
                    return y - top;
            }
        }
        return -1;
    };
    PluGridView* grid = window.pluGrid();
    for (QHeaderView* fixed : {grid->horizontalHeader(), grid->verticalHeader()}) {
        // The plain header shares the grid header's orientation, model, font and size. Any
        // difference in where the text starts then comes from the grid's own drawing.
        QHeaderView plain(fixed->orientation());
        plain.setModel(window.pluModel());
        plain.setFont(fixed->font());
        // Rows are 20 pixels high and columns 120 wide, in both headers.
        plain.setDefaultSectionSize(fixed->orientation() == Qt::Vertical ? 20 : 120);
        plain.resize(fixed->size());
        fixed->resizeSection(0, fixed->orientation() == Qt::Vertical ? 20 : 120);
        // For the vertical header the height that matters is one 20-pixel row. For the horizontal
        // header it is the header's whole height.
        const int height = fixed->orientation() == Qt::Vertical ? 20 : fixed->height();
        const int lower = inkTop(fixed, 0);
        const int plainTop = inkTop(&plain, 0);
        // Both headers must show some ink, or the shift would be meaningless.
        QVERIFY2(lower > 0 && plainTop > 0, qPrintable(u"%1 %2"_s.arg(lower).arg(plainTop)));
        // Centred in a rectangle whose top is one sixth of the height lower.
        const int shift = lower - plainTop;
        QVERIFY2(shift >= height / 12 && shift <= height / 6 + 1,
                 qPrintable(u"shifted by %1 in %2"_s.arg(shift).arg(height)));
    }
}

// QTEST_MAIN creates the QApplication the widgets need. The .moc include that follows is required
// because both QObject classes are declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
