// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"
#include "core/app/CommSettings.h"
#include "core/comm/LinkSettings.h"
#include "core/storage/Config.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

/// The Config accessors on every engine: the "0x" rule, defaults, booleans, appends.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, so the next openEngine starts on a new
    // connection.
    void cleanup();

    void readInt_data();
    void readInt();
    void readBoolAndFloat_data();
    void readBoolAndFloat();
    // Each of these data functions just supplies one row per engine.
    void writeAppendsOnceThenEdits_data() { engines(); }
    void writeAppendsOnceThenEdits();
    void commSettingsRoundTrip_data() { engines(); }
    void commSettingsRoundTrip();
    void oldSerialIndexAdoptedOnce_data() { engines(); }
    void oldSerialIndexAdoptedOnce();
    void failedWriteBackKeepsOldRows_data() { engines(); }
    void failedWriteBackKeepsOldRows();

private:
    static void engines();
    bool openEngine(const QString& engine);
    int rowCount(const QString& group, const QString& key);

    QTemporaryDir m_dir;
    // One connection name is shared by every test, and cleanup closes it between runs.
    const QString m_connection = u"test.config"_s;
};

void TestConfig::engines()
{
    testsupport::addEngineColumn();
    testsupport::addEngineRows();
}

bool TestConfig::openEngine(const QString& engine)
{
    return testsupport::openFreshMainDatabase(m_connection, engine, m_dir.path());
}

void TestConfig::cleanup()
{
    app::Database::close(m_connection);
}

int TestConfig::rowCount(const QString& group, const QString& key)
{
    QSqlQuery query(app::Database::connection(m_connection));
    app::Database::exec(query, uR"(SELECT COUNT(*) FROM "Config" WHERE "CType" = ? AND "CKey" = ?)"_s,
                        {group, key});
    query.next();
    return query.value(0).toInt();
}

void TestConfig::readInt_data()
{
    testsupport::addEngineColumn();
    QTest::addColumn<QString>("stored"); // null: no row
    QTest::addColumn<int>("expected");   // with default 99

    // Each case stores a string and reads it back with default 99. Only a "0x" or "0X" prefix
    // makes the rest hexadecimal: "1F" alone is not a number and yields 99, while "0x1F" yields
    // 31.
    const struct
    {
        const char* tag;
        QString stored;
        int expected;
    } cases[] = {
        {"hex lower prefix", u"0x1F"_s, 31},
        {"hex upper prefix", u"0X1f"_s, 31},
        {"hex without prefix", u"1F"_s, 99},
        {"prefix alone", u"0x"_s, 99},
        {"empty", u""_s, 99},
        {"decimal", u"1234"_s, 1234},
        {"negative", u"-5"_s, -5},
        {"hex mask wraps like a 32-bit integer", u"0xFFFFFFFF"_s, -1},
        {"text", u"abc"_s, 99},
        {"missing row", QString(), 99},
    };
    // Every case is added once per engine, tagged for example "postgresql: decimal".
    for (const char* engine : {"sqlite", "postgresql"}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s", engine, c.tag) << QString::fromLatin1(engine) << c.stored << c.expected;
    }
}

void TestConfig::readInt()
{
    QFETCH(QString, engine);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    app::Config config(m_connection);
    // A null string skips the write, which is how the "missing row" case gets no row at all.
    if (!stored.isNull())
        QVERIFY(config.writeConfigString(u"paraSet", u"Value", stored));
    QCOMPARE(config.readConfigInt(u"paraSet", u"Value", 99), expected);
    // A value that cannot be parsed falls back to the default without setting an error.
    QVERIFY(config.errorString().isEmpty());
}

void TestConfig::readBoolAndFloat_data()
{
    testsupport::addEngineColumn();
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("boolWithFalseDefault");
    QTest::addColumn<bool>("boolWithTrueDefault");
    QTest::addColumn<double>("floatWithDefault7");

    // The same stored text is read as a bool and a float. "12.5" is a valid float, but as a bool
    // it takes the default, so it comes back false with a false default and true with a true
    // default. "2" reads as true.
    for (const char* engine : {"sqlite", "postgresql"}) {
        const QString e = QString::fromLatin1(engine);
        QTest::addRow("%s: 2 is true", engine) << e << u"2"_s << true << true << 2.0;
        QTest::addRow("%s: 0 is false", engine) << e << u"0"_s << false << false << 0.0;
        QTest::addRow("%s: text takes the default", engine) << e << u"yes"_s << false << true << 7.0;
        QTest::addRow("%s: missing takes the default", engine) << e << QString() << false << true << 7.0;
        QTest::addRow("%s: decimal point", engine) << e << u"12.5"_s << false << true << 12.5;
        QTest::addRow("%s: empty takes the default", engine) << e << u""_s << false << true << 7.0;
    }
}

void TestConfig::readBoolAndFloat()
{
    QFETCH(QString, engine);
    QFETCH(QString, stored);
    QFETCH(bool, boolWithFalseDefault);
    QFETCH(bool, boolWithTrueDefault);
    QFETCH(double, floatWithDefault7);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    app::Config config(m_connection);
    if (!stored.isNull())
        QVERIFY(config.writeConfigString(u"COMMUNICATION", u"USEUDP", stored));
    QCOMPARE(config.readConfigBool(u"COMMUNICATION", u"USEUDP", false), boolWithFalseDefault);
    QCOMPARE(config.readConfigBool(u"COMMUNICATION", u"USEUDP", true), boolWithTrueDefault);
    QCOMPARE(config.readConfigFloat(u"COMMUNICATION", u"USEUDP", 7.0), floatWithDefault7);
}

void TestConfig::writeAppendsOnceThenEdits()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    app::Config config(m_connection);

    // A bool is stored as text, "0" for false.
    QVERIFY(config.writeConfigBool(u"KeyType", u"Type1", false));
    QCOMPARE(rowCount(u"KeyType"_s, u"Type1"_s), 1);
    QCOMPARE(config.readConfigString(u"KeyType", u"Type1", u"x"_s), u"0"_s);

    // Written again under other letter case: the same row changes, no second row.
    QVERIFY(config.writeConfigString(u"KEYTYPE", u"type1", u"it's \"quoted\"; DROP TABLE x"_s));
    QCOMPARE(rowCount(u"KeyType"_s, u"Type1"_s), 1);
    // The existing row keeps its first spelling, "KeyType"/"Type1", so there is no row under the
    // new spelling.
    QCOMPARE(rowCount(u"KEYTYPE"_s, u"type1"_s), 0);
    QCOMPARE(config.readConfigString(u"keytype", u"TYPE1", u"x"_s), u"it's \"quoted\"; DROP TABLE x"_s);

    // Another key of the group is a row of its own; the first is untouched.
    QVERIFY(config.writeConfigInt(u"KeyType", u"Type2", 42));
    QCOMPARE(config.readConfigInt(u"KeyType", u"Type2", 0), 42);
    QCOMPARE(config.readConfigString(u"KeyType", u"Type1", u"x"_s), u"it's \"quoted\"; DROP TABLE x"_s);

    // An apostrophe in the group or key is a value like any other.
    QVERIFY(config.writeConfigString(u"a'b", u"c'd", u"v"_s));
    QCOMPARE(config.readConfigString(u"a'b", u"c'd", u"x"_s), u"v"_s);
}

void TestConfig::commSettingsRoundTrip()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    app::Config config(m_connection);

    // Nothing stored: the defaults, scale 1, 20 PLU rows, pludata.dat in the home folder.
    app::CommSettings settings = app::CommSettings::load(config, u"/home/shop"_s);
    QCOMPARE(settings.scale_NO, 1);
    QCOMPARE(settings.PluNum, 20);
    QCOMPARE(settings.comm_USEUDP, false);
    QCOMPARE(settings.plu_FileName, u"/home/shop/pludata.dat"_s);

    settings.comm_COM = 3;
    settings.serialPort = u"/dev/serial/by-id/usb-Prolific-if00-port0"_s;
    settings.comm_BaudRate = 4;
    settings.comm_USEUDP = true;
    settings.comm_IP = u"192.168.1.87"_s;
    settings.comm_port = u"5100"_s;
    settings.comm_TimeOut = 1500;
    settings.scale_NO = 7;
    settings.PluNum = 4000;
    QVERIFY(settings.save(config));
    QVERIFY(settings.save(config)); // saving twice edits, never duplicates
    // Both saves together leave a single SCALENO row.
    QCOMPARE(rowCount(u"COMMUNICATION"_s, u"SCALENO"_s), 1);
    // A true bool is stored as "1".
    QCOMPARE(config.readConfigString(u"COMMUNICATION", u"USEUDP", {}), u"1"_s);

    const app::CommSettings loaded = app::CommSettings::load(config, u"/home/shop"_s);
    QCOMPARE(loaded.comm_COM, 3);
    QCOMPARE(loaded.serialPort, u"/dev/serial/by-id/usb-Prolific-if00-port0"_s);
    QCOMPARE(loaded.comm_BaudRate, 4);
    QCOMPARE(loaded.comm_USEUDP, true);
    QCOMPARE(loaded.comm_IP, u"192.168.1.87"_s);
    QCOMPARE(loaded.comm_port, u"5100"_s);
    QCOMPARE(loaded.comm_TimeOut, 1500);
    QCOMPARE(loaded.scale_NO, 7);
    QCOMPARE(loaded.PluNum, 4000);
}

void TestConfig::oldSerialIndexAdoptedOnce()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    app::Config config(m_connection);
    // A home saved by the old program: the second port of the list, no path.
    QVERIFY(config.writeConfigInt(u"COMMUNICATION", u"COM", 2));
    const QStringList today{u"/dev/serial/by-id/usb-A"_s, u"/dev/serial/by-id/usb-B"_s};

    // A list too short names no port: nothing is stored, the next start tries again.
    app::CommSettings settings = app::CommSettings::load(config, u"/home/shop"_s);
    // With only one port listed, index 2 has no entry, so adoptOldIndex returns false and writes
    // nothing.
    QVERIFY(!settings.adoptOldIndex(config, {u"/dev/serial/by-id/usb-A"_s}));
    QCOMPARE(rowCount(u"COMMUNICATION"_s, u"SERIALPORT"_s), 0);

    // With two ports, index 2 picks today[1], "usb-B", which is stored as SERIALPORT.
    QVERIFY(settings.adoptOldIndex(config, today));
    QCOMPARE(settings.serialPort, u"/dev/serial/by-id/usb-B"_s);
    QCOMPARE(config.readConfigString(u"COMMUNICATION", u"SERIALPORT", {}), u"/dev/serial/by-id/usb-B"_s);
    // The old COM row is kept beside the new path.
    QCOMPARE(config.readConfigInt(u"COMMUNICATION", u"COM", 0), 2); // kept as it was

    // From then on the path counts: another adapter sorted first changes nothing.
    const QStringList later{u"/dev/serial/by-id/usb-0"_s, u"/dev/serial/by-id/usb-A"_s,
                            u"/dev/serial/by-id/usb-B"_s};
    app::CommSettings again = app::CommSettings::load(config, u"/home/shop"_s);
    // Once SERIALPORT is stored, adoption returns false and leaves the path alone, even though
    // index 2 in this list would now be "usb-A".
    QVERIFY(!again.adoptOldIndex(config, later));
    QCOMPARE(again.serialPort, u"/dev/serial/by-id/usb-B"_s);
    // The link settings built for this list still use the stored path, not the position in the
    // list.
    QCOMPARE(comm::LinkSettings::fromConfig(again, later).serialPort, u"/dev/serial/by-id/usb-B"_s);
    QCOMPARE(rowCount(u"COMMUNICATION"_s, u"SERIALPORT"_s), 1);
}

void TestConfig::failedWriteBackKeepsOldRows()
{
    QFETCH(QString, engine);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QVERIFY(openEngine(engine));
    app::Config config(m_connection);
    app::CommSettings settings;
    settings.scale_NO = 5;
    QVERIFY(settings.save(config));

    // The database refuses the last row of the write-back (a trigger on SQLite, a check on
    // PostgreSQL): none of the rows written before it may stay.
    QSqlQuery query(app::Database::connection(m_connection));
    // Deleting the PluNum row forces the next save to insert it, which is what the trigger
    // catches. On PostgreSQL, adding the check also validates existing rows, so the row must be
    // gone first.
    QVERIFY(query.exec(u"DELETE FROM \"Config\" WHERE \"CKey\" = 'PluNum'"_s));
    if (engine == u"sqlite"_s) {
        QVERIFY(query.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON \"Config\" WHEN NEW.\"CKey\" = 'PluNum' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    } else {
        QVERIFY(query.exec(u"ALTER TABLE \"Config\" ADD CONSTRAINT refuse CHECK (\"CKey\" <> 'PluNum')"_s));
    }
    settings.scale_NO = 9;
    // The write-back fails on PluNum after SCALENO has been written.
    QVERIFY(!settings.save(config));
    QVERIFY(!config.errorString().isEmpty());
    // SCALENO still reads 5, not 9, so the earlier rows of the failed save did not stay.
    QCOMPARE(config.readConfigInt(u"COMMUNICATION", u"SCALENO", 0), 5);
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
