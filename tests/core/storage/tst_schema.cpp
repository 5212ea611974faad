// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"
#include "core/app/CommSettings.h"
#include "core/storage/Config.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using app::Schema::Kind;

/// Creating and migrating the tables, on every engine.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Runs once per engine and schema kind; the other data functions take their rows from
    // engines().
    void createsEveryTableOnce_data();
    void createsEveryTableOnce();
    void reservedNamesWork_data() { engines(); }
    void reservedNamesWork();
    void refusesNewerDatabase_data() { engines(); }
    void refusesNewerDatabase();
    void newDatabaseCanReachAScale_data() { engines(); }
    void newDatabaseCanReachAScale();
    // Closes the shared connection after each test so the next one opens its own database under
    // the same name.
    void cleanup() { app::Database::close(m_connection); }

private:
    // Adds the engine column and one row per engine, shared by three data functions.
    static void engines();
    QSqlDatabase open(const QString& engine);

    // One directory holds every datafile of the run; each open asks for a fresh datafile in it.
    QTemporaryDir m_dir;
    // The single connection name used by open, Config and cleanup.
    const QString m_connection = u"test.schema"_s;
};

void TestSchema::engines()
{
    testsupport::addEngineColumn();
    testsupport::addEngineRows();
}

// Opens a new database for the engine under m_connection and returns its handle.
QSqlDatabase TestSchema::open(const QString& engine)
{
    const auto location =
        app::DatabaseLocation::fromDatafile(testsupport::freshDatafile(engine, m_dir.path()), m_dir.path());
    const codec::Result<void> opened = app::Database::open(m_connection, location);
    // A failed open stops the whole run; QVERIFY cannot be used here because it returns from a
    // function that must return a QSqlDatabase.
    if (!opened)
        qFatal("%s", qUtf8Printable(opened.error()));
    return app::Database::connection(m_connection);
}

// Engine, schema kind and the table names it must create; Kind travels as an int and is cast back
// in the test.
void TestSchema::createsEveryTableOnce_data()
{
    testsupport::addEngineColumn();
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("tables");
    // The tables each kind must create; sqlite and postgresql each get one row per kind.
    const QStringList main{u"Config"_s, u"CommuParaSet"_s, u"PLU"_s,    u"Clerk"_s,
                           u"DEPT"_s,   u"DEFAULT"_s,      u"Keypad"_s, u"Waste"_s};
    const QStringList language{u"languageMenu"_s, u"languageItem"_s};
    for (const char* engine : {"sqlite", "postgresql"}) {
        QTest::addRow("%s: main", engine) << QString::fromLatin1(engine) << int(Kind::Main) << main;
        QTest::addRow("%s: language", engine)
            << QString::fromLatin1(engine) << int(Kind::Language) << language;
    }
}

void TestSchema::createsEveryTableOnce()
{
    QFETCH(QString, engine);
    QFETCH(int, kind);
    QFETCH(QStringList, tables);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QSqlDatabase db = open(engine);
    // A fresh database reports version 0; valueOr(-1) turns a failed read into a value that fails
    // the compare.
    QCOMPARE(app::Schema::currentVersion(db).valueOr(-1), 0);

    const codec::Result<void> migrated = app::Schema::migrate(db, Kind(kind));
    QVERIFY2(migrated.ok(), qPrintable(migrated.error()));
    // One migrate brings the database to the latest version of that kind.
    QCOMPARE(app::Schema::currentVersion(db).valueOr(-1), app::Schema::latestVersion(Kind(kind)));
    for (const QString& table : tables)
        QVERIFY2(db.tables().contains(table), qPrintable(table));

    // A second start finds everything in place and changes nothing.
    const codec::Result<void> migrated2 = app::Schema::migrate(db, Kind(kind));
    QVERIFY2(migrated2.ok(), qPrintable(migrated2.error()));
    // The version table still has exactly one row after two migrations, so a rerun adds no second
    // record.
    QSqlQuery query(db);
    QVERIFY(query.exec(u"SELECT COUNT(*) FROM \"ScaleDeskSchema\""_s));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
}

// Writes to tables and columns named DEFAULT, Index, DateTime and DECIMAL, which works only when
// the schema and the statements quote them.
void TestSchema::reservedNamesWork()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QSqlDatabase db = open(engine);
    const codec::Result<void> migrated3 = app::Schema::migrate(db, Kind::Main);
    QVERIFY2(migrated3.ok(), qPrintable(migrated3.error()));

    QSqlQuery query(db);
    QVERIFY2(app::Database::exec(
                 query, uR"(INSERT INTO "DEFAULT" ("ID", "ScaleNo", "Type", "Name") VALUES (?, ?, ?, ?))"_s,
                 {1, 1, 2, u"散装"_s}),
             qPrintable(app::Database::errorText(query)));
    QVERIFY(app::Database::exec(query,
                                uR"(INSERT INTO "CommuParaSet" ("ConnectionName", "ScaleNo", "IsCurrent")
                                          VALUES (?, ?, ?))"_s,
                                {u"front"_s, 3, 1}));
    // The second row leaves IsCurrent out; reading it back as 0 shows the column's default, and
    // its Index comes out higher than the first row's.
    QVERIFY(app::Database::exec(
        query, uR"(INSERT INTO "CommuParaSet" ("ConnectionName", "ScaleNo") VALUES (?, ?))"_s,
        {u"back"_s, 4}));
    QVERIFY(
        app::Database::exec(query, uR"(SELECT "Index", "IsCurrent" FROM "CommuParaSet" ORDER BY "Index")"_s));
    QVERIFY(query.next());
    const int first = query.value(0).toInt();
    QCOMPARE(query.value(1).toInt(), 1);
    QVERIFY(query.next());
    QVERIFY(query.value(0).toInt() > first); // assigned by the database
    QCOMPARE(query.value(1).toInt(), 0);

    // A date and time to the second must come back equal, both as a WHERE match and as the value
    // read.
    const QDateTime when(QDate(2013, 5, 7), QTime(9, 5, 30));
    QVERIFY(app::Database::exec(
        query, uR"(INSERT INTO "Waste" ("ScaleNo", "DateTime", "Amt") VALUES (?, ?, ?))"_s, {1, when, 12.5}));
    QVERIFY(app::Database::exec(query, uR"(SELECT "DateTime", "Amt" FROM "Waste" WHERE "DateTime" = ?)"_s,
                                {when}));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toDateTime(), when);
    QCOMPARE(query.value(1).toDouble(), 12.5);

    // 4294967295 is 2^32 − 1, beyond a signed 32-bit int, so BATCHNO must keep a 64-bit value
    // intact.
    QVERIFY(app::Database::exec(query,
                                uR"(INSERT INTO "PLU" ("SCALENO", "BATCHNO", "DECIMAL") VALUES (?, ?, ?))"_s,
                                {1, Q_INT64_C(4294967295), 3}));
    QVERIFY(app::Database::exec(query, uR"(SELECT "BATCHNO", "DECIMAL" FROM "PLU")"_s));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toLongLong(), Q_INT64_C(4294967295));
    QCOMPARE(query.value(1).toInt(), 3);
}

void TestSchema::refusesNewerDatabase()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QSqlDatabase db = open(engine);
    QVERIFY(app::Schema::migrate(db, Kind::Main).ok());
    QSqlQuery query(db);
    // Forces a version above the latest; migrate must refuse and name the version it found.
    QVERIFY(query.exec(u"UPDATE \"ScaleDeskSchema\" SET \"Version\" = 999"_s));
    const codec::Result<void> refused = app::Schema::migrate(db, Kind::Main);
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error().contains(u"999"_s), qPrintable(refused.error()));
}

void TestSchema::newDatabaseCanReachAScale()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QSqlDatabase db = open(engine);
    const codec::Result<void> migrated6 = app::Schema::migrate(db, Kind::Main);
    QVERIFY2(migrated6.ok(), qPrintable(migrated6.error()));
    // A new home waits a second for a reply and talks to the scales' usual port.
    app::Config config(m_connection);
    // The 1000 and 5100 come from Config rows written by the migration, read through the
    // connection that open registered.
    app::CommSettings settings = app::CommSettings::load(config, m_dir.path());
    QCOMPARE(settings.comm_TimeOut, 1000);
    QCOMPARE(settings.comm_port, u"5100"_s);

    // Rows the user changed or removed stay as they are at the next start; a missing
    // TIMEOUT row still reads as 0.
    QVERIFY(config.writeConfigString(u"COMMUNICATION"_s, u"PORT"_s, u"6000"_s));
    QSqlQuery query(db);
    QVERIFY(query.exec(uR"(DELETE FROM "Config" WHERE "CKey" = 'TIMEOUT')"_s));
    // The rerun finds the version current, so it must neither restore the deleted TIMEOUT row nor
    // reset PORT.
    const codec::Result<void> migrated7 = app::Schema::migrate(db, Kind::Main);
    QVERIFY2(migrated7.ok(), qPrintable(migrated7.error()));
    settings = app::CommSettings::load(config, m_dir.path());
    QCOMPARE(settings.comm_TimeOut, 0);
    QCOMPARE(settings.comm_port, u"6000"_s);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
