// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/lang/UiText.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluCopies.h"
#include "core/plu/PluSamples.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Each slot makes its own PluTable on the heap and, where files are written, its own
// QTemporaryDir, so no state passes from one test to the next.
class TestPluSamples : public QObject
{
    Q_OBJECT

private slots:
    void rebuild();
    void copies_data();
    void copies();
    void copiesHoldTheListOnly();
    void missingCopies();
    void columnsFromLanguageDb();
    void defaultColumns();
};

void TestPluSamples::rebuild()
{
    // Row 7 is named first so the rebuild can be seen to clear rows beyond the requested count.
    auto table = std::make_unique<plu::PluTable>();
    (*table)[7].setName(u"old"_s);
    // rebuildSamplePlus returns how many samples it made; here that is all 3 requested.
    QCOMPARE(plu::rebuildSamplePlus(*table, 3), 3);
    QCOMPARE(table->getRecordCount(), 3);
    for (int k = 1; k <= 3; ++k) {
        const plu::PluRecord& r = (*table)[k];
        // Each sample k follows one pattern: the name is the STR_PLU text plus k, barcode and
        // BATCHNO are k, the price is 100·k hundredths (k = 2 gives 200), FLAGS is 7, the stocks
        // have fixed raw values and the extra code is "0".
        QCOMPARE(r.name(), lang::UiText::text(lang::key::STR_PLU) + QString::number(k));
        QCOMPARE(r.barcode(), QString::number(k));
        QCOMPARE(r.BATCHNO, quint32(k));
        QCOMPARE(r.UNITPRICE, quint32(100 * k));
        QCOMPARE(r.FLAGS, quint8(7));
        QCOMPARE(r.WARNSTOCK.raw(), 1000u);
        QCOMPARE(r.PSTOCK.raw(), 2000u);
        QCOMPARE(r.extraCode(), u"0"_s);
    }
    // With the language these tests run under, STR_PLU reads 商品, so row 1 is named 商品1.
    QCOMPARE((*table)[1].name(), u"商品1"_s);
    QVERIFY((*table)[7].isBlank());
    // A request above the limit is capped, so asking for 70000 samples yields MaxSampleCount.
    QCOMPARE(plu::rebuildSamplePlus(*table, 70000), plu::MaxSampleCount);
}

void TestPluSamples::copies_data()
{
    QTest::addColumn<int>("count");
    // The row names call 50 one chunk and 51 two, so these counts sit on either side of that
    // boundary; 0 covers empty copies.
    QTest::newRow("none") << 0;
    QTest::newRow("one chunk") << 50;
    QTest::newRow("two chunks") << 51;
    QTest::newRow("many") << 1234;
}

void TestPluSamples::copies()
{
    QFETCH(int, count);
    QTemporaryDir home;
    auto table = std::make_unique<plu::PluTable>();
    if (count > 0)
        plu::rebuildSamplePlus(*table, count);
    // MaxPluCount as the list length means every sample row is written.
    const codec::Result<void> written = plu::downPluASUSB(*table, plu::MaxPluCount, home.path(), u"GBK"_s);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // Each PLU takes 64 bytes in PLUDATA.HEX and 8 in PLUSTOCK.HEX, so 51 rows give 3264 and 408
    // bytes.
    QCOMPARE(QFile(home.filePath(u"PLUDATA.HEX"_s)).size(), 64 * count);
    QCOMPARE(QFile(home.filePath(u"PLUSTOCK.HEX"_s)).size(), 8 * count);
    auto back = std::make_unique<plu::PluTable>();
    const codec::Result<void> readBack = plu::uploadUSBPlus(*back, home.path(), u"GBK"_s);
    QVERIFY2(readBack.ok(), qPrintable(readBack.error()));
    QCOMPARE(back->getRecordCount(), count);
    for (int k = 1; k <= count; ++k) {
        // No discount is written as 00 00, which reads back as a period discount of 0.
        plu::PluRecord expected = (*table)[k];
        QCOMPARE(expected.DISCOUNT, quint16(0));
        expected.DISCOUNTTYPE = plu::DiscountPeriod;
        // Apart from the discount type, every field of every row must come back unchanged through
        // GBK and the binary layout.
        QCOMPARE((*back)[k], expected);
    }
}

void TestPluSamples::copiesHoldTheListOnly()
{
    // Five named rows in a table whose grid shows three: the copies hold the list of three.
    QTemporaryDir home;
    auto table = std::make_unique<plu::PluTable>();
    plu::rebuildSamplePlus(*table, 5);
    // A list length of 3 makes downPluASUSB write rows 1 to 3 only, although rows 4 and 5 also
    // hold samples.
    const codec::Result<void> written2 = plu::downPluASUSB(*table, 3, home.path(), u"GBK"_s);
    QVERIFY2(written2.ok(), qPrintable(written2.error()));
    QCOMPARE(QFile(home.filePath(u"PLUDATA.HEX"_s)).size(), 64 * 3);
    QCOMPARE(QFile(home.filePath(u"PLUSTOCK.HEX"_s)).size(), 8 * 3);
    auto back = std::make_unique<plu::PluTable>();
    const codec::Result<void> readBack2 = plu::uploadUSBPlus(*back, home.path(), u"GBK"_s);
    QVERIFY2(readBack2.ok(), qPrintable(readBack2.error()));
    QCOMPARE(back->getRecordCount(), 3);
    // Row 4 stays blank after reading because the copies never held it.
    QVERIFY((*back)[4].isBlank());
}

void TestPluSamples::missingCopies()
{
    QTemporaryDir home;
    auto table = std::make_unique<plu::PluTable>();
    // An empty directory, with neither copy file in it, is not an error: the read succeeds and
    // leaves the table empty.
    QVERIFY(plu::uploadUSBPlus(*table, home.path(), u"GBK"_s).ok());
    QCOMPARE(table->getRecordCount(), 0);
}

void TestPluSamples::columnsFromLanguageDb()
{
    testsupport::TestHome home;
    // HomeDatabases opens the databases under the test home, and the grid titles below are read
    // from and written to its language database.
    app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"test.plucols"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    auto& db = dm.language().db();
    const codec::Result<QList<plu::PluColumn>> titles = plu::loadGridTitle(db, u"002");
    QVERIFY(titles.error().isEmpty());
    QList<plu::PluColumn> columns = titles.valueOr({});
    // There must be at least ten columns, and the first must be Barcode with its English title.
    QVERIFY(columns.size() >= 10);
    QCOMPARE(columns[0], (plu::PluColumn{u"Barcode"_s, plu::FieldCode::Barcode}));
    QCOMPARE(columns[5].code, plu::FieldCode::WarnStock); // Value2 order, whatever the codes

    // Storing writes the display order back as "01", "02", ...
    std::swap(columns[0], columns[1]);
    columns[0].title = u"Article name"_s;
    // After swapping the first two columns and renaming one, storing and then loading must return
    // those two columns in their new order with the new title.
    const codec::Result<void> stored = plu::storeGridTitle(db, u"002", columns);
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    const auto again = plu::loadGridTitle(db, u"002");
    QCOMPARE(again.value().mid(0, 2), columns.mid(0, 2));
    // A code that holds quotes and SQL text must make storeGridTitle fail.
    const codec::Result<void> stored2 = plu::storeGridTitle(db, u"x\" OR 1=1 --", columns);
    QVERIFY(!stored2.ok());

    // Without visible rows the default layout is used.
    QSqlQuery query(app::Database::connection(dm.languageConnection()));
    // Setting Value3 to '0' on every FrmMain.DGPluData row leaves no visible grid row, and
    // loadGridTitle then falls back to defaultPluColumns().
    QVERIFY(app::Database::exec(query,
                                uR"(UPDATE "languageItem" SET "Value3" = '0' WHERE "ItemCode" LIKE ?)"_s,
                                {u"FrmMain.DGPluData.%"_s}));
    QCOMPARE(plu::loadGridTitle(db, u"002").value(), plu::defaultPluColumns());
}

void TestPluSamples::defaultColumns()
{
    const auto columns = plu::defaultPluColumns();
    // The default layout has ten columns, each with a title, and code 6 comes last, after code 10.
    QCOMPARE(columns.size(), 10);
    QList<int> codes;
    for (const auto& column : columns) {
        QVERIFY(!column.title.isEmpty());
        codes.append(int(column.code));
    }
    QCOMPARE(codes, (QList<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 6}));
    // The tenth column takes its title from the PluTitle10 UI text.
    QCOMPARE(columns[9].title, lang::UiText::text(lang::key::PluTitle10));
}

QTEST_GUILESS_MAIN(TestPluSamples)
#include "tst_plusamples.moc"
