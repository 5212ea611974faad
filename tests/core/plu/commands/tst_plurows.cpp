// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/GridRows.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestPluRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deleteRowsMovesWholeRecords();
    void deleteRowsRefused_data();
    void deleteRowsRefused();
    void deleteToTheEnd();
    void insertRow();
    void insertInFullGridDropsLast();
    void insertRefused_data();
    void insertRefused();
    void newList();
    void rowsPastTheListAreEmptied();

private:
    /// Record n with every field set from n.
    static plu::PluRecord sample(int n);
    // init() rebuilds this before each test, with sample(1) to sample(10) in rows 1 to 10.
    std::unique_ptr<plu::PluTable> m_table;
};

// Every field depends on n, so two rows compare equal only when they hold the same sample. DECIMAL
// is n % 4, which makes it 3 for sample(3).
plu::PluRecord TestPluRows::sample(int n)
{
    plu::PluRecord record;
    record.setBarcode(u"69%1"_s.arg(n));
    record.setName(u"PLU %1"_s.arg(n));
    record.BATCHNO = quint32(n);
    record.UNITPRICE = quint32(n * 100);
    record.INCOMINGPRICE = quint32(n * 50);
    record.WARNSTOCK = codec::PackedNumber::fromParts(quint32(n), 0, false);
    record.PSTOCK = codec::PackedNumber::fromParts(quint32(n), 2, false);
    record.DISCOUNT = quint16(n);
    record.DISCOUNTTYPE = quint8(n % 2);
    record.DEPTNO = quint8(n);
    record.FLAGS = quint8(n & 0x0F);
    record.FISITEM = quint8(n);
    record.DECIMAL = quint8(n % 4);
    record.ExtraNumber = quint16(n);
    record.setExtraCode(u"E%1"_s.arg(n));
    record.IMAGEPATH = u"pic%1.bmp"_s.arg(n);
    return record;
}

void TestPluRows::init()
{
    m_table = std::make_unique<plu::PluTable>();
    for (int row = 1; row <= 10; ++row)
        (*m_table)[row] = sample(row);
}

void TestPluRows::deleteRowsMovesWholeRecords()
{
    // deleteRow removes rows 3 to 4 of a 10-row grid, and later records move up whole, so row 3
    // now holds sample(5).
    QVERIFY(plu::deleteRow(*m_table, 3, 4, 10));
    QCOMPARE((*m_table)[1], sample(1));
    QCOMPARE((*m_table)[2], sample(2));
    for (int row = 3; row <= 8; ++row)
        QCOMPARE((*m_table)[row], sample(row + 2));
    // A cleared record is the reference for an emptied row; clear() sets DECIMAL to 3 rather than
    // 0, as the check on row 10 confirms.
    plu::PluRecord empty;
    empty.clear();
    QCOMPARE((*m_table)[9], empty);
    QCOMPARE((*m_table)[10], empty);
    QCOMPARE((*m_table)[10].DECIMAL, quint8(3));
    // That leaves 8 records: the 10 minus the 2 deleted.
    QCOMPARE(m_table->getRecordCount(10), 8);
}

void TestPluRows::deleteRowsRefused_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    // A deletion that starts at title row 0, starts below the last grid row, or has bottom above
    // top is refused and changes nothing.
    QTest::newRow("title row") << 0 << 2;
    QTest::newRow("below the grid") << 11 << 12;
    QTest::newRow("reversed") << 5 << 4;
}

void TestPluRows::deleteRowsRefused()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QVERIFY(!plu::deleteRow(*m_table, top, bottom, 10));
    for (int row = 1; row <= 10; ++row)
        QCOMPARE((*m_table)[row], sample(row));
}

void TestPluRows::deleteToTheEnd()
{
    // A selection reaching past the grid deletes to its last row only.
    QVERIFY(plu::deleteRow(*m_table, 9, 40, 10));
    QCOMPARE((*m_table)[8], sample(8));
    QVERIFY((*m_table)[9].isBlank());
    QVERIFY((*m_table)[10].isBlank());
}

void TestPluRows::insertRow()
{
    // A grid of 20 rows with 10 PLUs.
    QVERIFY(plu::inserRow(*m_table, 4, 20));
    QCOMPARE((*m_table)[3], sample(3));
    plu::PluRecord empty;
    empty.clear();
    QCOMPARE((*m_table)[4], empty);
    for (int row = 5; row <= 11; ++row)
        QCOMPARE((*m_table)[row], sample(row - 1));
    QCOMPARE(m_table->getRecordCount(20), 11);
}

void TestPluRows::insertInFullGridDropsLast()
{
    // In a full 10-row grid, an insertion at row 1 pushes sample(10) out of the grid.
    QVERIFY(plu::inserRow(*m_table, 1, 10));
    for (int row = 2; row <= 10; ++row)
        QCOMPARE((*m_table)[row], sample(row - 1));
    QVERIFY((*m_table)[1].isBlank());
    // PLU 10 left the grid.
    for (int row = 1; row <= 10; ++row)
        QVERIFY((*m_table)[row].name() != u"PLU 10"_s);

    // PLU 10 is dropped: the row past the grid stays empty, so it cannot come back.
    QVERIFY((*m_table)[11].isBlank());
    QCOMPARE(m_table->getRecordCount(), 10);

    // The largest grid: the last PLU is dropped as well.
    (*m_table)[plu::MaxPluCount] = sample(7);
    // Inserting at row MaxPluCount of a grid that large clears that row, and its record does not
    // reappear in the table's last row.
    QVERIFY(plu::inserRow(*m_table, plu::MaxPluCount, plu::MaxPluCount));
    QVERIFY((*m_table)[plu::MaxPluCount].isBlank());
    QVERIFY((*m_table)[plu::PluTableSize - 1].isBlank());
}

void TestPluRows::insertRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("title row") << 0;
    QTest::newRow("below the grid") << 11;
}

void TestPluRows::insertRefused()
{
    QFETCH(int, row);
    QVERIFY(!plu::inserRow(*m_table, row, 10));
    for (int r = 1; r <= 10; ++r)
        QCOMPARE((*m_table)[r], sample(r));
}

void TestPluRows::newList()
{
    // A row past the grid is emptied too: nothing of the old list is left to come back.
    (*m_table)[12] = sample(12);
    (*m_table)[plu::PluTableSize - 1] = sample(3);
    // newPluList empties every row from 0 to the end of the table, and each gets the cleared
    // DECIMAL of 3.
    plu::newPluList(*m_table);
    for (int row = 0; row < plu::PluTableSize; ++row) {
        QVERIFY((*m_table)[row].isBlank());
        QCOMPARE((*m_table)[row].DECIMAL, quint8(3));
    }
}

void TestPluRows::rowsPastTheListAreEmptied()
{
    (*m_table)[plu::PluTableSize - 1].BATCHNO = 5;
    // clearRowsPastList blanks every row after 6 up to the table's end, even one holding only an
    // article number. It returns true here because something was emptied.
    QVERIFY(plu::clearRowsPastList(*m_table, 6));
    for (int row = 1; row <= 6; ++row)
        QCOMPARE((*m_table)[row], sample(row));
    for (int row = 7; row < plu::PluTableSize; ++row)
        QVERIFY((*m_table)[row].isBlank());
    QCOMPARE(m_table->getRecordCount(), 6);
    // Nothing left to empty.
    QVERIFY(!plu::clearRowsPastList(*m_table, 6));
}

// QTEST_GUILESS_MAIN runs these tests on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestPluRows)
#include "tst_plurows.moc"
