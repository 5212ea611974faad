// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/CellSlots.h"
#include "core/plu/commands/DelHistory.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::GridRect;

// QTest::addColumn needs these types registered as metatypes to hold them in data rows.
Q_DECLARE_METATYPE(plu::FieldCode)
Q_DECLARE_METATYPE(plu::GridRect)

class TestPluCellSlots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void slotTexts_data();
    void slotTexts();
    void captureOrderAndClear();
    void resetDecimal();
    void emptyRectCapturesNothing_data();
    void emptyRectCapturesNothing();
    void restoreEveryField();
    void rowsKeptInsideTable();
    void restoreUsesCapturedCodes();
    void historyDropsOldest();
    void hundredUndosInReverse();
    void escapeRule_data();
    void escapeRule();

private:
    // Rebuilt by init before every test slot, so each test starts from the same ten rows.
    std::unique_ptr<plu::PluTable> m_table;
    // Grid columns 1 to 9 map to these fields in order: column 2 is Name, 3 is BatchNo and 4 is
    // UnitPrice.
    const plu::ColumnCodes m_codes{FieldCode::Barcode,   FieldCode::Name,      FieldCode::BatchNo,
                                   FieldCode::UnitPrice, FieldCode::PStock,    FieldCode::DeptNo,
                                   FieldCode::Discount,  FieldCode::ExtraCode, FieldCode::ImagePath};
};

namespace {

// Builds a record whose barcode, name, batch, price and department vary with n, so restored values
// can be told apart. Other fields are fixed, and the picture path is longer than 20 characters.
plu::PluRecord sample(int n)
{
    plu::PluRecord record;
    record.setBarcode(u"69%1"_s.arg(n));
    record.setName(u"Apple %1"_s.arg(n));
    record.BATCHNO = quint32(100 + n);
    record.UNITPRICE = quint32(1250 + n);
    record.INCOMINGPRICE = 990;
    // slotTexts expects this stock to read back as "2.5".
    record.PSTOCK = codec::PackedNumber::fromParts(25, 1, false);
    record.WARNSTOCK = codec::PackedNumber::fromParts(5, 0, false);
    record.DEPTNO = quint8(n);
    record.FISITEM = 2;
    record.FLAGS = 5;
    record.DISCOUNT = 750;
    record.DISCOUNTTYPE = 1;
    record.DECIMAL = 2;
    record.ExtraNumber = 77;
    record.setExtraCode(u"AB");
    record.IMAGEPATH = u"a-long-picture-name-of-more-than-20.bmp"_s;
    return record;
}

} // namespace

void TestPluCellSlots::init()
{
    m_table = std::make_unique<plu::PluTable>();
    for (int row = 1; row <= 10; ++row)
        (*m_table)[row] = sample(row);
}

// cellSlotText gives the stored value as text. Price and discount are not scaled (1253, 750), the
// picture path is not cut, and None gives an empty string.
void TestPluCellSlots::slotTexts_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("barcode") << FieldCode::Barcode << u"693"_s;
    QTest::newRow("name") << FieldCode::Name << u"Apple 3"_s;
    QTest::newRow("article number") << FieldCode::BatchNo << u"103"_s;
    QTest::newRow("price unscaled") << FieldCode::UnitPrice << u"1253"_s;
    QTest::newRow("purchase price") << FieldCode::IncomingPrice << u"990"_s;
    QTest::newRow("stock") << FieldCode::PStock << u"2.5"_s;
    QTest::newRow("warning stock") << FieldCode::WarnStock << u"5"_s;
    QTest::newRow("department") << FieldCode::DeptNo << u"3"_s;
    QTest::newRow("tax item") << FieldCode::FisItem << u"2"_s;
    QTest::newRow("flags") << FieldCode::Flags << u"5"_s;
    QTest::newRow("discount as stored") << FieldCode::Discount << u"750"_s;
    QTest::newRow("extra number") << FieldCode::ExtraNumber << u"77"_s;
    QTest::newRow("extra code") << FieldCode::ExtraCode << u"AB"_s;
    QTest::newRow("picture whole") << FieldCode::ImagePath << u"a-long-picture-name-of-more-than-20.bmp"_s;
    QTest::newRow("no field") << FieldCode::None << QString();
}

void TestPluCellSlots::slotTexts()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, text);
    QCOMPARE(plu::cellSlotText((*m_table)[3], code), text);
}

// Cells are listed column by column: the names of rows 4 and 5, then their batch numbers. codes
// keeps the fields of the covered columns.
void TestPluCellSlots::captureOrderAndClear()
{
    // Columns 2 and 3 (name, article number), rows 4 and 5: column by column.
    const plu::CellSlots captured = plu::getDelPluData(*m_table, m_codes, GridRect{2, 4, 3, 5}, true, false);
    QCOMPARE(captured.cells, (QStringList{u"Apple 4"_s, u"Apple 5"_s, u"104"_s, u"105"_s}));
    QCOMPARE(captured.rect, (GridRect{2, 4, 3, 5}));
    QCOMPARE(captured.codes, (plu::ColumnCodes{FieldCode::Name, FieldCode::BatchNo}));
    QCOMPARE((*m_table)[4].name(), QString());
    QCOMPARE((*m_table)[5].BATCHNO, 0u);
    // Other fields and rows stay; DECIMAL is left without ResetDecimal.
    QCOMPARE((*m_table)[4].barcode(), u"694"_s);
    QCOMPARE((*m_table)[4].DECIMAL, quint8(2));
    QCOMPARE((*m_table)[3].name(), u"Apple 3"_s);
    QCOMPARE((*m_table)[6].BATCHNO, 106u);
}

void TestPluCellSlots::resetDecimal()
{
    // Delete captures with Clear and ResetDecimal; a typed key captures without clearing.
    plu::getDelPluData(*m_table, m_codes, GridRect{4, 2, 4, 3}, true, true);
    QCOMPARE((*m_table)[2].DECIMAL, quint8(0));
    QCOMPARE((*m_table)[3].DECIMAL, quint8(0));
    QCOMPARE((*m_table)[4].DECIMAL, quint8(2));
    QCOMPARE((*m_table)[2].UNITPRICE, 0u);

    const plu::PluRecord before = (*m_table)[6];
    // One row across all nine columns without clearing gives nine texts and leaves the record
    // equal to its copy.
    const plu::CellSlots captured = plu::getDelPluData(*m_table, m_codes, GridRect{1, 6, 9, 6}, false, false);
    QCOMPARE(captured.cells.size(), 9);
    QCOMPARE((*m_table)[6], before);
}

void TestPluCellSlots::emptyRectCapturesNothing_data()
{
    QTest::addColumn<GridRect>("rect");
    // Top after bottom, or left after right, gives an empty capture, and the table is left as it
    // was.
    QTest::newRow("rows reversed") << GridRect{1, 5, 3, 4};
    QTest::newRow("no columns") << GridRect{3, 1, 2, 4};
}

void TestPluCellSlots::emptyRectCapturesNothing()
{
    QFETCH(GridRect, rect);
    const plu::PluTable copy = *m_table;
    const plu::CellSlots captured = plu::getDelPluData(*m_table, m_codes, rect, true, true);
    QVERIFY(captured.isEmpty());
    for (int row = 1; row <= 10; ++row)
        QCOMPARE((*m_table)[row], copy[row]);
}

// Capturing and clearing all 14 fields over rows 2 to 9, then restoring, must give back every
// record exactly, the long picture path included.
void TestPluCellSlots::restoreEveryField()
{
    const plu::ColumnCodes all{FieldCode::Barcode,   FieldCode::Name,          FieldCode::BatchNo,
                               FieldCode::UnitPrice, FieldCode::IncomingPrice, FieldCode::PStock,
                               FieldCode::WarnStock, FieldCode::DeptNo,        FieldCode::FisItem,
                               FieldCode::Flags,     FieldCode::Discount,      FieldCode::ExtraNumber,
                               FieldCode::ExtraCode, FieldCode::ImagePath};
    const plu::PluTable before = *m_table;
    // A column left of 1 counts as 1.
    const plu::CellSlots captured = plu::getDelPluData(*m_table, all, GridRect{-3, 2, 14, 9}, true, false);
    QCOMPARE(captured.rect.left, 1);
    QVERIFY((*m_table)[5].isBlank());
    QCOMPARE((*m_table)[5].IMAGEPATH, QString());
    plu::returnDelPluData(*m_table, captured);
    for (int row = 1; row <= 10; ++row)
        QCOMPARE((*m_table)[row], before[row]);
}

void TestPluCellSlots::rowsKeptInsideTable()
{
    // The bottom row 70000 is cut to PluTableSize - 1. That leaves rows PluTableSize - 3 to
    // PluTableSize - 1, three rows of two columns, so six cells.
    const plu::CellSlots captured =
        plu::getDelPluData(*m_table, m_codes, GridRect{1, plu::PluTableSize - 3, 2, 70000}, true, true);
    QCOMPARE(captured.rect, (GridRect{1, plu::PluTableSize - 3, 2, plu::PluTableSize - 1}));
    QCOMPARE(captured.cells.size(), 2 * 3);
    plu::returnDelPluData(*m_table, captured);
}

void TestPluCellSlots::restoreUsesCapturedCodes()
{
    // The columns are reordered between the capture and the undo: the texts still go back
    // into the fields they came from.
    const plu::CellSlots captured = plu::getDelPluData(*m_table, m_codes, GridRect{2, 1, 3, 1}, true, false);
    plu::returnDelPluData(*m_table, captured);
    QCOMPARE((*m_table)[1].name(), u"Apple 1"_s);
    QCOMPARE((*m_table)[1].BATCHNO, 101u);
}

// Each pass writes i into row 1's batch number and records a capture without clearing, so entry i
// holds value i. The count grows to MaxEntries and then stays there.
void TestPluCellSlots::historyDropsOldest()
{
    plu::DelHistory history;
    for (int i = 1; i <= 101; ++i) {
        plu::PluTable& table = *m_table;
        table[1].BATCHNO = quint32(i);
        history.record(plu::getDelPluData(table, m_codes, GridRect{3, 1, 3, 1}, false, false));
        QCOMPARE(history.delHisCurrNo(), std::min(i, plu::DelHistory::MaxEntries));
    }
    // The 101st entry dropped the first: undoing everything ends at the second value.
    int undone = 0;
    // undo returns the restored rectangle, or nothing once the history is empty.
    while (history.undo(*m_table, false))
        ++undone;
    QCOMPARE(undone, 100);
    QCOMPARE((*m_table)[1].BATCHNO, 2u);
    // A further undo on the empty history still returns nothing.
    QVERIFY(!history.undo(*m_table, false));
}

// Rows cycle 1 to 10. Undos come back newest first, each returning its entry's rectangle and
// restoring the value 1000 + i written before that clear.
void TestPluCellSlots::hundredUndosInReverse()
{
    plu::DelHistory history;
    // 100 clears of the article number of rows 1 to 10 in turn, each after writing a new value.
    for (int i = 0; i < 100; ++i) {
        const int row = 1 + i % 10;
        (*m_table)[row].BATCHNO = quint32(1000 + i);
        history.record(plu::getDelPluData(*m_table, m_codes, GridRect{3, row, 3, row}, true, false));
    }
    for (int i = 99; i >= 0; --i) {
        const int row = 1 + i % 10;
        const std::optional<GridRect> rect = history.undo(*m_table, false);
        QVERIFY(rect);
        QCOMPARE(*rect, (GridRect{3, row, 3, row}));
        QCOMPARE((*m_table)[row].BATCHNO, quint32(1000 + i));
    }
    QCOMPARE(history.delHisCurrNo(), 0);
}

// With escape set, a single-cell entry is not undone and stays in the history. Blocks of two or
// more cells are undone by escape as well. Ctrl+Z (escape false) always undoes.
void TestPluCellSlots::escapeRule_data()
{
    QTest::addColumn<GridRect>("rect");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("restored");
    QTest::newRow("escape single cell") << GridRect{2, 3, 2, 3} << true << false;
    QTest::newRow("ctrl+z single cell") << GridRect{2, 3, 2, 3} << false << true;
    QTest::newRow("escape two rows") << GridRect{2, 3, 2, 4} << true << true;
    QTest::newRow("escape two columns") << GridRect{1, 3, 2, 3} << true << true;
    QTest::newRow("ctrl+z block") << GridRect{1, 3, 2, 4} << false << true;
}

void TestPluCellSlots::escapeRule()
{
    QFETCH(GridRect, rect);
    QFETCH(bool, escape);
    QFETCH(bool, restored);
    plu::DelHistory history;
    // Column 2 is Name, and every rectangle covers row 3, so row 3's name is cleared before the
    // undo.
    history.record(plu::getDelPluData(*m_table, m_codes, rect, true, true));
    QCOMPARE((*m_table)[3].name(), QString());
    QCOMPARE(history.undo(*m_table, escape).has_value(), restored);
    QCOMPARE((*m_table)[3].name(), restored ? u"Apple 3"_s : QString());
    // A single-cell entry left by Escape stays for Ctrl+Z.
    QCOMPARE(history.delHisCurrNo(), restored ? 0 : 1);
    // The entry Escape left behind is then undone by Ctrl+Z.
    if (!restored) {
        QVERIFY(history.undo(*m_table, false));
        QCOMPARE((*m_table)[3].name(), u"Apple 3"_s);
    }
}

QTEST_GUILESS_MAIN(TestPluCellSlots)
#include "tst_plucellslots.moc"
