// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

/// The link commands of scaledesk-cli as a user runs them, against a running scaledesk-sim.
class TestCliComm : public QObject
{
    Q_OBJECT

private slots:
    void helpForEveryCommand_data();
    void helpForEveryCommand();
    void usageErrors_data();
    void usageErrors();
    void linkTest_data();
    void linkTest();
    void downloadThenUploadAsJson();
    void pluDownload();
    void repeatedBlocksInJson();
    void errorReplyExitsWith1();
    void hashSize();
    void usbUpload();
    void linkFromConfigRows();
    void serialPortFromItsSavedPath();
    void zeroTimeOutIsPointedOut();
    void ports();
    void permissionDeniedNamesTheFix();

private:
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    // The prefix goes before the arguments, and program may be a wrapper: setpriv, given the cli
    // path in the prefix, runs scaledesk-cli as another user. By default the cli runs directly
    // with no prefix.
    static Run cli(const QStringList& arguments, const QString& program = QStringLiteral(SCALEDESK_CLI_PATH),
                   const QStringList& prefix = {});
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as empty, so the comparison that uses it fails
        // instead of the test stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TestCliComm::Run TestCliComm::cli(const QStringList& arguments, const QString& program,
                                  const QStringList& prefix)
{
    QProcess process;
    // The messages checked are the Chinese ones, whatever language a home starts in.
    process.start(program, prefix + QStringList{u"--lang"_s, u"001"_s} + arguments);
    // Link commands may wait through timeouts and retries, so the limit is 120 seconds; past it,
    // qFatal ends the whole run.
    if (!process.waitForFinished(120000))
        qFatal("scaledesk-cli did not finish");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCliComm::helpForEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    // Each command must have its own help, starting with the command's name, and must be listed in
    // the --help overview as two spaces, the name and a space.
    for (const char* name :
         {"home", "init", "config", "ports", "link-test", "hash-size", "upload", "download", "usb-upload"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestCliComm::helpForEveryCommand()
{
    QFETCH(QString, command);
    const Run help = cli({u"help"_s, command});
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.startsWith(command), qPrintable(help.out));
    const Run overview = cli({u"--help"_s});
    QVERIFY(overview.out.contains(u"  "_s + command + u' '));
}

void TestCliComm::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // QString::contains with an empty string is always true, so such a row checks only the status
    // and that stderr is not empty.
    QTest::addColumn<QString>("says"); // a text the error names; empty: any
    // upload takes command and P1 pairs, while download takes triples of file, command and P1.
    // Wrong group sizes and words that are not codes are named in the error.
    QTest::newRow("upload without P1")
        << QStringList{u"upload"_s, u"$95"_s} << u"the arguments come in groups of 2"_s;
    QTest::newRow("upload, not a command")
        << QStringList{u"upload"_s, u"clerks"_s, u"$1000001"_s} << u"not a command code: clerks"_s;
    QTest::newRow("upload, command too large")
        << QStringList{u"upload"_s, u"$195"_s, u"$1000001"_s} << u"not a command code: $195"_s;
    QTest::newRow("download, 2 words")
        << QStringList{u"download"_s, u"a.hex"_s, u"$0E"_s} << u"the arguments come in groups of 3"_s;
    QTest::newRow("download, not a P1")
        << QStringList{u"download"_s, u"a.hex"_s, u"$0E"_s, u"first"_s} << u"not a P1 value: first"_s;
    QTest::newRow("link-test with an argument") << QStringList{u"link-test"_s, u"now"_s} << QString();
    // Bad link options are usage errors too: an address without a port, a port above 65535, --baud
    // 1234, non-numeric --timeout or --scale, and two transports at once.
    QTest::newRow("--udp without port")
        << QStringList{u"--udp"_s, u"127.0.0.1"_s, u"link-test"_s} << QString();
    QTest::newRow("--udp bad port") << QStringList{u"--udp"_s, u"127.0.0.1:99999"_s, u"link-test"_s}
                                    << QString();
    QTest::newRow("--baud 1234") << QStringList{u"--baud"_s, u"1234"_s, u"link-test"_s} << QString();
    QTest::newRow("--timeout x") << QStringList{u"--timeout"_s, u"x"_s, u"link-test"_s} << QString();
    QTest::newRow("--scale x") << QStringList{u"--scale"_s, u"x"_s, u"link-test"_s} << QString();
    QTest::newRow("--udp and --serial")
        << QStringList{u"--udp"_s, u"127.0.0.1:5"_s, u"--serial"_s, u"/dev/ttyS0"_s, u"link-test"_s}
        << QString();
}

void TestCliComm::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    // A prepared home is given so that a usage error cannot be mistaken for the
    // missing-configuration failure, which has status 1.
    testsupport::TestHome home;
    const Run run = cli(QStringList{u"--home"_s, home.path()} + arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
}

void TestCliComm::linkTest_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("udp") << u"udp"_s;
    QTest::newRow("pty") << u"pty"_s;
}

void TestCliComm::linkTest()
{
    QFETCH(QString, transport);
    ScaleSim sim;
    // The simulator serves both transports at once, and each row picks one.
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    const QStringList link = transport == u"udp"_s
                                 ? QStringList{u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort())}
                                 : QStringList{u"--serial"_s, sim.ptyDevice(), u"--baud"_s, u"38400"_s};
    const Run run = cli(QStringList{u"--home"_s, home.path(), u"--timeout"_s, u"2000"_s} + link +
                        QStringList{u"link-test"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The success line differs per transport: after the address and port for UDP, after the device
    // path for the serial link.
    const QString expected = transport == u"udp"_s ? u"127.0.0.1:%1通讯成功！\n"_s.arg(sim.udpPort())
                                                   : sim.ptyDevice() + u"通讯成功\n"_s;
    QCOMPARE(run.out, expected);
    // A link test also leaves debug.log in the home.
    QVERIFY(QFile::exists(home.filePath(u"debug.log"_s)));
    if (transport == u"pty"_s)
        QCOMPARE(sim.readState(u"baud.txt"_s), QByteArray("0"));
}

void TestCliComm::downloadThenUploadAsJson()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    // i * 13 cut to a char gives 0, 13, 26 and so on, repeating every 256 bytes, so a byte in the
    // wrong place changes the comparison.
    QByteArray table(2000, '\0');
    for (int i = 0; i < table.size(); ++i)
        table[i] = char(i * 13);
    const QString file = home.filePath(u"Dept.hex"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(table);
    }
    const QStringList at{u"--home"_s,    home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()),
                         u"--timeout"_s, u"2000"_s};
    Run run = cli(at + QStringList{u"download"_s, file, u"$0F"_s, u"$FF000001"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"数据成功下载!\n"_s);
    // The download is checked on the simulator's side, in the file where it stored the $0F data.
    QCOMPARE(sim.readState(u"dl-0F-FF.bin"_s), table);

    run = cli(at + QStringList{u"--json"_s, u"upload"_s, u"$83"_s, u"$1000001"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // --json prints exactly one line, holding one JSON object.
    QCOMPARE(run.out.count(u'\n'), 1);
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    QCOMPARE(json.value(u"command"_s).toString(), u"upload"_s);
    QCOMPARE(json.value(u"result"_s).toString(), u"数据成功上传!"_s);
    QCOMPARE(json.value(u"blocks"_s).toInt(), 8);
    QCOMPARE(json.value(u"bytes"_s).toInt(), 2000);
    const QJsonObject stored = json.value(u"files"_s).toArray().at(0).toObject();
    QCOMPARE(stored.value(u"command"_s).toString(), u"$83"_s);
    const QString path = QDir(home.path()).filePath(u"Data/Receive/DeptData.hex"_s);
    QCOMPARE(stored.value(u"path"_s).toString(), path);
    const QByteArray replies = readFile(path);
    QByteArray payload;
    // The saved file is a run of reply frames. Each frame has a 16-byte header whose bytes 12 and
    // 13 give the payload length, low byte first, so 0x00 0x01 means 256. Joining the payloads
    // must give back the table. The walk stops once fewer than 16 bytes remain.
    for (qsizetype offset = 0; offset + 16 <= replies.size();) {
        const int length = quint8(replies[offset + 12]) | (quint8(replies[offset + 13]) << 8);
        payload += replies.mid(offset + 16, length);
        offset += 16 + length;
    }
    QCOMPARE(payload, table);
}

void TestCliComm::pluDownload()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    const QString file = home.filePath(u"PluData.hex"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file holds 7 * 64 bytes. The simulator must then record a PLU count of 7 and exactly
        // one line in its erase log.
        out.write(QByteArray(7 * 64, 'p'));
    }
    const Run run =
        cli({u"--home"_s, home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()), u"--timeout"_s,
             u"2000"_s, u"download"_s, u"--plu"_s, file, u"$0C"_s, u"$01000001"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(sim.readState(u"plu-count.txt"_s), QByteArray("7"));
    QCOMPARE(sim.readState(u"erase.log"_s).count('\n'), 1);
}

void TestCliComm::repeatedBlocksInJson()
{
    // The second block is lost once on its way, the third block's acknowledgement once (the
    // lost-reply rule counts the two requests that reached the scale before it).
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--drop"_s, u"0F=1@1"_s, u"--drop-reply"_s, u"0F=1@2"_s}),
             qPrintable(sim.error()));
    testsupport::TestHome home;
    QByteArray table(700, '\0');
    // 700 bytes with the period-256 pattern, which this link sends as 3 blocks, as the blocks
    // check below expects.
    for (int i = 0; i < table.size(); ++i)
        table[i] = char(i * 7);
    const QString file = home.filePath(u"Dept.hex"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(table);
    }
    const QStringList at{u"--home"_s,    home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()),
                         u"--timeout"_s, u"300"_s};
    Run run = cli(at + QStringList{u"--json"_s, u"download"_s, file, u"$0F"_s, u"$FF000001"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    QCOMPARE(json.value(u"blocks"_s).toInt(), 3);
    // One repeat covers the lost request and one the lost acknowledgement. The stored table still
    // equals the file, so a repeated block is not stored twice.
    QCOMPARE(json.value(u"repeatedBlocks"_s).toInt(), 2);
    QCOMPARE(sim.readState(u"dl-0F-FF.bin"_s), table);

    // Nothing lost: nothing repeated.
    run = cli(at + QStringList{u"--json"_s, u"download"_s, file, u"$0F"_s, u"$FF000001"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"repeatedBlocks"_s).toInt(), 0);
}

void TestCliComm::errorReplyExitsWith1()
{
    ScaleSim sim;
    // The simulator is set to fail command $0E. The cli must exit with 1 and print the error on
    // stderr, while still giving a JSON object with ok false and errNo 1.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--fail"_s, u"0E=0A"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    const QString file = home.filePath(u"Clerk.hex"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(64, 'c'));
    }
    const Run run =
        cli({u"--home"_s, home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()), u"--timeout"_s,
             u"2000"_s, u"--json"_s, u"download"_s, file, u"$0E"_s, u"$FF000001"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"数据格式错误,无法下载!"_s), qPrintable(run.err));
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"ok"_s).toBool(), false);
    QCOMPARE(json.value(u"errNo"_s).toInt(), 1);
    QCOMPARE(json.value(u"error"_s).toString(), u"数据格式错误,无法下载!"_s);
}

void TestCliComm::hashSize()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--hash-sizes"_s, u"2048,512"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    const QStringList at{u"--home"_s,    home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(sim.udpPort()),
                         u"--timeout"_s, u"2000"_s};
    Run run = cli(at + QStringList{u"hash-size"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The sizes given to the simulator come back in the order PLU, then batch.
    QCOMPARE(run.out, u"PluHashSize=2048 BatchHashSize=512\n"_s);

    ScaleSim failing;
    // A second simulator drops the $0B requests. With a 100 ms timeout, hash-size gets no answer
    // and fails with status 1 and the no-device message.
    QVERIFY(failing.start(ScaleSim::Udp, {u"--drop"_s, u"0B=10"_s}));
    run = cli({u"--home"_s, home.path(), u"--udp"_s, u"127.0.0.1:%1"_s.arg(failing.udpPort()), u"--timeout"_s,
               u"100"_s, u"hash-size"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"无法侦测到可通讯的设备 或 报表未清,不能下载数据!"_s), qPrintable(run.err));
}

void TestCliComm::usbUpload()
{
    ScaleSim sim;
    // The simulator is never started: its state holds 3168 bytes for command $0E, and writeUsb
    // exports the files for scale 3 into the home's USB folder.
    QVERIFY(sim.writeState(u"dl-0E-FF.bin"_s, QByteArray(3168, 'k')));
    testsupport::TestHome home;
    QVERIFY(sim.writeUsb(home.filePath(u"Data/USBData"_s), 3));
    const Run run =
        cli({u"--home"_s, home.path(), u"--scale"_s, u"3"_s, u"usb-upload"_s, u"$95"_s, u"$1000001"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(u"ClerkData.hex"_s), qPrintable(run.out));
    QCOMPARE(readFile(home.filePath(u"Data/Receive/ClerkData.hex"_s)),
             readFile(home.filePath(u"Data/USBData/00000003.M95"_s)));
}

void TestCliComm::linkFromConfigRows()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    const QStringList at{u"--home"_s, home.path()};
    // The link comes only from the home's IP, PORT and TIMEOUT rows, with no link option on the
    // command line, and stderr must stay empty.
    QCOMPARE(cli(at + QStringList{u"config"_s, u"set"_s, u"COMMUNICATION"_s, u"IP"_s, u"127.0.0.1"_s}).status,
             0);
    QCOMPARE(cli(at + QStringList{u"config"_s, u"set"_s, u"COMMUNICATION"_s, u"PORT"_s,
                                  QString::number(sim.udpPort())})
                 .status,
             0);
    QCOMPARE(cli(at + QStringList{u"config"_s, u"set"_s, u"COMMUNICATION"_s, u"TIMEOUT"_s, u"2000"_s}).status,
             0);
    const Run run = cli(at + QStringList{u"link-test"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"127.0.0.1:%1通讯成功！\n"_s.arg(sim.udpPort()));
    QVERIFY(run.err.isEmpty());
}

void TestCliComm::serialPortFromItsSavedPath()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    // A stable name like those under /dev/serial/by-id, leading to the simulated scale.
    const QString path = home.filePath(u"usb-Scale-if00-port0"_s);
    // The symbolic link stands in for a stable device name that leads to the pseudo-terminal.
    QVERIFY(QFile::link(sim.ptyDevice(), path));
    const QStringList at{u"--home"_s, home.path()};
    // The old index would name the first port of this machine; the path wins.
    for (const auto& [key, value] :
         {std::pair{u"COM"_s, u"1"_s}, std::pair{u"SERIALPORT"_s, path}, std::pair{u"TIMEOUT"_s, u"2000"_s}})
        QCOMPARE(cli(at + QStringList{u"config"_s, u"set"_s, u"COMMUNICATION"_s, key, value}).status, 0);
    const Run run = cli(at + QStringList{u"link-test"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The success line names the saved path, not the device it leads to.
    QCOMPARE(run.out, path + u"通讯成功\n"_s);
}

void TestCliComm::zeroTimeOutIsPointedOut()
{
    testsupport::TestHome home;
    // A new home waits 1000 ms; the hint is for a home whose TIMEOUT row says 0.
    QCOMPARE(cli({u"--home"_s, home.path(), u"config"_s, u"set"_s, u"COMMUNICATION"_s, u"TIMEOUT"_s, u"0"_s})
                 .status,
             0);
    const Run run = cli({u"--home"_s, home.path(), u"--udp"_s, u"127.0.0.1:9"_s, u"link-test"_s});
    QCOMPARE(run.status, 1);
    // With TIMEOUT 0 and no --timeout, the link test fails, and the error must point to --timeout
    // next to the no-device message.
    QVERIFY2(run.err.contains(u"--timeout"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"无法侦测到可通讯的设备"_s), qPrintable(run.err));
}

void TestCliComm::ports()
{
    // ports succeeds whatever ports the machine has; the JSON holds them as an array, which may be
    // empty.
    const Run run = cli({u"--json"_s, u"ports"_s});
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    QVERIFY(json.value(u"ports"_s).isArray());
    QCOMPARE(cli({u"ports"_s}).status, 0);
}

void TestCliComm::permissionDeniedNamesTheFix()
{
    // A device this user may not open, owned by the group dialout. As root, the command
    // runs as "nobody" so that the rights of the device count.
    QTemporaryDir dir;
    // The folder is opened to other users, so that a command run as another user can reach the
    // device and the home inside it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString device = dir.filePath(u"ttyFAKE0"_s);
    {
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList prefix;
    QString program = QStringLiteral(SCALEDESK_CLI_PATH);
#ifdef Q_OS_UNIX
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("running as root without setpriv");
        QVERIFY(::chown(QFile::encodeName(device).constData(), 0, 20) == 0); // group dialout (20)
        // setpriv runs the cli with user and group 65534 and no supplementary groups.
        prefix = {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, program};
        program = QStandardPaths::findExecutable(u"setpriv"_s);
    }
#endif
    // Read and write go to the device's owner and group only.
    QFile::setPermissions(device, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::WriteGroup);
    // A home anyone may use, since the command may run as another user.
    const QString homePath = dir.filePath(u"home"_s);
    QVERIFY(cli({u"--home"_s, homePath, u"init"_s}).status == 0);
    for (const QString& name : QDir(homePath).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(QDir(homePath).filePath(name), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(homePath, QFileDevice::Permissions(0x7777));
    const Run run =
        cli({u"--home"_s, homePath, u"--serial"_s, device, u"--timeout"_s, u"200"_s, u"link-test"_s}, program,
            prefix);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"permission denied"_s), qPrintable(run.err));
    // The group is read back from the file rather than assumed, since chown runs only as root. The
    // error must quote the group and give the usermod command that adds the user to it.
    const QString group = QFileInfo(device).group();
    QVERIFY2(run.err.contains(u"\"%1\""_s.arg(group)), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"usermod -aG %1"_s.arg(group)), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliComm)
#include "tst_cli_comm.moc"
