// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "core/plu/FieldCode.h"
#include "core/plu/commands/GridClipText.h"
#include "core/plu/commands/GridPaste.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::GridRect;
using plu::PasteShape;
using plu::PasteTarget;

// Registering these types lets QTest::addColumn and QFETCH carry them through the data-driven test
// functions below.
Q_DECLARE_METATYPE(plu::FieldCode)
Q_DECLARE_METATYPE(plu::GridRect)
Q_DECLARE_METATYPE(plu::PasteShape)
Q_DECLARE_METATYPE(plu::PasteTarget)
Q_DECLARE_METATYPE(plu::PastedCell)

class TestPluClipboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void copyTwoByThree();
    void clipCellTexts_data();
    void clipCellTexts();
    void pasteOntoSingleCell();
    void pasteBackRestoresPrices();
    void shape_data();
    void shape();
    void plan_data();
    void plan();
    void pastedValues_data();
    void pastedValues();
    void pasteStopsAtError_data();
    void pasteStopsAtError();
    void pasteKeepsTheLimitsOfTyping_data();
    void pasteKeepsTheLimitsOfTyping();
    void pasteStopsAtGridEnd();
    void cutPriceColumn();

private:
    // init() rebuilds this before every test function, so a paste or cut in one test does not
    // carry over into the next.
    std::unique_ptr<plu::PluTable> m_table;
    // Grid column n maps to m_codes[n - 1], so a GridRect's columns index this list: column 1 is
    // the barcode, 3 the unit price, 4 the article number and 6 the department.
    const plu::ColumnCodes m_codes{FieldCode::Barcode, FieldCode::Name,   FieldCode::UnitPrice,
                                   FieldCode::BatchNo, FieldCode::PStock, FieldCode::DeptNo};
};

// Rows 1 to 3 hold Apple, Pear and Plum. Row 1 has a barcode but no stock, row 2 has stock but no
// barcode, and row 3 has only a name and the price 7, which clip text shows as 0.07.
void TestPluClipboard::init()
{
    m_table = std::make_unique<plu::PluTable>();
    plu::PluTable& table = *m_table;
    table[1].setBarcode(u"6901");
    table[1].setName(u"Apple");
    // Prices are stored in hundredths, so 1250 is copied out as 12.5.
    table[1].UNITPRICE = 1250;
    table[1].BATCHNO = 11;
    table[2].setName(u"Pear");
    table[2].UNITPRICE = 1200;
    table[2].BATCHNO = 12;
    // Record 2's stock reads back as 2.5 in clip text.
    table[2].PSTOCK = codec::PackedNumber::fromParts(25, 1, false);
    table[3].setName(u"Plum");
    table[3].UNITPRICE = 7;
}

void TestPluClipboard::copyTwoByThree()
{
    // GridRect is {left, top, right, bottom}, so this covers columns 1 to 3 of rows 1 and 2. Every
    // cell is followed by a tab and every row by CRLF. Prices take their shortest form (1200 gives
    // 12), and Pear's missing barcode gives an empty cell. Passing false copies, so the table is
    // checked to be unchanged.
    const QString text = plu::getSelectedText(*m_table, m_codes, GridRect{1, 1, 3, 2}, false);
    QCOMPARE(text, u"6901\tApple\t12.5\t\r\n\tPear\t12\t\r\n"_s);
    QCOMPARE((*m_table)[1].name(), u"Apple"_s);
}

void TestPluClipboard::clipCellTexts_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("text");
    // Every row reads record 2 (Pear). Price 1200 drops its decimals and article number 12 is
    // plain. Unset warning stock and department give 0, while an unset barcode gives a null string
    // rather than 0.
    QTest::newRow("price shortest") << FieldCode::UnitPrice << u"12"_s;
    QTest::newRow("article number") << FieldCode::BatchNo << u"12"_s;
    QTest::newRow("stock") << FieldCode::PStock << u"2.5"_s;
    QTest::newRow("warning stock zero") << FieldCode::WarnStock << u"0"_s;
    QTest::newRow("department zero") << FieldCode::DeptNo << u"0"_s;
    QTest::newRow("empty barcode") << FieldCode::Barcode << QString();
}

void TestPluClipboard::clipCellTexts()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, text);
    QCOMPARE(plu::clipCellText((*m_table)[2], code), text);
}

void TestPluClipboard::pasteOntoSingleCell()
{
    const QString text = plu::getSelectedText(*m_table, m_codes, GridRect{1, 1, 3, 2}, false);
    // Text of 2 rows by 3 cells is pasted onto the single cell at column 1, row 7. The block grows
    // from that cell to columns 1 to 3, rows 7 to 8.
    const plu::PastePlan plan = plu::planPaste(plu::countPasteShape(text), GridRect{1, 7, 1, 7});
    QCOMPARE(plan.target, PasteTarget::FromCell);
    QCOMPARE(plan.block, (GridRect{1, 7, 3, 8}));
    // The last argument bounds the rows that can be written (see pasteStopsAtGridEnd), and 100
    // leaves rows 7 and 8 in reach. cellsStored counts 2 x 3 = 6.
    const plu::PasteOutcome outcome = plu::pasteText(*m_table, m_codes, plan.block, text, 100);
    QVERIFY(!outcome.failed);
    QCOMPARE(outcome.cellsStored, 6);
    QCOMPARE((*m_table)[7].barcode(), u"6901"_s);
    QCOMPARE((*m_table)[7].name(), u"Apple"_s);
    QCOMPARE((*m_table)[7].UNITPRICE, 1250u);
    // An empty clip cell is stored as an empty barcode, not skipped.
    QCOMPARE((*m_table)[8].barcode(), QString());
    QCOMPARE((*m_table)[8].name(), u"Pear"_s);
    QCOMPARE((*m_table)[8].UNITPRICE, 1200u);
    QCOMPARE((*m_table)[7].BATCHNO, 0u); // column 4 is outside the block
}

void TestPluClipboard::pasteBackRestoresPrices()
{
    const GridRect all{1, 1, 6, 3};
    const plu::PluTable before = *m_table;
    // Passing true cuts, which leaves row 1 blank, price included, so the paste below has to bring
    // every field back.
    const QString text = plu::getSelectedText(*m_table, m_codes, all, true);
    QVERIFY((*m_table)[1].isBlank());
    QCOMPARE((*m_table)[1].UNITPRICE, 0u);
    // The text is 3 rows of 6 cells and the selection has that size, so the selection itself is
    // the block.
    const plu::PastePlan plan = plu::planPaste(plu::countPasteShape(text), all);
    QCOMPARE(plan.target, PasteTarget::Selection);
    QVERIFY(!plu::pasteText(*m_table, m_codes, plan.block, text, 100).failed);
    // Whole records compare equal, so price, stock and article number all survive the trip through
    // text.
    for (int row = 1; row <= 3; ++row)
        QCOMPARE((*m_table)[row], before[row]);
    QCOMPARE((*m_table)[1].UNITPRICE, 1250u);
}

void TestPluClipboard::shape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PasteShape>("shape");
    // PasteShape is {rows, cells per row}, and only CRLF pairs end a row. Text without a final
    // CRLF, or with bare LF, has 0 rows while its tabs are still counted: "a\tb\t" gives {0, 2}.
    QTest::newRow("empty") << QString() << PasteShape{0, 0};
    QTest::newRow("no tabs") << u"abc\r\n"_s << PasteShape{1, 0};
    QTest::newRow("2 by 3") << u"a\tb\tc\t\r\nd\te\tf\t\r\n"_s << PasteShape{2, 3};
    QTest::newRow("first cell empty") << u"\tb\t\r\n\te\t\r\n"_s << PasteShape{2, 2};
    QTest::newRow("one line without end") << u"a\tb\t"_s << PasteShape{0, 2};
    QTest::newRow("bare LF is no line") << u"a\t\nb\t\n"_s << PasteShape{0, 2};
}

void TestPluClipboard::shape()
{
    QFETCH(QString, text);
    QFETCH(PasteShape, shape);
    QCOMPARE(plu::countPasteShape(text), shape);
}

void TestPluClipboard::plan_data()
{
    QTest::addColumn<PasteShape>("shape");
    QTest::addColumn<GridRect>("selection");
    QTest::addColumn<PasteTarget>("target");
    QTest::addColumn<GridRect>("block");
    // The selection, columns 2 to 4 by rows 5 to 6, is 3 cells by 2 rows, just as the shape asks,
    // so it is used as the block.
    QTest::newRow("exact") << PasteShape{2, 3} << GridRect{2, 5, 4, 6} << PasteTarget::Selection
                           << GridRect{2, 5, 4, 6};
    // A one-cell selection anchors a block sized by the shape, so {2,5,2,5} grows to {2,5,4,6}.
    QTest::newRow("single cell") << PasteShape{2, 3} << GridRect{2, 5, 2, 5} << PasteTarget::FromCell
                                 << GridRect{2, 5, 4, 6};
    // A selection of any other size gives AskShape. The offered block keeps the selection's
    // top-left corner and takes the shape's size, here {1,1,3,2}. This holds even when the
    // selection is only the transposed size.
    QTest::newRow("4 by 4 asks") << PasteShape{2, 3} << GridRect{1, 1, 4, 4} << PasteTarget::AskShape
                                 << GridRect{1, 1, 3, 2};
    QTest::newRow("transposed asks") << PasteShape{2, 3} << GridRect{1, 1, 2, 3} << PasteTarget::AskShape
                                     << GridRect{1, 1, 3, 2};
    // A shape with no rows, or no cells per row, plans nothing.
    QTest::newRow("no rows") << PasteShape{0, 3} << GridRect{1, 1, 1, 1} << PasteTarget::Nothing
                             << GridRect{};
    QTest::newRow("no tabs") << PasteShape{2, 0} << GridRect{1, 1, 1, 1} << PasteTarget::Nothing
                             << GridRect{};
}

void TestPluClipboard::plan()
{
    QFETCH(PasteShape, shape);
    QFETCH(GridRect, selection);
    QFETCH(PasteTarget, target);
    QFETCH(GridRect, block);
    const plu::PastePlan plan = plu::planPaste(shape, selection);
    QCOMPARE(plan.target, target);
    // A Nothing plan's block is not meaningful, so it is compared only for the other targets.
    if (target != PasteTarget::Nothing)
        QCOMPARE(plan.block, block);
}

void TestPluClipboard::pastedValues_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown"); // the cell's text afterwards (getCellValue, trimmed)
    // Prices are parsed as decimal amounts and shown with two decimals. Text that is not a
    // non-negative number is stored as 0 rather than refused, unlike the integer fields in
    // pasteStopsAtError.
    QTest::newRow("price 12.5") << FieldCode::UnitPrice << u" 12.5 "_s << u"12.50"_s;
    QTest::newRow("price 0.29 rounds") << FieldCode::UnitPrice << u"0.29"_s << u"0.29"_s;
    QTest::newRow("price not a number is 0") << FieldCode::UnitPrice << u"abc"_s << u"0.00"_s;
    QTest::newRow("price negative is 0") << FieldCode::IncomingPrice << u"-3"_s << u"0.00"_s;
    // Text fields are cut to their width: 16 characters for the barcode, 20 for the name and 4 for
    // the extra code.
    QTest::newRow("barcode cut to 16")
        << FieldCode::Barcode << u"12345678901234567890"_s << u"1234567890123456"_s;
    QTest::newRow("name cut to 20") << FieldCode::Name << u"abcdefghijklmnopqrstuvwxyz"_s
                                    << u"abcdefghijklmnopqrst"_s;
    QTest::newRow("extra code cut to 4") << FieldCode::ExtraCode << u"ABCDEF"_s << u"ABCD"_s;
    QTest::newRow("article number trimmed") << FieldCode::BatchNo << u" 42 "_s << u"42"_s;
    QTest::newRow("stock") << FieldCode::PStock << u"2.50"_s << u"2.5"_s;
    QTest::newRow("department") << FieldCode::DeptNo << u"255"_s << u"255"_s;
    // Discount is pasted as the stored integer but shown in hundredths, so 750 appears as 7.50.
    QTest::newRow("discount as stored") << FieldCode::Discount << u"750"_s << u"7.50"_s;
    QTest::newRow("picture") << FieldCode::ImagePath << u"p.bmp"_s << u"p.bmp"_s;
}

void TestPluClipboard::pastedValues()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    plu::PluRecord record;
    // The name keeps the record from being blank. A price stored as 0 would otherwise leave it
    // blank, and a blank record's cells show empty text (see cutPriceColumn).
    record.setName(u"x");
    QCOMPARE(plu::storePastedText(record, code, cell), plu::PastedCell::Stored);
    QCOMPARE(plu::getCellValue(record, code).trimmed(), shown);
}

void TestPluClipboard::pasteStopsAtError_data()
{
    QTest::addColumn<QString>("badCell");
    QTest::addColumn<int>("badColumn");
    QTest::addColumn<QString>("message");
    // badFormat is the message for text that is not a valid number for the field.
    const QString badFormat = lang::UiText::text(lang::key::InputErrorInfo);
    // A value above its field's largest gets the message typing shows.
    const QString tooLarge = lang::UiText::text(lang::key::InputErrorInfo1);
    // Article number, stock and department refuse bad text outright. An empty cell is an error
    // here too, and a negative department is a format error, not a range error.
    QTest::newRow("article number not an integer") << u"1x"_s << 4 << badFormat;
    QTest::newRow("article number empty") << QString() << 4 << badFormat;
    QTest::newRow("article number too large") << u"1000000"_s << 4 << tooLarge + u"999999!"_s;
    QTest::newRow("stock not a number") << u"abc"_s << 5 << badFormat;
    QTest::newRow("department too large") << u"256"_s << 6 << tooLarge + u"255!"_s;
    QTest::newRow("department negative") << u"-1"_s << 6 << badFormat;
}

void TestPluClipboard::pasteStopsAtError()
{
    QFETCH(QString, badCell);
    QFETCH(int, badColumn);
    QFETCH(QString, message);
    // This is row 2 of the pasted text; the cell at badColumn (1-based, like m_codes) is replaced
    // by the bad value.
    QStringList second{u"b2"_s, u"n2"_s, u"2"_s, u"22"_s, u"2.2"_s, u"2"_s};
    second[badColumn - 1] = badCell;
    const QString text =
        u"b1\tn1\t1\t11\t1.1\t1\t\r\n"_s + second.join(u'\t') + u"\t\r\nb3\tn3\t3\t33\t3.3\t3\t\r\n"_s;
    // The block exactly fits the three text rows, which land on rows 5, 6 and 7 in order.
    const plu::PasteOutcome outcome = plu::pasteText(*m_table, m_codes, GridRect{1, 5, 6, 7}, text, 100);
    QVERIFY(outcome.failed);
    QCOMPARE(outcome.errorText, message);
    // Cells are stored row by row, left to right, up to the bad one. A bad article number in
    // column 4 gives 6 + 3 = 9 stored cells.
    QCOMPARE(outcome.cellsStored, 6 + badColumn - 1);
    // The first row and the cells before the error keep their new values; nothing after it.
    QCOMPARE((*m_table)[5].name(), u"n1"_s);
    // The department is the last cell of the first row, and it was written before the error.
    QCOMPARE((*m_table)[5].DEPTNO, quint8(1));
    QCOMPARE((*m_table)[6].barcode(), u"b2"_s);
    // Row 6's department sits at or after the bad cell in every case, so it stays 0.
    QCOMPARE((*m_table)[6].DEPTNO, quint8(0));
    // The third text row is never reached.
    QVERIFY((*m_table)[7].isBlank());
}

void TestPluClipboard::pasteKeepsTheLimitsOfTyping_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<plu::PastedCell>("result");
    QTest::addColumn<QString>("limit"); // named by the message; empty when stored
    using plu::PastedCell;
    // The largest value a field takes is also what typing allows: 999999 for the article number,
    // 32767 for the discount, 65534 for the extra number and 255 for the flags. Larger values are
    // TooLarge even when they fit the field's storage, such as 2^32-1 here.
    QTest::newRow("article number 999999")
        << FieldCode::BatchNo << u"999999"_s << PastedCell::Stored << QString();
    QTest::newRow("article number 1000000")
        << FieldCode::BatchNo << u"1000000"_s << PastedCell::TooLarge << u"999999!"_s;
    QTest::newRow("article number 2^32-1")
        << FieldCode::BatchNo << u"4294967295"_s << PastedCell::TooLarge << u"999999!"_s;
    QTest::newRow("discount 32767") << FieldCode::Discount << u"32767"_s << PastedCell::Stored << QString();
    QTest::newRow("discount 32768") << FieldCode::Discount << u"32768"_s << PastedCell::TooLarge
                                    << u"32767!"_s;
    QTest::newRow("discount 65535") << FieldCode::Discount << u"65535"_s << PastedCell::TooLarge
                                    << u"32767!"_s;
    QTest::newRow("extra number 65534")
        << FieldCode::ExtraNumber << u"65534"_s << PastedCell::Stored << QString();
    // FFFF on the wire means "not set": 65535 would come back from the scale as 0.
    QTest::newRow("extra number 65535")
        << FieldCode::ExtraNumber << u"65535"_s << PastedCell::TooLarge << u"65534!"_s;
    QTest::newRow("flags 256") << FieldCode::Flags << u"256"_s << PastedCell::TooLarge << u"255!"_s;
}

void TestPluClipboard::pasteKeepsTheLimitsOfTyping()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, cell);
    QFETCH(plu::PastedCell, result);
    QFETCH(QString, limit);
    plu::PluRecord record;
    record.setName(u"x");
    // A refused cell has to leave the whole record as it was.
    const plu::PluRecord before = record;
    QCOMPARE(plu::storePastedText(record, code, cell), result);
    if (result != plu::PastedCell::Stored)
        QCOMPARE(record, before);
    // fieldText gives the plain stored value, so a refused cell leaves the fresh record's 0.
    QCOMPARE(plu::fieldText(record, code), result == plu::PastedCell::Stored ? cell : u"0"_s);

    // The same cell goes through pasteText into row 3 as a one-column grid. It must fail, naming
    // the same limit, exactly when storePastedText refused it.
    const plu::PasteOutcome outcome =
        plu::pasteText(*m_table, plu::ColumnCodes{code}, GridRect{1, 3, 1, 3}, cell + u"\t\r\n"_s, 100);
    QCOMPARE(outcome.failed, result != plu::PastedCell::Stored);
    QCOMPARE(outcome.errorText,
             limit.isEmpty() ? QString() : lang::UiText::text(lang::key::InputErrorInfo1) + limit);
}

void TestPluClipboard::pasteStopsAtGridEnd()
{
    const QString text = u"a\t\r\nb\t\r\nc\t\r\n"_s;
    // The row bound 10 cuts the paste short: row 11 is not written, and the paste still counts as
    // a success.
    QVERIFY(!plu::pasteText(*m_table, m_codes, GridRect{2, 9, 2, 11}, text, 10).failed);
    QCOMPARE((*m_table)[9].name(), u"a"_s);
    QCOMPARE((*m_table)[10].name(), u"b"_s);
    QCOMPARE((*m_table)[11].name(), QString());
}

void TestPluClipboard::cutPriceColumn()
{
    (*m_table)[4].UNITPRICE = 300; // a row with nothing but a price
    // Cutting column 3 of rows 1 to 4 gives one price per line, so 1250, 1200, 7 and 300 become
    // 12.5, 12, 0.07 and 3.
    const QString text = plu::getSelectedText(*m_table, m_codes, GridRect{3, 1, 3, 4}, true);
    QCOMPARE(text, u"12.5\t\r\n12\t\r\n0.07\t\r\n3\t\r\n"_s);
    for (int row = 1; row <= 4; ++row)
        QCOMPARE((*m_table)[row].UNITPRICE, 0u);
    // Named rows show their 0 price; a row emptied of everything shows nothing.
    QCOMPARE(plu::getCellValue((*m_table)[1], FieldCode::UnitPrice), u"    0.00"_s);
    QCOMPARE(plu::getCellValue((*m_table)[3], FieldCode::UnitPrice), u"    0.00"_s);
    QCOMPARE(plu::getCellValue((*m_table)[4], FieldCode::UnitPrice), QString());
}

// QTEST_GUILESS_MAIN builds main on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPluClipboard)
#include "tst_pluclipboard.moc"
