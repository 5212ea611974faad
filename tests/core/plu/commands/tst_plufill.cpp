// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "core/plu/commands/GridFill.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::FillStop;
using plu::GridRect;

// Registering these types lets the data rows carry them through QFETCH.
Q_DECLARE_METATYPE(plu::FieldCode)
Q_DECLARE_METATYPE(plu::FillStop)
Q_DECLARE_METATYPE(plu::GridRect)

class TestPluFill : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void articleNumbers_data();
    void articleNumbers();
    void belowOneStopsLaterColumns();
    void fillValues_data();
    void fillValues();
    void fillCellsRefuses_data();
    void fillCellsRefuses();
    void flagsCopyDiscount_data();
    void flagsCopyDiscount();

private:
    // init() rebuilds this before every test function.
    std::unique_ptr<plu::PluTable> m_table;
    // Grid column n is m_codes[n - 1]: 2 is the article number, 4 the stock, 5 the flags and 6 the
    // picture path.
    const plu::ColumnCodes m_codes{FieldCode::Barcode, FieldCode::BatchNo, FieldCode::UnitPrice,
                                   FieldCode::PStock,  FieldCode::Flags,   FieldCode::ImagePath};
};

// Every field of row n is derived from n, so a copied value shows which row it came from. Only row
// 2 has discount type 1, and only row 1 passes true to fromParts.
void TestPluFill::init()
{
    m_table = std::make_unique<plu::PluTable>();
    for (int row = 1; row <= 8; ++row) {
        plu::PluRecord& record = (*m_table)[row];
        record.setBarcode(u"b%1"_s.arg(row));
        record.BATCHNO = quint32(row);
        record.UNITPRICE = quint32(row * 10);
        record.PSTOCK = codec::PackedNumber::fromParts(quint32(row), 1, row == 1);
        record.FLAGS = quint8(row);
        record.DISCOUNT = quint16(row * 100);
        record.DISCOUNTTYPE = row == 2 ? 1 : 0;
        record.IMAGEPATH = u"p%1.bmp"_s.arg(row);
    }
}

void TestPluFill::articleNumbers_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<FillStop>("stop");
    QTest::addColumn<QList<quint32>>("rows"); // rows 2 to 6 afterwards
    // Article numbers count up from the top row's value, one per row, so 100 fills rows 2 to 6
    // with 100 to 104.
    QTest::newRow("from 100") << 100u << FillStop::None << QList<quint32>{100, 101, 102, 103, 104};
    QTest::newRow("from 1") << 1u << FillStop::None << QList<quint32>{1, 2, 3, 4, 5};
    // A start of 0 stops with BelowOne and leaves rows 3 to 6 as they were.
    QTest::newRow("from 0 nothing") << 0u << FillStop::BelowOne << QList<quint32>{0, 3, 4, 5, 6};
    QTest::newRow("up to the largest")
        << 999995u << FillStop::None << QList<quint32>{999995, 999996, 999997, 999998, 999999};
    // Counting past 999999 is refused before anything is written, with the message of typing.
    QTest::newRow("past the largest") << 999996u << FillStop::TooLarge << QList<quint32>{999996, 3, 4, 5, 6};
}

void TestPluFill::articleNumbers()
{
    QFETCH(quint32, first);
    QFETCH(FillStop, stop);
    QFETCH(QList<quint32>, rows);
    (*m_table)[2].BATCHNO = first;
    const plu::FillOutcome outcome =
        plu::fillSelection(*m_table, m_codes, GridRect{2, 2, 2, 6}, FieldCode::BatchNo);
    QCOMPARE(outcome.stop, stop);
    // Only TooLarge carries the failing field and a message worded as typing words it.
    if (stop == FillStop::TooLarge) {
        QCOMPARE(outcome.code, FieldCode::BatchNo);
        QCOMPARE(outcome.message(), lang::UiText::text(lang::key::InputErrorInfo1) + u"999999!"_s);
        QCOMPARE(outcome.caption(), lang::UiText::text(lang::key::STR_SYSTEM_ERR));
    }
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE((*m_table)[2 + i].BATCHNO, rows[i]);
    // Rows above and below the selection keep their numbers.
    QCOMPARE((*m_table)[7].BATCHNO, 7u);
    QCOMPARE((*m_table)[1].BATCHNO, 1u);
}

void TestPluFill::belowOneStopsLaterColumns()
{
    // Barcode is filled, then the article number from 0 stops: the price column stays.
    (*m_table)[3].BATCHNO = 0;
    // Columns are filled left to right. The barcode column copies b3 down, then the article number
    // column starting at 0 stops the fill, so the price column after it is never reached.
    QCOMPARE(plu::fillSelection(*m_table, m_codes, GridRect{1, 3, 3, 5}, FieldCode::Barcode).stop,
             FillStop::BelowOne);
    QCOMPARE((*m_table)[5].barcode(), u"b3"_s);
    // Row 5 keeps article number 5 and price 50, although its barcode became b3.
    QCOMPARE((*m_table)[5].BATCHNO, 5u);
    QCOMPARE((*m_table)[5].UNITPRICE, 50u);
}

void TestPluFill::fillValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value"); // getFillValue of row 1
    QTest::newRow("barcode") << 1 << u"b1"_s;
    // getFillValue gives stored values, not display text, so price 10 is not shown as 0.10. The
    // stock's value is its packed number's raw bits as an unsigned decimal, so filled rows get
    // identical bits.
    QTest::newRow("price unscaled") << 3 << u"10"_s;
    QTest::newRow("stock raw bits") << 4 << QString::number(0x81000001u);
    QTest::newRow("flags") << 5 << u"1"_s;
    // The picture column gives an empty fill value, and its cells are not overwritten, as the
    // IMAGEPATH check below shows.
    QTest::newRow("picture not filled") << 6 << QString();
}

void TestPluFill::fillValues()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    const FieldCode code = m_codes[column - 1];
    QCOMPARE(plu::getFillValue((*m_table)[1], code), value);
    QCOMPARE(plu::fillSelection(*m_table, m_codes, GridRect{column, 1, column, 4}, code).stop,
             FillStop::None);
    for (int row = 2; row <= 4; ++row) {
        QCOMPARE(plu::getFillValue((*m_table)[row], code), value);
        QCOMPARE((*m_table)[row].IMAGEPATH, u"p%1.bmp"_s.arg(row));
    }
    QCOMPARE((*m_table)[5].barcode(), u"b5"_s);
    // Row 4's stock changes only when the stock column is the one filled; otherwise it stays as
    // init() built it.
    QCOMPARE((*m_table)[4].PSTOCK,
             column == 4 ? (*m_table)[1].PSTOCK : codec::PackedNumber::fromParts(4, 1, false));
}

void TestPluFill::fillCellsRefuses_data()
{
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<FillStop>("stop");
    // fillCells refuses the value before writing. Text that is not an integer, including one that
    // overflows 64 bits, is NotInteger, while a number above the field's limit is TooLarge.
    QTest::newRow("article number not an integer") << FieldCode::BatchNo << u"12a"_s << FillStop::NotInteger;
    QTest::newRow("article number beyond 32 bits")
        << FieldCode::BatchNo << u"4294967296"_s << FillStop::TooLarge;
    QTest::newRow("article number above 999999") << FieldCode::BatchNo << u"1000000"_s << FillStop::TooLarge;
    QTest::newRow("article number beyond 64 bits")
        << FieldCode::BatchNo << u"99999999999999999999"_s << FillStop::NotInteger;
    QTest::newRow("discount above 32767") << FieldCode::Discount << u"32768"_s << FillStop::TooLarge;
    QTest::newRow("extra number 65535 (unset on the wire)")
        << FieldCode::ExtraNumber << u"65535"_s << FillStop::TooLarge;
    // A negative article number is BelowOne, but a negative byte field is InputError. A price must
    // be an unscaled integer, so 1.5 is refused.
    QTest::newRow("article number negative") << FieldCode::BatchNo << u"-5"_s << FillStop::BelowOne;
    QTest::newRow("price not an integer") << FieldCode::UnitPrice << u"1.5"_s << FillStop::InputError;
    QTest::newRow("byte too large") << FieldCode::Flags << u"256"_s << FillStop::TooLarge;
    QTest::newRow("byte negative") << FieldCode::Flags << u"-1"_s << FillStop::InputError;
}

void TestPluFill::fillCellsRefuses()
{
    QFETCH(FieldCode, code);
    QFETCH(QString, value);
    QFETCH(FillStop, stop);
    const plu::PluTable before = *m_table;
    // Rows 2 to 5 are the target, and the loop checks rows 1 to 8 to show nothing was written
    // anywhere.
    QCOMPARE(plu::fillCells(*m_table, code, 2, 5, value), stop);
    for (int row = 1; row <= 8; ++row)
        QCOMPARE((*m_table)[row], before[row]);
}

void TestPluFill::flagsCopyDiscount_data()
{
    QTest::addColumn<FieldCode>("current");
    QTest::addColumn<GridRect>("rect");
    QTest::addColumn<bool>("copied");
    // The rect is the flags column, rows 2 to 4, so flags are filled from row 2 (value 2) whenever
    // more than one row is selected.
    QTest::newRow("flags column current") << FieldCode::Flags << GridRect{5, 2, 5, 4} << true;
    QTest::newRow("other column current") << FieldCode::Barcode << GridRect{5, 2, 5, 4} << false;
    QTest::newRow("single row") << FieldCode::Flags << GridRect{5, 2, 5, 2} << false;
}

void TestPluFill::flagsCopyDiscount()
{
    QFETCH(FieldCode, current);
    QFETCH(GridRect, rect);
    QFETCH(bool, copied);
    QCOMPARE(plu::fillSelection(*m_table, m_codes, rect, current).stop, FillStop::None);
    // Row 4's flags become row 2's 2 on a multi-row fill and stay 4 for the one-row selection.
    QCOMPARE((*m_table)[4].FLAGS, quint8(rect.rowCount() > 1 ? 2 : 4));
    // Row 2's discount and discount type (200, type 1) come along only when the current cell is in
    // the flags column and more than one row is selected.
    QCOMPARE((*m_table)[4].DISCOUNT, quint16(copied ? 200 : 400));
    QCOMPARE((*m_table)[4].DISCOUNTTYPE, quint8(copied ? 1 : 0));
    // Row 5 lies below the selection and keeps its discount.
    QCOMPARE((*m_table)[5].DISCOUNT, quint16(500));
}

QTEST_GUILESS_MAIN(TestPluFill)
#include "tst_plufill.moc"
