// SPDX-License-Identifier: GPL-3.0-or-later
#include "../comm/ModalHelper.h"
#include "ScaleSim.h"
#include "TestHome.h"
#include "core/app/CommSettings.h"
#include "core/app/HomeDatabases.h"
#include "core/app/TableSession.h"
#include "core/app/Workspace.h"
#include "core/lang/Language.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableDescriptions.h"
#include "core/tables/TableImages.h"
#include "core/tables/TableRecords.h"
#include "core/tables/edit/TableCells.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/settings/PasswordDialog.h"
#include "gui/settings/RightsDialog.h"
#include "gui/settings/SettingsTableDialog.h"
#include "gui/settings/SettingsWindows.h"
#include "gui/tables/SettingsTableModel.h"
#include "gui/tables/SettingsTableView.h"
#include "gui/widgets/CheckGroup.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/RadioGroup.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tables::TableKind;
using tables::edit::FieldKind;

// Lets TableKind serve as a QTest data column and as a QFETCH target.
Q_DECLARE_METATYPE(tables::TableKind)

namespace {

// Upper bound in milliseconds for the QTRY waits on transfers with the simulator.
constexpr int WaitMs = 60000;

/// A name of row r of table kind in the workspace's rows.
QString nameOf(app::Workspace& workspace, TableKind kind, int row)
{
    // Builds a TableCells view over the workspace's current rows on each call, so it reads the
    // in-memory tables rather than the grid's model.
    const tables::edit::TableCells cells(kind, workspace.settingsTables());
    return cells.cellText(FieldKind::Name, row);
}

/// The main window's parts a settings window uses: the workspace over a throw-away home,
/// the progress window and a scaledesk-sim on 127.0.0.1.
struct Rig
{
    Rig()
    {
        // A fresh Rig is made for every test and every data row, so the counter gives each
        // workspace its own name: settingswin1, settingswin2, and so on.
        static int instance = 0;
        // iap.ini is edited before the workspace is created, so the workspace opens with
        // COMM_SETTLE_MS and UPLOAD_PAUSE_MS at zero. A failed save aborts the whole run.
        app::IniFile ini(home.filePath(u"iap.ini"_s));
        ini.load();
        ini.setValue(u"SYSTEM", u"COMM_SETTLE_MS", u"0"_s);
        ini.setValue(u"SYSTEM", u"UPLOAD_PAUSE_MS", u"0"_s);
        if (!ini.save())
            qFatal("cannot write the test home's iap.ini: %s", qUtf8Printable(ini.errorString()));
        workspace = std::make_unique<app::Workspace>(app::AppHome(home.path(), app::AppHome::Source::Option),
                                                     u"settingswin%1"_s.arg(++instance));
        if (!workspace->open())
            qFatal("cannot open the test home: %s", qUtf8Printable(workspace->errorString()));
        const codec::Result<void> initialised = language().init();
        if (!initialised)
            qFatal("no language: %s", qUtf8Printable(initialised.error()));
        // The main window is shown before the progress dialog is made with it as its Qt parent.
        // That parent deletes the dialog, so Rig does not own the pointer.
        window.resize(800, 600);
        window.show();
        progress = new TransferProgressDialog(workspace->worker(), language(), &window);
        // The simulator runs over UDP; if it does not start, the run aborts.
        if (!sim.start(ScaleSim::Udp, {u"--quiet"_s}))
            qFatal("scaledesk-sim did not start: %s", qUtf8Printable(sim.error()));
        app::CommSettings& link = workspace->settings();
        link.comm_COM = 0;
        link.comm_USEUDP = true;
        link.comm_IP = u"127.0.0.1"_s;
        link.comm_port = QString::number(sim.udpPort());
        link.comm_TimeOut = 2000;
    }

    lang::Language& language() { return workspace->databases().language(); }

    std::unique_ptr<SettingsTableDialog> open(TableKind kind)
    {
        // Each call builds a new window over the same workspace and progress dialog. The window is
        // shown at once, so that visibility checks and mouse clicks on it work; the caller owns
        // it.
        auto dialog =
            std::make_unique<SettingsTableDialog>(*workspace, *progress, settingsWindowOf(kind), &window);
        dialog->show();
        return dialog;
    }

    testsupport::TestHome home;
    std::unique_ptr<app::Workspace> workspace;
    QMainWindow window;
    TransferProgressDialog* progress = nullptr;
    ScaleSim sim;
};

// One data row per entry of settingsWindows(), named by the table's cliName.
void addTables()
{
    QTest::addColumn<TableKind>("kind");
    for (const SettingsWindowDescription& description : settingsWindows())
        QTest::newRow(qPrintable(tables::describe(description.table).cliName.toString()))
            << description.table;
}

} // namespace

/// The six settings-table windows with real widgets over a real home, against a real
/// scaledesk-sim over UDP.
class TestSettingsWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init() { Dialogs::clearShownMessages(); }

    void opensWithNamesAndTitles_data();
    void opensWithNamesAndTitles();
    void okSaves_data() { addTables(); }
    void okSaves();
    void cancelDoesNotSave_data() { addTables(); }
    void cancelDoesNotSave();
    void downloadThenUpload_data() { addTables(); }
    void downloadThenUpload();
    void failingSaveKeepsTheWindow();
    void clerkPasswordFromAKey();
    void clerkRightsFromADoubleClick();
    void clerkPreviewRights();
    void divisionFlags();
};

void TestSettingsWindows::opensWithNamesAndTitles_data()
{
    QTest::addColumn<TableKind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("copy");
    // Expected titles for each kind in both languages. Each kind yields two rows: 001 with the
    // Chinese texts, and 002 with the English title, "OK" and "Copy".
    const struct
    {
        TableKind kind;
        QString zh;
        QString en;
    } windows[] = {
        {TableKind::Clerk, u"收银员资料"_s, u"Clerks"_s},
        {TableKind::Dept, u"部门资料"_s, u"Departments"_s},
        {TableKind::Division, u"部类资料"_s, u"Divisions"_s},
        {TableKind::Promoter, u"促销员资料"_s, u"Promoters"_s},
        {TableKind::Default1, u"默认值列表 1"_s, u"Default List 1"_s},
        {TableKind::Default2, u"默认值列表 2"_s, u"Default List 2"_s},
    };
    for (const auto& window : windows) {
        const QString name = tables::describe(window.kind).cliName.toString();
        QTest::newRow(qPrintable(name + u" zh"_s))
            << window.kind << u"001"_s << window.zh << u"确定"_s << u"复制"_s;
        QTest::newRow(qPrintable(name + u" en"_s))
            << window.kind << u"002"_s << window.en << u"OK"_s << u"Copy"_s;
    }
}

void TestSettingsWindows::opensWithNamesAndTitles()
{
    QFETCH(TableKind, kind);
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, ok);
    QFETCH(QString, copy);
    Rig rig;
    // The language is switched before the window is opened, so the window is built with that
    // language's texts.
    const auto switched = rig.language().switchTo(code);
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    const SettingsWindowDescription& description = settingsWindowOf(kind);
    const auto dialog = rig.open(kind);
    QCOMPARE(dialog->objectName(), description.windowName);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->grid()->objectName(), description.gridName);
    QCOMPARE(dialog->popupMenu()->objectName(), description.popupName);
    QCOMPARE(dialog->okButton()->objectName(), description.okName);
    QCOMPARE(dialog->okButton()->text(), ok);
    QCOMPARE(dialog->cancelButton()->objectName(), description.cancelName);
    QCOMPARE(dialog->uploadButton()->objectName(), u"BtnUpload"_s);
    QCOMPARE(dialog->downloadButton()->objectName(), u"BtnDownload"_s);
    QCOMPARE(dialog->grid()->copyAction()->objectName(), u"PMCopy"_s);
    QCOMPARE(dialog->grid()->copyAction()->text(), copy);
    // Every push button must have a text, and a failure names the button.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        QVERIFY2(!button->text().isEmpty(), qPrintable(button->objectName()));
    // The grid shows the table's rows and a name column with a title.
    QCOMPARE(dialog->model()->rowCount(),
             tables::edit::TableCells(kind, rig.workspace->settingsTables()).rowCount());
    // Grid columns count from 1 and model columns from 0, hence the check > 0 and the - 1: grid
    // column 3 is model column 2.
    const int nameColumn = dialog->model()->gridColumnOf(FieldKind::Name);
    QVERIFY(nameColumn > 0);
    QVERIFY(!dialog->model()->headerData(nameColumn - 1, Qt::Horizontal).toString().isEmpty());
    QVERIFY(Dialogs::shownMessages().isEmpty());
    // The clerk window alone has a fixed size and stays on top.
    const bool clerk = kind == TableKind::Clerk;
    QCOMPARE(dialog->minimumSize() == dialog->maximumSize(), clerk);
    QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), clerk);
}

void TestSettingsWindows::okSaves()
{
    QFETCH(TableKind, kind);
    Rig rig;
    const auto dialog = rig.open(kind);
    QVERIFY(dialog->model()->setCellValue(FieldKind::Name, 1, u"Alpha"_s));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    // Saving records the table's lastSavedTable value and writes the table image under Data/.
    QCOMPARE(rig.workspace->lastSavedTable(), tables::describe(kind).lastSavedTable);
    QVERIFY(QFile::exists(QDir(rig.home.path()).filePath(u"Data/"_s + tables::imageFileName(kind))));
    // Storage holds the row: the next load brings it back.
    rig.workspace->settingsTables() = tables::SettingsTables();
    app::TableSession session(*rig.workspace);
    QVERIFY(session.load(kind).ok());
    QCOMPARE(nameOf(*rig.workspace, kind, 1), u"Alpha"_s);
    // A new window shows it.
    const auto again = rig.open(kind);
    const int nameColumn = again->model()->gridColumnOf(FieldKind::Name);
    // Trimmed because the cell text may carry padding.
    QCOMPARE(again->model()->data(again->model()->index(0, nameColumn - 1)).toString().trimmed(), u"Alpha"_s);
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestSettingsWindows::cancelDoesNotSave()
{
    QFETCH(TableKind, kind);
    Rig rig;
    const auto dialog = rig.open(kind);
    QVERIFY(dialog->model()->setCellValue(FieldKind::Name, 1, u"Alpha"_s));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    // After Cancel, lastSavedTable stays 0 and no image file exists.
    QCOMPARE(rig.workspace->lastSavedTable(), 0);
    QVERIFY(!QFile::exists(QDir(rig.home.path()).filePath(u"Data/"_s + tables::imageFileName(kind))));
    // A second window is opened after Cancel, and the edit made before Cancel is still not in the
    // workspace's rows.
    const auto again = rig.open(kind);
    QCOMPARE(nameOf(*rig.workspace, kind, 1), QString());
}

void TestSettingsWindows::downloadThenUpload()
{
    QFETCH(TableKind, kind);
    Rig rig;
    const auto dialog = rig.open(kind);
    // downloadFinished carries success in argument 0 and a message in argument 1. uploadFinished
    // carries success in argument 0 and its message in argument 2.
    QSignalSpy downloaded(dialog.get(), &SettingsTableDialog::downloadFinished);
    QSignalSpy uploaded(dialog.get(), &SettingsTableDialog::uploadFinished);
    QVERIFY(dialog->model()->setCellValue(FieldKind::Name, 2, u"Beta"_s));
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, WaitMs);
    QVERIFY2(downloaded[0][0].toBool(), qPrintable(downloaded[0][1].toString()));
    // Download saves first and keeps the window open.
    QVERIFY(dialog->isVisible());
    QCOMPARE(rig.workspace->lastSavedTable(), tables::describe(kind).lastSavedTable);
    // The download command as two upper-case hex digits, for example 10 becomes "0A", which names
    // the simulator's state file for that table.
    const QString command =
        QString::number(tables::describe(kind).downloadCommand, 16).toUpper().rightJustified(2, u'0');
    const QByteArray image = rig.sim.readState(u"dl-"_s + command + u"-FF.bin"_s);
    QFile file(QDir(rig.home.path()).filePath(u"Data/"_s + tables::imageFileName(kind)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The image the simulator received must start with the bytes of the saved file, compared over
    // the file's length.
    QCOMPARE(image.left(file.size()), file.readAll());

    // The row is emptied in memory; the upload brings the scale's table back into the grid.
    QVERIFY(dialog->model()->setCellValue(FieldKind::Name, 2, QString()));
    QTest::mouseClick(dialog->uploadButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 1, WaitMs);
    QVERIFY2(uploaded[0][0].toBool(), qPrintable(uploaded[0][2].toString()));
    QCOMPARE(nameOf(*rig.workspace, kind, 2), u"Beta"_s);
    const int nameColumn = dialog->model()->gridColumnOf(FieldKind::Name);
    QCOMPARE(dialog->model()->data(dialog->model()->index(1, nameColumn - 1)).toString().trimmed(),
             u"Beta"_s);
    // The progress window is hidden once the upload has finished.
    QVERIFY(!rig.progress->isVisible());
}

void TestSettingsWindows::failingSaveKeepsTheWindow()
{
    Rig rig;
    const auto dialog = rig.open(TableKind::Dept);
    // A name the code page cannot hold: the image cannot be built and nothing is stored.
    QVERIFY(dialog->model()->setCellValue(FieldKind::Name, 1, u"\U0001F600"_s));
    // saved is emitted once with false, the window stays open, nothing is stored, and one Critical
    // message is recorded.
    QSignalSpy saved(dialog.get(), &SettingsTableDialog::saved);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!saved[0][0].toBool());
    QVERIFY(dialog->isVisible());
    QCOMPARE(rig.workspace->lastSavedTable(), 0);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
}

void TestSettingsWindows::clerkPasswordFromAKey()
{
    Rig rig;
    const auto dialog = rig.open(TableKind::Clerk);
    const int column = dialog->model()->gridColumnOf(FieldKind::Password);
    QVERIFY(column > 0);
    // Selects grid column and row 3. whenModal registers a handler for FrmPwd before the key
    // press, because that dialog runs modally inside keyClick.
    dialog->grid()->setSelectedRect({column, 3, column, 3});
    commtest::whenModal(u"FrmPwd"_s, [](QDialog* opened) {
        auto* password = static_cast<PasswordDialog*>(opened);
        QTest::keyClicks(password->passwordEdit(), u"12.%"_s);
        QTest::keyClicks(password->confirmEdit(), u"12.%"_s);
        QTest::mouseClick(password->okButton(), Qt::LeftButton);
    });
    // A digit key on the password cell opens the password dialog instead of editing the cell. The
    // result is stored in clerks[3], and the grid leaves edit mode.
    QTest::keyClick(dialog->grid(), Qt::Key_5);
    QCOMPARE(rig.workspace->settingsTables().clerks[3].password, u"12.%"_s);
    QVERIFY(!dialog->grid()->isEditing());
    // The grid shows it masked.
    QCOMPARE(dialog->model()->data(dialog->model()->index(2, column - 1)).toString().trimmed(), u"****"_s);
}

void TestSettingsWindows::clerkRightsFromADoubleClick()
{
    Rig rig;
    const auto dialog = rig.open(TableKind::Clerk);
    // The id and purview are set directly in the workspace rows, and reload makes the grid show
    // them. 0x0104 sets bits 2 and 8, which the handler expects checked.
    rig.workspace->settingsTables().clerks[2].id = u"2"_s;
    rig.workspace->settingsTables().clerks[2].purview = 0x0104;
    dialog->model()->reload();
    const int column = dialog->model()->gridColumnOf(FieldKind::Purview);
    QVERIFY(column > 0);
    commtest::whenModal(u"FrmPurview"_s, [](QDialog* opened) {
        auto* rights = static_cast<PurviewDialog*>(opened);
        QVERIFY(rights->group()->isChecked(2));
        QVERIFY(rights->group()->isChecked(8));
        // Checking bit 0 and clearing bit 8 turns 0x0104 into 0x0005.
        rights->group()->setChecked(0, true);
        rights->group()->setChecked(8, false);
        QTest::mouseClick(rights->okButton(), Qt::LeftButton);
    });
    SettingsTableView* grid = dialog->grid();
    // Record row 2 is model row 1.
    const QRect cell = grid->visualRect(dialog->model()->index(1, column - 1));
    // A click selects the cell, the double click opens its dialog.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(int(rig.workspace->settingsTables().clerks[2].purview), 0x0005);
    QCOMPARE(dialog->model()->data(dialog->model()->index(1, column - 1)).toString().trimmed(), u"5"_s);
}

void TestSettingsWindows::clerkPreviewRights()
{
    Rig rig;
    const auto dialog = rig.open(TableKind::Clerk);
    // A grid whose rights column has a column to its right (the language rows decide).
    QList<tables::SettingsColumn> columns = dialog->model()->columns();
    columns.append({u"Preview"_s, 0, FieldKind::None});
    dialog->model()->setColumns(columns);
    // 0x0001 is stored in clerks[1].purview. The handler expects item 0 checked, and checking item
    // 1 gives 0x0003 in that same field.
    rig.workspace->settingsTables().clerks[1].purview = 0x0001;
    const int column = dialog->model()->lastColumn();
    commtest::whenModal(u"FrmParaSet"_s, [](QDialog* opened) {
        auto* preview = static_cast<PreviewRightsDialog*>(opened);
        QCOMPARE(preview->group()->count(), 9);
        QVERIFY(preview->group()->isChecked(0));
        preview->group()->setChecked(1, true);
        QTest::mouseClick(preview->okButton(), Qt::LeftButton);
    });
    SettingsTableView* grid = dialog->grid();
    // Record row 1 is model row 0.
    const QRect cell = grid->visualRect(dialog->model()->index(0, column - 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(int(rig.workspace->settingsTables().clerks[1].purview), 0x0003);
}

void TestSettingsWindows::divisionFlags()
{
    Rig rig;
    const auto dialog = rig.open(TableKind::Division);
    // A reference into the workspace rows, so the later checks read what the dialog wrote back.
    // reload shows the changed values in the grid.
    tables::DivisionRecord& division = rig.workspace->settingsTables().divisions[2];
    division.name = u"Fruit"_s;
    division.flags = 3;
    division.decimals = 2;
    dialog->model()->reload();
    const int column = dialog->model()->gridColumnOf(FieldKind::Flags);
    QVERIFY(column > 0);
    // Selects the flags cell of record row 2. The digit key then opens FrmPara, and whenModal is
    // registered first for the same reason as above.
    dialog->grid()->setSelectedRect({column, 2, column, 2});
    commtest::whenModal(u"FrmPara"_s, [](QDialog* opened) {
        auto* flags = static_cast<PluFlagsDialog*>(opened);
        QVERIFY(!flags->discountMode()->isVisible());
        // Checking item 2 on flags 3 gives 7. The decimals stay 2, and model row 1 shows "7".
        flags->paraSet()->setChecked(2, true);
        QTest::mouseClick(flags->okButton(), Qt::LeftButton);
    });
    QTest::keyClick(dialog->grid(), Qt::Key_1);
    QCOMPARE(int(division.flags), 7);
    QCOMPARE(int(division.decimals), 2);
    QCOMPARE(dialog->model()->data(dialog->model()->index(1, column - 1)).toString().trimmed(), u"7"_s);
}

// Creates the application object and runs the slots. The .moc include is needed for the Q_OBJECT
// class defined in this .cpp.
QTEST_MAIN(TestSettingsWindows)
#include "tst_settingswindows.moc"
