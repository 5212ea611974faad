// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/FieldCode.h"
#include "core/plu/PluRecord.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Makes a record with only a name, used to mark rows as named.
plu::PluRecord named(const QString& name)
{
    plu::PluRecord record;
    record.setName(name);
    return record;
}

} // namespace

class TestPluRecord : public QObject
{
    Q_OBJECT

private slots:
    void fixedTexts();
    void cellValue_data();
    void cellValue();
    void hideZeroInBlankRow_data();
    void hideZeroInBlankRow();
    void recordCount_data();
    void recordCount();
    void clearAndAssign();
    void key();
};

void TestPluRecord::fixedTexts()
{
    plu::PluRecord record;
    record.setBarcode(u"1234567890123456789"_s);
    QCOMPARE(record.barcode(), u"1234567890123456"_s); // 16 characters, no terminator
    record.setName(u"一二三四五六七八九十一二三四五六七八九十多"_s);
    // The limit is 20 characters, not bytes: 21 CJK characters are cut to 20.
    QCOMPARE(record.name().size(), 20);
    record.setName(u"ab"_s);
    QCOMPARE(record.name(), u"ab"_s);
    // A shorter name zero-fills the rest, so the characters left from the longer name are cleared.
    QCOMPARE(record.NAME[2], u'\0');
    record.setExtraCode(u"ABCDEFG"_s);
    // The extra code keeps at most five characters.
    QCOMPARE(record.extraCode(), u"ABCDE"_s);
}

void TestPluRecord::cellValue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("isDotHave");
    QTest::addColumn<QString>("text");

    // The record of every row: price 1250, stock 12.5, discount 850, article 0.
    QTest::newRow("price two decimals") << 4 << true << true << u"   12.50"_s;
    QTest::newRow("price whole units") << 4 << true << false << u"    1250"_s;
    QTest::newRow("incoming price") << 5 << true << true << u"    3.00"_s;
    QTest::newRow("stock") << 6 << true << true << u"12.5"_s;
    // The raw word 0x82000005 carries the sign flag and two places in its first byte and the value
    // 5, hence -0.05.
    QTest::newRow("warn stock") << 7 << true << true << u"-0.05"_s;
    QTest::newRow("dept") << 8 << true << true << u"200"_s;
    QTest::newRow("fisitem") << 9 << true << true << u"3"_s;
    QTest::newRow("flags") << 10 << true << true << u"7"_s;
    // The discount is formatted like a price: 850 becomes 8.50.
    QTest::newRow("discount") << 11 << true << true << u"    8.50"_s;
    QTest::newRow("extra number") << 12 << true << true << u"65535"_s;
    QTest::newRow("extra code") << 13 << true << true << u"AB"_s;
    QTest::newRow("picture") << 14 << true << true << u"a.bmp"_s;
    // An article of 0 is shown empty rather than as 0.
    QTest::newRow("article 0 on a named PLU is empty") << 3 << true << true << QString();
    // Codes that name no field give an empty string.
    QTest::newRow("unknown code") << 15 << true << true << QString();
    QTest::newRow("code 0") << 0 << true << true << QString();
    QTest::newRow("name") << 2 << true << true << u"Apple"_s;
}

void TestPluRecord::cellValue()
{
    QFETCH(int, code);
    QFETCH(bool, named);
    QFETCH(bool, isDotHave);
    QFETCH(QString, text);

    plu::PluRecord record;
    if (named)
        record.setName(u"Apple"_s);
    record.UNITPRICE = 1250;
    record.INCOMINGPRICE = 300;
    record.PSTOCK = codec::PackedNumber::fromParts(125, 1, false);
    record.WARNSTOCK = codec::PackedNumber::fromRaw(0x82000005);
    record.DEPTNO = 200;
    record.FISITEM = 3;
    record.FLAGS = 7;
    record.DISCOUNT = 850;
    record.ExtraNumber = 65535;
    record.setExtraCode(u"AB"_s);
    record.IMAGEPATH = u"a.bmp"_s;
    // The braces build the display options, with only the decimal switch set.
    QCOMPARE(plu::getCellValue(record, plu::FieldCode(code), {isDotHave}), text);
}

void TestPluRecord::hideZeroInBlankRow_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // A blank row hides zeros written with up to two decimals. "0.000" and nonzero values stay.
    QTest::newRow("blank row zero") << QString() << u"0"_s << QString();
    QTest::newRow("blank row padded 0.00") << QString() << u"    0.00"_s << QString();
    QTest::newRow("blank row 0.0") << QString() << u"0.0"_s << QString();
    QTest::newRow("blank row 0.000 stays") << QString() << u"0.000"_s << u"0.000"_s;
    QTest::newRow("blank row nonzero stays") << QString() << u"   1.00"_s << u"   1.00"_s;
    // A barcode makes the row not blank, so its zeros are shown.
    QTest::newRow("barcode-only row shows zeros") << u"123"_s << u"    0.00"_s << u"    0.00"_s;
}

void TestPluRecord::hideZeroInBlankRow()
{
    QFETCH(QString, barcode);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    plu::PluRecord record;
    record.setBarcode(barcode);
    QCOMPARE(plu::hideZeroInBlankRow(text, record), shown);
}

void TestPluRecord::recordCount_data()
{
    QTest::addColumn<QList<int>>("namedRows");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("count");

    // The count is the highest named row up to lastRow, gaps included: names in 1, 2 and 5 give 5.
    QTest::newRow("names in 1, 2 and 5") << QList<int>{1, 2, 5} << plu::MaxPluCount << 5;
    QTest::newRow("no names") << QList<int>{} << plu::MaxPluCount << 0;
    // Row 0 lies below the first record row and is never counted.
    QTest::newRow("row 0 never counts") << QList<int>{0} << plu::MaxPluCount << 0;
    QTest::newRow("last possible row")
        << QList<int>{plu::MaxPluCount} << plu::MaxPluCount << plu::MaxPluCount;
    // Row 20 lies past lastRow 10, so only row 3 counts.
    QTest::newRow("beyond the grid") << QList<int>{3, 20} << 10 << 3;
}

void TestPluRecord::recordCount()
{
    QFETCH(QList<int>, namedRows);
    QFETCH(int, lastRow);
    QFETCH(int, count);

    auto table = std::make_unique<plu::PluTable>();
    for (int row : namedRows)
        (*table)[row] = named(u"x"_s);
    (*table)[lastRow > 7 ? 7 : 1].setBarcode(u"only a barcode"_s); // nameless rows do not end the list
    QCOMPARE(table->getRecordCount(lastRow), count);
}

void TestPluRecord::clearAndAssign()
{
    plu::PluRecord cleared;
    cleared.clear();
    // clear() sets DECIMAL to 3, not 0.
    QCOMPARE(cleared.DECIMAL, quint8(3));
    QVERIFY(cleared.isBlank());

    auto table = std::make_unique<plu::PluTable>();
    QCOMPARE((*table)[5].DECIMAL, quint8(0)); // starts zeroed
    for (int row = 1; row <= 10; ++row)
        (*table)[row] = named(QString::number(row));
    const QList<plu::PluRecord> rows = {named(u"a"_s), named(u"b"_s)};
    // assign writes the list from row 1 on and clears the rows after it, as row 3, formerly named,
    // shows.
    table->assign(rows);
    QCOMPARE((*table)[1].name(), u"a"_s);
    QCOMPARE((*table)[2].name(), u"b"_s);
    QVERIFY((*table)[3].isBlank());
    QCOMPARE((*table)[3].DECIMAL, quint8(3));
    QCOMPARE(table->getRecordCount(), 2);
    // plus(n) covers the first n records from row 1, so index 1 is row 2.
    QCOMPARE(table->plus(2).size(), size_t(2));
    QCOMPARE(table->plus(2)[1].name(), u"b"_s);
}

void TestPluRecord::key()
{
    plu::PluRecord record;
    record.BATCHNO = 1234;
    // With no barcode, the key is the article number in decimal. A barcode takes precedence, and a
    // blank record gives "0".
    QCOMPARE(record.key(), u"1234"_s);
    record.setBarcode(u"690"_s);
    QCOMPARE(record.key(), u"690"_s);
    QCOMPARE(plu::PluRecord().key(), u"0"_s);
}

QTEST_GUILESS_MAIN(TestPluRecord)
#include "tst_plurecord.moc"
