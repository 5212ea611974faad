// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyClient.h"
#include "SimProcess.h"
#include "SimTestFrames.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace simtest;

/// scaledesk-sim over its pseudo-terminal: the serial framing with check bytes, checked
/// with raw bytes written to and read from the slave device.
class TestSimPty : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linkFileNamesTheDevice();
    void linkTestReplyCarriesCheckByte();
    void requestWithWrongCheckByteIsIgnored();
    void noiseAndSplitWritesAreHandled_data();
    void noiseAndSplitWritesAreHandled();
    void downloadAndUploadOnTheLine();
    void speedChangeIsOnlyRecorded();
    void lineSurvivesClientsComingAndGoing();
    void udpAndPtyServeTheSameScale();

private:
    // Created again in each init(), so every test gets a fresh simulator process.
    std::unique_ptr<SimProcess> m_sim;
    // The client end of the pseudo-terminal, opened on the slave device path the simulator
    // reports.
    PtyClient m_line;
    // One temporary folder serves the whole test object, so every test reuses the same link file
    // path; this is why cleanup checks that the file is gone.
    QTemporaryDir m_dir;
};

void TestSimPty::init()
{
    QStringList arguments{u"--pty"_s, m_dir.filePath(u"link"_s)};
    // Only this test also opens a UDP endpoint, so both transports run in one process.
    if (QByteArray(QTest::currentTestFunction()) == "udpAndPtyServeTheSameScale")
        arguments += QStringList{u"--udp"_s, u"127.0.0.1:0"_s};
    m_sim = std::make_unique<SimProcess>(arguments);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorText()));
    QVERIFY(m_sim->ptyPath().startsWith(u"/dev/"_s));
    QVERIFY(m_line.open(m_sim->ptyPath()));
}

void TestSimPty::cleanup()
{
    m_line.close();
    QVERIFY(m_sim->stop());
    // The link file goes with the simulator.
    QVERIFY(!QFile::exists(m_dir.filePath(u"link"_s)));
    m_sim.reset();
}

void TestSimPty::linkFileNamesTheDevice()
{
    QFile link(m_dir.filePath(u"link"_s));
    QVERIFY(link.open(QIODevice::ReadOnly));
    // The link file holds just the device path, with no trailing newline.
    QCOMPARE(QString::fromLocal8Bit(link.readAll()), m_sim->ptyPath());
}

void TestSimPty::linkTestReplyCarriesCheckByte()
{
    // A serial request is the UDP request plus one check byte, the XOR of the payload:
    // 01^02^04^...^80 = FF.
    const QByteArray request = QByteArray::fromHex("03ff30000000ff00000000000800 3b00 0102040810204080 ff");
    QCOMPARE(request, serialRequest(0x30, 0, linkPattern(), 0x00));
    QVERIFY(m_line.write(request));
    // The reply turns byte 3 from 00 into FF, which changes the header XOR from 3B to C4 (3B ^
    // FF). It ends with the same check byte FF because the pattern comes back unchanged.
    QCOMPARE(m_line.readFrame().toHex(' '),
             QByteArray::fromHex("03ff30ff0000ff00000000000800c400 0102040810204080 ff").toHex(' '));
}

void TestSimPty::requestWithWrongCheckByteIsIgnored()
{
    QByteArray damaged = serialRequest(0x30, 0, "damaged", 0);
    // Flipping bit 0x40 of the last byte spoils only the check byte and leaves the header valid.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x40);
    // Both frames go out in one write, so the reader must discard the damaged frame and still find
    // the good one right after it.
    QVERIFY(m_line.write(damaged + serialRequest(0x30, 0, "good", 0)));
    const QByteArray reply = m_line.readFrame();
    QCOMPARE(reply.mid(16, 4), QByteArray("good"));
    // The reply's check byte is the XOR of its four payload bytes.
    QCOMPARE(quint8(reply.back()), xorOf("good", 0, 4));
    QVERIFY(m_sim->log().contains(u"wrong check byte"_s));
}

void TestSimPty::noiseAndSplitWritesAreHandled_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("chunk");
    // Each row gives the bytes written before a valid request and the size of each write; 4096
    // sends everything at once.
    QTest::newRow("noise before the start byte") << QByteArray::fromHex("0017ff80") << 4096;
    // A stray 03 means the real frame begins one byte after a false start.
    QTest::newRow("a lone start byte") << QByteArray::fromHex("03") << 4096;
    QTest::newRow("a start byte and a bad header") << QByteArray::fromHex("03ff3000") << 4096;
    QTest::newRow("one byte at a time") << QByteArray() << 1;
    // Chunks of 7 bytes split both the header and the payload across writes.
    QTest::newRow("seven bytes at a time") << QByteArray::fromHex("00") << 7;
}

void TestSimPty::noiseAndSplitWritesAreHandled()
{
    QFETCH(QByteArray, before);
    QFETCH(int, chunk);
    const QByteArray bytes = before + serialRequest(0x30, 0, linkPattern(), 0);
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        QVERIFY(m_line.write(bytes.mid(at, chunk)));
    // Whatever came before, the reply must echo the 8-byte pattern.
    QCOMPARE(m_line.readFrame().mid(16, 8), linkPattern());
}

void TestSimPty::downloadAndUploadOnTheLine()
{
    const QByteArray data = counting(257, 3);
    // Block 1 (P1 FF000001) carries the first 256 bytes; the second request carries the last byte
    // as block 2.
    QVERIFY(m_line.write(serialRequest(0x0E, 0xFF000001, data.left(256))));
    // An acknowledgement has no payload and so no check byte.
    QCOMPARE(m_line.read(16).toHex(), QByteArray("03ff0eff0100ffff000000000000"
                                                 "0c00"));
    // The acknowledgement's XOR moves from 0C to 0F because only byte 4 changes, from 01 to 02.
    QVERIFY(m_line.write(serialRequest(0x0E, 0xFF000002, data.mid(256))));
    QCOMPARE(m_line.read(16).toHex(), QByteArray("03ff0eff0200ffff000000000000"
                                                 "0f00"));
    // The stored file joins both blocks in order.
    QCOMPARE(m_sim->readFile(u"dl-0E-FF.bin"_s), data);

    QVERIFY(m_line.write(serialRequest(0x95, 0x01000001, {}, 0)));
    // A full upload frame is 16 header bytes, 256 payload bytes and one check byte, 273 bytes in
    // all.
    const QByteArray first = m_line.read(16 + 256 + 1);
    // Length bytes 12-13 read 00 01, which is 256 with the least significant byte first.
    QCOMPARE(first.left(16).toHex(), QByteArray("03ff95ff0100ff01000000000001"
                                                "6800"));
    QCOMPARE(first.mid(16, 256), data.left(256));
    QCOMPARE(quint8(first[272]), xorOf(data, 0, 256));
    QVERIFY(m_line.write(serialRequest(0x95, 0x01000002, {}, 0)));
    // With one payload byte, the check byte equals that byte, so the same hex appears twice.
    const QByteArray second = m_line.read(16 + 1 + 1);
    QCOMPARE(second.toHex(), QByteArray("03ff95ff0200ff01000000000100"
                                        "6b00") +
                                 data.mid(256).toHex() + data.mid(256).toHex());
    // Block 3 is empty and ends the table; with no payload, no check byte follows.
    QVERIFY(m_line.write(serialRequest(0x95, 0x01000003, {}, 0)));
    QCOMPARE(m_line.read(16).toHex(), QByteArray("03ff95ff0300ff01000000000000"
                                                 "6b00"));
}

void TestSimPty::speedChangeIsOnlyRecorded()
{
    // Speed code 4 goes in P1, with no payload.
    QVERIFY(m_line.write(serialRequest(0x31, 4)));
    QCOMPARE(m_line.read(16).toHex(), QByteArray("03ff31ff0400ff00000000000000"
                                                 "c900"));
    // The code is only written to baud.txt, and the next request at the unchanged line settings is
    // still answered.
    QCOMPARE(m_sim->readFile(u"baud.txt"_s), QByteArray("4"));
    // The line goes on as before.
    QVERIFY(m_line.write(serialRequest(0x30, 0, linkPattern(), 0)));
    QCOMPARE(m_line.readFrame().mid(16, 8), linkPattern());
}

void TestSimPty::lineSurvivesClientsComingAndGoing()
{
    for (int round = 0; round < 3; ++round) {
        // Each round sends its own number as the payload, so a reply left over from an earlier
        // round would not match.
        QVERIFY(m_line.write(serialRequest(0x30, 0, QByteArray::number(round), 0)));
        QCOMPARE(m_line.readFrame().mid(16, 1), QByteArray::number(round));
        m_line.close();
        // Reopening the same path shows the device stays usable after a client closes it.
        QVERIFY(m_line.open(m_sim->ptyPath()));
    }
}

void TestSimPty::udpAndPtyServeTheSameScale()
{
    UdpPeer peer(m_sim->udpPort());
    // A download acknowledged over UDP (16 bytes) is read back over the pty, which shows that both
    // transports share one state.
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, "via udp")).size(), 16);
    QVERIFY(m_line.write(serialRequest(0x95, 0x01000001, {}, 0)));
    QCOMPARE(m_line.readFrame().mid(16, 7), QByteArray("via udp"));
}

QTEST_GUILESS_MAIN(TestSimPty)
#include "tst_simpty.moc"
