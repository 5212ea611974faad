// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"
#include "TestDatabases.h"
#include "TestHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

/// The table commands of scaledesk-cli as a user runs them: CSV import and export, and the
/// round trip through a running scaledesk-sim over UDP, on SQLite and PostgreSQL.
class TestCliTables : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void refusedImportStoresNothing();
    void usageErrors_data();
    void usageErrors();
    void help();

private:
    // Outcome of one scaledesk-cli run: status is the exit code, and out and err are standard
    // output and standard error decoded as UTF-8.
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    static Run cli(const QStringList& arguments);
    // A file that cannot be opened reads as an empty array instead of failing the test at this
    // point.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // True only when the file opened and every byte was written, so a short write fails the
    // QVERIFY around the call.
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

// Runs the built CLI with --lang 001 placed before the caller's arguments and waits up to 120000
// ms. A process that does not finish aborts the whole test run through qFatal instead of failing
// one row.
TestCliTables::Run TestCliTables::cli(const QStringList& arguments)
{
    QProcess process;
    // The messages checked are the Chinese ones, whatever language a home starts in.
    process.start(QStringLiteral(SCALEDESK_CLI_PATH), QStringList{u"--lang"_s, u"001"_s} + arguments);
    if (!process.waitForFinished(120000))
        qFatal("scaledesk-cli did not finish");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// One row per engine and table, twelve in all. rows is the count the import prints, bytes is the
// size of the table's image on the scale, and command is the byte that names the file the
// simulator keeps for the download. The clerk CSV carries a quoted name holding a comma and a
// doubled quote, an empty password and Purview 65535, and some rows end in an empty field.
void TestCliTables::roundTrip_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("command"); // of the download
    const std::tuple<const char*, QByteArray, int, int, int> tables[] = {
        {"clerk", "No,Name,Password,Purview\n1,Anna,1234,261\n2,张三,9.%&(,65535\n99,\"a,b\"\"c\",,0\n", 3,
         3168, 0x0E},
        {"dept", "No,Name,Reserved\n1,水果,ab\n50,蔬菜类别,12345\n", 2, 1584, 0x0F},
        {"division",
         "No,DeptNum,Name,Price,Decimal,Flags,FisItem,Reserve\n1,1,肉,12.5,2,5,7,res\n"
         "6,6,Fish,990000,0,255,255,\n",
         2, 384, 0x0D},
        {"promoter", "No,Name,Reserve\n1,Tom,r1\n50,李四,12345\n", 2, 800, 0x10},
        {"default1", "No,Name,Reserved\n1,甲乙丙丁戊己庚辛壬癸,x\n70,end,\n", 2, 2240, 0x40},
        {"default2", "No,Name,Reserved\n2,second,abcdefghijk\n", 1, 2240, 0x41},
    };
    for (const char* engine : {"sqlite", "postgresql"})
        for (const auto& [name, csv, rows, bytes, command] : tables)
            QTest::newRow(qPrintable(u"%1 %2"_s.arg(QLatin1StringView(engine), QLatin1StringView(name))))
                << QString::fromLatin1(engine) << QString::fromLatin1(name) << csv << rows << bytes
                << command;
}

void TestCliTables::roundTrip()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QByteArray, csv);
    QFETCH(int, rows);
    QFETCH(int, bytes);
    QFETCH(int, command);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QTemporaryDir dir;
    testsupport::TestHome home(testsupport::freshDatafile(engine, dir.path()));
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    // Every command in the row talks to the simulator on its UDP port at the loopback address and
    // passes --timeout 2000.
    const QStringList at{u"--home"_s,    home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()),
                         u"--timeout"_s, u"2000"_s};

    const QString given = dir.filePath(u"given.csv"_s);
    QVERIFY(writeFile(given, csv));
    Run run = cli(at + QStringList{u"table"_s, u"import"_s, table, given});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Import prints only the number of rows it stored; the header line is not counted, so the
    // clerk CSV gives "3\n".
    QCOMPARE(run.out, u"%1\n"_s.arg(rows));
    const QString before = dir.filePath(u"before.csv"_s);
    // This export, taken right after the import, is the reference that the final export must
    // match.
    run = cli(at + QStringList{u"table"_s, u"export"_s, table, before});
    QVERIFY2(run.status == 0, qPrintable(run.err));

    run = cli(at + QStringList{u"--json"_s, u"table"_s, u"download"_s, table});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"command"_s).toString(), u"table download"_s);
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    QCOMPARE(json.value(u"rows"_s).toInt(), rows);
    QCOMPARE(json.value(u"bytes"_s).toInt(), bytes);
    // Blocks hold 256 bytes and the last one may be partial. The clerk's 3168 bytes give (3168 +
    // 255) / 256 = 13 blocks, and the division's 384 bytes give 2.
    QCOMPARE(json.value(u"blocks"_s).toInt(), (bytes + 255) / 256);
    // The simulator stores a download under its command byte written as two upper-case hex digits:
    // command 0x0E gives dl-0E-FF.bin, and 0x40 gives dl-40-FF.bin.
    const QString stored =
        u"dl-%1-FF.bin"_s.arg(QString::number(command, 16).toUpper().rightJustified(2, u'0'));
    QCOMPARE(sim.readState(stored).size(), bytes);

    // Emptied here, the table comes back from the scale.
    const QString empty = dir.filePath(u"empty.csv"_s);
    // Keeps only the header line, for example "No,Name,Reserved\n", so the import succeeds with
    // zero rows and leaves the table empty.
    QVERIFY(writeFile(empty, csv.left(csv.indexOf('\n') + 1)));
    run = cli(at + QStringList{u"table"_s, u"import"_s, table, empty});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"0\n"_s);

    // Upload must report the same row and byte counts that the download sent, and noData must be
    // false for a table that was downloaded.
    run = cli(at + QStringList{u"--json"_s, u"table"_s, u"upload"_s, table});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"command"_s).toString(), u"table upload"_s);
    QCOMPARE(json.value(u"rows"_s).toInt(), rows);
    QCOMPARE(json.value(u"noData"_s).toBool(), false);
    QCOMPARE(json.value(u"bytes"_s).toInt(), bytes);

    const QString after = dir.filePath(u"after.csv"_s);
    run = cli(at + QStringList{u"table"_s, u"export"_s, table, after});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"%1\n"_s.arg(rows));
    // The refilled table must export exactly as before, so every field, including the quoted clerk
    // name and the empty password, survives the trip to the scale and back.
    QCOMPARE(QString::fromUtf8(readFile(after)), QString::fromUtf8(readFile(before)));
    // Passwords appear only in the files.
    QVERIFY(!run.out.contains(u"9.%&("_s) && !run.err.contains(u"9.%&("_s));
}

// The whole import is refused when any row is bad, even though the bad file's first row is valid;
// the table keeps the one clerk stored by the earlier good import.
void TestCliTables::refusedImportStoresNothing()
{
    QTemporaryDir dir;
    testsupport::TestHome home;
    const QString good = dir.filePath(u"good.csv"_s);
    QVERIFY(writeFile(good, "No,Name,Password,Purview\n1,Anna,4321,1\n"));
    Run run = cli({u"--home"_s, home.path(), u"table"_s, u"import"_s, u"clerk"_s, good});
    QVERIFY2(run.status == 0, qPrintable(run.err));

    const QString bad = dir.filePath(u"bad.csv"_s);
    QVERIFY(writeFile(bad, "No,Name,Password,Purview\n1,Bob,77,1\n2,Carl,secret,2\n3,Dora,1,70000\n"));
    run = cli({u"--home"_s, home.path(), u"table"_s, u"import"_s, u"clerk"_s, bad});
    // Exit status 1 marks refused data, as distinct from the 2 that usageErrors expects.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"第3行，Password列"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"第4行，Purview列"_s), qPrintable(run.err));
    // The rejected password text must not be echoed in the error output.
    QVERIFY(!run.err.contains(u"secret"_s));

    const QString out = dir.filePath(u"out.csv"_s);
    run = cli({u"--home"_s, home.path(), u"table"_s, u"export"_s, u"clerk"_s, out});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"1\n"_s);
    // Export writes CRLF line ends even though the imported file used LF.
    QVERIFY(readFile(out).contains("1,Anna,4321,1\r\n"));
}

void TestCliTables::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no subcommand") << QStringList{u"table"_s};
    QTest::newRow("unknown subcommand") << QStringList{u"table"_s, u"send"_s, u"clerk"_s};
    QTest::newRow("unknown table") << QStringList{u"table"_s, u"upload"_s, u"clerks"_s};
    QTest::newRow("export without file") << QStringList{u"table"_s, u"export"_s, u"dept"_s};
    QTest::newRow("download with a file") << QStringList{u"table"_s, u"download"_s, u"dept"_s, u"x.csv"_s};
}

void TestCliTables::usageErrors()
{
    QFETCH(QStringList, arguments);
    testsupport::TestHome home;
    const Run run = cli(QStringList{u"--home"_s, home.path()} + arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
}

// The table help must begin with the export usage line and include the division column header, and
// the general --help must list table as an indented command.
void TestCliTables::help()
{
    const Run help = cli({u"help"_s, u"table"_s});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.startsWith(u"table export NAME FILE.csv"_s));
    QVERIFY(help.out.contains(u"No,DeptNum,Name,Price,Decimal,Flags,FisItem,Reserve"_s));
    const Run overview = cli({u"--help"_s});
    QVERIFY(overview.out.contains(u"  table "_s));
}

QTEST_GUILESS_MAIN(TestCliTables)
#include "tst_cli_tables.moc"
