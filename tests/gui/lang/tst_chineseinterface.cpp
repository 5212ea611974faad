// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "UntranslatedText.h"
#include "core/comm/CommThread.h"
#include "core/comm/ScaleList.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "core/plu/PluRecord.h"
#include "core/tables/TableDescriptions.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/GuiStartup.h"
#include "gui/comm/ConnectionDialog.h"
#include "gui/comm/ScaleEditDialog.h"
#include "gui/comm/ScaleListDialog.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/settings/PasswordDialog.h"
#include "gui/settings/RightsDialog.h"
#include "gui/settings/SettingsTableDialog.h"
#include "gui/settings/SettingsWindows.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

/// Shows one window of the program; a window the test creates is kept in owned.
using WindowOpener = std::function<QWidget*(MainWindow&, std::unique_ptr<QWidget>&)>;
// Registers the opener type so that a std::function can be stored in a QTest data column and
// fetched in windows().
Q_DECLARE_METATYPE(WindowOpener)

namespace {

/// The captions of a menu's visible entries and of their submenus, "menu > entry: text"
/// for each that is still English.
void untranslatedEntries(const QList<QAction*>& entries, const QString& where, QStringList* found)
{
    // Separators and hidden entries are skipped. A hidden entry's submenu is never visited either,
    // because recursion happens only below this check.
    for (QAction* entry : entries) {
        if (entry->isSeparator() || !entry->isVisible())
            continue;
        // An entry with a submenu is named by the submenu's object name, so paths read like
        // "MainMenu1 > F1 > SaveAct".
        const QString name =
            where + u" > "_s + (entry->menu() ? entry->menu()->objectName() : entry->objectName());
        if (testsupport::isUntranslated(entry->text()))
            found->append(name + u": "_s + entry->text());
        // Descends with the extended path, so the entries of a nested menu are reported under
        // every menu above them.
        if (entry->menu())
            untranslatedEntries(entry->menu()->actions(), name, found);
    }
}

/// Every caption a user sees in a shown window: its title, labels, buttons (tool buttons
/// included), group boxes, tabs, list items and column titles; "control: text" for each
/// that is still English. Device names in a list and the clock are data, not captions.
QStringList untranslatedCaptions(QWidget* window)
{
    // Matches list items that begin with "/dev/" or "COM" followed by a digit, which are port
    // names and not captions. It is static so it is compiled only once.
    static const QRegularExpression device(u"^(/dev/|COM[0-9])"_s);
    QStringList found;
    // Each finding is reported as "window.control: text" and added to the list the function
    // returns.
    const auto check = [&](const QObject* object, const QString& text) {
        if (testsupport::isUntranslated(text))
            found.append(window->objectName() + u'.' + object->objectName() + u": "_s + text);
    };
    check(window, window->windowTitle());
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren returns every descendant, not just direct children. isVisible is false whenever
    // an ancestor is hidden, so controls inside a hidden page or box are skipped as well.
    for (QWidget* widget : widgets) {
        // The status bar's clock shows the time (with the zone's abbreviation), not a caption.
        if (!widget->isVisible() || widget->objectName() == u"RzClockStatus1"_s)
            continue;
        // Only the first matching type is checked for each widget. A tool button is caught by the
        // QAbstractButton branch.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            check(label, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            check(button, button->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            check(box, box->title());
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i));
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i) {
                // Because the pattern is anchored with ^, contains() here means "starts with a
                // port name".
                if (!list->itemText(i).contains(device))
                    check(list, list->itemText(i));
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            // Vertical headers and headers without a model are skipped, so only the column titles
            // a user reads are checked.
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            for (int section = 0; section < header->count(); ++section) {
                // Hidden columns are skipped. A finding is reported under the header's parent, the
                // view, rather than under the header itself.
                if (!header->isSectionHidden(section))
                    check(header->parent(), header->model()->headerData(section, Qt::Horizontal).toString());
            }
        }
    }
    return found;
}

} // namespace

/// With Chinese chosen, a shop assistant who reads only Chinese finds every command: no
/// caption of the main window, its menus and toolbar or the shipped windows is English.
class TestChineseInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void mainWindowMenusAndToolbar();
    void windows_data();
    void windows();

private:
    std::unique_ptr<testsupport::TestHome> m_home;
    // Holds the started program's window and workspace. cleanupTestCase releases the window before
    // the workspace.
    GuiStartup m_started;
};

void TestChineseInterface::initTestCase()
{
    Dialogs::setAutoAnswer(true);
    // A new home in a Chinese locale starts in language 001.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    m_home = std::make_unique<testsupport::TestHome>();
    m_started = GuiStartup::start(m_home->path(), {});
    QVERIFY(m_started.window);
    QCOMPARE(m_started.window->language().code(), u"001"_s);
    // Called before the window is shown and its list is loaded.
    m_started.window->discardAtExit();
    m_started.window->show();
    m_started.window->loadListAndLayout();
    // Waits for the window to appear on screen, so the isVisible checks in the tests see it as a
    // user would.
    QVERIFY(QTest::qWaitForWindowExposed(m_started.window.get()));
}

void TestChineseInterface::cleanupTestCase()
{
    // Window first, then workspace. Afterwards the texts and the locale go back to their defaults.
    m_started.window.reset();
    m_started.workspace.reset();
    lang::UiText::resetToDefaults();
    QLocale::setDefault(QLocale::system());
}

void TestChineseInterface::mainWindowMenusAndToolbar()
{
    MainWindow& window = *m_started.window;
    // Findings from the widgets, the menu bar and the popup are gathered into one list, so a
    // failure reports every English caption at once.
    QStringList found = untranslatedCaptions(&window);
    untranslatedEntries(window.menuBar()->actions(), u"MainMenu1"_s, &found);
    // The popup menu is not on the menu bar, so it is found by name and walked on its own.
    auto* popup = window.findChild<QMenu*>(u"PopupMenu1"_s);
    QVERIFY(popup);
    untranslatedEntries(popup->actions(), popup->objectName(), &found);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));

    // The commands a user looks for first, as the issue named them.
    QCOMPARE(window.windowTitle(), u"收银秤管理软件"_s);
    QCOMPARE(window.findChild<QMenu*>(u"F1"_s)->title(), u"文件(&F)"_s);
    QCOMPARE(window.findChild<QAction*>(u"SaveAct"_s)->text(), u"保存"_s);
    QCOMPARE(window.findChild<QAction*>(u"RefreshAct"_s)->text(), u"刷新"_s);
}

// An opener either returns a window the main window already owns or creates one, moves it into
// owned and returns it. The test then destroys only what it created.
void TestChineseInterface::windows_data()
{
    using Opener = WindowOpener;
    QTest::addColumn<Opener>("open");
    QTest::newRow("connection settings")
        << Opener([](MainWindow& main, std::unique_ptr<QWidget>&) -> QWidget* {
               main.commSetWindow()->show();
               return main.commSetWindow();
           });
    QTest::newRow("scale list") << Opener([](MainWindow& main, std::unique_ptr<QWidget>&) -> QWidget* {
        // The scale list is shown in both modes. The mode is set before each show, so each row
        // sees its own mode.
        main.scaleListWindow()->setPickMode(false);
        main.scaleListWindow()->show();
        return main.scaleListWindow();
    });
    QTest::newRow("scale list, picking")
        << Opener([](MainWindow& main, std::unique_ptr<QWidget>&) -> QWidget* {
               main.scaleListWindow()->setPickMode(true);
               main.scaleListWindow()->show();
               return main.scaleListWindow();
           });
    QTest::newRow("scale details") << Opener(
        [](MainWindow& main, std::unique_ptr<QWidget>& owned) -> QWidget* {
            // The detail window is built over the scale list window's list, with that window as
            // parent, and given an empty row.
            auto detail = std::make_unique<ScaleEditDialog>(main.scaleListWindow()->scaleList(),
                                                            main.language(), main.scaleListWindow());
            detail->setRow(comm::ScaleRow{});
            detail->show();
            owned = std::move(detail);
            return owned.get();
        });
    QTest::newRow("progress") << Opener([](MainWindow& main, std::unique_ptr<QWidget>&) -> QWidget* {
        main.progressWindow()->showNonModal(lang::UiText::text(lang::key::STR_PLU_DATA));
        return main.progressWindow();
    });
    QTest::newRow("PLU flags") << Opener([](MainWindow& main, std::unique_ptr<QWidget>& owned) -> QWidget* {
        owned = std::make_unique<PluFlagsDialog>(main.pluTable()[1], &main);
        owned->show();
        return owned.get();
    });
    QTest::newRow("find") << Opener([](MainWindow& main, std::unique_ptr<QWidget>&) -> QWidget* {
        auto* find = main.findChild<QDialog*>(u"FrmFind"_s);
        find->show();
        return find;
    });
    QTest::newRow("properties") << Opener([](MainWindow& main, std::unique_ptr<QWidget>&) -> QWidget* {
        auto* properties = main.findChild<QDialog*>(u"FrmAttribute"_s);
        properties->show();
        return properties;
    });
    // One row per settings window, named after its table's command-line name. The description is
    // captured by value, because the lambda runs long after this loop has ended.
    for (const SettingsWindowDescription& description : settingsWindows()) {
        QTest::newRow(qPrintable(u"settings "_s + tables::describe(description.table).cliName.toString()))
            << Opener([description](MainWindow& main, std::unique_ptr<QWidget>& owned) -> QWidget* {
                   owned = std::make_unique<SettingsTableDialog>(main.workspace(), *main.progressWindow(),
                                                                 description, &main);
                   owned->show();
                   return owned.get();
               });
    }
    QTest::newRow("clerk password") << Opener(
        [](MainWindow& main, std::unique_ptr<QWidget>& owned) -> QWidget* {
            owned = std::make_unique<PasswordDialog>(&main.language(), &main);
            owned->show();
            return owned.get();
        });
    QTest::newRow("clerk rights") << Opener(
        [](MainWindow& main, std::unique_ptr<QWidget>& owned) -> QWidget* {
            owned = std::make_unique<PurviewDialog>(quint16(1), &main.language(), &main);
            owned->show();
            return owned.get();
        });
    QTest::newRow("about") << Opener([](MainWindow& main, std::unique_ptr<QWidget>& owned) -> QWidget* {
        const QString picture = QDir(testsupport::TestHome::shippedDataDir()).filePath(u"about.jpg"_s);
        owned = std::make_unique<AboutDialog>(main.language(), picture, &main);
        owned->show();
        return owned.get();
    });
}

void TestChineseInterface::windows()
{
    QFETCH(WindowOpener, open);
    // Declared before the window is opened, so a window created by the opener lives until the end
    // of this row and is then destroyed.
    std::unique_ptr<QWidget> owned;
    QWidget* window = open(*m_started.window, owned);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QStringList found = untranslatedCaptions(window);
    // Hidden before the check, because a failed QVERIFY2 returns at once and would otherwise leave
    // the window shown over the following rows.
    window->hide();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_MAIN(TestChineseInterface)
#include "tst_chineseinterface.moc"
