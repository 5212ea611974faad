// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableRecords.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTableRecords : public QObject
{
    Q_OBJECT

private slots:
    void priceFromText_data();
    void priceFromText();
    void priceToText_data();
    void priceToText();
    void hundredths_data();
    void hundredths();
    void recordNumbers();
};

void TestTableRecords::priceFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Prices are held as whole ten-thousandths, so 12.345 is 123450, and invalid text gives no
    // value.
    QTest::addColumn<qint64>("tenThousandths");
    QTest::newRow("whole") << u"12"_s << true << qint64(120000);
    QTest::newRow("one decimal") << u"12.5"_s << true << qint64(125000);
    QTest::newRow("three decimals") << u"12.345"_s << true << qint64(123450);
    QTest::newRow("four decimals") << u"0.0001"_s << true << qint64(1);
    // Only the fifth decimal decides rounding, half up: 0.00005 becomes 1, while
    // 12.05000000000000071 keeps 120500 because its fifth decimal is 0.
    QTest::newRow("fifth decimal rounds up") << u"0.00005"_s << true << qint64(1);
    QTest::newRow("fifth decimal rounds down") << u"12.05000000000000071"_s << true << qint64(120500);
    QTest::newRow("comma separator") << u"12,05"_s << true << qint64(120500);
    QTest::newRow("leading point") << u".5"_s << true << qint64(5000);
    QTest::newRow("trailing point") << u"7."_s << true << qint64(70000);
    // Blanks around the number are trimmed, and 990000 becomes 9900000000.
    QTest::newRow("blanks") << u"  990000 "_s << true << qint64(9900000000);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("point only") << u"."_s << false << qint64(0);
    QTest::newRow("two points") << u"1.2.3"_s << false << qint64(0);
    // Signs are refused, so no negative price can be read from text.
    QTest::newRow("sign") << u"-1"_s << false << qint64(0);
    QTest::newRow("letter") << u"12a"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1E-5"_s << false << qint64(0);
    // A value whose ten-thousandths would overflow qint64 is refused, not wrapped.
    QTest::newRow("beyond 64 bits") << u"99999999999999999999"_s << false << qint64(0);
}

void TestTableRecords::priceFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, tenThousandths);
    const auto price = tables::priceFromText(text);
    QCOMPARE(price.has_value(), valid);
    if (valid)
        QCOMPARE(*price, tenThousandths);
}

void TestTableRecords::priceToText_data()
{
    QTest::addColumn<qint64>("tenThousandths");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("whole") << qint64(9900000000) << u"990000"_s;
    // Zeros after the point are dropped, and the point goes with them when no decimals are left,
    // as for zero and whole prices.
    QTest::newRow("trailing zeros dropped") << qint64(125000) << u"12.5"_s;
    QTest::newRow("three decimals") << qint64(123450) << u"12.345"_s;
    QTest::newRow("smallest") << qint64(1) << u"0.0001"_s;
    // priceToText writes negatives with a minus sign, even though priceFromText refuses them.
    QTest::newRow("negative") << qint64(-500) << u"-0.05"_s;
}

void TestTableRecords::priceToText()
{
    QFETCH(qint64, tenThousandths);
    QFETCH(QString, text);
    QCOMPARE(tables::priceToText(tenThousandths), text);
    // The text reads back to the same number. Negatives must be refused instead, and value_or(-1)
    // stands for "no value" on both sides of the comparison.
    QCOMPARE(tables::priceFromText(text).value_or(-1), tenThousandths < 0 ? -1 : tenThousandths);
}

void TestTableRecords::hundredths_data()
{
    QTest::addColumn<qint64>("tenThousandths");
    QTest::addColumn<qint64>("hundredths");
    QTest::newRow("exact") << qint64(120500) << qint64(1205);
    // Halves round up: 123450 is 1234.5 hundredths and becomes 1235.
    QTest::newRow("half rounds up") << qint64(123450) << qint64(1235);
    QTest::newRow("below half") << qint64(123449) << qint64(1234);
    QTest::newRow("largest price") << qint64(9900000000) << qint64(99000000);
}

void TestTableRecords::hundredths()
{
    QFETCH(qint64, tenThousandths);
    QFETCH(qint64, hundredths);
    QCOMPARE(tables::priceToHundredths(tenThousandths), hundredths);
}

void TestTableRecords::recordNumbers()
{
    tables::ClerkTable clerks;
    // ClerkTable is indexed by record number from 1 to 100, so 0 is outside and 100 inside.
    QCOMPARE(tables::ClerkTable::Count, 100);
    QVERIFY(!tables::ClerkTable::contains(0));
    QVERIFY(tables::ClerkTable::contains(100));
    clerks[100].name = u"last"_s;
    clerks[1].purview = 3;
    QCOMPARE(clerks[100].name, u"last"_s);
    clerks.clear();
    // clear returns every record to default, equal to a new table.
    QCOMPARE(clerks, tables::ClerkTable());
    QCOMPARE(tables::DeptTable::Count, 100);
    // The division and promoter tables have 7 and 51 rows including a row 0 that their images
    // leave out, so 6 and 50 records are sent.
    QCOMPARE(tables::DivisionTable::Count, 7);
    QCOMPARE(tables::PromoterTable::Count, 51);
    QCOMPARE(tables::DefaultTable::Count, 71);
    QCOMPARE(tables::DivisionTable::ShownRows, 6);
}

QTEST_GUILESS_MAIN(TestTableRecords)
#include "tst_tablerecords.moc"
