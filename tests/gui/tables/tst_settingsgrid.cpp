// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsGridFixture.h"
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"
#include "gui/tables/SettingsCellDelegate.h"
#include "gui/widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using tables::TableKind;
using tables::edit::FieldKind;
using tables::edit::GridRect;

namespace {

/// Grid columns of the typed layouts (SettingsGridFixture::typedColumns).
namespace clerk {
// The numbers count grid columns from 1, the way SettingsGridFixture::index turns them into model
// columns (grid column minus 1); in the clerk layout, columns 1 to 4 hold ID, name, password and
// purview.
constexpr int Id = 1;
constexpr int Name = 2;
constexpr int Password = 3;
constexpr int Purview = 4;
} // namespace clerk
namespace division {
// Division grid columns in the same numbering; only the three columns that typedKeys_data uses are
// named here.
constexpr int Name = 2;
constexpr int Price = 3;
constexpr int Flags = 5;
} // namespace division

// The name of the private clipboard format, used to check that a copy puts the cell block on the
// clipboard next to the plain text.
QString mime()
{
    return QString::fromLatin1(tables::edit::CellBlockMimeType);
}

/// The bounding box of the pixels of image that differ from its top-left pixel.
QRect inkBounds(const QImage& image)
{
    // The top-left pixel counts as background; QRect's |= grows the box over each differing pixel,
    // so an image of one flat colour returns a null rectangle.
    const QRgb background = image.pixel(0, 0);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The texts of the messages Dialogs recorded, in the order it lists them; init clears the record,
// so each test sees only its own messages.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown& shown : Dialogs::shownMessages())
        texts.append(shown.text);
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(plu::GridRect)

/// The settings grid on real widgets: keys, mouse, the delete history, fill and the
/// private clipboard.
class TestSettingsGrid : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test; the tests then read the grid's messages back from
    // Dialogs::shownMessages instead of answering them.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    // Runs before every test function and every data row, so state from an earlier test cannot
    // leak into the next one.
    void init()
    {
        // promoterFillNeedsANumber installs another language; resetting here puts later expected
        // texts, such as the paste message, back into the default language.
        lang::UiText::resetToDefaults();
        Dialogs::clearShownMessages();
        // Clearing the clipboard drops any cell block an earlier test copied, which would
        // otherwise leave paste enabled or give it something to paste.
        QGuiApplication::clipboard()->clear();
    }

    // Each *_data slot fills rows that QTest feeds, one run per row, to the test of the same name.
    void typedKeys_data();
    void typedKeys();
    void singleClickSelectsDoubleClickEdits();
    void arrowsMoveBetweenCellsAtTheEnds();
    void historyKeepsTheLastHundred();
    void escapeUndoesOnlySeveralCells();
    void typingIsRecordedForUndo();
    void keysRecordedForUndo_data();
    void keysRecordedForUndo();
    void pasteShapes_data();
    void pasteShapes();
    void copyKeepsTwentyCharacters();
    void copiedPasswordsAreMaskedInPlainText();
    void plainTextIsNeverPasted();
    void actionsSwapAfterCopyAndPaste();
    void fillCountsIdsUpwards();
    void promoterFillNeedsANumber_data();
    void promoterFillNeedsANumber();
    void cellTextKeepsFourPixelsFromRightAndTop();
    void titleClickSelectsTheColumn();
    void rowNumberClicksSelectRows();
    void cutInADefaultListLeavesDepartments();
    void nameCapCutsAPasteIntoTheEditor();
    void privateClipboardBetweenTwoGrids();
    void dialogColumnsAskTheWindow();
    void doubleClickHandlerComesFirst();
    void popupMenuNames();
    void columnsSizedFromTitles();
    void enterOpensTheCellAndStaysInTheGrid();
};

void TestSettingsGrid::typedKeys_data()
{
    // kind is carried as an int and cast back with TableKind(kind) in typedKeys.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");
    const int clerks = int(TableKind::Clerk);
    const int divisions = int(TableKind::Division);
    // The one message the price row expects: the shared input-error text, followed by the limit
    // and the full-width exclamation mark.
    const QString priceLimit = lang::UiText::text(lang::key::InputErrorInfo1) + u"990000！"_s;
    // Steps: "type:<keys>" into the grid or the open editor, "dbl" double click, "end" the
    // End key, "enter" Enter.
    QTest::newRow("clerk ID 0") << clerks << clerk::Id << QString() << QStringList{u"type:0"_s, u"enter"_s}
                                << u"0"_s << QString();
    // Two zeros collapse to one: the cell shows "0".
    QTest::newRow("clerk ID 00") << clerks << clerk::Id << QString() << QStringList{u"type:00"_s, u"enter"_s}
                                 << u"0"_s << QString();
    // Starting from "3", a 3 typed after the caret would make 33; the row expects the cell to stay
    // "3", like the typed "33" below.
    QTest::newRow("clerk ID 33 after the caret")
        << clerks << clerk::Id << u"3"_s << QStringList{u"dbl"_s, u"end"_s, u"type:3"_s, u"enter"_s} << u"3"_s
        << QString();
    // The double click opens the editor with its text selected, so the typed 2 replaces the 3
    // instead of following it.
    QTest::newRow("clerk ID 3 replaces the selected 3")
        << clerks << clerk::Id << u"3"_s << QStringList{u"dbl"_s, u"type:2"_s, u"enter"_s} << u"2"_s
        << QString();
    // Typing 3 and 3 into an empty ID gives "3", while "32" below is kept whole; 32 is the highest
    // ID these rows show being accepted.
    QTest::newRow("clerk ID typed 33")
        << clerks << clerk::Id << QString() << QStringList{u"type:33"_s, u"enter"_s} << u"3"_s << QString();
    QTest::newRow("clerk ID 32") << clerks << clerk::Id << QString() << QStringList{u"type:32"_s, u"enter"_s}
                                 << u"32"_s << QString();
    // Letters are ignored in an ID: "a1b2" leaves "12".
    QTest::newRow("clerk ID letters") << clerks << clerk::Id << QString()
                                      << QStringList{u"type:a1b2"_s, u"enter"_s} << u"12"_s << QString();
    // Names take letters, digits and punctuation as typed.
    QTest::newRow("clerk name letters") << clerks << clerk::Name << QString()
                                        << QStringList{u"type:Ab1."_s, u"enter"_s} << u"Ab1."_s << QString();
    // Names stop at 10 characters: the last five of the 15 typed keys are lost.
    QTest::newRow("clerk name cap 10")
        << clerks << clerk::Name << QString() << QStringList{u"type:ABCDEFGHIJKLMNO"_s, u"enter"_s}
        << u"ABCDEFGHIJ"_s << QString();
    QTest::newRow("purview letters") << clerks << clerk::Purview << QString()
                                     << QStringList{u"type:1x2."_s, u"enter"_s} << u"12"_s << QString();
    // The fifth digit is refused, so 65536 stays "6553".
    QTest::newRow("purview 65536") << clerks << clerk::Purview << QString()
                                   << QStringList{u"type:65536"_s, u"enter"_s} << u"6553"_s << QString();
    // Flags stop at "25": the 6 is refused.
    QTest::newRow("division flags 256") << divisions << division::Flags << QString()
                                        << QStringList{u"type:256"_s, u"enter"_s} << u"25"_s << QString();
    // Only the digit of "1%&('" is kept.
    QTest::newRow("division flags percent")
        << divisions << division::Flags << QString() << QStringList{u"type:1%&('"_s, u"enter"_s} << u"1"_s
        << QString();
    // A price of 990001 shows "99000.00" and raises exactly one message, priceLimit.
    QTest::newRow("division price limit")
        << divisions << division::Price << QString() << QStringList{u"type:990001"_s, u"enter"_s}
        << u"99000.00"_s << priceLimit;
    // A third decimal place is dropped: 12.345 is shown as "12.34".
    QTest::newRow("division price decimals")
        << divisions << division::Price << QString() << QStringList{u"type:12.345"_s, u"enter"_s}
        << u"12.34"_s << QString();
}

void TestSettingsGrid::typedKeys()
{
    QFETCH(int, kind);
    QFETCH(int, column);
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QString, cell);
    QFETCH(QString, message);
    // The typed layout puts every field, the ID included, in a data column, so each rule in the
    // table can be reached from the keyboard.
    SettingsGridFixture grid(TableKind(kind), SettingsGridFixture::typedColumns(TableKind(kind)));
    // Row 2 has a number and a name, so that its number columns are shown and take keys.
    grid.cells.storeText(FieldKind::Id, 2, u"2"_s);
    grid.cells.storeText(FieldKind::Name, 2, u"Row"_s);
    // field(column) maps the grid column to its FieldKind; start is empty for most rows, so the
    // cell begins blank.
    grid.cells.storeText(grid.model.field(column), 2, start);
    // With one cell selected and no editor open, the first typed key goes to the grid, which opens
    // the editor on this cell.
    grid.select(column, 2);
    for (const QString& step : steps) {
        // mid(5) drops the "type:" prefix and leaves only the keys.
        if (step.startsWith(u"type:"))
            grid.type(step.mid(5));
        else if (step == u"dbl")
            grid.doubleClick(column, 2);
        else if (step == u"end")
            grid.key(Qt::Key_End);
        else if (step == u"enter")
            grid.commit();
    }
    // Every row ends with "enter", so the editor must be closed by now and its text stored.
    QVERIFY(!grid.view->isEditing());
    // trimmed() ignores any padding around the shown text, so only the value itself is compared.
    QCOMPARE(grid.cell(column, 2).trimmed(), cell);
    // Either exactly the expected message or none at all; a second message would fail the
    // comparison.
    QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestSettingsGrid::singleClickSelectsDoubleClickEdits()
{
    // In the default department layout, grid column 1 is the name, and grid row n is
    // departments[n].
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    const QPoint centre = grid.view->visualRect(grid.index(1, 3)).center();
    QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    // One click only selects the cell; the editor opens only on the double click.
    QCOMPARE(grid.view->selectedRect(), (GridRect{1, 3, 1, 3}));
    QVERIFY(!grid.view->isEditing());
    QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(grid.view->isEditing());
    grid.type(u"Fish"_s);
    grid.commit();
    QCOMPARE(grid.tables->departments[3].name, u"Fish"_s);
}

void TestSettingsGrid::arrowsMoveBetweenCellsAtTheEnds()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    // The table is written directly, so the delete history does not see this change.
    grid.tables->clerks[1].name = u"Ann"_s;
    grid.select(clerk::Name, 1);
    grid.doubleClick(clerk::Name, 1);
    QVERIFY(grid.view->isEditing());
    // With the caret at the end of "Ann", Left only moves the caret; the cell stays current.
    grid.key(Qt::Key_End);
    grid.key(Qt::Key_Left);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Name);
    // From the start of the text, Left moves to the cell on the left and keeps the editor open
    // there.
    grid.key(Qt::Key_Home);
    grid.key(Qt::Key_Left);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Id);
    QVERIFY(grid.view->isEditing());
    // Right at the end of the text moves one cell on, and the editor moves with it.
    grid.key(Qt::Key_End);
    grid.key(Qt::Key_Right);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Name);
    grid.key(Qt::Key_End);
    grid.key(Qt::Key_Right);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Password);
    // A dialog column is selected, not opened.
    grid.view->setDialogColumns({FieldKind::Password});
    QSignalSpy asked(grid.view.get(), &SettingsTableView::dialogCellRequested);
    // Left from the open password editor goes back to Name, still editing, so that Right can enter
    // Password afresh as a dialog column.
    grid.key(Qt::Key_Left);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Name);
    grid.key(Qt::Key_End);
    grid.key(Qt::Key_Right);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Password);
    QVERIFY(!grid.view->isEditing());
    QCOMPARE(asked.size(), 0);
    // The first column has no cell to its left.
    grid.view->cancelEditing();
    grid.select(clerk::Id, 1);
    grid.doubleClick(clerk::Id, 1);
    // In the first column, Home then Left has nowhere to go, so the current column stays ID.
    grid.key(Qt::Key_Home);
    grid.key(Qt::Key_Left);
    QCOMPARE(grid.view->currentGridColumn(), clerk::Id);
}

void TestSettingsGrid::historyKeepsTheLastHundred()
{
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    // Names are set straight in the tables, so none of these writes enters the history.
    for (int row = 1; row <= 99; ++row)
        grid.tables->departments[row].name = u"D%1"_s.arg(row);
    // 101 deletes: rows 1 to 99, then row 1 again after a name is put back, then row 2.
    for (int row = 1; row <= 99; ++row) {
        grid.select(1, row);
        grid.key(Qt::Key_Delete);
    }
    // Row 1 gets a new name so that its second delete records "again" instead of an empty cell.
    grid.tables->departments[1].name = u"again"_s;
    grid.select(1, 1);
    grid.key(Qt::Key_Delete);
    grid.tables->departments[2].name = u"last"_s;
    grid.select(1, 2);
    grid.key(Qt::Key_Delete);
    // 101 deletes leave 100 entries: the oldest fell out.
    QCOMPARE(grid.view->history().size(), 100);
    QCOMPARE(grid.tables->departments[2].name, QString());
    // Undo goes newest first: row 2's "last" comes back and the cell shows it.
    grid.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(grid.tables->departments[2].name, u"last"_s);
    QCOMPARE(grid.cell(1, 2), u"last"_s);
    // 99 more undos use up the history: row 1's "again", then rows 99 down to 2 with their "D"
    // names.
    for (int i = 0; i < 99; ++i)
        grid.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(grid.view->history().size(), 0);
    // The oldest delete (row 1's "D1") was dropped; the last undo is of row 2's "D2".
    QCOMPARE(grid.tables->departments[1].name, u"again"_s);
    QCOMPARE(grid.tables->departments[2].name, u"D2"_s);
}

void TestSettingsGrid::escapeUndoesOnlySeveralCells()
{
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    grid.tables->departments[1].name = u"One"_s;
    grid.tables->departments[2].name = u"Two"_s;
    grid.select(1, 1);
    grid.key(Qt::Key_Delete);
    // After a one-cell delete, Escape does nothing; only Ctrl+Z restores the name.
    grid.key(Qt::Key_Escape);
    QCOMPARE(grid.tables->departments[1].name, QString());
    grid.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(grid.tables->departments[1].name, u"One"_s);

    // A two-cell selection: the delete here covers several cells, and Escape then puts both names
    // back.
    grid.view->setSelectedRect({1, 1, 1, 2});
    grid.key(Qt::Key_Delete);
    QCOMPARE(grid.tables->departments[2].name, QString());
    grid.key(Qt::Key_Escape);
    QCOMPARE(grid.tables->departments[1].name, u"One"_s);
    QCOMPARE(grid.tables->departments[2].name, u"Two"_s);

    // Escape in the open editor drops its text.
    grid.select(1, 1);
    // Typing into the grid opens the editor on the selected cell; Escape then closes it and the
    // stored name stays "One".
    grid.type(u"New"_s);
    QVERIFY(grid.view->isEditing());
    grid.key(Qt::Key_Escape);
    QVERIFY(!grid.view->isEditing());
    QCOMPARE(grid.tables->departments[1].name, u"One"_s);
}

void TestSettingsGrid::typingIsRecordedForUndo()
{
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    grid.tables->departments[4].name = u"Old"_s;
    grid.select(1, 4);
    // Typing opens the editor with "Ne" in place of "Old"; the commit stores it as one undo entry.
    grid.type(u"Ne"_s);
    grid.commit();
    QCOMPARE(grid.tables->departments[4].name, u"Ne"_s);
    grid.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(grid.tables->departments[4].name, u"Old"_s);
}

void TestSettingsGrid::keysRecordedForUndo_data()
{
    // The PLU grid's rule (plu::keyRecordsUndo), also the old grids'.
    QTest::addColumn<int>("key");
    // Modifiers are carried as an int, like the key, and cast back with Qt::KeyboardModifiers.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("recorded");
    const int none = int(Qt::NoModifier);
    const int keypad = int(Qt::KeypadModifier);
    // Backspace, digits, letters, keypad operators and F1 to F11 each record the cell for undo.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << true;
    QTest::newRow("digit") << int(Qt::Key_5) << none << true;
    QTest::newRow("keypad digit") << int(Qt::Key_5) << keypad << true;
    QTest::newRow("letter") << int(Qt::Key_Q) << none << true;
    QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << keypad << true;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << true;
    QTest::newRow("keypad ,") << int(Qt::Key_Comma) << keypad << true;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << true;
    QTest::newRow("keypad .") << int(Qt::Key_Period) << keypad << true;
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << keypad << true;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << true;
    QTest::newRow("F11") << int(Qt::Key_F11) << none << true;
    // F12, the main-keyboard asterisk, Ctrl combinations and navigation keys such as Home record
    // nothing.
    QTest::newRow("F12") << int(Qt::Key_F12) << none << false;
    QTest::newRow("* of the main keys") << int(Qt::Key_Asterisk) << none << false;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier) << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << false;
}

void TestSettingsGrid::keysRecordedForUndo()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, recorded);
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    grid.tables->departments[4].name = u"Old"_s;
    grid.select(1, 4);
    grid.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Any entry at all counts as recorded; the test does not check what the key did to the text.
    QCOMPARE(grid.view->history().size() > 0, recorded);
    if (!recorded)
        return;
    // The entry brings the cell back whatever the key did to it.
    grid.view->cancelEditing();
    grid.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(grid.tables->departments[4].name, u"Old"_s);
}

void TestSettingsGrid::pasteShapes_data()
{
    // Each row: the selection at paste time, whether the paste goes through, and the area it must
    // cover if it does.
    QTest::addColumn<GridRect>("selection");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<GridRect>("target");
    // The block: 2 columns, 3 rows, copied from columns 2-3 and rows 1-3 of a clerk grid
    // with 99 rows.
    QTest::newRow("same shape") << GridRect{2, 10, 3, 12} << true << GridRect{2, 10, 3, 12};
    // One selected cell grows down and right to the block's size: {2,20} becomes {2,20,3,22}.
    QTest::newRow("single cell") << GridRect{2, 20, 2, 20} << true << GridRect{2, 20, 3, 22};
    // From row 97, three rows end exactly at the last row, 99, so the paste fits.
    QTest::newRow("single cell at the last rows") << GridRect{2, 97, 2, 97} << true << GridRect{2, 97, 3, 99};
    // A selection of several cells whose shape differs from the 2 by 3 block is refused.
    QTest::newRow("3 x 3") << GridRect{1, 10, 3, 12} << false << GridRect{};
    // From row 98, the block would need row 100, past the last row, so it is refused.
    QTest::newRow("single cell one row above the last") << GridRect{2, 98, 2, 98} << false << GridRect{};
    // From column 4, the second column of the block would fall past the last grid column, so it is
    // refused.
    QTest::newRow("single cell in the last column") << GridRect{4, 30, 4, 30} << false << GridRect{};
}

void TestSettingsGrid::pasteShapes()
{
    QFETCH(GridRect, selection);
    QFETCH(bool, pasted);
    QFETCH(GridRect, target);
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    // Clerk records run ID, name, password, purview; the copy takes the name and password columns.
    grid.tables->clerks[1] = {u"1"_s, u"A1"_s, u"11"_s, 0};
    grid.tables->clerks[2] = {u"2"_s, u"A2"_s, u"22"_s, 0};
    grid.tables->clerks[3] = {u"3"_s, u"A3"_s, u"33"_s, 0};
    grid.view->setSelectedRect({2, 1, 3, 3});
    grid.view->copySelection();
    // A snapshot to prove a refused paste leaves every clerk as it was.
    const tables::ClerkTable before = grid.tables->clerks;
    grid.view->setSelectedRect(selection);
    grid.view->paste();
    if (!pasted) {
        QVERIFY(grid.tables->clerks == before);
        QCOMPARE(shownTexts(), QStringList{lang::UiText::text(lang::key::STR_CANNOT_PASTE)});
        // A refused paste keeps the copied block, so paste stays enabled.
        QVERIFY(grid.view->pasteAction()->isEnabled());
        return;
    }
    QVERIFY(shownTexts().isEmpty());
    // copyBlock reads the target back row by row, two cells per row: cells 0 to 1 are its first
    // row and cells 4 to 5 its third.
    const tables::edit::CellBlock block = grid.model.copyBlock(target);
    QCOMPARE(block.cells.mid(0, 2), (QStringList{u"A1"_s, u"11"_s}));
    QCOMPARE(block.cells.mid(4, 2), (QStringList{u"A3"_s, u"33"_s}));
    // After a paste, the selection becomes the area that was written.
    QCOMPARE(grid.view->selectedRect(), target);
}

void TestSettingsGrid::copyKeepsTwentyCharacters()
{
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    // 25 characters, longer than the 20 a copy keeps.
    const QString name = u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s;
    grid.tables->departments[1].name = name;
    grid.select(1, 1);
    grid.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(mime()));
    // The private data's byte count is written as 2 + 40; the paste below shows that 20 characters
    // of the name travel in it.
    QCOMPARE(data->data(mime()).size(), 2 + 40);
    // The plain text keeps all 25 characters; each cell is followed by a tab and the row ends with
    // CR LF.
    QCOMPARE(data->text(), name + u"\t\r\n"_s);
    grid.select(1, 5);
    grid.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid.tables->departments[5].name, name.left(20));
}

void TestSettingsGrid::copiedPasswordsAreMaskedInPlainText()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    grid.tables->clerks[1] = {u"1"_s, u"Ann"_s, u"1234"_s, 3};
    grid.view->setSelectedRect({1, 1, 4, 1});
    grid.view->copySelection();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // In the plain text the password shows as "****", in the same cell-tab, row-CR-LF layout.
    QCOMPARE(data->text(), u"1\tAnn\t****\t3\t\r\n"_s);
    // The private format carries the password, so that the row pastes whole.
    grid.view->setSelectedRect({1, 5, 1, 5});
    grid.view->paste();
    // The private block keeps the real password, so the whole record, purview 3 included, lands in
    // row 5.
    QCOMPARE(grid.tables->clerks[5], (tables::ClerkRecord{u"1"_s, u"Ann"_s, u"1234"_s, 3}));
}

void TestSettingsGrid::plainTextIsNeverPasted()
{
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    // Copying anything enables paste; the setText that follows replaces the clipboard content, so
    // the private format is gone.
    grid.view->copySelection(); // enables paste
    QGuiApplication::clipboard()->setText(u"Plain\t\r\n"_s);
    grid.select(1, 1);
    grid.view->paste();
    // Plain text alone pastes nothing and raises no message either.
    QCOMPARE(grid.tables->departments[1].name, QString());
    QVERIFY(shownTexts().isEmpty());
}

void TestSettingsGrid::actionsSwapAfterCopyAndPaste()
{
    SettingsGridFixture grid(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept));
    grid.tables->departments[1].name = u"One"_s;
    // At the start, copy and cut are on and paste is off, since nothing has been copied.
    QVERIFY(grid.view->copyAction()->isEnabled());
    QVERIFY(grid.view->cutAction()->isEnabled());
    QVERIFY(!grid.view->pasteAction()->isEnabled());
    grid.select(1, 1);
    // After a cut, copy and cut turn off and paste turns on; the paste then swaps them back.
    grid.view->cutAction()->trigger();
    QCOMPARE(grid.tables->departments[1].name, QString());
    QVERIFY(!grid.view->copyAction()->isEnabled());
    QVERIFY(!grid.view->cutAction()->isEnabled());
    QVERIFY(grid.view->pasteAction()->isEnabled());
    grid.select(1, 2);
    grid.view->pasteAction()->trigger();
    QCOMPARE(grid.tables->departments[2].name, u"One"_s);
    QVERIFY(grid.view->copyAction()->isEnabled());
    QVERIFY(grid.view->cutAction()->isEnabled());
    QVERIFY(!grid.view->pasteAction()->isEnabled());
}

void TestSettingsGrid::fillCountsIdsUpwards()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    grid.tables->clerks[4].id = u"7"_s;
    grid.tables->clerks[4].name = u"Same"_s;
    // The top row of the selection is the source: its ID 7 counts up one per row, and its name is
    // copied down.
    grid.view->setSelectedRect({clerk::Id, 4, clerk::Name, 7});
    grid.view->fillAction()->trigger();
    for (int row = 4; row <= 7; ++row) {
        // Rows 4 to 7 get IDs 7 to 10, which is row + 3.
        QCOMPARE(grid.cell(clerk::Id, row), QString::number(row + 3));
        QCOMPARE(grid.cell(clerk::Name, row), u"Same"_s);
    }
    // Row 8 is outside the selection and stays empty.
    QCOMPARE(grid.cell(clerk::Id, 8), QString());
}

void TestSettingsGrid::promoterFillNeedsANumber_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("reserves");
    // The PLU grid's message for a number that cannot count, in the application's language.
    const QString chinese = u"该值不是整型值不能进行赋值！"_s;
    const QString english = u"This value is not a whole number and cannot be assigned!"_s;
    // When the ID cannot count, the Reserve column, which comes after it, keeps only row 1's "R".
    const QStringList stopped{u"R"_s, QString(), QString()};
    QTest::newRow("letters, Chinese") << u"001"_s << u"x"_s << chinese << u"系统提示"_s
                                      << QStringList{u"x"_s, QString(), QString()} << stopped;
    QTest::newRow("letters, English") << u"002"_s << u"x"_s << english << u"System Message"_s
                                      << QStringList{u"x"_s, QString(), QString()} << stopped;
    QTest::newRow("empty, English") << u"002"_s << QString() << english << u"System Message"_s
                                    << QStringList{QString(), QString(), QString()} << stopped;
    // A number counts 7, 8, 9, and the fill reaches the Reserve column too.
    QTest::newRow("number") << u"002"_s << u"7"_s << QString() << QString()
                            << QStringList{u"7"_s, u"8"_s, u"9"_s} << QStringList{u"R"_s, u"R"_s, u"R"_s};
}

void TestSettingsGrid::promoterFillNeedsANumber()
{
    QFETCH(QString, language);
    QFETCH(QString, top);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, reserves);
    // The shipped language set is loaded and the text for the row's language code is installed;
    // init restores the defaults for the next test.
    const auto shipped = lang::ShippedLanguages::load();
    QVERIFY2(shipped.ok(), qPrintable(shipped.error()));
    QVERIFY(lang::UiText::install(*shipped.value().uiTexts(language)));
    // Name, ID, Reserve: the name column is filled before the ID column stops the fill.
    const QList<tables::SettingsColumn> columns{{u"#"_s, 0, FieldKind::None},
                                                {u"Name"_s, 2, FieldKind::Name},
                                                {u"ID"_s, 1, FieldKind::Id},
                                                {u"Reserve"_s, 3, FieldKind::Reserve}};
    SettingsGridFixture grid(TableKind::Promoter, columns);
    // Promoter record fields in order: ID (the row's top value), name, reserve.
    grid.tables->promoters[1] = {top, u"N"_s, u"R"_s};
    grid.view->setSelectedRect({1, 1, 3, 3});
    grid.view->fillAction()->trigger();
    for (int row = 1; row <= 3; ++row) {
        // Name is filled in every case; the ID and Reserve columns follow the row's expected
        // lists.
        QCOMPARE(grid.cell(1, row), u"N"_s);
        QCOMPARE(grid.cell(2, row), ids[row - 1]);
        QCOMPARE(grid.cell(3, row), reserves[row - 1]);
    }
    if (message.isEmpty()) {
        QVERIFY(Dialogs::shownMessages().isEmpty());
        return;
    }
    QCOMPARE(shownTexts(), QStringList{message});
    // The message must be shown as information, with the caption in the installed language.
    QCOMPARE(Dialogs::shownMessages().front().icon, QMessageBox::Information);
    QCOMPARE(Dialogs::shownMessages().front().caption, caption);
}

void TestSettingsGrid::cellTextKeepsFourPixelsFromRightAndTop()
{
    SettingsGridFixture grid(TableKind::Dept, SettingsGridFixture::typedColumns(TableKind::Dept));
    // The typed department layout puts the ID in grid column 1; row 2 shows "88".
    grid.tables->departments[2].id = u"88"_s;
    // Another cell is selected, so that the one measured is drawn plain.
    grid.select(2, 6);
    const QRect cell = grid.view->visualRect(grid.index(1, 2));
    // The viewport is grabbed and cut down to the one cell's rectangle.
    const QImage shown = grid.view->viewport()->grab().toImage().copy(cell);
    // The same text drawn right-aligned in the cell shrunk by 4 pixels at the right and top.
    QImage expected(cell.size(), QImage::Format_ARGB32_Premultiplied);
    // The shown cell's top-left pixel serves as the background for the image the text is drawn
    // into.
    expected.fill(shown.pixel(0, 0));
    QPainter painter(&expected);
    painter.setFont(grid.view->font());
    painter.setPen(grid.view->palette().color(QPalette::Active, QPalette::Text));
    // The expected text is drawn right-aligned and top-aligned in the cell shrunk by 4 pixels at
    // the right and top, with the view's font and text colour.
    painter.drawText(QRect(0, 4, cell.width() - 4, cell.height() - 4), int(Qt::AlignRight | Qt::AlignTop),
                     u"88"_s);
    painter.end();
    const QRect ink = inkBounds(shown);
    QVERIFY(!ink.isEmpty());
    // Comparing ink bounds instead of every pixel checks where the text sits.
    QCOMPARE(ink, inkBounds(expected));
    // The ink ends at least 4 pixels inside the right edge and starts at least 4 pixels below the
    // top.
    QVERIFY(ink.right() <= cell.width() - 1 - 4);
    QVERIFY(ink.top() >= 4);
}

void TestSettingsGrid::titleClickSelectsTheColumn()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    QHeaderView* titles = grid.view->horizontalHeader();
    // Header section 1 is view column 1, which is grid column 2; 5 pixels past its start lands
    // inside it.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    // A title click selects the whole column, rows 1 to 99.
    QCOMPARE(grid.view->selectedRect(), (GridRect{2, 1, 2, 99}));
}

void TestSettingsGrid::rowNumberClicksSelectRows()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    QHeaderView* rows = grid.view->verticalHeader();
    const auto rowPoint = [&](int gridRow) {
        // The row header's sections count from 0, so grid row n is section n - 1.
        return QPoint(rows->width() / 2, rows->sectionViewportPosition(gridRow - 1) + 5);
    };
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rowPoint(3));
    // A row-number click selects all four columns of that row.
    QCOMPARE(grid.view->selectedRect(), (GridRect{1, 3, 4, 3}));
    // Shift-click extends from row 3, the anchor: rows 3 to 6, then rows 2 to 3 when row 2 is
    // shift-clicked.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(6));
    QCOMPARE(grid.view->selectedRect(), (GridRect{1, 3, 4, 6}));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(2));
    QCOMPARE(grid.view->selectedRect(), (GridRect{1, 2, 4, 3}));
    // The right button keeps the selection for the popup menu.
    QTest::mousePress(grid.view->viewport(), Qt::RightButton, {},
                      grid.view->visualRect(grid.index(2, 8)).center());
    QCOMPARE(grid.view->selectedRect(), (GridRect{1, 2, 4, 3}));
    // The release pairs the press, so no button is left held for the rest of the run.
    QTest::mouseRelease(grid.view->viewport(), Qt::RightButton, {},
                        grid.view->visualRect(grid.index(2, 8)).center());
}

void TestSettingsGrid::cutInADefaultListLeavesDepartments()
{
    tables::SettingsTables shared;
    for (int row = 1; row <= 5; ++row) {
        shared.departments[row].name = u"Dept%1"_s.arg(row);
        shared.defaults1[row].name = u"Def%1"_s.arg(row);
        shared.defaults2[row].name = u"Two%1"_s.arg(row);
    }
    // Copies of the other lists, to prove the cut touches only the list shown.
    const tables::DeptTable departments = shared.departments;
    const tables::DefaultTable second = shared.defaults2;
    // Passing &shared makes the grid work on these tables instead of the fixture's own.
    SettingsGridFixture grid(TableKind::Default1, tables::defaultTableColumns(TableKind::Default1), &shared);
    grid.view->setSelectedRect({1, 2, 1, 4});
    // Only rows 2 to 4 of the first default list are cleared; rows 1 and 5 keep their names.
    grid.view->cutSelection();
    QCOMPARE(shared.defaults1[1].name, u"Def1"_s);
    for (int row = 2; row <= 4; ++row)
        QCOMPARE(shared.defaults1[row].name, QString());
    QCOMPARE(shared.defaults1[5].name, u"Def5"_s);
    QVERIFY(shared.departments == departments);
    QVERIFY(shared.defaults2 == second);
}

void TestSettingsGrid::nameCapCutsAPasteIntoTheEditor()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    grid.select(clerk::Name, 1);
    grid.doubleClick(clerk::Name, 1);
    QVERIFY(grid.view->isEditing());
    // Plain text, which the grid itself would not paste; with the editor open, Ctrl+V goes to the
    // editor instead.
    QGuiApplication::clipboard()->setText(u"ABCDEFGHIJKLMNO"_s);
    grid.key(Qt::Key_V, Qt::ControlModifier);
    // The name cap also cuts pasted text: 15 characters become the first 10.
    QCOMPARE(grid.view->editor()->text(), u"ABCDEFGHIJ"_s);
    grid.commit();
    QCOMPARE(grid.tables->clerks[1].name, u"ABCDEFGHIJ"_s);
}

void TestSettingsGrid::privateClipboardBetweenTwoGrids()
{
    tables::SettingsTables shared;
    shared.departments[1].name = u"Meat"_s;
    shared.departments[2].name = u"Fish"_s;
    SettingsGridFixture departments(TableKind::Dept, tables::defaultTableColumns(TableKind::Dept), &shared);
    departments.view->setSelectedRect({1, 1, 1, 2});
    departments.view->copySelection();
    // The first view is destroyed before the second grid exists, so paste being enabled there
    // cannot come from that view.
    departments.view.reset();
    // A grid opened later offers the copied cells.
    SettingsGridFixture defaults(TableKind::Default2, tables::defaultTableColumns(TableKind::Default2),
                                 &shared);
    QVERIFY(defaults.view->pasteAction()->isEnabled());
    // Two copied rows land at rows 69 and 70 of the second default list, and the first list stays
    // empty.
    defaults.select(1, 69);
    defaults.view->paste();
    QCOMPARE(shared.defaults2[69].name, u"Meat"_s);
    QCOMPARE(shared.defaults2[70].name, u"Fish"_s);
    QCOMPARE(shared.defaults1[69].name, QString());
}

void TestSettingsGrid::dialogColumnsAskTheWindow()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    grid.view->setDialogColumns({FieldKind::Password, FieldKind::Purview});
    grid.tables->clerks[3].name = u"Cleo"_s;
    QSignalSpy asked(grid.view.get(), &SettingsTableView::dialogCellRequested);
    // The window's dialog stores its result through the model.
    connect(grid.view.get(), &SettingsTableView::dialogCellRequested, grid.view.get(),
            [&](FieldKind field, int row) { grid.model.setCellValue(field, row, u"%&(."_s); });
    grid.select(clerk::Password, 3);
    // A key on a dialog cell emits dialogCellRequested once, with the field and row, and opens no
    // editor.
    grid.type(u"5"_s);
    QVERIFY(!grid.view->isEditing());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0][0].value<FieldKind>(), FieldKind::Password);
    QCOMPARE(asked[0][1].toInt(), 3);
    QCOMPARE(grid.tables->clerks[3].password, u"%&(."_s);
    // The stored password is shown masked.
    QCOMPARE(grid.cell(clerk::Password, 3), u"****"_s);
    // A double click on a dialog cell asks the window again instead of opening an editor.
    grid.doubleClick(clerk::Password, 3);
    QVERIFY(!grid.view->isEditing());
    QCOMPARE(asked.size(), 2);
    // Several cells selected: the key is used up, nothing opens.
    grid.view->setSelectedRect({clerk::Password, 3, clerk::Purview, 4});
    grid.type(u"5"_s);
    QVERIFY(!grid.view->isEditing());
    QCOMPARE(asked.size(), 2);
    // Other columns are edited in place.
    grid.select(clerk::Name, 3);
    grid.type(u"x"_s);
    QVERIFY(grid.view->isEditing());
    QCOMPARE(asked.size(), 2);
}

void TestSettingsGrid::doubleClickHandlerComesFirst()
{
    SettingsGridFixture grid(TableKind::Clerk, SettingsGridFixture::typedColumns(TableKind::Clerk));
    QList<std::pair<int, int>> clicks;
    // The handler sees each double click first with its grid column and row; returning true uses
    // the click up, and false lets the editor open.
    grid.view->setDoubleClickHandler([&](int column, int row) {
        clicks.append({column, row});
        return column == clerk::Purview;
    });
    grid.doubleClick(clerk::Purview, 2);
    QVERIFY(!grid.view->isEditing());
    grid.doubleClick(clerk::Name, 2);
    QVERIFY(grid.view->isEditing());
    // Both clicks reach the handler, in order, whichever way it answered.
    QCOMPARE(clicks, (QList<std::pair<int, int>>{{clerk::Purview, 2}, {clerk::Name, 2}}));
}

void TestSettingsGrid::popupMenuNames()
{
    SettingsGridFixture grid(TableKind::Clerk, tables::defaultTableColumns(TableKind::Clerk));
    // A name for the menu and five names for its actions, given in order.
    grid.view->setPopupMenuNames(u"PMenuClerk"_s, {u"N1"_s, u"N3"_s, u"N4"_s, u"N5"_s, u"N7"_s});
    QCOMPARE(grid.view->popupMenu()->objectName(), u"PMenuClerk"_s);
    const QList<QAction*> items = grid.view->popupMenu()->actions();
    // Seven entries, separators included: entry 1 is a separator, and the last entry is the fill
    // action.
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[0]->objectName(), u"N1"_s);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[4]->objectName(), u"N5"_s);
    QCOMPARE(items[6]->objectName(), u"N7"_s);
    QCOMPARE(items[6], grid.view->fillAction());
}

void TestSettingsGrid::columnsSizedFromTitles()
{
    QList<tables::SettingsColumn> columns = tables::defaultTableColumns(TableKind::Dept);
    // columns[1] is the entry shown in view column 0.
    columns[1].title = u"A rather long department title"_s;
    SettingsGridFixture grid(TableKind::Dept, columns);
    // repaint makes sure the sizing has run before the widths are read.
    grid.view->viewport()->repaint();
    const QFontMetrics metrics = grid.view->horizontalHeader()->fontMetrics();
    // A long title sets the width: its advance in the header font plus 20.
    QCOMPARE(grid.view->columnWidth(0), metrics.horizontalAdvance(columns[1].title) + 20);
    // A short title still gets 64 pixels, plus 20.
    grid.model.setColumns(tables::defaultTableColumns(TableKind::Dept));
    grid.view->viewport()->repaint();
    // A short title still gets the 64-pixel minimum plus 20, that is 84; rows are 20 pixels high.
    QCOMPARE(grid.view->columnWidth(0), 84);
    QCOMPARE(grid.view->verticalHeader()->defaultSectionSize(), 20);
}

void TestSettingsGrid::enterOpensTheCellAndStaysInTheGrid()
{
    // The grid sits in a dialog with a default button, to prove Enter in the grid never reaches
    // that button.
    QDialog window;
    auto* ok = new QPushButton(u"OK"_s, &window);
    ok->setDefault(true);
    QSignalSpy accepted(&window, &QDialog::accepted);
    tables::SettingsTables data;
    data.departments[2].name = u"Two"_s;
    tables::edit::TableCells cells(TableKind::Dept, data);
    SettingsTableModel model(cells, tables::defaultTableColumns(TableKind::Dept));
    auto* view = new SettingsTableView(model, &window);
    window.resize(400, 300);
    view->resize(400, 250);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    view->setSelectedRect({1, 2, 1, 2});
    // Enter on the selected cell opens its editor with the stored text "Two".
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(view->isEditing());
    QCOMPARE(view->editor()->text(), u"Two"_s);
    // Enter in the editor stores the text and closes it, and the dialog is neither accepted nor
    // closed.
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!view->isEditing());
    QCOMPARE(accepted.size(), 0);
    QVERIFY(window.isVisible());
}

// QTEST_MAIN creates the application object and runs the private slots of TestSettingsGrid in the
// order they are declared.
QTEST_MAIN(TestSettingsGrid)
#include "tst_settingsgrid.moc"
