// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"
#include "core/lang/UiText.h"
#include "core/plu/PluFile.h"
#include "core/plu/PluHash.h"
#include "core/plu/PluImage.h"
#include "core/plu/PluRecord.h"
#include "core/plu/PluTextFile.h"
#include "core/plu/exchange/PluFormats.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

/// scaledesk-cli's plu commands end to end: a real CLI process, a real home folder and a
/// real scaledesk-sim on 127.0.0.1.
class TestPluCli : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots: init creates the home folder under the temporary
    // directory, and every later test reuses that one home, so each test sets up its own PLU list
    // with rebuild or import before it checks counts.
    void initTestCase();
    void importDownloadUpload();
    void importRefusesWholeFile();
    void importRefusesUnsetExtraNumber_data();
    void importRefusesUnsetExtraNumber();
    void checkFails();
    void rebuildAndEmptyDownload();
    void dryRunHashSizes_data();
    void dryRunHashSizes();
    void transfersAsJson();
    void ctrlCCancelsDownload();

private:
    // Outcome of one CLI run; status stays -1 when the process had to be killed after the wait in
    // cli(), so any comparison against a real exit code fails.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    Run cli(const QStringList& arguments);
    // Global connection options for one simulator: its UDP port on the loopback address and a 2000
    // ms reply timeout; callers put them before the plu subcommand.
    QStringList link(const ScaleSim& sim) const
    {
        return {u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()), u"--timeout"_s, u"2000"_s};
    }

    // Holds the home folder and every file the tests write; it is removed together with the test
    // object.
    QTemporaryDir m_dir;
    QString m_home;
};

TestPluCli::Run TestPluCli::cli(const QStringList& arguments)
{
    QProcess process;
    // The messages checked are the Chinese ones, whatever language the home starts in.
    process.start(QStringLiteral(SCALEDESK_CLI_PATH),
                  QStringList{u"--home"_s, m_home, u"--lang"_s, u"001"_s} + arguments);
    Run run;
    // Each run gets 120 s; on timeout the process is killed and waited for, so QProcess is not
    // destroyed while it still runs, and the default Run is returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitCode();
    // Both streams are read only after the process has finished and are decoded as UTF-8, which
    // the Chinese messages need.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void TestPluCli::initTestCase()
{
    m_home = m_dir.filePath(u"home"_s);
    QCOMPARE(cli({u"init"_s}).status, 0);
}

void TestPluCli::importDownloadUpload()
{
    // A PLU text file made by the core's writer: 40 PLUs, both discount types.
    QList<plu::PluRecord> rows;
    for (int k = 1; k <= 40; ++k) {
        plu::PluRecord r;
        // Barcodes 6900000001 to 6900000040: k is padded to four digits with zeros.
        r.setBarcode(u"690000%1"_s.arg(k, 4, 10, QLatin1Char('0')));
        r.BATCHNO = quint32(1000 + k);
        r.setName(u"商品%1"_s.arg(k));
        // Prices grow with k, so every row differs: k = 3 gives a unit price of 375 and an
        // incoming price of 300.
        r.UNITPRICE = quint32(k) * 125;
        r.INCOMINGPRICE = quint32(k) * 100;
        r.DEPTNO = 1;
        r.FLAGS = 7;
        r.DECIMAL = 3;
        // Odd k get a rate discount of 5 and even k a period discount of 250, so both discount
        // types go through download, upload and export.
        r.DISCOUNTTYPE = k % 2 ? plu::DiscountRate : plu::DiscountPeriod;
        r.DISCOUNT = k % 2 ? quint16(5) : quint16(250);
        r.PSTOCK = codec::PackedNumber::fromParts(quint32(k * 10 + 1), 1, false); // no trailing zero
        rows.append(r);
    }
    const QString file = m_dir.filePath(u"plus.txt"_s);
    const codec::Result<void> written = plu::PluTextFile().write(file, rows, {u"GBK"_s});
    QVERIFY2(written.ok(), qPrintable(written.error()));
    auto run = cli({u"plu"_s, u"import"_s, file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // import prints only the number of PLUs it read.
    QCOMPARE(run.out.trimmed(), u"40"_s);

    ScaleSim sim;
    // The simulator answers with hash sizes 7 and 5; the barcode hash below is built with the PLU
    // size 7 to match.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--hash-sizes"_s, u"7,5"_s, u"--quiet"_s}), qPrintable(sim.error()));
    run = cli(link(sim) + QStringList{u"plu"_s, u"download"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(), u"数据成功下载!"_s);
    // Each dl-0C-nn.bin holds one part the simulator received under $0C: part 1 must equal the
    // data image and part 2 the stock image built from the same rows.
    QCOMPARE(sim.readState(u"dl-0C-01.bin"_s), plu::buildPluDataImage(rows, u"GBK"_s).value());
    QCOMPARE(sim.readState(u"dl-0C-02.bin"_s), plu::buildPluStockImage(rows));
    const QByteArray hash = plu::buildBarcodeHash(rows, 7).value().bytes;
    const QByteArray stored = sim.readState(u"dl-0C-03.bin"_s);
    QVERIFY(!stored.isEmpty());
    // The barcode hash is compared only over the bytes the simulator kept, which must be a
    // non-empty prefix of the full hash.
    QCOMPARE(stored, hash.left(stored.size()));
    QCOMPARE(sim.readState(u"plu-count.txt"_s), QByteArray("40"));

    // Upload into an empty list, then export: the same PLUs, discount types included.
    QVERIFY(cli({u"plu"_s, u"rebuild"_s, u"2"_s}).status == 0);
    // The upload replaces the two PLUs left by rebuild with the 40 on the scale, as the printed
    // count shows.
    run = cli(link(sim) + QStringList{u"plu"_s, u"upload"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(), u"40"_s);
    const QString back = m_dir.filePath(u"back.txt"_s);
    QCOMPARE(cli({u"plu"_s, u"export"_s, back}).status, 0);
    const auto read = plu::PluTextFile().read(back, {u"GBK"_s});
    QVERIFY(read.ok());
    // Exporting and reading back must give the exact rows written at the start, so every field
    // survives import, download, upload and export.
    QCOMPARE(read.rows, rows);
}

void TestPluCli::importRefusesWholeFile()
{
    // Three sample PLUs are the baseline that a refused import must leave untouched.
    QVERIFY(cli({u"plu"_s, u"rebuild"_s, u"3"_s}).status == 0);
    QList<plu::PluRecord> rows(2);
    rows[0].setName(u"ok"_s);
    rows[1].setName(u"bad"_s);
    const QString file = m_dir.filePath(u"bad.txt"_s);
    QVERIFY(plu::PluTextFile().write(file, rows, {u"GBK"_s}).ok());
    // An article number the scale cannot hold, written into row 2's column by hand.
    QFile text(file);
    QVERIFY(text.open(QIODevice::ReadWrite));
    QByteArray bytes = text.readAll();
    // Start of the third line: the first CRLF ends the title and the second ends row 1, so this is
    // where row 2 begins.
    const qsizetype line2 = bytes.indexOf("\r\n", bytes.indexOf("\r\n") + 2) + 2;
    // Seven bytes at offset 20 of that line become 1234567, one digit more than the largest
    // article number 999999.
    bytes.replace(line2 + 20, 7, "1234567");
    text.seek(0);
    text.write(bytes);
    text.close();
    const auto run = cli({u"plu"_s, u"import"_s, file});
    // Exit status 1, and the error names both the field and the value it refused.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"BATCHNO"_s) && run.err.contains(u"1234567"_s), qPrintable(run.err));
    // Nothing was imported: the three sample PLUs are still there.
    const QString out = m_dir.filePath(u"still.txt"_s);
    QCOMPARE(cli({u"plu"_s, u"export"_s, out}).out.trimmed(), u"3"_s);
}

void TestPluCli::importRefusesUnsetExtraNumber_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("column");
    // The error names the CSV column as ExtraNumber and the xlsx one in parentheses; each row
    // holds the text the error must contain.
    QTest::newRow("csv") << u"csv"_s << u"ExtraNumber"_s;
    QTest::newRow("xlsx") << u"xlsx"_s << u"(ExtraNumber)"_s;
}

void TestPluCli::importRefusesUnsetExtraNumber()
{
    // FFFF on the wire means "not set": an ExtraNumber of 65535 cannot be kept, as in typing.
    QFETCH(QString, extension);
    QFETCH(QString, column);
    QVERIFY(cli({u"plu"_s, u"rebuild"_s, u"3"_s}).status == 0);
    QList<plu::PluRecord> rows(2);
    rows[0].setName(u"ok"_s);
    // 65534 is the largest value the import keeps; the error must not mention it, so only the bad
    // row is reported.
    rows[0].ExtraNumber = 65534;
    rows[1].setName(u"bad"_s);
    rows[1].ExtraNumber = 65535;
    const QString file = m_dir.filePath(u"extra."_s + extension);
    const codec::Result<void> written = plu::exchange::writePluFile(file, rows, {u"GBK"_s});
    QVERIFY2(written.ok(), qPrintable(written.error()));
    const auto run = cli({u"plu"_s, u"import"_s, file});
    QCOMPARE(run.status, 1);
    // Row 3 of the file (the title is row 1) and the column are named.
    QVERIFY2(run.err.contains(column) && run.err.contains(u"65535"_s) && run.err.contains(u"3"_s),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"65534"_s), qPrintable(run.err));
    const QString out = m_dir.filePath(u"unchanged.txt"_s);
    // Three PLUs on export show the whole file was refused, not just the bad row.
    QCOMPARE(cli({u"plu"_s, u"export"_s, out}).out.trimmed(), u"3"_s);
}

void TestPluCli::checkFails()
{
    // Two identical rows: barcode 123 and article 7 both repeat.
    QList<plu::PluRecord> rows(2);
    for (auto& r : rows) {
        r.setBarcode(u"123"_s);
        r.BATCHNO = 7;
        r.setName(u"dup"_s);
    }
    const QString file = m_dir.filePath(u"dup.txt"_s);
    QVERIFY(plu::PluTextFile().write(file, rows, {u"GBK"_s}).ok());
    // Import accepts the duplicates; only check and download refuse them.
    QCOMPARE(cli({u"plu"_s, u"import"_s, file}).status, 0);
    auto run = cli({u"plu"_s, u"check"_s});
    // check exits with 1, prints the duplicated barcode and writes its report CheckPluUnique.txt
    // into the home folder.
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.contains(u"123"_s));
    QVERIFY(QFile::exists(QDir(m_home).filePath(u"CheckPluUnique.txt"_s)));
    // A dry run without any link still exits with 1 on the same duplicates.
    run = cli({u"plu"_s, u"download"_s, u"--dry-run"_s});
    QCOMPARE(run.status, 1);
}

void TestPluCli::rebuildAndEmptyDownload()
{
    // A rebuild of zero PLUs is refused with exit status 2.
    QCOMPARE(cli({u"plu"_s, u"rebuild"_s, u"0"_s}).status, 2);
    const QString file = m_dir.filePath(u"empty.txt"_s);
    QVERIFY(plu::PluTextFile().write(file, {}, {u"GBK"_s}).ok());
    // Importing a file with only the title leaves an empty list and prints 0.
    QCOMPARE(cli({u"plu"_s, u"import"_s, file}).out.trimmed(), u"0"_s);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s}), qPrintable(sim.error()));
    // An empty list erases the scale's PLUs: only with the explicit flag.
    auto run = cli(link(sim) + QStringList{u"plu"_s, u"download"_s});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(u"--erase-empty"_s), qPrintable(run.err));
    // The refused download sent no erase: the simulator's erase log stays empty.
    QVERIFY(sim.readState(u"erase.log"_s).isEmpty());
    run = cli(link(sim) + QStringList{u"plu"_s, u"download"_s, u"--erase-empty"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(), u"数据清除成功！"_s);
    // With the flag, exactly one erase request reaches the simulator, one line in its log.
    QCOMPARE(sim.readState(u"erase.log"_s).count('\n'), 1);
    // The dry run says what a download would do and asks nothing.
    run = cli(link(sim) + QStringList{u"plu"_s, u"download"_s, u"--dry-run"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(u"--erase-empty"_s), qPrintable(run.out));
}

void TestPluCli::dryRunHashSizes_data()
{
    QTest::addColumn<bool>("withLink");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("sizeRequests");

    // Without a link the CLI cannot ask the scale, so it uses 10 and 10 and sends nothing.
    QTest::newRow("no link: the defaults")
        << false << QStringList{} << u"hash sizes: PLU 10, batch 10 (default"_s << u"default"_s << 0;
    // With a link, the sizes 7 and 5 the simulator was started with are asked for once per run.
    QTest::newRow("a link: the scale's sizes")
        << true << QStringList{} << u"hash sizes: PLU 7, batch 5 (asked from the scale)"_s << u"scale"_s << 1;
    // --hash-sizes wins over the link, and the scale is never asked.
    QTest::newRow("given sizes win over the link")
        << true << QStringList{u"--hash-sizes"_s, u"3,4"_s}
        << u"hash sizes: PLU 3, batch 4 (given with --hash-sizes)"_s << u"option"_s << 0;
}

void TestPluCli::dryRunHashSizes()
{
    QFETCH(bool, withLink);
    QFETCH(QStringList, options);
    QFETCH(QString, line);
    QFETCH(QString, from);
    QFETCH(int, sizeRequests);

    // Twenty sample PLUs, the count the JSON reply must report.
    QCOMPARE(cli({u"plu"_s, u"rebuild"_s, u"20"_s}).status, 0);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--hash-sizes"_s, u"7,5"_s}), qPrintable(sim.error()));
    // Without a link the global options are empty and the simulator, though running, is never
    // contacted.
    const QStringList global = withLink ? link(sim) : QStringList{};
    const QStringList command = QStringList{u"plu"_s, u"download"_s, u"--dry-run"_s} + options;
    auto run = cli(global + command);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(line), qPrintable(run.out));
    // --json is a global option, so it goes before the command and after the link options.
    run = cli(global + QStringList{u"--json"_s} + command);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"dryRun"_s).toBool(), true);
    QCOMPARE(json.value(u"count"_s).toInt(), 20);
    QCOMPARE(json.value(u"hashSizesFrom"_s).toString(), from);
    // Nothing but the size request ever reaches the scale.
    QCOMPARE(sim.requestCount(u"$0B"_s), 2 * sizeRequests);
    QCOMPARE(sim.requestCount(u"$0C"_s), 0);
    QVERIFY(sim.readState(u"erase.log"_s).isEmpty());
}

void TestPluCli::transfersAsJson()
{
    // Fifty sample PLUs, so the block and byte counts below can be checked.
    QCOMPARE(cli({u"plu"_s, u"rebuild"_s, u"50"_s}).status, 0);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s}), qPrintable(sim.error()));
    auto run = cli(link(sim) + QStringList{u"--json"_s, u"plu"_s, u"download"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    QCOMPARE(json.value(u"count"_s).toInt(), 50);
    QCOMPARE(json.value(u"result"_s).toString(), u"数据成功下载!"_s);
    // The PLU table alone is 50 * 64 bytes in 13 blocks.
    QVERIFY(json.value(u"blocks"_s).toInt() > 13);
    QVERIFY(json.value(u"bytes"_s).toInt() >= 50 * 64);

    run = cli(link(sim) + QStringList{u"--json"_s, u"plu"_s, u"upload"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    // The upload reply names its command.
    QCOMPARE(json.value(u"command"_s).toString(), u"plu upload"_s);
    QCOMPARE(json.value(u"count"_s).toInt(), 50);
    QVERIFY(json.value(u"blocks"_s).toInt() > 0);

    // A failing link: exit status 1 and the reason, in JSON too.
    ScaleSim silent;
    // This simulator drops $0B requests as set by --drop, so the download fails at its first
    // exchange.
    QVERIFY(silent.start(ScaleSim::Udp, {u"--drop"_s, u"0B=10"_s, u"--quiet"_s}));
    // Built by hand instead of with link() so the timeout is 100 ms and the failure comes quickly.
    run = cli({u"--udp"_s, u"127.0.0.1:%1"_s.arg(silent.udpPort()), u"--timeout"_s, u"100"_s, u"--json"_s,
               u"plu"_s, u"download"_s});
    QCOMPARE(run.status, 1);
    json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"ok"_s).toBool(), false);
    // The reasons go in the errors array and ok is false.
    QVERIFY(!json.value(u"errors"_s).toArray().isEmpty());
}

void TestPluCli::ctrlCCancelsDownload()
{
    // 400 PLUs make 100 PLU table blocks at four records a block.
    QCOMPARE(cli({u"plu"_s, u"rebuild"_s, u"400"_s}).status, 0);
    ScaleSim sim;
    // Each reply is held back 20 ms, so the table takes about two seconds and there is time to
    // interrupt it.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--delay"_s, u"20"_s}), qPrintable(sim.error()));
    QProcess process;
    // A wait for a reply far longer than the test: no block is sent twice while the
    // simulator is held.
    process.start(QStringLiteral(SCALEDESK_CLI_PATH),
                  QStringList{u"--home"_s, m_home, u"--lang"_s, u"001"_s, u"--udp"_s,
                              u"127.0.0.1:%1"_s.arg(sim.udpPort()), u"--timeout"_s, u"120000"_s, u"plu"_s,
                              u"download"_s});
    QVERIFY(process.waitForStarted());
    // Interrupted while the PLU table is on its way (100 blocks at 20 ms each): the
    // simulator is held there, so the download cannot go on however late the interrupt is.
    QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount(u"$0C"_s) > 0, 30000);
    QVERIFY(sim.pause());
    const int blocksAtInterrupt = sim.requestCount(u"$0C"_s);
    // The table must still be unfinished, or the interrupt would not land mid-transfer.
    QVERIFY(blocksAtInterrupt < 100);
    // SIGINT sent through POSIX kill, the signal Ctrl+C sends.
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(60000));
    QVERIFY(sim.resume());
    // A normal exit with status 1 means the CLI handled the signal itself rather than being ended
    // by it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The cancel message is looked up through UiText, so the check follows the language text
    // instead of a copied string.
    QVERIFY2(err.contains(lang::UiText::text(lang::key::STR_USER_CANCEL)), qPrintable(err));
    // At most the block on its way when the simulator was held reaches it afterwards.
    QVERIFY(sim.requestCount(u"$0C"_s) <= blocksAtInterrupt + 1);
    // The simulator never recorded a finished download, so no PLU count was stored.
    QVERIFY(sim.readState(u"plu-count.txt"_s).isEmpty());
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestPluCli)
#include "tst_plucli.moc"
