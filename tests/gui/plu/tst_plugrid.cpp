// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluGridFixture.h"
#include "core/lang/UiText.h"
#include "gui/plu/PluNameList.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using plu::FieldCode;

namespace {

// Returns the text of the most recent message, or a null QString when none was shown, so tests can
// compare it directly with an empty expected message.
QString lastMessage()
{
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    return shown.isEmpty() ? QString() : shown.last().text;
}

} // namespace

/// The PLU grid: its model, and typing into its cells key by key.
class TestPluGrid : public QObject
{
    Q_OBJECT

private slots:
    // Auto-answer is set once. The texts and the message record are reset before each test
    // function, and each test builds its own local PluGridFixture.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init()
    {
        lang::UiText::resetToDefaults();
        Dialogs::clearShownMessages();
    }

    void modelPassesTester();
    void largestGrid();
    void cellTexts();
    void rowColours_data();
    void rowColours();
    void alignment_data();
    void alignment();
    void rightToLeftLayout();
    void typing_data();
    void typing();
    void selectionIsReplaced();
    void blankRowKeepsZerosHidden();
    void duplicateName();
    void nameCompletion();
    void keySignals();
    void undoRecordedBeforeKey();
    void arrowsAtEditorEdges();
    void escapeUndoesEditorTyping();
    void columnWidths();
    void rowAndColumnSelection();
    void singleCellFrame();
};

void TestPluGrid::modelPassesTester()
{
    // The tester checks the model's consistency after every change below. This includes shrinking
    // to 0 rows and growing back, and swapping the whole column set.
    PluGridFixture grid;
    QAbstractItemModelTester tester(&grid.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    (*grid.table)[3].setName(u"Apple");
    grid.model.recordsChanged(3, 3);
    grid.model.setPluNum(5);
    grid.model.setCellFormat({false});
    grid.model.setRightToLeft(true);
    grid.model.setColumns(plu::defaultPluColumns());
    grid.model.reloadAll();
    grid.model.setPluNum(0);
    grid.model.setPluNum(12);
    QCOMPARE(grid.model.rowCount(), 12);
}

void TestPluGrid::largestGrid()
{
    PluGridFixture grid;
    // 70000 is clamped to plu::MaxPluCount, which leaves 65535 rows.
    grid.model.setPluNum(70000);
    QCOMPARE(grid.model.pluNum(), plu::MaxPluCount);
    QCOMPARE(grid.model.rowCount(), 65535);
    (*grid.table)[65535].setName(u"Last"_s);
    QCOMPARE(grid.cell(2, 65535), u"Last"_s);
    // Vertical header sections are 0-based but show 1-based row numbers, so section 65534 shows
    // "65535". The column titles come from the fixture.
    QCOMPARE(grid.model.headerData(65534, Qt::Vertical).toString(), u"65535"_s);
    QCOMPARE(grid.model.headerData(0, Qt::Horizontal).toString(), u"T1"_s);
    grid.view->selectWholeRow(65535);
    QCOMPARE(grid.view->currentGridRow(), 65535);
    // A whole-row selection spans all 14 fixture columns.
    QCOMPARE(grid.view->selectedRect(), (plu::GridRect{1, 65535, 14, 65535}));
}

void TestPluGrid::cellTexts()
{
    PluGridFixture grid;
    plu::PluRecord& apple = (*grid.table)[1];
    // A 16-character barcode and a 20-character name, the limits enforced when typing, are shown
    // in full.
    apple.setBarcode(u"1234567890123456");
    apple.setName(u"abcdefghijklmnopqrst");
    apple.UNITPRICE = 1250;
    QCOMPARE(grid.cell(1, 1), u"1234567890123456"_s);
    QCOMPARE(grid.cell(2, 1), u"abcdefghijklmnopqrst"_s);
    // Raw model data is padded to eight characters. The cell helper trims it.
    QCOMPARE(grid.model.data(grid.model.index(0, 3)).toString(), u"   12.50"_s);
    QCOMPARE(grid.cell(3, 1), QString()); // BATCHNO 0
    // cellString takes the column first and the row second, and index 0 addresses a header: (4, 0)
    // is a column title and (0, 7) is a row number.
    QCOMPARE(grid.model.cellString(4, 0), u"T4"_s);
    QCOMPARE(grid.model.cellString(0, 7), u"7"_s);
    // With this format off, prices show their stored integer value without a decimal point.
    grid.model.setCellFormat({false});
    QCOMPARE(grid.cell(4, 1), u"1250"_s);

    // A row with only a barcode shows its zeros; a blank row shows none.
    (*grid.table)[2].setBarcode(u"9");
    grid.model.setCellFormat({true});
    // Row 2 only has a barcode, yet its zero price and zero value in column 8 are shown.
    QCOMPARE(grid.cell(4, 2), u"0.00"_s);
    QCOMPARE(grid.cell(8, 2), u"0"_s);
    // Row 3 has no data at all, so every other column stays empty.
    for (int column = 3; column <= 14; ++column)
        QCOMPARE(grid.cell(column, 3), QString());
}

void TestPluGrid::rowColours_data()
{
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("row 1") << 1 << QColor(0xE8, 0xF1, 0xC0);
    QTest::newRow("row 2") << 2 << QColor(Qt::white);
    QTest::newRow("row 3") << 3 << QColor(0xE8, 0xF1, 0xC0);
    QTest::newRow("row 100") << 100 << QColor(Qt::white);
}

void TestPluGrid::rowColours()
{
    QFETCH(int, gridRow);
    QFETCH(QColor, colour);
    PluGridFixture grid;
    // Odd grid rows get OddRowColour and even rows get white, counted from grid row 1 (model row
    // 0).
    const QVariant brush = grid.model.data(grid.model.index(gridRow - 1, 0), Qt::BackgroundRole);
    QCOMPARE(brush.value<QBrush>().color(), colour);
    QCOMPARE(QColor::fromRgb(PluTableModel::OddRowColour), QColor(0xE8, 0xF1, 0xC0));
}

void TestPluGrid::alignment_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("right");
    // Field codes 4 to 7 are the numeric columns and are right-aligned. In right-to-left mode
    // every column is right-aligned. The test reads column code − 1 for each code.
    for (int code = 1; code <= 14; ++code) {
        const bool numeric = code >= 4 && code <= 7;
        QTest::addRow("code %d", code) << code << false << numeric;
        QTest::addRow("code %d right-to-left", code) << code << true << true;
    }
}

void TestPluGrid::alignment()
{
    QFETCH(int, code);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, right);
    PluGridFixture grid;
    grid.model.setRightToLeft(rightToLeft);
    const auto alignment =
        grid.model.data(grid.model.index(0, code - 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
    QCOMPARE(bool(alignment & Qt::AlignRight), right);
    QCOMPARE(bool(alignment & Qt::AlignLeft), !right);
    // AlignAbsolute makes Left and Right literal, so the view's own layout direction does not
    // mirror them a second time.
    QVERIFY(alignment & Qt::AlignAbsolute);
}

void TestPluGrid::rightToLeftLayout()
{
    PluGridFixture grid;
    QCOMPARE(grid.view->layoutDirection(), Qt::LeftToRight);
    // The model's right-to-left setting also switches the view's layout direction.
    grid.model.setRightToLeft(true);
    QCOMPARE(grid.view->layoutDirection(), Qt::RightToLeft);
    // The first column is drawn at the right edge.
    QVERIFY(grid.view->columnViewportPosition(0) > grid.view->viewport()->width() / 2);
    grid.model.setRightToLeft(false);
    QCOMPARE(grid.view->layoutDirection(), Qt::LeftToRight);
}

void TestPluGrid::typing_data()
{
    // Keys are typed into row 4 of the given column. cell is the resulting text, and message is
    // the expected error text, or empty when none is expected.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");

    const QString large = u"输入的数据不能大于"_s;
    QTest::newRow("17th barcode character")
        << 1 << u"ABCDEFGHIJ1234567"_s << u"ABCDEFGHIJ123456"_s << QString();
    // Only letters and digits reach the barcode: "12-ab'.C" keeps 1, 2, a, b and C.
    QTest::newRow("barcode filter") << 1 << u"12-ab'.C"_s << u"12abC"_s << QString();
    QTest::newRow("21st name character")
        << 2 << u"abcdefghijklmnopqrstu"_s << u"abcdefghijklmnopqrst"_s << QString();
    // The name limit counts characters, so Chinese text is also cut at 20 characters.
    QTest::newRow("21st Chinese name character")
        << 2 << u"一二三四五六七八九十一二三四五六七八九十多"_s
        << u"一二三四五六七八九十一二三四五六七八九十"_s << QString();
    // The seventh digit is refused with a message, leaving "100000". Each refused key ends its row
    // with exactly one message.
    QTest::newRow("article number 1000000") << 3 << u"1000000"_s << u"100000"_s << large + u"999999!"_s;
    // A third decimal is dropped silently, whereas an extra integer digit raises a message.
    QTest::newRow("third decimal") << 4 << u"12.345"_s << u"12.34"_s << QString();
    QTest::newRow("seventh integer digit") << 4 << u"1234567"_s << u"123456.00"_s << large + u"999999!"_s;
    QTest::newRow("price 12.5") << 4 << u"12.5"_s << u"12.50"_s << QString();
    QTest::newRow("purchase price letters") << 5 << u"7a.5"_s << u"7.50"_s << QString();
    // Stock accepts a minus sign and is shown as typed, not padded to two decimals.
    QTest::newRow("stock") << 6 << u"-2.5"_s << u"-2.5"_s << QString();
    QTest::newRow("warning stock 100000") << 7 << u"100000"_s << u"10000"_s << large + u"167772.15!"_s;
    // The department column takes two digits. The third is dropped without a message.
    QTest::newRow("department") << 8 << u"123"_s << u"12"_s << QString();
    QTest::newRow("tax item one digit") << 9 << u"12"_s << u"1"_s << large + u"10!"_s;
    // For the discount, "10" is kept and shown as 10.00, and the final "0" is refused.
    QTest::newRow("discount 100") << 11 << u"100"_s << u"10.00"_s << large + u"99.99!"_s;
    QTest::newRow("discount 8") << 11 << u"8"_s << u"8.00"_s << QString();
    // 65535 is refused and "6553" remains.
    QTest::newRow("extra number") << 12 << u"65535"_s << u"6553"_s << large + u"65534!"_s;
    QTest::newRow("extra code") << 13 << u"ABCDE"_s << u"ABCD"_s << QString();
}

void TestPluGrid::typing()
{
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QString, cell);
    QFETCH(QString, message);

    PluGridFixture grid;
    (*grid.table)[4].setName(u"Apple"_s);
    if (column == 2)
        (*grid.table)[4].setBarcode(u"1"_s);
    grid.select(column, 4);
    grid.type(keys);
    QVERIFY(grid.view->isEditing());
    // commit closes the editor, so the cell is read back from the stored record.
    grid.commit();
    QVERIFY(!grid.view->isEditing());
    QCOMPARE(grid.cell(column, 4), cell);
    QCOMPARE(lastMessage(), message);
    if (!message.isEmpty()) {
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QCOMPARE(Dialogs::shownMessages().last().caption, u"系统错误！"_s);
    }
}

// Typing over a fully selected text replaces it. After end(false) the caret sits at the end with
// no selection, so the next key appends, giving "78".
void TestPluGrid::selectionIsReplaced()
{
    PluGridFixture grid;
    (*grid.table)[1].setBarcode(u"1234567890123456");
    grid.select(1, 1);
    grid.view->edit(grid.view->currentIndex());
    QLineEdit* editor = grid.view->editor();
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"1234567890123456"_s);
    editor->selectAll();
    grid.type(u"7"_s);
    QCOMPARE(editor->text(), u"7"_s);
    editor->end(false);
    grid.type(u"8"_s);
    grid.commit();
    QCOMPARE((*grid.table)[1].barcode(), u"78"_s);
}

void TestPluGrid::blankRowKeepsZerosHidden()
{
    PluGridFixture grid;
    // Typing 0 into a blank row's department or price stores 0, so the record stays blank and its
    // zeros stay hidden.
    grid.select(8, 6);
    grid.type(u"0"_s);
    grid.commit();
    QCOMPARE(grid.cell(8, 6), QString());
    QCOMPARE((*grid.table)[6].DEPTNO, 0);
    grid.select(4, 6);
    grid.type(u"0"_s);
    grid.commit();
    QCOMPARE(grid.cell(4, 6), QString());
    QVERIFY((*grid.table)[6].isBlank());
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestPluGrid::duplicateName()
{
    PluGridFixture grid;
    (*grid.table)[3].setName(u"Apple"_s);
    (*grid.table)[3].BATCHNO = 33;
    (*grid.table)[5].setName(u"Pear"_s);
    // Record 5 is given record 3's name. The message names record 3's batch number 33, not its row
    // number.
    grid.select(2, 5);
    grid.type(u"Apple"_s);
    grid.commit();
    QTRY_COMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(lastMessage(), u"The plu name is repeat in No. 33!"_s);
    QCOMPARE(Dialogs::shownMessages().last().caption, u"系统提示"_s);
    QCOMPARE((*grid.table)[5].name(), u"Pear"_s);
    // The editor is open again on the cell.
    QTRY_VERIFY(grid.view->isEditing());
    QCOMPARE(grid.view->currentGridRow(), 5);
    QCOMPARE(grid.view->currentGridColumn(), 2);

    // Another letter case is another name.
    grid.view->editor()->selectAll();
    grid.type(u"APPLE"_s);
    grid.commit();
    QCOMPARE((*grid.table)[5].name(), u"APPLE"_s);
    // Processing pending events first makes sure that no late second message is pending.
    QTest::qWait(0);
    QCOMPARE(Dialogs::shownMessages().size(), 1);
}

void TestPluGrid::nameCompletion()
{
    PluGridFixture grid;
    // Records 1 to 7 supply the candidate names, and record 10 is the one being edited.
    const QStringList names{u"Apple"_s,  u"apple pie"_s, u"Apricot"_s, u"Ape"_s,
                            u"Banana"_s, u"Apex"_s,      u"Apron"_s};
    for (int i = 0; i < names.size(); ++i)
        (*grid.table)[i + 1].setName(names[i]);
    (*grid.table)[10].setName(u"Apfel"_s);
    grid.select(2, 10);
    grid.type(u"ap"_s);
    PluNameList& list = grid.view->nameList();
    QVERIFY(list.isVisible());
    // "ap" matches without regard to case and excludes Banana and the edited row's own "Apfel".
    // The order is a case-sensitive code-point sort, which puts "apple pie" last.
    QCOMPARE(list.count(), 5);
    QStringList shown;
    for (int i = 0; i < list.count(); ++i)
        shown.append(list.item(i)->text());
    QCOMPARE(shown, (QStringList{u"Ape"_s, u"Apex"_s, u"Apple"_s, u"Apricot"_s, u"apple pie"_s}));
    QVERIFY(!shown.contains(u"Apfel"_s));
    QCOMPARE(list.currentRow(), 0);

    // Now only Apple and apple pie remain, in that order.
    grid.type(u"pl"_s);
    QCOMPARE(list.count(), 2);

    // Down moves into the list; Enter writes the chosen name and opens the editor again.
    QTest::keyClick(grid.view->editor(), Qt::Key_Down);
    QVERIFY(list.hasFocus() || QApplication::focusWidget() == &list);
    // The second Down reaches "apple pie", and Return writes it into record 10.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QVERIFY(!list.isVisible());
    QCOMPARE((*grid.table)[10].name(), u"apple pie"_s);
    QCOMPARE(grid.view->currentGridRow(), 10);
    QTRY_VERIFY(grid.view->isEditing());
    QCOMPARE(grid.view->editor()->text(), u"apple pie"_s);

    // Other columns hide the list; a click hides it.
    grid.view->cancelEditing();
    grid.select(2, 10);
    grid.type(u"b"_s);
    QVERIFY(list.isVisible());
    // Clicking another cell, model (2, 4), hides the list.
    QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {},
                      grid.view->visualRect(grid.model.index(2, 4)).center());
    QVERIFY(!list.isVisible());
}

void TestPluGrid::keySignals()
{
    PluGridFixture grid;
    QSignalSpy typed(grid.view, &PluGridView::keyTyped);
    QSignalSpy record(grid.view, &PluGridView::undoRecordRequested);
    QSignalSpy undo(grid.view, &PluGridView::undoRequested);
    QSignalSpy mode(grid.view, &PluGridView::editingModeChanged);

    // Delete on a cell records undo with (true, true) and switches editing mode on.
    grid.select(1, 1);
    QTest::keyClick(grid.view, Qt::Key_Delete);
    QCOMPARE(record.size(), 1);
    QCOMPARE(record.last(), (QList<QVariant>{true, true}));
    QCOMPARE(mode.size(), 1);
    QCOMPARE(mode.last().first().toBool(), true);
    QVERIFY(grid.view->editingMode());

    // Escape outside an editor asks for an undo with true, while Ctrl+Z asks with false.
    QTest::keyClick(grid.view, Qt::Key_Escape);
    QCOMPARE(undo.size(), 1);
    QCOMPARE(undo.last().first().toBool(), true);
    QTest::keyClick(grid.view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo.size(), 2);
    QCOMPARE(undo.last().first().toBool(), false);
    QCOMPARE(record.size(), 1); // Ctrl+Z records nothing

    grid.type(u"5"_s);
    QCOMPARE(record.size(), 2);
    QCOMPARE(record.last(), (QList<QVariant>{false, false}));
    // In the open editor backspace removes a character: recorded, not cleared.
    QTest::keyClick(grid.view->editor(), Qt::Key_Backspace);
    QCOMPARE(record.size(), 3);
    QCOMPARE(record.last(), (QList<QVariant>{false, false}));
    QTest::keyClick(grid.view->editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo.size(), 3);
    QVERIFY(!grid.view->isEditing());
    // Delete, Escape, Ctrl+Z (2 keys), 5, Backspace and Ctrl+Z (2 keys) give 1+1+2+1+1+2 = 8.
    QCOMPARE(typed.size(), 8); // the Ctrl presses count too

    // The keypad's operators and F1 to F11 are recorded too; arrows and Ctrl+C are not.
    grid.view->cancelEditing();
    const qsizetype recorded = record.size();
    QTest::keyClick(grid.view, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(grid.view, Qt::Key_F5);
    // Keypad plus and F5 each add one record. Down, keypad Left and Ctrl+C add none.
    QCOMPARE(record.size(), recorded + 2);
    QTest::keyClick(grid.view, Qt::Key_Down);
    QTest::keyClick(grid.view, Qt::Key_Left, Qt::KeypadModifier);
    QTest::keyClick(grid.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(record.size(), recorded + 2);
    grid.view->cancelEditing();

    // A left click switches the editing option off.
    QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {},
                      grid.view->visualRect(grid.model.index(1, 1)).center());
    // A left click switches editing mode off, which is the second mode change.
    QCOMPARE(mode.size(), 2);
    QCOMPARE(mode.last().first().toBool(), false);
    QVERIFY(!grid.view->isEditing());
}

void TestPluGrid::undoRecordedBeforeKey()
{
    PluGridFixture grid;
    (*grid.table)[2].setBarcode(u"OLD");
    QStringList seen;
    // A direct connection reads the barcode at the moment the signal fires. Seeing "OLD", then
    // "N", proves that each record request comes before its key is applied.
    QObject::connect(
        grid.view, &PluGridView::undoRecordRequested, grid.view,
        [&] { seen.append((*grid.table)[2].barcode()); }, Qt::DirectConnection);
    grid.select(1, 2);
    grid.type(u"N1"_s);
    grid.commit();
    QCOMPARE(seen, (QStringList{u"OLD"_s, u"N"_s}));
    QCOMPARE((*grid.table)[2].barcode(), u"N1"_s);
}

void TestPluGrid::arrowsAtEditorEdges()
{
    PluGridFixture grid;
    grid.select(2, 3);
    grid.type(u"ab"_s);
    QLineEdit* editor = grid.view->editor();
    QCOMPARE(editor->cursorPosition(), 2);
    QTest::keyClick(editor, Qt::Key_Left);
    // Left with the caret inside the text only moves the caret.
    QCOMPARE(grid.view->currentGridColumn(), 2); // caret moved inside the text
    QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClick(editor, Qt::Key_Right);
    // Right at the end of the text moves to the next column, stores "ab" and opens an editor
    // there.
    QCOMPARE(grid.view->currentGridColumn(), 3);
    QVERIFY(grid.view->isEditing());
    QCOMPARE((*grid.table)[3].name(), u"ab"_s);
    // The editor is fetched again because the view is now editing the new cell.
    editor = grid.view->editor();
    editor->setCursorPosition(0);
    editor->deselect();
    QTest::keyClick(editor, Qt::Key_Left);
    QCOMPARE(grid.view->currentGridColumn(), 2);

    // No column before the first one.
    grid.view->cancelEditing();
    grid.select(1, 3);
    grid.type(u"1"_s);
    grid.view->editor()->setCursorPosition(0);
    // At column 1 there is no column to the left, so Left at the start stays put.
    QTest::keyClick(grid.view->editor(), Qt::Key_Left);
    QCOMPARE(grid.view->currentGridColumn(), 1);
}

void TestPluGrid::escapeUndoesEditorTyping()
{
    PluGridFixture grid;
    (*grid.table)[2].setName(u"Pear"_s);
    (*grid.table)[2].UNITPRICE = 300;
    grid.select(4, 2);
    grid.type(u"45"_s);
    // Price keys are written to the record while typing: "45" becomes 4500.
    QCOMPARE((*grid.table)[2].UNITPRICE, 4500u); // stored as typed
    QSignalSpy undo(grid.view, &PluGridView::undoRequested);
    QTest::keyClick(grid.view->editor(), Qt::Key_Escape);
    QVERIFY(!grid.view->isEditing());
    // Escape restores the value from before typing and closes the editor.
    QCOMPARE((*grid.table)[2].UNITPRICE, 300u);
    QCOMPARE(undo.size(), 1);
    QCOMPARE(undo.last().first().toBool(), true);
}

void TestPluGrid::columnWidths()
{
    PluGridFixture grid;
    QList<plu::PluColumn> columns{{u"Barcode"_s, FieldCode::Barcode},
                                  {u"A very long column title for prices"_s, FieldCode::UnitPrice},
                                  {u"N"_s, FieldCode::Name}};
    grid.model.setColumns(columns);
    // Column widths are set at the first paint, so a paint and event processing come before the
    // widths are read.
    grid.view->viewport()->repaint();
    QCoreApplication::processEvents();
    const QFontMetrics metrics = grid.view->horizontalHeader()->fontMetrics();
    // The title's text width has a floor of 64. The barcode column adds 50 and the others add 10,
    // so "N" gives 64 + 10 = 74.
    QCOMPARE(grid.view->columnWidth(0), std::max(metrics.horizontalAdvance(u"Barcode"_s), 64) + 50);
    QCOMPARE(grid.view->columnWidth(1), metrics.horizontalAdvance(columns[1].title) + 10);
    QVERIFY(metrics.horizontalAdvance(columns[1].title) > 64);
    QCOMPARE(grid.view->columnWidth(2), 74);
    QCOMPARE(grid.view->verticalHeader()->defaultSectionSize(), 20);
}

void TestPluGrid::rowAndColumnSelection()
{
    PluGridFixture grid;
    QHeaderView* rows = grid.view->verticalHeader();
    // Returns a point 5 pixels inside the given 1-based row's section of the vertical header.
    const auto rowPoint = [&](int gridRow) {
        return QPoint(rows->width() / 2, rows->sectionViewportPosition(gridRow - 1) + 5);
    };
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QCOMPARE(grid.view->selectedRect(), (plu::GridRect{1, 3, 14, 3}));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(6));
    // Shift-clicking a row header extends the row selection from row 3 to row 6.
    QCOMPARE(grid.view->selectedRect(), (plu::GridRect{1, 3, 14, 6}));

    QHeaderView* titles = grid.view->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(4) + 5, titles->height() / 2));
    // A title click selects the whole column across all 100 fixture rows.
    QCOMPARE(grid.view->selectedRect(), (plu::GridRect{5, 1, 5, 100}));

    // The right button selects the pressed row.
    QTest::mousePress(grid.view->viewport(), Qt::RightButton, {},
                      grid.view->visualRect(grid.model.index(7, 2)).center());
    // A right press selects the whole row under the cursor, model row 7 being grid row 8.
    QCOMPARE(grid.view->selectedRect(), (plu::GridRect{1, 8, 14, 8}));
    QTest::mouseRelease(grid.view->viewport(), Qt::RightButton, {},
                        grid.view->visualRect(grid.model.index(7, 2)).center());

    grid.view->setSelectedRect({2, 4, 3, 9});
    QCOMPARE(grid.view->selectedRect(), (plu::GridRect{2, 4, 3, 9}));
    // The current cell becomes the rectangle's top-left corner.
    QCOMPARE(grid.view->currentGridRow(), 4);
    QCOMPARE(grid.view->currentGridColumn(), 2);
}

void TestPluGrid::singleCellFrame()
{
    PluGridFixture grid;
    grid.view->setSelectedRect({3, 2, 3, 2});
    QVERIFY(grid.view->singleCellSelected());
    // The grab paints the viewport first, so visualRect afterwards reflects the final column
    // widths.
    const QImage image = grid.view->viewport()->grab().toImage();
    // Columns take their widths at the first paint.
    const QRect cell = grid.view->visualRect(grid.model.index(1, 2));
    const qreal ratio = image.devicePixelRatio();
    // Cell coordinates are logical pixels and are scaled by the device pixel ratio to address the
    // image. Black on both the top and the left edge is the frame around a single selected cell.
    QCOMPARE(image.pixelColor(QPointF(cell.left() + 5, cell.top()).toPoint() * ratio), QColor(Qt::black));
    QCOMPARE(image.pixelColor(QPoint(cell.left(), cell.top() + 5) * ratio), QColor(Qt::black));

    grid.view->setSelectedRect({3, 2, 4, 2});
    QVERIFY(!grid.view->singleCellSelected());
    const QImage wider = grid.view->viewport()->grab().toImage();
    // A two-cell selection draws no such frame at the same point.
    QVERIFY(wider.pixelColor(QPoint(cell.left() + 5, cell.top()) * ratio) != QColor(Qt::black));
}

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order.
QTEST_MAIN(TestPluGrid)
#include "tst_plugrid.moc"
