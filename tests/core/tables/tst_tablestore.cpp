// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"
#include "core/codec/Scramble.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"
#include "core/tables/TableStore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every row gets its id, because saving writes all 100 rows and loading gives each row its id
// back, so only a table with all ids set compares equal after a round trip.
tables::ClerkTable sampleClerks()
{
    tables::ClerkTable clerks;
    for (int id = 1; id <= 100; ++id)
        clerks[id].id = QString::number(id);
    clerks[1] = {u"1"_s, u"Anna"_s, u"1234"_s, 0x0105};
    // Clerk 2 has every purview bit set and a password made of characters the scrambling leaves in
    // place.
    clerks[2] = {u"2"_s, u"张三"_s, u"9.%&("_s, 0xFFFF};
    clerks[100] = {u"100"_s, u"last"_s, QString(), 1};
    return clerks;
}

} // namespace

class TestTableStore : public QObject
{
    Q_OBJECT

private slots:
    void clerksRoundTrip_data() { engines(); }
    void clerksRoundTrip();
    void clerksLoadByTheirId_data() { engines(); }
    void clerksLoadByTheirId();
    void departmentsRoundTrip_data() { engines(); }
    void departmentsRoundTrip();
    void defaultListsApart_data() { engines(); }
    void defaultListsApart();
    void failedSaveKeepsOldRows_data() { engines(); }
    void failedSaveKeepsOldRows();
    void oneRowPerNumber_data() { engines(); }
    void oneRowPerNumber();
    void migrationMergesDuplicates_data() { engines(); }
    void migrationMergesDuplicates();
    void cleanup();

private:
    // This is shared by all _data functions, so every test runs once for each engine row with the
    // same engine column.
    static void engines()
    {
        testsupport::addEngineColumn();
        testsupport::addEngineRows();
    }
    bool openEngine(const QString& engine)
    {
        return testsupport::openFreshMainDatabase(m_connection, engine, m_dir.path());
    }
    int count(const QString& sql, const QVariantList& values);

    QTemporaryDir m_dir;
    const QString m_connection = u"test.tablestore"_s;
};

// Qt runs cleanup after each test function and each of its data rows, so every engine row starts
// with the connection closed before openEngine opens a fresh database.
void TestTableStore::cleanup()
{
    app::Database::close(m_connection);
}

// Returns -1 when the query fails or gives no row, a value no COUNT result can take, so a broken
// query fails the comparison instead of passing as 0.
int TestTableStore::count(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(app::Database::connection(m_connection));
    if (!app::Database::exec(query, sql, values) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void TestTableStore::clerksRoundTrip()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    tables::TableStore store(m_connection);
    const tables::ClerkTable clerks = sampleClerks();
    // Rows are kept per scale number, and scale 3 is chosen so that it differs from the scale 4
    // saved below.
    QVERIFY2(store.saveClerks(3, clerks), qPrintable(store.errorString()));
    const auto back = store.loadClerks(3);
    QVERIFY2(back, qPrintable(store.errorString()));
    QCOMPARE(*back, clerks);
    // All 100 rows are stored, including those with no name.
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "Clerk" WHERE "ScaleNo" = ?)"_s, {3}), 100);

    // The database holds the password scrambled, never in clear.
    QSqlQuery query(app::Database::connection(m_connection));
    QVERIFY(app::Database::exec(
        query, uR"(SELECT "Password" FROM "Clerk" WHERE "ScaleNo" = ? AND "ID" = ?)"_s, {3, 1}));
    QVERIFY(query.next());
    // The stored password equals the scrambled form of the clear text and differs from it.
    QCOMPARE(query.value(0).toString(), codec::scrambleText(u"1234"));
    QVERIFY(query.value(0).toString() != u"1234"_s);
    // '.', '%', '&' and '(' stay as they are.
    QVERIFY(app::Database::exec(
        query, uR"(SELECT "Password" FROM "Clerk" WHERE "ScaleNo" = ? AND "ID" = ?)"_s, {3, 2}));
    QVERIFY(query.next());
    const QString stored = query.value(0).toString();
    QCOMPARE(stored, codec::scrambleText(u"9.%&("));
    for (QChar c : u".%&("_s)
        QVERIFY(stored.contains(c));

    // Another scale has its own clerks; saving again replaces, never adds.
    QVERIFY(store.saveClerks(4, tables::ClerkTable()));
    QVERIFY(store.saveClerks(3, clerks));
    // The empty table for scale 4 still writes 100 rows, and saving scale 3 a second time replaces
    // its 100 rows, so the total stays at 200.
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "Clerk")"_s, {}), 200);
    // Scale 4's rows come back empty while scale 3 has names, so loading selects by scale.
    QCOMPARE(store.loadClerks(4)->operator[](1).name, QString());
}

void TestTableStore::clerksLoadByTheirId()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    // Rows 1 and 5 only, and one beyond the table: clerk 5 stays clerk 5.
    QSqlQuery query(app::Database::connection(m_connection));
    const QString insert =
        uR"(INSERT INTO "Clerk" ("ID", "ScaleNo", "Name", "Password", "Purview") VALUES (?, ?, ?, ?, ?))"_s;
    // The rows are inserted out of order with ID 5 first, so a load that filled rows by position
    // would put clerk 5 into row 1.
    QVERIFY(app::Database::exec(query, insert, {5, 1, u"five"_s, codec::scrambleText(u"55"), 70000}));
    // A NULL password and purview must read as empty text and 0.
    QVERIFY(app::Database::exec(query, insert, {1, 1, u"one"_s, QVariant(), QVariant()}));
    // ID 101 lies beyond the 100 clerk rows.
    QVERIFY(app::Database::exec(query, insert, {101, 1, u"extra"_s, QString(), 0}));
    tables::TableStore store(m_connection);
    const auto clerks = store.loadClerks(1);
    QVERIFY(clerks);
    QCOMPARE((*clerks)[1].name, u"one"_s);
    QCOMPARE((*clerks)[1].password, QString());
    QCOMPARE((*clerks)[2], tables::ClerkRecord());
    QCOMPARE((*clerks)[5].id, u"5"_s);
    QCOMPARE((*clerks)[5].name, u"five"_s);
    // The password is scrambled in the database and comes back in clear text.
    QCOMPARE((*clerks)[5].password, u"55"_s);
    QCOMPARE((*clerks)[5].purview, quint16(0)); // beyond 16 bits: reported, read as 0
    // There are two warnings: one for the purview beyond 16 bits and one for ID 101, which the
    // joined text names.
    QCOMPARE(store.warnings().size(), 2);
    QVERIFY(store.warnings().join(u'\n').contains(u"101"_s));
}

void TestTableStore::departmentsRoundTrip()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    tables::DeptTable departments;
    for (int id = 1; id <= 99; ++id)
        departments[id].id = QString::number(id);
    departments[1] = {u"1"_s, u"Fruit"_s, u"AB"_s};
    departments[99] = {u"99"_s, u"蔬菜"_s, QString()};
    tables::TableStore store(m_connection);
    QVERIFY2(store.saveDepartments(2, departments), qPrintable(store.errorString()));
    // All 99 department rows are stored, with ids 1 to 99.
    QCOMPARE(*store.loadDepartments(2), departments);
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "DEPT" WHERE "ScaleNo" = ?)"_s, {2}), 99);
    // Scale 1 has no rows, so its records load as defaults.
    QCOMPARE(store.loadDepartments(1)->operator[](1), tables::DeptRecord());
}

void TestTableStore::defaultListsApart()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    tables::DefaultTable list1;
    tables::DefaultTable list2;
    for (int id = 1; id <= 70; ++id) {
        list1[id] = {QString::number(id), u"one %1"_s.arg(id), QString()};
        list2[id] = {QString::number(id), u"two %1"_s.arg(id), u"r"_s};
    }
    tables::TableStore store(m_connection);
    // Rows are kept apart by scale and by list type: scale 1 list 1, scale 1 list 2 and scale 2
    // list 2.
    QVERIFY(store.saveDefaults(1, 1, list1));
    QVERIFY(store.saveDefaults(1, 2, list2));
    QVERIFY(store.saveDefaults(2, 2, list1));
    // Saving list 2 of scale 1 again touches only its own rows.
    list2[3].name = u"changed"_s;
    QVERIFY2(store.saveDefaults(1, 2, list2), qPrintable(store.errorString()));
    QCOMPARE(*store.loadDefaults(1, 1), list1);
    QCOMPARE(*store.loadDefaults(1, 2), list2);
    QCOMPARE(*store.loadDefaults(2, 2), list1);
    // Three sets of 70 rows make 210, so the second save of scale 1 list 2 replaced its own 70
    // rows and added none.
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "DEFAULT")"_s, {}), 210);
}

void TestTableStore::failedSaveKeepsOldRows()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    tables::TableStore store(m_connection);
    QVERIFY(store.saveClerks(1, sampleClerks()));
    // A column the insert needs is gone: the save fails after its delete.
    QSqlQuery query(app::Database::connection(m_connection));
    // DDL cannot be prepared on every engine; this fixed text runs as it is.
    QVERIFY2(query.exec(uR"(ALTER TABLE "Clerk" RENAME COLUMN "Purview" TO "Rights")"_s),
             qPrintable(app::Database::errorText(query)));
    // The save deletes scale 1's rows and then fails on the insert into the renamed column.
    QVERIFY(!store.saveClerks(1, tables::ClerkTable()));
    QVERIFY(!store.errorString().isEmpty());
    // Anna is still there, so the delete was undone together with the failed insert and the old
    // rows stay whole.
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "Clerk" WHERE "ScaleNo" = ? AND "Name" = ?)"_s, {1, u"Anna"_s}),
             1);
}

void TestTableStore::oneRowPerNumber()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    // The database itself refuses a second row for the same number, so two PCs saving at
    // once cannot leave duplicates.
    QSqlQuery query(app::Database::connection(m_connection));
    const QString insert =
        uR"(INSERT INTO "DEFAULT" ("ID", "ScaleNo", "Type", "Name") VALUES (?, ?, ?, ?))"_s;
    // The same ID and scale under another list type is a different row, so uniqueness covers ID,
    // scale and type together.
    QVERIFY(app::Database::exec(query, insert, {1, 1, 1, u"a"_s}));
    QVERIFY(app::Database::exec(query, insert, {1, 1, 2, u"b"_s}));
    // A second row for ID 1, scale 1 and type 1 is refused.
    QVERIFY(!app::Database::exec(query, insert, {1, 1, 1, u"c"_s}));
    QVERIFY(app::Database::exec(query, uR"(INSERT INTO "DEPT" ("ID", "ScaleNo", "Name") VALUES (?, ?, ?))"_s,
                                {1, 1, u"d"_s}));
    // For DEPT and Clerk the number is unique per scale.
    QVERIFY(!app::Database::exec(query, uR"(INSERT INTO "DEPT" ("ID", "ScaleNo", "Name") VALUES (?, ?, ?))"_s,
                                 {1, 1, u"e"_s}));
    QVERIFY(app::Database::exec(query, uR"(INSERT INTO "Clerk" ("ID", "ScaleNo", "Name") VALUES (?, ?, ?))"_s,
                                {1, 1, u"f"_s}));
    QVERIFY(!app::Database::exec(
        query, uR"(INSERT INTO "Clerk" ("ID", "ScaleNo", "Name") VALUES (?, ?, ?))"_s, {1, 1, u"g"_s}));
}

void TestTableStore::migrationMergesDuplicates()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));

    // A database of the version before: no unique numbers, and a clerk saved twice.
    QSqlDatabase db = app::Database::connection(m_connection);
    QSqlQuery query(db);
    // Dropping the three unique indexes and setting the schema version back to 2 makes the
    // database look like one without them, so migrate must rebuild them.
    for (const char* index : {"Clerk_Number", "DEPT_Number", "DEFAULT_Number"})
        QVERIFY2(query.exec(u"DROP INDEX \"%1\""_s.arg(QLatin1StringView(index))),
                 qPrintable(app::Database::errorText(query)));
    QVERIFY(query.exec(uR"(UPDATE "ScaleDeskSchema" SET "Version" = 2)"_s));
    const QString insert =
        uR"(INSERT INTO "Clerk" ("ID", "ScaleNo", "Name", "Password", "Purview") VALUES (?, ?, ?, ?, ?))"_s;
    QVERIFY(app::Database::exec(query, insert, {7, 1, u"first"_s, QString(), 1}));
    // Two rows exist for clerk 7 on scale 1, plus one on scale 2 that must survive the merge.
    QVERIFY(app::Database::exec(query, insert, {7, 1, u"second"_s, QString(), 2}));
    QVERIFY(app::Database::exec(query, insert, {7, 2, u"other scale"_s, QString(), 3}));
    // One insert adds two DEFAULT rows with the same ID, scale and type.
    QVERIFY(app::Database::exec(
        query,
        uR"(INSERT INTO "DEFAULT" ("ID", "ScaleNo", "Type", "Name") VALUES (?, ?, ?, ?), (?, ?, ?, ?))"_s,
        {3, 1, 2, u"x"_s, 3, 1, 2, u"y"_s}));

    const codec::Result<void> migrated = app::Schema::migrate(db, app::Schema::Kind::Main);
    QVERIFY2(migrated.ok(), qPrintable(migrated.error()));
    QCOMPARE(app::Schema::currentVersion(db).valueOr(-1),
             app::Schema::latestVersion(app::Schema::Kind::Main));
    // One row remains for clerk 7 on scale 1 and the scale 2 row is kept, giving 2 rows for ID 7
    // overall.
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "Clerk" WHERE "ID" = ? AND "ScaleNo" = ?)"_s, {7, 1}), 1);
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "Clerk" WHERE "ID" = ?)"_s, {7}), 2);
    // The two DEFAULT rows shared ID, scale and type, so only one is left.
    QCOMPARE(count(uR"(SELECT COUNT(*) FROM "DEFAULT")"_s, {}), 1);
    // The kept row is whole, and the numbers are unique from now on.
    tables::TableStore store(m_connection);
    const QString name = (*store.loadClerks(1))[7].name;
    // Which duplicate survives is not fixed, so either name passes as long as it comes from one
    // whole row.
    QVERIFY2(name == u"first"_s || name == u"second"_s, qPrintable(name));
    // After migration the unique index is back, so a third row for clerk 7 on scale 1 is refused.
    QVERIFY(!app::Database::exec(query, insert, {7, 1, u"third"_s, QString(), 1}));
}

QTEST_GUILESS_MAIN(TestTableStore)
#include "tst_tablestore.moc"
