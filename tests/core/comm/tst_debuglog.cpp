// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/DebugLog.h"
#include "core/comm/ReceivedBufferText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace comm;

/// debug.log and the raw display, byte for byte.
class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    void timeStamp();
    void dumpLines_data();
    void dumpLines();
    void maskedBytes();
    void entriesWithTimeStamps();
    void savedFileIsUtf8Lines();
    void savedFileHoldsTheLinesOfEveryEntry();
    void saveReplacesTheFile();
    void writtenAsItGoesHoldsTheSameText();
    void clearedWritingLeavesTheOldFile();
    void receivedBuffer_data();
    void receivedBuffer();
};

namespace {
// Every test that sets a clock returns this one instant, so each time stamp in the expected text
// is the same fixed string, here ending in 012 for 12 ms.
const QDateTime fixedTime(QDate(2024, 5, 6), QTime(7, 8, 9, 12));
}

void TestDebugLog::timeStamp()
{
    // The stamp has a blank at each end and a two-digit year, and milliseconds are zero-padded to
    // three digits, so 12 ms prints as 012 and 999 as 999.
    QCOMPARE(DebugLog::timeStamp(fixedTime), u" 24-05-06 07:08:09 012 "_s);
    QCOMPARE(DebugLog::timeStamp(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58, 999))),
             u" 31-12-31 23:59:58 999 "_s);
}

void TestDebugLog::dumpLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("nothing") << QByteArray() << QStringList{};
    // A full line is 76 characters: four blanks, eight "xx " hex cells, three more blanks as the
    // gap, eight more cells, four blanks, ';' and sixteen text characters.
    QTest::newRow("16 letters")
        << QByteArray("ABCDEFGHIJKLMNOP")
        << QStringList{u"    41 42 43 44 45 46 47 48    49 4a 4b 4c 4d 4e 4f 50     ;ABCDEFGHIJKLMNOP"_s};
    // In the text column the control bytes 00 to 0e and the blank 20 all show as blanks, so only
    // the hex cells tell them apart.
    QTest::newRow("control bytes and blank are blanks")
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e20")
        << QStringList{u"    00 01 02 03 04 05 06 07    08 09 0a 0b 0c 0d 0e 20     ;                "_s};
    // Missing bytes leave their hex cells and text positions blank, and the gap between the two
    // groups of eight is still counted, so short lines keep the full width.
    QTest::newRow("3 bytes: padded, gap kept")
        << QByteArray("abc")
        << QStringList{u"    61 62 63                                               ;abc             "_s};
    QTest::newRow("10 bytes")
        << QByteArray("0123456789")
        << QStringList{u"    30 31 32 33 34 35 36 37    38 39                       ;0123456789      "_s};
    // Seventeen bytes need two lines, with the seventeenth alone on the second. Bytes from 80 up
    // show as the character with the same code point, while 00, 01 and 03 show as blanks.
    QTest::newRow("17 bytes, high bytes")
        << QByteArray::fromHex("03ff95ff0100ff0100000000000196007e")
        << QStringList{
               u"    03 ff 95 ff 01 00 ff 01    00 00 00 00 00 01 96 00     ; \u00ff\u0095\u00ff  \u00ff       \u0096 "_s,
               u"    7e                                                     ;~               "_s};
}

void TestDebugLog::dumpLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QStringList dumped = DebugLog::dumpLines(bytes);
    QCOMPARE(dumped, lines);
    for (const QString& line : dumped)
        QCOMPARE(line.size(), 76); // every line as wide as a full one
}

void TestDebugLog::maskedBytes()
{
    // The predicate gets each byte's index in the dump. Indices 6 to 9 pass it, so those four
    // bytes print as ** in hex and * in text, across the gap between the groups.
    const QStringList lines =
        DebugLog::dumpLines(QByteArray("ABCDEFGHIJKLMNOP"), [](qsizetype i) { return i >= 6 && i < 10; });
    QCOMPARE(lines,
             QStringList{u"    41 42 43 44 45 46 ** **    ** ** 4b 4c 4d 4e 4f 50     ;ABCDEF****KLMNOP"_s});
}

void TestDebugLog::entriesWithTimeStamps()
{
    // Opened, sent, received and closed entries get a time stamp from the clock. Sent and received
    // entries state the byte count and are followed by their dump lines, while addString adds its
    // text alone with no stamp.
    DebugLog log;
    log.setClock([] { return fixedTime; });
    log.addOpened(u"/dev/ttyUSB0"_s);
    log.addSent(QByteArray("AB"));
    log.addReceived(QByteArray("C"));
    log.addString(u"Get Hash Size"_s);
    log.addClosed(u"/dev/ttyUSB0"_s);
    const QStringList expected{
        u"打开/dev/ttyUSB0 24-05-06 07:08:09 012 "_s,
        u"发送2字节数据 24-05-06 07:08:09 012 "_s,
        u"    41 42                                                  ;AB              "_s,
        u"接收到1字节数据 24-05-06 07:08:09 012 "_s,
        u"    43                                                     ;C               "_s,
        u"Get Hash Size"_s,
        u"关闭/dev/ttyUSB0 24-05-06 07:08:09 012 "_s,
    };
    QCOMPARE(log.lines(), expected);
}

void TestDebugLog::savedFileIsUtf8Lines()
{
    QTemporaryDir dir;
    DebugLog log;
    log.setClock([] { return fixedTime; });
    // The length argument keeps the single 0x03 byte, which then shows as a blank in the text
    // column.
    log.addSent(QByteArray("\x03", 1));
    const QString path = dir.filePath(u"debug.log"_s);
    QVERIFY(log.save(path).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every line, the last one included, ends with '\n', and the whole text is written as UTF-8.
    QCOMPARE(file.readAll(),
             u"发送1字节数据 24-05-06 07:08:09 012 \n"
             "    03                                                     ;                \n"_s.toUtf8());
}

void TestDebugLog::savedFileHoldsTheLinesOfEveryEntry()
{
    // The file is written without going through lines(): it must hold the same text, for
    // every byte value, hidden bytes, short last lines and every kind of entry.
    QTemporaryDir dir;
    DebugLog log;
    log.setClock([] { return fixedTime; });
    QByteArray everyByte(256, '\0');
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    log.addOpened(u"/dev/ttyUSB0"_s);
    // All 256 byte values give sixteen full lines. The 37 received bytes end in a five-byte line,
    // their hidden range 12 to 19 crosses the group gap, and addBuffer adds 56 bytes.
    log.addSent(everyByte);
    log.addReceived(everyByte.first(37), [](qsizetype i) { return i >= 12 && i < 20; });
    log.addString(u"Get Hash Size"_s);
    log.addBuffer(everyByte.sliced(200));
    log.addClosed(u"/dev/ttyUSB0"_s);
    const QString path = dir.filePath(u"debug.log"_s);
    QVERIFY(log.save(path).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), log.lines().join(u'\n') + u'\n');
}

void TestDebugLog::saveReplacesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"debug.log"_s);
    DebugLog first;
    for (int i = 0; i < 50; ++i)
        first.addString(u"old line"_s);
    QVERIFY(first.save(path).ok());
    DebugLog second;
    second.addString(u"new"_s);
    // Saving truncates the file, so none of the first log's fifty lines remain.
    QVERIFY(second.save(path).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\n"));
    // The directory does not exist, so save reports failure through ok().
    QVERIFY(!second.save(dir.filePath(u"missing/debug.log"_s)).ok());
}

namespace {

/// The entries of a job: more frames than one written piece holds, with hidden bytes.
void addJob(DebugLog& log, const std::function<void()>& afterFrame)
{
    // Each byte is i * 7 truncated to a char. At 272 bytes the frame dumps as seventeen full
    // lines.
    QByteArray frame(272, '\0');
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = char(i * 7);
    log.addOpened(u"udp 127.0.0.1:5002"_s);
    for (int block = 0; block < 300; ++block) {
        // The block number wraps past 255 when cast to char, so not every frame differs. Three
        // hundred frames make the log larger than 64 KiB.
        frame[4] = char(block);
        log.addSent(frame, [](qsizetype i) { return i >= 20 && i < 28; });
        // The callback runs between each sent frame and its reply, where the writing tests flush
        // what is pending.
        afterFrame();
        log.addReceived(frame.first(16));
    }
    log.addString(u"Get Hash Size"_s);
    log.addClosed(u"udp 127.0.0.1:5002"_s);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // QByteArray.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestDebugLog::writtenAsItGoesHoldsTheSameText()
{
    QTemporaryDir dir;
    DebugLog atOnce;
    atOnce.setClock([] { return fixedTime; });
    addJob(atOnce, [] {});
    const QString whole = dir.filePath(u"whole.log"_s);
    QVERIFY(atOnce.save(whole).ok());

    const QString path = dir.filePath(u"debug.log"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("last job\n");
    old.close();
    DebugLog asItGoes;
    asItGoes.setClock([] { return fixedTime; });
    QVERIFY(asItGoes.startWriting(path).ok());
    addJob(asItGoes, [&asItGoes] { asItGoes.writePending(); });
    // writePending does not drop entries from memory, so the log is still not empty after being
    // flushed many times.
    QVERIFY(!asItGoes.isEmpty());
    // The last job's log stays whole until this one is complete.
    QCOMPARE(readAll(path), QByteArray("last job\n"));
    // Only save puts the new text at the path, and the result matches, byte for byte, the log that
    // was saved all at once.
    QVERIFY(asItGoes.save(path).ok());
    QVERIFY(readAll(whole).size() > 64 * 1024);
    QCOMPARE(readAll(path), readAll(whole));
}

void TestDebugLog::clearedWritingLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"debug.log"_s);
    DebugLog first;
    first.addString(u"kept"_s);
    QVERIFY(first.save(path).ok());
    DebugLog second;
    QVERIFY(second.startWriting(path).ok());
    addJob(second, [&second] { second.writePending(); });
    // After clear, the old file is still intact and is the only file in the directory, so nothing
    // that writePending wrote is left behind.
    second.clear();
    QVERIFY(second.isEmpty());
    QCOMPARE(readAll(path), QByteArray("kept\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"debug.log"_s});
    QVERIFY(!second.startWriting(dir.filePath(u"missing/debug.log"_s)).ok());
}

void TestDebugLog::receivedBuffer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("readPos");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("full line")
        << QByteArray("ABCDEFGHIJKLMNOP") << 0x40000u
        << QStringList{u"0004-0000  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50   ;ABCDEFGHIJKLMNOP"_s};
    // Each line's address is readPos plus sixteen per line, printed as high and low 16-bit halves.
    // For example, 0x0100FFFF + 16 gives 0x0101000F, so the address carries into the high half. A
    // short last line pads its hex cells but not its text.
    QTest::newRow("short line, address carries")
        << QByteArray("0123456789abcdefXY ") << 0x0100FFFFu
        << QStringList{u"0100-ffff  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   ;0123456789abcdef"_s,
                       u"0101-000f  58 59 20                                           ;XY "_s};
}

void TestDebugLog::receivedBuffer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, readPos);
    QFETCH(QStringList, lines);
    QCOMPARE(formatReceivedBuffer(bytes, readPos), lines);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
