// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/ColumnOrder.h"
#include "core/plu/commands/PluFind.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::FindField;
using plu::PluColumn;

// Registering FindField lets it be used as a metatype in these tests.
Q_DECLARE_METATYPE(plu::FindField)

class TestPluFind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void find_data();
    void find();
    void moveTitles_data();
    void moveTitles();
    void applyOrder();
    void applyCount_data();
    void applyCount();

private:
    // initTestCase builds this once and every find row only reads it.
    std::unique_ptr<plu::PluTable> m_table;
};

// Each searched field has a row that matches, and rows 1 to 3 share the name apple in different
// cases to check exact matching.
void TestPluFind::initTestCase()
{
    m_table = std::make_unique<plu::PluTable>();
    plu::PluTable& t = *m_table;
    t[1].setName(u"apple");
    t[2].setName(u"Apple pie");
    t[3].setName(u"Apple");
    t[3].setBarcode(u"6901234567890123");
    // Stored in hundredths, this is 12.50.
    t[3].UNITPRICE = 1250;
    // Row 4's price is the plain value 12, while its purchase price of 1200 means 12.00.
    t[4].UNITPRICE = 12;
    t[4].INCOMINGPRICE = 1200;
    t[4].BATCHNO = 77;
    // This is stock 12.5, packed with one decimal.
    t[5].PSTOCK = codec::PackedNumber::fromParts(125, 1, false);
    t[6].WARNSTOCK = codec::PackedNumber::fromParts(5, 0, false);
    t[6].DEPTNO = 9;
    t[7].FISITEM = 4;
    t[7].FLAGS = 3;
    t[7].BATCHNO = 3000000000u;
    // An old record past the grid's last row (20).
    t[30].setName(u"Hidden");
    t[plu::PluTableSize - 1].setBarcode(u"last");
}

void TestPluFind::find_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("row");
    // abc reads as article number 0, so the first row holding 0 wins, and row 1 has no article
    // number set.
    const int rowsWithoutBatchNo = 1; // row 1 is the first with article number 0
    // Names match only whole and with the same case.
    QTest::newRow("name exact") << int(FindField::Name) << u"Apple"_s << 3;
    QTest::newRow("name other case") << int(FindField::Name) << u"APPLE"_s << 0;
    QTest::newRow("name prefix only") << int(FindField::Name) << u"Apple p"_s << 0;
    QTest::newRow("barcode 16 characters") << int(FindField::Barcode) << u"6901234567890123"_s << 3;
    // A price with a decimal point is read as an amount, so 12.5 and 12.50 both mean 1250 and find
    // row 3. Without a point, 12 matches the stored 12 of row 4, not 1200.
    QTest::newRow("price 12.5") << int(FindField::UnitPrice) << u"12.5"_s << 3;
    QTest::newRow("price 12.50") << int(FindField::UnitPrice) << u"12.50"_s << 3;
    QTest::newRow("price 12 is 12") << int(FindField::UnitPrice) << u"12"_s << 4;
    QTest::newRow("purchase price 12.00") << int(FindField::IncomingPrice) << u"12.00"_s << 4;
    QTest::newRow("article number") << int(FindField::BatchNo) << u"77"_s << 4;
    QTest::newRow("article number not a number is 0")
        << int(FindField::BatchNo) << u"abc"_s << rowsWithoutBatchNo;
    // A negative article number matches nothing rather than being read as 0.
    QTest::newRow("article number negative") << int(FindField::BatchNo) << u"-5"_s << 0;
    // Stock text is packed before comparing, and 12.50 yields the same bits as the stored 12.5.
    QTest::newRow("stock packed") << int(FindField::PStock) << u"12.5"_s << 5;
    QTest::newRow("stock 12.50 same bits") << int(FindField::PStock) << u"12.50"_s << 5;
    QTest::newRow("warning stock") << int(FindField::WarnStock) << u"5"_s << 6;
    QTest::newRow("department") << int(FindField::DeptNo) << u"9"_s << 6;
    QTest::newRow("tax item") << int(FindField::FisItem) << u"4"_s << 7;
    QTest::newRow("flags") << int(FindField::Flags) << u"3"_s << 7;
    // Records past the 20 grid rows are not found, however far past they lie.
    QTest::newRow("beyond the grid") << int(FindField::Name) << u"Hidden"_s << 0;
    QTest::newRow("row 65536 beyond the grid") << int(FindField::Barcode) << u"last"_s << 0;
    // A FindField item outside the list, too large or negative, finds nothing.
    QTest::newRow("item outside the list") << 10 << u"Apple"_s << 0;
    QTest::newRow("negative item") << -1 << u"Apple"_s << 0;
}

void TestPluFind::find()
{
    QFETCH(int, item);
    QFETCH(QString, value);
    QFETCH(int, row);
    // findPluRow returns the row of the first match, or 0 when nothing matches.
    QCOMPARE(plu::findPluRow(*m_table, item, value, 20), row);
}

void TestPluFind::moveTitles_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("newSelected");
    // moveTitleUp swaps the selected title with the one above and returns its new index. The first
    // entry moving up, and the last moving down, stay where they are.
    QTest::newRow("up") << true << 2 << QStringList{u"A"_s, u"C"_s, u"B"_s, u""_s} << 1;
    QTest::newRow("first up") << true << 0 << QStringList{u"A"_s, u"B"_s, u"C"_s, u""_s} << 0;
    QTest::newRow("down") << false << 0 << QStringList{u"B"_s, u"A"_s, u"C"_s, u""_s} << 1;
    // The empty trailing entry moves like any other title.
    QTest::newRow("empty entry moves") << true << 3 << QStringList{u"A"_s, u"B"_s, u""_s, u"C"_s} << 2;
    QTest::newRow("last down") << false << 3 << QStringList{u"A"_s, u"B"_s, u"C"_s, u""_s} << 3;
    // With -1 selected, the list is left untouched and -1 is returned.
    QTest::newRow("nothing selected") << false << -1 << QStringList{u"A"_s, u"B"_s, u"C"_s, u""_s} << -1;
}

void TestPluFind::moveTitles()
{
    QFETCH(bool, up);
    QFETCH(int, selected);
    QFETCH(QStringList, titles);
    QFETCH(int, newSelected);
    QStringList list{u"A"_s, u"B"_s, u"C"_s, u""_s};
    QCOMPARE(up ? plu::moveTitleUp(list, selected) : plu::moveTitleDown(list, selected), newSelected);
    QCOMPARE(list, titles);
}

void TestPluFind::applyOrder()
{
    // The snapshot pairs each column title with its field and ends in an empty entry with
    // FieldCode::None.
    const QList<PluColumn> snapshot{{u"商品条码"_s, FieldCode::Barcode},
                                    {u"商品名称"_s, FieldCode::Name},
                                    {u"货号"_s, FieldCode::BatchNo},
                                    {QString(), FieldCode::None}};
    const QStringList titles{u"货号"_s, u"商品条码"_s, u"商品名称"_s, QString()};
    // applyAttributes reorders the snapshot's columns to follow the titles, matched by text, and
    // parses the PLU count from the text. The 10 is the count kept when that text is not a number.
    const plu::AttributeResult result = plu::applyAttributes(titles, snapshot, u"200", 10);
    QVERIFY(!result.refused);
    QCOMPARE(result.pluNum, 200);
    const QList<PluColumn> expected{{u"货号"_s, FieldCode::BatchNo},
                                    {u"商品条码"_s, FieldCode::Barcode},
                                    {u"商品名称"_s, FieldCode::Name},
                                    {QString(), FieldCode::None}};
    QCOMPARE(result.columns, expected);
}

void TestPluFind::applyCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("pluNum");
    // The count may be at most 65535; any larger value, however long, is refused with a message
    // and no columns.
    QTest::newRow("65535") << u"65535"_s << false << 65535;
    QTest::newRow("65536 refused") << u"65536"_s << true << 0;
    QTest::newRow("huge refused") << u"99999999999"_s << true << 0;
    // Text that is not a number keeps the current count of 10, and a negative count becomes 0.
    QTest::newRow("not a number keeps") << u"abc"_s << false << 10;
    QTest::newRow("zero") << u"0"_s << false << 0;
    QTest::newRow("negative is 0") << u"-4"_s << false << 0;
}

void TestPluFind::applyCount()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QFETCH(int, pluNum);
    const QList<PluColumn> snapshot{{u"A"_s, FieldCode::Barcode}, {QString(), FieldCode::None}};
    const plu::AttributeResult result = plu::applyAttributes({u"A"_s, QString()}, snapshot, text, 10);
    QCOMPARE(result.refused, refused);
    if (refused) {
        QCOMPARE(result.message, u"超过最大PLU:65535!"_s);
        QVERIFY(result.columns.isEmpty());
    } else {
        QCOMPARE(result.pluNum, pluNum);
        // Titles in unchanged order give back the snapshot as it was.
        QCOMPARE(result.columns, snapshot);
    }
}

QTEST_GUILESS_MAIN(TestPluFind)
#include "tst_plufind.moc"
