// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"
#include "core/plu/FieldRules.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// Needed so that QTest::addColumn and QFETCH can carry a PluRecord in oddColumnValues.
Q_DECLARE_METATYPE(plu::PluRecord)

class TestPluStore : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot calls engines(), so each of these tests runs once for every engine row that
    // testsupport supplies.
    void roundTrip_data() { engines(); }
    void roundTrip();
    void orderAndScales_data() { engines(); }
    void orderAndScales();
    void failedSaveKeepsOldRows_data() { engines(); }
    void failedSaveKeepsOldRows();
    void readRules_data() { engines(); }
    void readRules();
    void roundPricesSurvive_data() { engines(); }
    void roundPricesSurvive();
    void extraFieldsInColumns_data() { engines(); }
    void extraFieldsInColumns();
    void migratesPreviousVersion_data() { engines(); }
    void migratesPreviousVersion();
    void oddColumnValues_data();
    void oddColumnValues();
    // QtTest calls cleanup after each test function and each data row, so the connection is closed
    // before the next openEngine opens it again under the same name.
    void cleanup();

private:
    static void engines()
    {
        testsupport::addEngineColumn();
        testsupport::addEngineRows();
    }
    bool openEngine(const QString& engine);
    void insertRaw(int scaleNo, const QString& unitPrice, const QString& stock, qint64 batchNo);

    // The directory lives as long as the test object, and each openEngine makes a fresh main
    // database inside it.
    QTemporaryDir m_dir;
    // One connection name is shared by all tests, which works because cleanup closes it between
    // rows.
    const QString m_connection = u"test.plustore"_s;
};

bool TestPluStore::openEngine(const QString& engine)
{
    // Returns false when the fresh database cannot be opened, which is why every caller wraps this
    // in QVERIFY.
    return testsupport::openFreshMainDatabase(m_connection, engine, m_dir.path());
}

void TestPluStore::cleanup()
{
    app::Database::close(m_connection);
}

// Writes a row straight into table PLU, bypassing PluStore, so that load() can be tested on values
// that PluStore itself would never write.
void TestPluStore::insertRaw(int scaleNo, const QString& unitPrice, const QString& stock, qint64 batchNo)
{
    QSqlQuery query(app::Database::connection(m_connection));
    // If QVERIFY fails inside this helper, only the helper returns and the calling test carries
    // on. The unit price is bound as a double because the price column holds floating-point
    // values, while the stock is bound as text.
    QVERIFY(app::Database::exec(
        query,
        uR"(INSERT INTO "PLU" ("SCALENO", "NAME", "BATCHNO", "UNITPRICE", "PSTOCK") VALUES (?, ?, ?, ?, ?))"_s,
        {scaleNo, u"raw"_s, batchNo, unitPrice.toDouble(), stock}));
}

void TestPluStore::roundTrip()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    QList<plu::PluRecord> rows;
    // The first row pushes fields to their edges: a 16-character barcode, a 20-character name, the
    // largest 32-bit incoming price, stock digits 0xFFFFFF and a colon inside the extra code.
    plu::PluRecord r;
    r.setBarcode(u"0069012345678901"_s);
    r.BATCHNO = 1;
    r.setName(u"二十个字的名字二十个字的名字二十个字的名"_s);
    r.UNITPRICE = 1250;
    r.INCOMINGPRICE = 0xFFFFFFFF;
    r.WARNSTOCK = codec::PackedNumber::fromRaw(0x82000005);
    r.PSTOCK = codec::PackedNumber::fromParts(0xFFFFFF, 3, false);
    r.DEPTNO = 255;
    r.FLAGS = 15;
    r.FISITEM = 7;
    r.DECIMAL = 3;
    r.DISCOUNT = 8;
    r.DISCOUNTTYPE = 0;
    r.ExtraNumber = 258;
    r.setExtraCode(u"A:B"_s);
    r.IMAGEPATH = u"pictures/apple.bmp"_s;
    rows.append(r);
    r = plu::samplePlu(2);
    // This second row checks that a price of only a few hundredths also survives.
    r.UNITPRICE = 29; // 0.29 survives the floating-point column
    r.INCOMINGPRICE = 1;
    rows.append(r);
    rows.append(plu::samplePlu(3));

    plu::PluStore store(m_connection);
    // Save and load both work per scale number, here scale 1.
    QVERIFY2(store.save(1, rows), qPrintable(store.errorString()));
    const auto back = store.load(1);
    QVERIFY2(back, qPrintable(store.errorString()));
    // An exact round trip must also load without any warnings.
    QVERIFY2(store.warnings().isEmpty(), qPrintable(store.warnings().join(u'\n')));
    QCOMPARE(*back, rows);
    // Saving again replaces, never adds.
    QVERIFY(store.save(1, QList<plu::PluRecord>(rows.mid(0, 1))));
    // A one-row save leaves one row and an empty list leaves none, so each save first removes the
    // scale's old rows.
    QCOMPARE(store.load(1)->size(), 1);
    QVERIFY(store.save(1, {}));
    QCOMPARE(store.load(1)->size(), 0);
}

void TestPluStore::extraFieldsInColumns()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    plu::PluRecord r = plu::samplePlu(1);
    // 65534 is the largest ExtraNumber that load accepts; 65535 is reported as not fitting in
    // oddColumnValues.
    r.ExtraNumber = 65534;
    r.setExtraCode(u"X:1:2"_s);
    plu::PluStore store(m_connection);
    QVERIFY2(store.save(4, QList<plu::PluRecord>{r}), qPrintable(store.errorString()));
    // Other programs reading table PLU see the values in their own columns, RESERVED empty.
    QSqlQuery query(app::Database::connection(m_connection));
    QVERIFY(app::Database::exec(
        query, uR"(SELECT "ExtraNumber", "ExtraCode", "RESERVED" FROM "PLU" WHERE "SCALENO" = ?)"_s, {4}));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 65534);
    QCOMPARE(query.value(1).toString(), u"X:1:2"_s);
    QVERIFY(query.value(2).toString().isEmpty());
    // Loading through PluStore returns the same record that was saved.
    QCOMPARE(store.load(4)->value(0), r);
}

void TestPluStore::migratesPreviousVersion()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    // The database is opened directly rather than through openEngine, so that the version table
    // and the PLU table below can be made by hand.
    const auto location =
        app::DatabaseLocation::fromDatafile(testsupport::freshDatafile(engine, m_dir.path()), m_dir.path());
    const codec::Result<void> opened = app::Database::open(m_connection, location);
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    QSqlDatabase db = app::Database::connection(m_connection);

    // Table PLU as schema version 1 made it, ExtraNumber and ExtraCode kept in RESERVED.
    QSqlQuery query(db);
    QVERIFY(query.exec(uR"(CREATE TABLE "ScaleDeskSchema" ("Version" INTEGER NOT NULL))"_s));
    QVERIFY(query.exec(uR"(INSERT INTO "ScaleDeskSchema" ("Version") VALUES (1))"_s));
    QVERIFY2(query.exec(uR"(CREATE TABLE "PLU" ("ID" INTEGER PRIMARY KEY, "SCALENO" INTEGER NOT NULL,
        "BARCODE" TEXT, "NAME" TEXT, "BATCHNO" BIGINT, "INCOMINGPRICE" REAL, "UNITPRICE" REAL,
        "WARNSTOCK" TEXT, "DEPTNO" INTEGER, "FLAGS" INTEGER, "PSTOCK" TEXT, "DISCOUNT" INTEGER,
        "DISCOUNTTYPE" INTEGER, "RESERVED" TEXT, "DECIMAL" INTEGER, "FISITEM" INTEGER, "IMAGEPATH" TEXT))"_s),
             qPrintable(app::Database::errorText(query)));

    // Each case holds the text RESERVED had before the migration, and the extra number, extra code
    // and RESERVED text expected after it.
    struct Case
    {
        QString reserved; ///< as the previous version (or another program) left it
        int extraNumber;  ///< expected after the migration
        QString extraCode;
        QString reservedAfter; ///< what RESERVED holds afterwards
    };
    // Only text of the form X:<number>:<code>, with an upper-case X, both colons and a number that
    // fits in 16 bits, is moved into the new columns, and RESERVED is then emptied; any other text
    // stays in RESERVED and the new columns keep 0 and empty. The code is everything after the
    // second colon, so X:258:A:B gives 258 and A:B.
    const Case cases[] = {
        {u"X:258:A:B"_s, 258, u"A:B"_s, QString()}, // the code may hold the separator
        {u"X:7:"_s, 7, QString(), QString()},
        {u"X:0:0"_s, 0, u"0"_s, QString()},
        {QString(), 0, QString(), QString()},
        {u"kept by another program"_s, 0, QString(), u"kept by another program"_s},
        {u"X:abc:Z"_s, 0, QString(), u"X:abc:Z"_s},     // not ours: left alone
        {u"X:70000:Z"_s, 0, QString(), u"X:70000:Z"_s}, // beyond 16 bits: left alone
        {u"x:5:Z"_s, 0, QString(), u"x:5:Z"_s},
        {u"X:12"_s, 0, QString(), u"X:12"_s},
    };
    // IDs and BATCHNO both count 1, 2, 3, …, so load's ascending article-number order matches the
    // order of the cases.
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        QVERIFY(app::Database::exec(
            query,
            uR"(INSERT INTO "PLU" ("ID", "SCALENO", "NAME", "BATCHNO", "RESERVED") VALUES (?, ?, ?, ?, ?))"_s,
            {id, 2, u"P%1"_s.arg(id), id, c.reserved}));
    }

    // The migration must bring the stored version up to the latest Main version.
    const codec::Result<void> migrated = app::Schema::migrate(db, app::Schema::Kind::Main);
    QVERIFY2(migrated.ok(), qPrintable(migrated.error()));
    QCOMPARE(app::Schema::currentVersion(db).valueOr(-1),
             app::Schema::latestVersion(app::Schema::Kind::Main));

    plu::PluStore store(m_connection);
    const auto rows = store.load(2);
    QVERIFY2(rows, qPrintable(store.errorString()));
    // Every case comes back on scale 2, named P1, P2, … in the order inserted.
    QCOMPARE(rows->size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const Case& c = cases[i];
        QCOMPARE(rows->at(i).name(), u"P%1"_s.arg(i + 1));
        QCOMPARE(int(rows->at(i).ExtraNumber), c.extraNumber);
        QCOMPARE(rows->at(i).extraCode(), c.extraCode);
        // RESERVED is checked directly in the table, after the migration has run.
        QVERIFY(
            app::Database::exec(query, uR"(SELECT "RESERVED" FROM "PLU" WHERE "ID" = ?)"_s, {int(i + 1)}));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), c.reservedAfter);
    }
    // A second start finds nothing left to do.
    const codec::Result<void> migrated2 = app::Schema::migrate(db, app::Schema::Kind::Main);
    QVERIFY2(migrated2.ok(), qPrintable(migrated2.error()));
}

void TestPluStore::orderAndScales()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    // Saving 30, 10, 20 in that order checks that load sorts the rows instead of keeping the order
    // they were saved in.
    QList<plu::PluRecord> rows = {plu::samplePlu(30), plu::samplePlu(10), plu::samplePlu(20)};
    // The sample with article number 20 loses its number, so it joins the blank row among the rows
    // with BATCHNO 0.
    rows[2].BATCHNO = 0;
    rows.append(plu::PluRecord()); // a blank row is saved too
    plu::PluStore store(m_connection);
    QVERIFY(store.save(3, rows));
    // A row on another scale must not appear in scale 3's load.
    QVERIFY(store.save(4, QList<plu::PluRecord>{plu::samplePlu(1)}));
    const auto back = store.load(3);
    QVERIFY(back);
    QCOMPARE(back->size(), 4);
    // Rows without article number first (in the order saved), then ascending article numbers.
    QCOMPARE(back->at(0).name(), plu::samplePlu(20).name());
    QVERIFY(back->at(1).isBlank());
    QCOMPARE(back->at(2).BATCHNO, 10u);
    QCOMPARE(back->at(3).BATCHNO, 30u);
    QCOMPARE(store.load(4)->size(), 1);
    // A scale with no rows loads as an empty list, not as a failure.
    QCOMPARE(store.load(5)->size(), 0);
}

void TestPluStore::failedSaveKeepsOldRows()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    plu::PluStore store(m_connection);
    // Two rows are saved first, and the failing save below must leave both of them in place.
    QVERIFY(store.save(1, QList<plu::PluRecord>{plu::samplePlu(1), plu::samplePlu(2)}));
    // A column the insert needs is gone: the save fails after its delete.
    QSqlQuery query(app::Database::connection(m_connection));
    // DDL cannot be prepared on every engine; this fixed text runs as it is.
    QVERIFY2(query.exec(uR"(ALTER TABLE "PLU" RENAME COLUMN "IMAGEPATH" TO "PICTURE")"_s),
             qPrintable(app::Database::errorText(query)));
    // With IMAGEPATH renamed, the insert fails, so save returns false and sets errorString.
    QVERIFY(!store.save(1, QList<plu::PluRecord>{plu::samplePlu(3)}));
    QVERIFY(!store.errorString().isEmpty());
    // Counting directly in the table gives 2, which shows that the delete run before the failed
    // insert was undone and the old rows are still there.
    QVERIFY(app::Database::exec(query, uR"(SELECT COUNT(*) FROM "PLU" WHERE "SCALENO" = ?)"_s, {1}));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 2);
}

void TestPluStore::readRules()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    // Prices are stored in currency units and load turns them into hundredths, so 12.5 gives 1250
    // and 12 gives 1200.
    insertRaw(1, u"12.5"_s, u"5"_s, 1);
    insertRaw(1, u"12"_s, u"2.5"_s, 2);
    insertRaw(1, u"99999999999"_s, u"x"_s, 3); // a price beyond 32 bits is reported, not wrapped
    plu::PluStore store(m_connection);
    const auto rows = store.load(1);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(0).UNITPRICE, 1250u);
    QCOMPARE(rows->at(0).PSTOCK.raw(), 5u);
    QCOMPARE(rows->at(1).UNITPRICE, 1200u);
    QCOMPARE(rows->at(1).PSTOCK.raw(), 0x01000019u);
    // In row 3 the price beyond 32 bits reads as 0, and the stock x, which is not a number, reads
    // as 0 too.
    QCOMPARE(rows->at(2).UNITPRICE, 0u);
    QCOMPARE(rows->at(2).PSTOCK.raw(), 0u);
    // Only the price produces a warning and the unreadable stock becomes 0 silently, so there is
    // exactly one warning and it names UNITPRICE.
    QCOMPARE(store.warnings().size(), 1);
    QVERIFY(store.warnings()[0].contains(u"UNITPRICE"_s));
}

void TestPluStore::roundPricesSurvive()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    // Prices whose floating-point value has a short exponent form (1e+05) read back exactly.
    QList<plu::PluRecord> rows;
    // The prices range from 12 hundredths up to 4294967200, near the 32-bit limit; 10000000
    // hundredths is 100000, whose short floating-point form is 1e+05.
    for (quint32 price : {10000000u, 20000000u, 100000000u, 1000000000u, 12u, 4294967200u}) {
        // Sample numbers follow the position so the rows differ, and both price columns take the
        // same value so both columns are checked.
        plu::PluRecord r = plu::samplePlu(int(rows.size()) + 1);
        r.UNITPRICE = price;
        r.INCOMINGPRICE = price;
        rows.append(r);
    }
    plu::PluStore store(m_connection);
    QVERIFY2(store.save(1, rows), qPrintable(store.errorString()));
    const auto back = store.load(1);
    QVERIFY2(back, qPrintable(store.errorString()));
    QVERIFY2(store.warnings().isEmpty(), qPrintable(store.warnings().join(u'\n')));
    QCOMPARE(*back, rows);
}

namespace {

/// One row written by another program: the columns set (SQL literals), the record read back
/// and the warnings of the load.
struct OddRow
{
    // The tag names the data row, after the engine.
    const char* tag;
    // The column list and values are pasted into the INSERT as SQL text; an empty list sets only
    // SCALENO.
    QString columns;
    QString values;
    plu::PluRecord expected;
    // These must equal store.warnings() exactly, in number, text and order.
    QStringList warnings;
};

// Starts from a default PluRecord and applies set, so each expected record differs from the
// default only in what the lambda sets.
plu::PluRecord recordWith(const std::function<void(plu::PluRecord&)>& set)
{
    plu::PluRecord r;
    set(r);
    return r;
}

// Builds the warning through describeProblem for row 1, just as load reports it, so the test
// follows that wording instead of fixing a text of its own.
QString notFit(const char* column, const QString& text)
{
    return plu::describeProblem(1, QString::fromLatin1(column), text, plu::ValueProblem::DoesNotFit);
}

/// Values both engines can hold in their column types.
QList<OddRow> oddRowsOfBothEngines(bool sqlite)
{
    using R = plu::PluRecord;
    // The sqlite flag changes only one expected text: the REAL -3 comes back as -3.0 from SQLite
    // and as -3 from PostgreSQL.
    return {
        {"all empty", {}, {}, R(), {}},
        {"texts with blanks",
         u"\"BARCODE\", \"NAME\", \"IMAGEPATH\", \"ExtraCode\""_s,
         u"' 123 ', ' a b ', ' p.bmp ', ' x'"_s,
         recordWith([](R& r) {
             // Blanks around the barcode are trimmed, while the name, image path and extra code
             // keep theirs.
             r.setBarcode(u"123");
             r.setName(u" a b ");
             r.IMAGEPATH = u" p.bmp "_s;
             r.setExtraCode(u" x");
         }),
         {}},
        {"empty texts",
         u"\"BARCODE\", \"NAME\", \"WARNSTOCK\", \"PSTOCK\", \"ExtraCode\""_s,
         u"'', '', '', '', ''"_s,
         R(),
         {}},
        {"texts beyond the basic plane and cut",
         u"\"BARCODE\", \"NAME\", \"ExtraCode\""_s,
         u"'条码𝄞', '二十个字的名字二十个字的名字二十个字的名字多', 'üö€𝄞'"_s,
         recordWith([](R& r) {
             // The expected record goes through the same setters, so whatever cut setName makes to
             // the 21-character name applies to it as well.
             r.setBarcode(u"条码𝄞");
             r.setName(u"二十个字的名字二十个字的名字二十个字的名字多");
             r.setExtraCode(u"üö€𝄞");
         }),
         {}},
        {"bytes out of range",
         u"\"DEPTNO\", \"FLAGS\", \"DISCOUNT\", \"DISCOUNTTYPE\", \"DECIMAL\", \"FISITEM\""_s,
         u"300, -1, 70000, 256, 511, -256"_s,
         recordWith([](R& r) {
             // Small numbers out of range wrap without a warning: 300 keeps its low 8 bits (300 −
             // 256 = 44), −1 gives 255, 70000 becomes quint16(70000), 256 gives 0, 511 gives 255
             // and −256 gives 0.
             r.DEPTNO = 44;
             r.FLAGS = 255;
             r.DISCOUNT = quint16(70000);
             r.DISCOUNTTYPE = 0;
             r.DECIMAL = 255;
             r.FISITEM = 0;
         }),
         {}},
        {"numbers that do not fit",
         u"\"BATCHNO\", \"ExtraNumber\""_s,
         u"4294967296, 65535"_s,
         R(),
         {notFit("BATCHNO", u"4294967296"_s), notFit("ExtraNumber", u"65535"_s)}},
        {"negative numbers",
         u"\"BATCHNO\", \"ExtraNumber\""_s,
         u"-1, -5"_s,
         R(),
         {notFit("BATCHNO", u"-1"_s), notFit("ExtraNumber", u"-5"_s)}},
        {"largest numbers",
         u"\"BATCHNO\", \"ExtraNumber\""_s,
         u"4294967295, 65534"_s,
         recordWith([](R& r) {
             // These are the largest values that load accepts, while 4294967296 and 65535 above
             // are reported and read as 0.
             r.BATCHNO = 4294967295u;
             r.ExtraNumber = 65534;
         }),
         {}},
        {"prices with cents",
         u"\"INCOMINGPRICE\", \"UNITPRICE\""_s,
         u"0.29, 42949672.95"_s,
         recordWith([](R& r) {
             // Prices are read as hundredths, so 0.29 gives 29 and 42949672.95 gives 4294967295,
             // the 32-bit limit; 12.345, with three decimals, and −3 are reported instead, and
             // 1e20 reads as 0 without a warning.
             r.INCOMINGPRICE = 29;
             r.UNITPRICE = 4294967295u;
         }),
         {}},
        {"prices that do not fit",
         u"\"INCOMINGPRICE\", \"UNITPRICE\""_s,
         u"12.345, -3"_s,
         R(),
         {notFit("INCOMINGPRICE", u"12.345"_s), notFit("UNITPRICE", sqlite ? u"-3.0"_s : u"-3"_s)}},
        {"price with an exponent", u"\"UNITPRICE\""_s, u"1e20"_s, R(), {}},
        {"stocks",
         u"\"WARNSTOCK\", \"PSTOCK\""_s,
         u"' 2.50 ', '-0'"_s,
         recordWith([](R& r) {
             // ' 2.50 ' becomes digits 25 with one decimal, with the blanks and the trailing zero
             // dropped, and '-0' keeps its sign as a negative zero. Stocks with a comma or a
             // non-digit read as 0 silently, while 16777216, one more than 0xFFFFFF, and ten
             // decimals are reported.
             r.WARNSTOCK = codec::PackedNumber::fromParts(25, 1, false);
             r.PSTOCK = codec::PackedNumber::fromParts(0, 0, true);
         }),
         {}},
        {"stocks that are no number", u"\"WARNSTOCK\", \"PSTOCK\""_s, u"'1,5', 'é5'"_s, R(), {}},
        {"stocks that do not fit",
         u"\"WARNSTOCK\", \"PSTOCK\""_s,
         u"'16777216', '0.5000000001'"_s,
         R(),
         {notFit("WARNSTOCK", u"16777216"_s), notFit("PSTOCK", u"0.5000000001"_s)}},
    };
}

/// Values only SQLite keeps: any type in any column.
QList<OddRow> oddRowsOfSqlite()
{
    using R = plu::PluRecord;
    // SQLite keeps these values whatever the column type: ' 12 ' in DEPTNO reads as 12, while
    // 'abc', 5.5, 4294967296000, 'x' and 'y' in the other number columns read as 0 without a
    // warning.
    return {
        {"numbers as text",
         u"\"DEPTNO\", \"FLAGS\", \"DISCOUNT\", \"FISITEM\", \"BATCHNO\", \"ExtraNumber\""_s,
         u"' 12 ', 'abc', 5.5, 4294967296000, 'x', 'y'"_s,
         recordWith([](R& r) { r.DEPTNO = 12; }),
         {}},
        {"whole numbers as text",
         u"\"ExtraNumber\", \"BATCHNO\""_s,
         u"' 7 ', ' 9 '"_s,
         recordWith([](R& r) {
             // Blanks around whole numbers held as text are trimmed, so ExtraNumber reads 7 and
             // BATCHNO reads 9.
             r.ExtraNumber = 7;
             r.BATCHNO = 9;
         }),
         {}},
        {"numbers in text columns",
         u"\"BARCODE\", \"NAME\", \"WARNSTOCK\""_s,
         u"12, 3.5, 4"_s,
         recordWith([](R& r) {
             // Numbers stored in text columns come back as their text, and the number 4 in
             // WARNSTOCK is read as a stock of 4.
             r.setBarcode(u"12");
             r.setName(u"3.5");
             r.WARNSTOCK = codec::PackedNumber::fromParts(4, 0, false);
         }),
         {}},
        {"prices as text", u"\"INCOMINGPRICE\", \"UNITPRICE\""_s, u"'abc', ' 12.5x'"_s, R(), {}},
        {"extra number as a fraction", u"\"ExtraNumber\""_s, u"7.5"_s, R(), {}},
        {"text starting with a byte order mark",
         u"\"NAME\", \"BARCODE\""_s,
         u"char(65279) || 'abc', char(65279) || '1'"_s,
         recordWith([](R& r) {
             // A leading byte order mark in a text value is kept as part of the name and the
             // barcode.
             r.setName(u"\uFEFFabc");
             r.setBarcode(u"\uFEFF1");
         }),
         {}},
        {"bytes that are no UTF-8",
         u"\"NAME\", \"BARCODE\", \"ExtraCode\", \"IMAGEPATH\""_s,
         u"CAST(X'61806263' AS TEXT), CAST(X'EDA080' AS TEXT), CAST(X'C080' AS TEXT), CAST(X'F4908080' AS TEXT)"_s,
         recordWith([](R& r) {
             // Each expected string is the text that arrives for that byte sequence, and load
             // keeps it instead of rejecting the row.
             r.setName(u"a\u0080bc");
             r.setBarcode(u"\uFFFD");
             r.setExtraCode(u"\uFFFD");
             r.IMAGEPATH = u"\U00010000"_s; // as SQLite makes UTF-16 of it
         }),
         {}},
        {"blob starting with a byte order mark",
         u"\"NAME\""_s,
         u"X'EFBBBF414243'"_s,
         recordWith([](R& r) { r.setName(u"ABC"); }),
         {}}, // a BLOB is UTF-8 to Qt, mark dropped
        {"blobs",
         u"\"NAME\", \"PSTOCK\""_s,
         u"X'414243', X'35'"_s,
         recordWith([](R& r) {
             // BLOB values are read as text, both into the name and into a stock.
             r.setName(u"ABC");
             r.PSTOCK = codec::PackedNumber::fromParts(5, 0, false);
         }),
         {}},
    };
}

} // namespace

void TestPluStore::oddColumnValues_data()
{
    // Each row carries the engine, the SQL column list, the SQL values, the expected record and
    // the expected warnings.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("values");
    QTest::addColumn<plu::PluRecord>("expected");
    QTest::addColumn<QStringList>("warnings");
    // PostgreSQL gets only the rows both engines accept, while SQLite also gets the rows that only
    // its loose column types keep; the tags read engine/row, for example sqlite/blobs.
    for (const QString& engine : {u"sqlite"_s, u"postgresql"_s}) {
        QList<OddRow> rows = oddRowsOfBothEngines(engine == u"sqlite"_s);
        if (engine == u"sqlite"_s)
            rows += oddRowsOfSqlite();
        for (const OddRow& row : rows)
            QTest::addRow("%s/%s", qPrintable(engine), row.tag)
                << engine << row.columns << row.values << row.expected << row.warnings;
    }
}

// Values another program may have written are read as they always were, on both engines.
void TestPluStore::oddColumnValues()
{
    QFETCH(QString, engine);
    QFETCH(QString, columns);
    QFETCH(QString, values);
    QFETCH(plu::PluRecord, expected);
    QFETCH(QStringList, warnings);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    QSqlQuery query(app::Database::connection(m_connection));
    // An empty column list inserts a row with only SCALENO set, which is the "all empty" case.
    const QString sql = columns.isEmpty()
                            ? uR"(INSERT INTO "PLU" ("SCALENO") VALUES (1))"_s
                            : uR"(INSERT INTO "PLU" ("SCALENO", %1) VALUES (1, %2))"_s.arg(columns, values);
    // The row goes in through plain SQL built from the fragments and is then read back through
    // PluStore.load.
    QVERIFY2(query.exec(sql), qPrintable(app::Database::errorText(query)));
    plu::PluStore store(m_connection);
    const auto rows = store.load(1);
    QVERIFY2(rows, qPrintable(store.errorString()));
    QCOMPARE(rows->size(), 1);
    const plu::PluRecord& r = rows->at(0);
    // Fields are compared one at a time first, so a failure names the field, and the whole-record
    // comparison after them catches any field not listed.
    QCOMPARE(r.barcode(), expected.barcode());
    QCOMPARE(r.name(), expected.name());
    QCOMPARE(r.BATCHNO, expected.BATCHNO);
    QCOMPARE(r.INCOMINGPRICE, expected.INCOMINGPRICE);
    QCOMPARE(r.UNITPRICE, expected.UNITPRICE);
    QCOMPARE(r.WARNSTOCK.raw(), expected.WARNSTOCK.raw());
    QCOMPARE(r.PSTOCK.raw(), expected.PSTOCK.raw());
    QCOMPARE(r.DEPTNO, expected.DEPTNO);
    QCOMPARE(r.FLAGS, expected.FLAGS);
    QCOMPARE(r.DISCOUNT, expected.DISCOUNT);
    QCOMPARE(r.DISCOUNTTYPE, expected.DISCOUNTTYPE);
    QCOMPARE(r.DECIMAL, expected.DECIMAL);
    QCOMPARE(r.FISITEM, expected.FISITEM);
    QCOMPARE(r.IMAGEPATH, expected.IMAGEPATH);
    QCOMPARE(r.ExtraNumber, expected.ExtraNumber);
    QCOMPARE(r.extraCode(), expected.extraCode());
    QCOMPARE(r, expected);
    QCOMPARE(store.warnings(), warnings);
}

QTEST_GUILESS_MAIN(TestPluStore)
#include "tst_plustore.moc"
