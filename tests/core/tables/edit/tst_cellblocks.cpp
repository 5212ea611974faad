// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/edit/CellBlocks.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tables::TableKind;
using tables::edit::CellBlock;
using tables::edit::FieldKind;
using tables::edit::GridRect;

// Registers GridRect so pasteShapes_data can put it in a QTest column.
Q_DECLARE_METATYPE(plu::GridRect)

class TestCellBlocks : public QObject
{
    Q_OBJECT

private slots:
    void streamBytes();
    void streamCutsAt20();
    void garbledStreams_data();
    void garbledStreams();
    void plainTextMasksPasswords();
    void pasteShapes_data();
    void pasteShapes();
    void pasteChecksEveryCell();
    void pasteChecksPasswords_data();
    void pasteChecksPasswords();
    void pasteBetweenLists();
    void undoRestoresNewest();
    void escapeLeavesSingleCell();
};

// A block of 2 columns by 1 row: the header is the column count then the row count, one byte each,
// then every cell as 20 UTF-16 little-endian units padded with spaces, 40 bytes a cell.
void TestCellBlocks::streamBytes()
{
    const CellBlock block{2, 1, {u"A"_s, u"中"_s}};
    const auto bytes = tables::edit::encodeCellBlock(block);
    QVERIFY(bytes);
    QByteArray expected = QByteArray::fromHex("0201") + QByteArray::fromHex("4100");
    // "A" is 41 00 plus 19 spaces, "中" (U+4E2D) is 2D 4E plus 19 spaces, so the stream is 2 + 40 +
    // 40 = 82 bytes.
    for (int i = 1; i < 20; ++i)
        expected += QByteArray::fromHex("2000");
    expected += QByteArray::fromHex("2D4E");
    for (int i = 1; i < 20; ++i)
        expected += QByteArray::fromHex("2000");
    // Comparing hex text with spaces makes a failure show which byte differs.
    QCOMPARE(bytes->toHex(' '), expected.toHex(' '));
    // Decoding gives back the cells without their padding spaces.
    QCOMPARE(tables::edit::decodeCellBlock(*bytes).value(), block);
}

void TestCellBlocks::streamCutsAt20()
{
    // Of 25 letters the stream keeps the first 20, so the size is 2 header bytes plus 40, and the
    // decoded cell is the first 20 letters.
    const QString name = u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s;
    const auto bytes = tables::edit::encodeCellBlock({1, 1, {name}});
    QVERIFY(bytes);
    QCOMPARE(bytes->size(), 42);
    QCOMPARE(tables::edit::decodeCellBlock(*bytes).value().cells, QStringList{name.left(20)});
    // 256 columns do not fit the one-byte count, so encoding fails instead of writing a wrong
    // header.
    QVERIFY(!tables::edit::encodeCellBlock({256, 1, QStringList(256)}));
}

void TestCellBlocks::garbledStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every row must fail with a message: no bytes; 1 column by 0 rows; 0 columns by 1 row; a 2 by
    // 2 block needing 160 cell bytes but given 120; a 1 by 1 block needing 40 but given 41.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no rows") << QByteArray::fromHex("0100");
    QTest::newRow("no columns") << QByteArray::fromHex("0001");
    QTest::newRow("short") << (QByteArray::fromHex("0202") + QByteArray(40 * 3, ' '));
    QTest::newRow("long") << (QByteArray::fromHex("0101") + QByteArray(41, ' '));
}

void TestCellBlocks::garbledStreams()
{
    QFETCH(QByteArray, bytes);
    const codec::Result<tables::edit::CellBlock> decoded = tables::edit::decodeCellBlock(bytes);
    QVERIFY(!decoded);
    QVERIFY(!decoded.error().isEmpty());
}

// GridRect is left, top, right, bottom: columns 1 to 4 and rows 1 to 2 give 8 cells row by row,
// and row 2 has no clerk, so its four cells are empty.
void TestCellBlocks::plainTextMasksPasswords()
{
    tables::SettingsTables t;
    t.clerks[1] = {u"1"_s, u"Anna"_s, u"1234"_s, 5};
    const tables::edit::TableCells cells(TableKind::Clerk, t);
    // Entry 0 of the column list is None, so grid column 1 maps to Id.
    const QList<FieldKind> columns{FieldKind::None, FieldKind::Id, FieldKind::Name, FieldKind::Password,
                                   FieldKind::Purview};
    const CellBlock block = tables::edit::copyCells(cells, columns, GridRect{1, 1, 4, 2});
    QCOMPARE(block.cells, (QStringList{u"1"_s, u"Anna"_s, u"1234"_s, u"5"_s, {}, {}, {}, {}}));
    // The flag list marks the third column, so the password shows as asterisks; every cell is
    // followed by a tab and every row by CRLF, the blank row included.
    QCOMPARE(tables::edit::cellBlockText(block, {false, false, true, false}),
             u"1\tAnna\t****\t5\t\r\n\t\t\t\t\r\n"_s);
}

void TestCellBlocks::pasteShapes_data()
{
    // The selection, whether the paste is allowed, and the rectangle it then fills.
    QTest::addColumn<GridRect>("selection");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<GridRect>("target");
    // A block of 2 columns and 3 rows on a grid of columns 1 to 4 and rows 1 to 99.
    QTest::newRow("same shape") << GridRect{2, 5, 3, 7} << true << GridRect{2, 5, 3, 7};
    // A one-cell selection grows from its corner to the block's size: columns 1 to 2, rows 10 to
    // 12.
    QTest::newRow("single cell") << GridRect{1, 10, 1, 10} << true << GridRect{1, 10, 2, 12};
    QTest::newRow("other shape") << GridRect{1, 1, 3, 3} << false << GridRect{};
    // From row 98 a 3-row block needs rows 98 to 100, past the last row 99; from column 4 a
    // 2-column block needs column 5, past the last column 4.
    QTest::newRow("beyond the last row") << GridRect{1, 98, 1, 98} << false << GridRect{};
    QTest::newRow("beyond the last column") << GridRect{4, 1, 4, 1} << false << GridRect{};
}

void TestCellBlocks::pasteShapes()
{
    QFETCH(GridRect, selection);
    QFETCH(bool, pasted);
    QFETCH(GridRect, target);
    const CellBlock block{2, 3, QStringList(6)};
    // 4 and 99 are the grid's last column and last row.
    const auto where = tables::edit::pasteTarget(block, selection, 4, 99);
    QCOMPARE(where.has_value(), pasted);
    if (pasted)
        QCOMPARE(*where, target);
}

void TestCellBlocks::pasteChecksEveryCell()
{
    tables::SettingsTables t;
    t.divisions[1] = {u"1"_s, u"Meat"_s, 10000, 0, 1, 2, QString()};
    const tables::SettingsTables before = t;
    tables::edit::TableCells cells(TableKind::Division, t);
    // Flags sit at grid column 5, so GridRect{5, 1, 5, 2} covers the flags of rows 1 and 2.
    const QList<FieldKind> columns{FieldKind::None,  FieldKind::Id,         FieldKind::Name,
                                   FieldKind::Price, FieldKind::FiscalItem, FieldKind::Flags};
    // The second cell is a flags value of 300: the whole paste is refused, nothing changes.
    const codec::Result<void> refused =
        tables::edit::pasteCells(cells, columns, GridRect{5, 1, 5, 2}, {1, 2, {u"9"_s, u"300"_s}});
    QVERIFY(!refused);
    // The error names the row of the bad cell, and the copy taken before shows that row 1's valid
    // "9" was not written either.
    QVERIFY2(refused.error().contains(u"Row 2"_s), qPrintable(refused.error()));
    QCOMPARE(t.divisions[1], before.divisions[1]);
    // A name longer than its column.
    QVERIFY(!tables::edit::pasteCells(cells, columns, GridRect{2, 2, 2, 2}, {1, 1, {u"ABCDEFGHIJK"_s}}));
    // A letter in an ID column.
    QVERIFY(!tables::edit::pasteCells(cells, columns, GridRect{1, 2, 1, 2}, {1, 1, {u"x"_s}}));
    QCOMPARE(t.divisions[2], before.divisions[2]);
    // Name and price on row 2; "3.5" is stored as 35000, in ten-thousandths.
    const codec::Result<void> pasted =
        tables::edit::pasteCells(cells, columns, GridRect{2, 2, 3, 2}, {2, 1, {u"Fish"_s, u"3.5"_s}});
    QVERIFY2(pasted, qPrintable(pasted.error()));
    QCOMPARE(t.divisions[2].name, u"Fish"_s);
    QCOMPARE(t.divisions[2].unitPrice, qint64(35000));
}

void TestCellBlocks::pasteChecksPasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("pasted");
    // Digits with the signs shown, or an empty password, are taken; more than 8 characters, a
    // letter or an apostrophe is refused.
    QTest::newRow("digits and signs") << u"12.%&(34"_s << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("nine characters") << u"123456789"_s << false;
    QTest::newRow("letter") << u"12a"_s << false;
    QTest::newRow("apostrophe") << u"1'"_s << false;
}

void TestCellBlocks::pasteChecksPasswords()
{
    QFETCH(QString, password);
    QFETCH(bool, pasted);
    tables::SettingsTables t;
    t.clerks[1].password = u"old"_s;
    tables::edit::TableCells cells(TableKind::Clerk, t);
    const QList<FieldKind> columns{FieldKind::None, FieldKind::Id, FieldKind::Name, FieldKind::Password};
    // Grid column 3 is Password, and row 1 is the clerk holding "old".
    const codec::Result<void> outcome =
        tables::edit::pasteCells(cells, columns, GridRect{3, 1, 3, 1}, {1, 1, {password}});
    QCOMPARE(outcome.ok(), pasted);
    // A refused paste leaves "old" in place.
    QCOMPARE(t.clerks[1].password, pasted ? password : u"old"_s);
    // The message never shows the password itself.
    if (!pasted)
        QVERIFY2(!outcome.error().contains(password), qPrintable(outcome.error()));
}

// Copies a name from the first default list through the byte stream and pastes it into the second
// list at row 3.
void TestCellBlocks::pasteBetweenLists()
{
    tables::SettingsTables t;
    t.defaults1[1].name = u"one"_s;
    t.departments[1].name = u"dept"_s;
    const QList<FieldKind> columns{FieldKind::None, FieldKind::Id, FieldKind::Name};
    tables::edit::TableCells list1(TableKind::Default1, t);
    tables::edit::TableCells list2(TableKind::Default2, t);
    const auto bytes =
        tables::edit::encodeCellBlock(tables::edit::copyCells(list1, columns, GridRect{2, 1, 2, 1}));
    QVERIFY(bytes);
    const auto block = tables::edit::decodeCellBlock(*bytes);
    QVERIFY(block);
    QVERIFY(tables::edit::pasteCells(list2, columns, GridRect{2, 3, 2, 3}, block.value()));
    QCOMPARE(t.defaults2[3].name, u"one"_s);
    // Cutting in a default list empties that list only.
    tables::edit::saveRange(list1, columns, GridRect{2, 1, 2, 1}, true);
    QCOMPARE(t.defaults1[1].name, QString());
    QCOMPARE(t.departments[1].name, u"dept"_s);
}

// 100 saves of a one-cell ID range on an empty row, then a cut of clerk 1's name, password and
// purview.
void TestCellBlocks::undoRestoresNewest()
{
    tables::SettingsTables t;
    t.clerks[1] = {u"1"_s, u"Anna"_s, u"1"_s, 7};
    tables::edit::TableCells cells(TableKind::Clerk, t);
    const QList<FieldKind> columns{FieldKind::None, FieldKind::Id, FieldKind::Name, FieldKind::Password,
                                   FieldKind::Purview};
    tables::edit::DeleteHistory history;
    for (int i = 0; i < 100; ++i)
        history.push(tables::edit::saveRange(cells, columns, GridRect{1, 2, 1, 2}, false));
    history.push(tables::edit::saveRange(cells, columns, GridRect{2, 1, 4, 1}, true));
    // The history holds 100 entries after 101 pushes, so an older entry was dropped to make room.
    QCOMPARE(history.size(), 100);
    // The cut cleared the purview to 0.
    QCOMPARE(t.clerks[1].purview, quint16(0));
    // The newest entry, the cut, comes out first, and restoring it brings back the whole record.
    const auto entry = history.takeForUndo(false);
    QVERIFY(entry);
    tables::edit::restoreRange(cells, columns, *entry);
    QCOMPARE(t.clerks[1], (tables::ClerkRecord{u"1"_s, u"Anna"_s, u"1"_s, 7}));
    // The editor's stale purview text after the undo is not written back.
    QVERIFY(cells.setEditText(FieldKind::Purview, 1, QString()));
    QCOMPARE(t.clerks[1].purview, quint16(7));
}

// A single-cell entry: takeForUndo(true) returns nothing yet leaves it, takeForUndo(false) then
// takes it, and the history is empty after.
void TestCellBlocks::escapeLeavesSingleCell()
{
    tables::SettingsTables t;
    tables::edit::TableCells cells(TableKind::Dept, t);
    const QList<FieldKind> columns{FieldKind::None, FieldKind::Id, FieldKind::Name};
    tables::edit::DeleteHistory history;
    history.push(tables::edit::saveRange(cells, columns, GridRect{2, 1, 2, 1}, true));
    QVERIFY(!history.takeForUndo(true));
    QVERIFY(history.takeForUndo(false));
    QVERIFY(!history.takeForUndo(false));
}

QTEST_GUILESS_MAIN(TestCellBlocks)
#include "tst_cellblocks.moc"
