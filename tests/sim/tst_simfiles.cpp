// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimProcess.h"
#include "SimTestFrames.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace simtest;

/// scaledesk-sim's files and command line: the USB command files it writes, usage errors,
/// the state folder and a clean end on signals.
class TestSimFiles : public QObject
{
    Q_OBJECT

private slots:
    void usbFilesOfScale26();
    void usbFilesOfAnEmptyScale();
    void foldersThatCannotBeMadeAreNamed_data();
    void foldersThatCannotBeMadeAreNamed();
    void usageErrors_data();
    void usageErrors();
    void helpDescribesTheRules();
    void endsCleanlyOnSigint();

private:
    // One frame read back from a USB command file: block comes from header bytes 4-5 and length
    // from bytes 12-13, both least significant byte first, and payload holds the length bytes that
    // follow the 16-byte header.
    struct Frame
    {
        int block;
        int length;
        QByteArray payload;
    };
    /// Walks a USB command file: frames of command cmd at even offsets. Fails the test on a
    /// malformed file (then the list is incomplete).
    static QList<Frame> frames(const QByteArray& file, quint8 command);
    // Returns the whole file, or an empty array when the file cannot be opened, so a missing file
    // compares equal to an empty one.
    static QByteArray readAll(const QString& path);
};

QByteArray TestSimFiles::readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A frame is accepted only when its header starts 03 FF, has the command in byte 2, FF in byte 3,
// the XOR of bytes 0-13 in byte 14 and 0 in byte 15. The first header that breaks these rules ends
// the walk with the frames read so far, so callers compare the list size to notice it.
QList<TestSimFiles::Frame> TestSimFiles::frames(const QByteArray& file, quint8 command)
{
    QList<Frame> list;
    qsizetype at = 0;
    while (at < file.size()) {
        // A whole 16-byte header must remain; a shorter tail ends the walk.
        if (at % 2 != 0 || file.size() - at < 16)
            return list;
        const QByteArray header = file.mid(at, 16);
        if (quint8(header[0]) != 0x03 || quint8(header[1]) != 0xFF || quint8(header[2]) != command ||
            quint8(header[3]) != 0xFF || quint8(header[14]) != xorOf(header, 0, 14) || header[15] != 0)
            return list;
        const int length = quint8(header[12]) | (quint8(header[13]) << 8);
        list.append({quint8(header[4]) | (quint8(header[5]) << 8), length, file.mid(at + 16, length)});
        // Frames are packed back to back. A frame whose 16 + length is odd is followed by one zero
        // byte: 97 payload bytes span 113 bytes, so the next frame starts 114 bytes on.
        at += 16 + length;
        if (at % 2 != 0) {
            if (file.at(at) != 0)
                return list;
            ++at;
        }
    }
    return list;
}

void TestSimFiles::usbFilesOfScale26()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(u"state"_s);
    const QString usb = dir.filePath(u"usb"_s);
    // The journal subfolder is made first because the put helper opens files without creating
    // folders.
    QDir().mkpath(state + u"/journal"_s);
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile file(state + u'/' + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // Entries: 5 in two frames, 6 missing, 7 of odd length, 8 of exactly one full frame.
    QVERIFY(put(u"journal/00000005.bin"_s, counting(64 + 8 * 32)));
    // Entry 7 holds 97 bytes, one frame of odd length. Entry 8 holds 64 + 192 = 256 bytes, which
    // fills one frame exactly and so needs an empty frame after it.
    QVERIFY(put(u"journal/00000007.bin"_s, counting(64 + 33, 1)));
    QVERIFY(put(u"journal/00000008.bin"_s, counting(64 + 6 * 32, 2)));
    // up-84.bin feeds the M84 file with 304 bytes (256 + 48), and dl-0E-FF.bin feeds the M95 file
    // with 257 bytes (256 + 1).
    QVERIFY(put(u"up-84.bin"_s, counting(304)));
    QVERIFY(put(u"dl-0E-FF.bin"_s, counting(257)));

    // The scale number is given in decimal and appears in the file names as eight hex digits: 26
    // becomes 0000001A.
    const SimProcess::Run run =
        SimProcess::run({u"--state"_s, state, u"--write-usb"_s, usb, u"--scale"_s, u"26"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Each written file is announced on standard output as "usb " followed by its full path and a
    // newline.
    for (const QString& name : {u"0000001A.M84"_s, u"0000001A.M95"_s, u"0000001A.M98"_s, u"0000001A.M99"_s})
        QVERIFY2(run.out.contains(u"usb "_s + QDir(usb).filePath(name) + u'\n'), qPrintable(run.out));
    // Only these four files appear, so tables with no state file behind them get no command file.
    QCOMPARE(QDir(usb).entryList(QDir::Files),
             QStringList({u"0000001A.M84"_s, u"0000001A.M95"_s, u"0000001A.M98"_s, u"0000001A.M99"_s}));

    // The index is block 1 with 8 payload bytes (length 08 00) and header XOR 6C. Its payload is
    // the first entry number, 5, then one past the last entry, 9, both most significant byte
    // first.
    QCOMPARE(readAll(usb + u"/0000001A.M98"_s).toHex(), QByteArray("03ff98ff0100ff01000000000800"
                                                                   "6c00"
                                                                   "00000005"
                                                                   "00000009"));

    // Entry 5 has a 64-byte header and 256 item bytes, but comes back as 256 + 128 = 384 bytes
    // because each of its frames repeats the header. Missing entry 6 is one empty frame, entry 7
    // is one 97-byte frame, and entry 8 is one full frame followed by an empty block 2.
    const QList<Frame> entries = frames(readAll(usb + u"/0000001A.M99"_s), 0x99);
    const QList<QPair<int, int>> expected{{1, 256}, {2, 128}, {1, 0}, {1, 97}, {1, 256}, {2, 0}};
    QCOMPARE(entries.size(), expected.size());
    // The entry each frame belongs to, with 0 for the empty frames, whose payload is not checked.
    const int entryOf[] = {5, 5, 0, 7, 8, 0};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].block, expected[i].first);
        QCOMPARE(entries[i].length, expected[i].second);
        // Every frame of an entry carries its index in payload bytes 8-11.
        if (entries[i].length > 0)
            QCOMPARE(entries[i].payload.mid(8, 4), bigEndian32(quint32(entryOf[i])));
    }
    // After the stamped entry number, the odd-length entry arrives unchanged. Its 97 bytes are
    // read exactly, so the zero padding byte is not part of the payload.
    QCOMPARE(entries[3].payload.mid(12), counting(64 + 33, 1).mid(12));

    const QList<Frame> clerks = frames(readAll(usb + u"/0000001A.M95"_s), 0x95);
    QCOMPARE(clerks.size(), 2);
    // The 257 clerk bytes come back as 256 + 1, with no trailing empty frame in the file.
    QCOMPARE(clerks[0].payload + clerks[1].payload, counting(257));
    const QList<Frame> daily = frames(readAll(usb + u"/0000001A.M84"_s), 0x84);
    QCOMPARE(daily.size(), 2);
    // 304 report bytes leave 304 - 256 = 48 for the second frame.
    QCOMPARE(daily[1].length, 48);
}

void TestSimFiles::usbFilesOfAnEmptyScale()
{
    // The state folder is not made here beforehand, and no --scale is given.
    QTemporaryDir dir;
    const QString usb = dir.filePath(u"usb"_s);
    const SimProcess::Run run =
        SimProcess::run({u"--state"_s, dir.filePath(u"state"_s), u"--write-usb"_s, usb});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Scale 1 by default; an empty journal has the index 0, 0 and no entry frames.
    QCOMPARE(QDir(usb).entryList(QDir::Files), QStringList({u"00000001.M98"_s, u"00000001.M99"_s}));
    // After the 16-byte header, the index holds eight zero bytes: first entry 0 and one past the
    // last, also 0.
    QCOMPARE(readAll(usb + u"/00000001.M98"_s).mid(16), QByteArray(8, '\0'));
    // With no entries there are no frames, so the journal file exists but is empty.
    QCOMPARE(readAll(usb + u"/00000001.M99"_s), QByteArray());
}

void TestSimFiles::foldersThatCannotBeMadeAreNamed_data()
{
    QTest::addColumn<bool>("blockState"); // else the USB folder is blocked
    QTest::addColumn<QString>("message");
    QTest::newRow("state") << true << u"cannot create the state folder"_s;
    // The USB message is matched only up to its shared start, then a space and the blocked path.
    QTest::newRow("usb") << false << u"cannot create"_s;
}

void TestSimFiles::foldersThatCannotBeMadeAreNamed()
{
    QFETCH(bool, blockState);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A plain file where the folder belongs.
    QFile blocker(dir.filePath(blockState ? u"state"_s : u"usb"_s));
    // A plain file at the folder's path makes creating that folder fail.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SimProcess::Run run =
        SimProcess::run({u"--state"_s, dir.filePath(u"state"_s), u"--write-usb"_s, dir.filePath(u"usb"_s)});
    // Status 1 marks a failure while running; usage errors give 2.
    QCOMPARE(run.status, 1);
    // The message must be followed by a space and the exact path that could not be made.
    QVERIFY2(run.err.contains(message + u' ' + blocker.fileName()), qPrintable(run.err));
}

void TestSimFiles::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString s = u"--state"_s;
    const QString d = u"STATE"_s;
    // Each row gives the arguments and a word the error text must contain, usually the option at
    // fault.
    QTest::newRow("nothing") << QStringList{} << u"--state"_s;
    // With only a state folder given, the complaint names --udp.
    QTest::newRow("no endpoint") << QStringList{s, d} << u"--udp"_s;
    QTest::newRow("unknown option") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--colour"_s}
                                    << u"colour"_s;
    QTest::newRow("stray argument") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"extra"_s}
                                    << u"extra"_s;
    // The endpoint must be HOST:PORT with a numeric address, so both a missing port and a host
    // name are refused.
    QTest::newRow("udp without port") << QStringList{s, d, u"--udp"_s, u"127.0.0.1"_s} << u"--udp"_s;
    QTest::newRow("udp host name") << QStringList{s, d, u"--udp"_s, u"scale.example:5100"_s} << u"--udp"_s;
    // A --fail rule needs CMD=ERRNO, and the command must fit in one byte, so 1FF is refused.
    QTest::newRow("fail without number")
        << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--fail"_s, u"0E"_s} << u"--fail"_s;
    QTest::newRow("fail bad command")
        << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--fail"_s, u"1FF=01"_s} << u"--fail"_s;
    // --drop takes CMD=COUNT or CMD=COUNT@SKIP, where COUNT and SKIP are both numbers.
    QTest::newRow("drop count") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--drop"_s, u"30=x"_s}
                                << u"--drop"_s;
    QTest::newRow("drop skip") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--drop"_s, u"30=1@x"_s}
                               << u"--drop"_s;
    // --drop-reply without =COUNT is refused.
    QTest::newRow("drop-reply count")
        << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--drop-reply"_s, u"30"_s} << u"--drop-reply"_s;
    // A loss above 100 percent is refused.
    QTest::newRow("loss") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--loss"_s, u"150"_s}
                          << u"--loss"_s;
    QTest::newRow("bad-xor count") << QStringList{s,         d, u"--udp"_s, u"127.0.0.1:0"_s, u"--bad-xor"_s,
                                                  u"30=-1"_s}
                                   << u"--bad-xor"_s;
    QTest::newRow("delay") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--delay"_s, u"soon"_s}
                           << u"--delay"_s;
    // --hash-sizes needs two sizes separated by a comma, so a single 10 is refused.
    QTest::newRow("hash sizes") << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--hash-sizes"_s, u"10"_s}
                                << u"--hash-sizes"_s;
    // --scale is decimal, so 1A is refused.
    QTest::newRow("scale") << QStringList{s, d, u"--write-usb"_s, u"USB"_s, u"--scale"_s, u"1A"_s}
                           << u"--scale"_s;
    // 82 is the command that serves the PLU table back, so it cannot be chosen as the PLU download
    // command.
    QTest::newRow("plu command upload")
        << QStringList{s, d, u"--udp"_s, u"127.0.0.1:0"_s, u"--plu-command"_s, u"82"_s} << u"--plu-command"_s;
    // --write-usb cannot be combined with a network endpoint.
    QTest::newRow("usb with endpoint")
        << QStringList{s, d, u"--write-usb"_s, u"USB"_s, u"--udp"_s, u"127.0.0.1:0"_s} << u"--write-usb"_s;
}

void TestSimFiles::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // STATE and USB are turned into paths inside the temporary folder, so the emptiness check
    // below would see any folder the simulator made.
    for (QString& argument : arguments) {
        if (argument == u"STATE"_s || argument == u"USB"_s)
            argument = dir.filePath(argument);
    }
    const SimProcess::Run run = SimProcess::run(arguments);
    // Status 2 marks a usage error.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Nothing was written.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestSimFiles::helpDescribesTheRules()
{
    const SimProcess::Run run = SimProcess::run({u"--help"_s});
    QCOMPARE(run.status, 0);
    // Each option must appear in the help text with its argument form, along with the state file
    // names and an example USB file name.
    for (const QString& word :
         {u"--state DIR"_s, u"--udp HOST:PORT"_s, u"--pty LINKFILE"_s, u"--scale N"_s, u"--hash-sizes"_s,
          u"--fail CMD=ERRNO"_s, u"--drop CMD=COUNT"_s, u"--drop-reply CMD=COUNT"_s, u"--loss PERCENT"_s,
          u"--seed N"_s, u"--bad-xor CMD=COUNT"_s, u"--delay MS"_s, u"--quiet"_s, u"--write-usb FOLDER"_s,
          u"dl-CC-PP.bin"_s, u"up-CC.bin"_s, u"journal/"_s, u"0000001A.M98"_s})
        QVERIFY2(run.out.contains(word), qPrintable(word));
    // --version only has to exit with status 0.
    QCOMPARE(SimProcess::run({u"--version"_s}).status, 0);
}

void TestSimFiles::endsCleanlyOnSigint()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--quiet"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    // The state folder is made at start.
    QVERIFY(QDir(sim.stateDir()).exists());
    UdpPeer peer(sim.udpPort());
    // One link-test round trip (16 header bytes plus the 8-byte pattern) shows the simulator is
    // serving before the signal is sent.
    QCOMPARE(peer.exchange(request(0x30, 0, linkPattern(), 0)).size(), 24);
    // SIGINT goes straight to the child's process id.
    QCOMPARE(::kill(pid_t(sim.processId()), SIGINT), 0);
    QVERIFY(sim.waitForCleanExit());
    // With --quiet, a clean stop leaves nothing in the log.
    QCOMPARE(sim.log(), QString());
}

QTEST_GUILESS_MAIN(TestSimFiles)
#include "tst_simfiles.moc"
