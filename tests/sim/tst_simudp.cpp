// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimProcess.h"
#include "SimTestFrames.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace simtest;

/// scaledesk-sim over UDP: a real simulator process and raw datagrams, checked against
/// the bytes a scale sends.
class TestSimUdp : public QObject
{
    Q_OBJECT

private slots:
    void linkTestEchoesThePattern();
    void downloadIsStoredAndServedBack_data();
    void downloadIsStoredAndServedBack();
    void tableOfExactlyOneBlockEndsWithEmptyBlock();
    void upFileIsServedInsteadOfTheDownload();
    void blockZeroIsServedAsTheFirst();
    void storageFailureIsAnErrorReply();
    void reportsComeFromUpFiles();
    void hashBlocksLeftOutReadAsErased();
    void eraseRemovesThePluTablesAndCountIsStored();
    void pluCommandCanBeChanged();
    void hashSizes_data();
    void hashSizes();
    void speedChangeIsRecorded();
    void failGivesErrorReplyAndStoresNothing_data();
    void failGivesErrorReplyAndStoresNothing();
    void dropIgnoresTheFirstRequests();
    void dropAllIgnoresEveryCommand();
    void dropAfterSkipIgnoresLaterRequests();
    void dropReplyCarriesOutTheRequest();
    void lossIsRepeatableWithItsSeed();
    void badXorSpoilsTheFirstReplies();
    void delayedRepliesKeepTheirOrder();
    void datagramsThatAreNotRequestsAreIgnored();
    void journalIndexAndEntries();
    void journalEntryOfExactlyOneFrame();
    void secondSimulatorOnTheSamePortFails();

private:
    // The first 16 bytes of a reply, its header.
    static QByteArray header(const QByteArray& reply) { return reply.left(16); }
};

void TestSimUdp::linkTestEchoesThePattern()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());

    // Over UDP a request has no trailing check byte. Bytes 12-13 give the 8-byte length and byte
    // 14 the header XOR, 3B.
    const QByteArray request = QByteArray::fromHex("03ff30000000ff00000000000800 3b00 0102040810204080");
    QCOMPARE(request, simtest::request(0x30, 0, linkPattern(), 0x00));
    // Only byte 3 changes, from 00 to FF, and with it the header XOR, from 3B to C4.
    QCOMPARE(peer.exchange(request).toHex(' '),
             QByteArray::fromHex("03ff30ff0000ff00000000000800c400 0102040810204080").toHex(' '));
    QVERIFY(sim.stop());
}

void TestSimUdp::downloadIsStoredAndServedBack_data()
{
    // Each row pairs a download command and P1 with the state file they fill, and with the upload
    // command and P1 that read it back.
    QTest::addColumn<int>("download");
    QTest::addColumn<quint32>("downloadP1");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("upload");
    QTest::addColumn<quint32>("uploadP1");

    // The file name is dl- followed by the command and the top byte of P1, each as two hex digits:
    // 0E with FF000001 gives dl-0E-FF.bin.
    QTest::newRow("clerks") << 0x0E << 0xFF000001u << u"dl-0E-FF.bin"_s << 0x95 << 0x01000001u;
    QTest::newRow("PLU table") << 0x0C << 0x01000001u << u"dl-0C-01.bin"_s << 0x82 << 0x01000001u;
    QTest::newRow("PLU stock") << 0x0C << 0x02000001u << u"dl-0C-02.bin"_s << 0x82 << 0x02000001u;
    QTest::newRow("parameters part 3") << 0x00 << 0x03000001u << u"dl-00-03.bin"_s << 0x81 << 0x03000001u;
    // The upload P1 need not match the download's: departments go down with part FF and come back
    // with part 01.
    QTest::newRow("departments") << 0x0F << 0xFF000001u << u"dl-0F-FF.bin"_s << 0x83 << 0x01000001u;
    QTest::newRow("divisions") << 0x0D << 0xFF000001u << u"dl-0D-FF.bin"_s << 0x91 << 0x01000001u;
    QTest::newRow("period discounts") << 0x13 << 0xFF000001u << u"dl-13-FF.bin"_s << 0x93 << 0x01000001u;
    QTest::newRow("promoters") << 0x10 << 0xFF000001u << u"dl-10-FF.bin"_s << 0x96 << 0x01000001u;
    QTest::newRow("keypad") << 0x17 << 0xFF000001u << u"dl-17-FF.bin"_s << 0x97 << 0x01000001u;
    QTest::newRow("defaults 1") << 0x40 << 0xFF000001u << u"dl-40-FF.bin"_s << 0xB0 << 0x01000001u;
    QTest::newRow("defaults 2") << 0x41 << 0xFF000001u << u"dl-41-FF.bin"_s << 0xB1 << 0x01000001u;
}

void TestSimUdp::downloadIsStoredAndServedBack()
{
    QFETCH(int, download);
    QFETCH(quint32, downloadP1);
    QFETCH(QString, file);
    QFETCH(int, upload);
    QFETCH(quint32, uploadP1);

    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // 257 bytes force a second block of one byte.
    const QByteArray data = counting(257, 7);

    // 257 bytes go down in blocks of 256 and 1 bytes, each acknowledged without payload.
    for (quint32 block = 0; block < 2; ++block) {
        // P1's low byte numbers the blocks from 1, so adding the loop index gives 01, then 02.
        const QByteArray ack =
            peer.exchange(request(quint8(download), downloadP1 + block, data.mid(block * 256, 256)));
        QCOMPARE(ack.size(), 16);
        QCOMPARE(quint8(ack[2]), quint8(download));
        // Byte 3 is FF in a good reply; error replies put FF in byte 2 instead.
        QCOMPARE(quint8(ack[3]), quint8(0xFF));
        // Byte 4 echoes the block number, and byte 7 echoes the top byte of P1.
        QCOMPARE(quint8(ack[4]), quint8(block + 1));
        QCOMPARE(quint8(ack[5]), quint8(0));
        QCOMPARE(quint8(ack[7]), quint8(downloadP1 >> 24));
        QCOMPARE(quint8(ack[14]), xorOf(ack, 0, 14));
        QCOMPARE(quint8(ack[15]), quint8(0));
    }
    QCOMPARE(sim.readFile(file), data);

    // The upload gives them back in blocks of 256 and 1 bytes, then an empty block.
    const QByteArray first = peer.exchange(request(quint8(upload), uploadP1, {}, 0x00));
    const QByteArray second = peer.exchange(request(quint8(upload), uploadP1 + 1, {}, 0x00));
    const QByteArray third = peer.exchange(request(quint8(upload), uploadP1 + 2, {}, 0x00));
    QCOMPARE(first.size(), 16 + 256);
    QCOMPARE(second.size(), 16 + 1);
    // The third reply is the empty block that ends the table.
    QCOMPARE(third.size(), 16);
    QCOMPARE(first.mid(16) + second.mid(16), data);
    for (const QByteArray& reply : {first, second, third}) {
        QCOMPARE(quint8(reply[0]), quint8(0x03));
        QCOMPARE(quint8(reply[1]), quint8(0xFF));
        QCOMPARE(quint8(reply[2]), quint8(upload));
        QCOMPARE(quint8(reply[3]), quint8(0xFF));
        QCOMPARE(quint8(reply[7]), quint8(uploadP1 >> 24));
        QCOMPARE(quint8(reply[14]), xorOf(reply, 0, 14));
        QCOMPARE(quint8(reply[15]), quint8(0));
    }
    QCOMPARE(quint8(first[4]), quint8(1));
    QCOMPARE(quint8(second[4]), quint8(2));
    QCOMPARE(quint8(third[4]), quint8(3));
    // Length bytes 12-13, least significant first: 00 01 is 256 and 01 00 is 1.
    QCOMPARE(quint8(first[12]) | quint8(first[13]) << 8, 256);
    QCOMPARE(quint8(second[12]) | quint8(second[13]) << 8, 1);

    if (upload == 0x95) {
        // One table with every header byte written out.
        QCOMPARE(header(first).toHex(), QByteArray("03ff95ff0100ff01000000000001"
                                                   "6800"));
        // Block 1 with length 256 gives XOR 68. Block 2 with length 1 adds the bits 02 and 01,
        // giving 6B. Block 3 with length 0 adds 03, also giving 6B.
        QCOMPARE(header(second).toHex(), QByteArray("03ff95ff0200ff01000000000100"
                                                    "6b00"));
        QCOMPARE(header(third).toHex(), QByteArray("03ff95ff0300ff01000000000000"
                                                   "6b00"));
    }
    QVERIFY(sim.stop());
}

void TestSimUdp::tableOfExactlyOneBlockEndsWithEmptyBlock()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // 256 bytes fill block 1 exactly.
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, counting(256))).size(), 16);
    QCOMPARE(peer.exchange(request(0x95, 0x01000001, {}, 0)).size(), 16 + 256);
    const QByteArray after = peer.exchange(request(0x95, 0x01000002, {}, 0));
    // So block 2 comes back empty to end the table: length 00 00, and XOR 6A (68 ^ 02).
    QCOMPARE(after.toHex(), QByteArray("03ff95ff0200ff01000000000000"
                                       "6a00"));
    // A table never downloaded is one empty block.
    QCOMPARE(peer.exchange(request(0x96, 0x01000001, {}, 0)).size(), 16);
    QVERIFY(sim.stop());
}

void TestSimUdp::upFileIsServedInsteadOfTheDownload()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, counting(10))).size(), 16);
    // Although written after the download, up-95.bin wins: the upload returns its bytes, not the
    // 10 downloaded ones.
    QVERIFY(sim.putFile(u"up-95.bin"_s, "from the up file"));
    QCOMPARE(peer.exchange(request(0x95, 0x01000001, {}, 0)).mid(16), QByteArray("from the up file"));
    QVERIFY(sim.stop());
}

void TestSimUdp::blockZeroIsServedAsTheFirst()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    // Written before start, so the file is in place for the first request.
    QVERIFY(sim.putFile(u"up-8A.bin"_s, counting(300)));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // The reply keeps block number 0, which tells the manager that no block follows.
    const QByteArray reply = peer.exchange(request(0x8A, 0x01000000, {}, 0));
    // Only the first 256 of the file's 300 bytes are sent, with length 00 01 in bytes 12-13.
    QCOMPARE(reply.left(16).toHex(), QByteArray("03ff8aff0000ff01000000000001"
                                                "7600"));
    QCOMPARE(reply.mid(16), counting(256));
    QVERIFY(sim.stop());
}

void TestSimUdp::storageFailureIsAnErrorReply()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    // A folder where the clerk table should go: the scale cannot store it.
    QVERIFY(sim.putFile(u"dl-0E-FF.bin/blocker"_s, "x"));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    const QByteArray reply = peer.exchange(request(0x0E, 0xFF000001, counting(4)));
    // An error reply puts FF in byte 2 and the error number in byte 3, here EE; the block and P1
    // bytes are echoed.
    QCOMPARE(reply.toHex(), QByteArray("03ffffee0100ffff000000000000"
                                       "ec00"));
    QVERIFY(sim.stop());
}

void TestSimUdp::reportsComeFromUpFiles()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY(sim.putFile(u"up-84.bin"_s, counting(304, 1)));
    QVERIFY(sim.putFile(u"up-85.bin"_s, counting(304, 2)));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());

    // The daily report: 256 and 48 payload bytes.
    const QByteArray first = peer.exchange(request(0x84, 0x01000001, {}, 0));
    const QByteArray second = peer.exchange(request(0x84, 0x01000002, {}, 0));
    QCOMPARE(first.size(), 16 + 256);
    // 48 is what remains of 304 after 256.
    QCOMPARE(second.size(), 16 + 48);
    QCOMPARE(first.mid(16) + second.mid(16), counting(304, 1));

    // A report without a file is one empty reply.
    const QByteArray clerk = peer.exchange(request(0x86, 0x01000001, {}, 0));
    QCOMPARE(clerk.toHex(), QByteArray("03ff86ff0100ff01000000000000"
                                       "7a00"));

    // The clearing daily report is served and logged once per request.
    QCOMPARE(peer.exchange(request(0x85, 0x01000001, {}, 0)).mid(16), counting(256, 2));
    QCOMPARE(peer.exchange(request(0x85, 0x01000002, {}, 0)).size(), 16 + 48);
    // Two block requests for the clearing report leave one line in clear.log, ending with the
    // command 85.
    QCOMPARE(sim.readFile(u"clear.log"_s).count('\n'), 1);
    QVERIFY(sim.readFile(u"clear.log"_s).endsWith(" 85\n"));
    QVERIFY(sim.stop());
}

void TestSimUdp::hashBlocksLeftOutReadAsErased()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // Blocks 1 and 3 of the barcode hash table; block 2 was empty and not sent.
    QCOMPARE(peer.exchange(request(0x0C, 0x03000001, counting(256))).size(), 16);
    QCOMPARE(peer.exchange(request(0x0C, 0x03000003, counting(256, 9))).size(), 16);
    // The missing block 2 is filled with 256 bytes of FF, so block 3 lands at offset 512.
    QCOMPARE(sim.readFile(u"dl-0C-03.bin"_s), counting(256) + QByteArray(256, char(0xFF)) + counting(256, 9));
    // A new download starts the file afresh.
    QCOMPARE(peer.exchange(request(0x0C, 0x03000001, counting(3))).size(), 16);
    // Block 1 again starts the file over, so only the 3 new bytes remain.
    QCOMPARE(sim.readFile(u"dl-0C-03.bin"_s), counting(3));
    QVERIFY(sim.stop());
}

void TestSimUdp::eraseRemovesThePluTablesAndCountIsStored()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // Parts 1 to 4 of command 0C (P1 = part << 24 | 1) each get one 64-byte block. The clerk table
    // 0E is stored too, to show it survives the erase.
    for (quint32 part = 1; part <= 4; ++part)
        QCOMPARE(peer.exchange(request(0x0C, (part << 24) | 1, counting(64))).size(), 16);
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, counting(64))).size(), 16);
    QVERIFY(QFile::exists(sim.statePath(u"dl-0C-01.bin"_s)));

    // Erase is command 0A with P1 FFFFFFFF and no payload; its reply echoes all four P1 bytes.
    QCOMPARE(peer.exchange(request(0x0A, 0xFFFFFFFF)).toHex(), QByteArray("03ff0affffffffff000000000000"
                                                                          "0900"));
    // Each erase appends one line to erase.log.
    QCOMPARE(sim.readFile(u"erase.log"_s).count('\n'), 1);
    for (const QString& name : {u"dl-0C-01.bin"_s, u"dl-0C-02.bin"_s, u"dl-0C-03.bin"_s, u"dl-0C-04.bin"_s})
        QVERIFY2(!QFile::exists(sim.statePath(name)), qPrintable(name));
    QVERIFY(QFile::exists(sim.statePath(u"dl-0E-FF.bin"_s)));
    // The PLU table is gone for the upload too.
    QCOMPARE(peer.exchange(request(0x82, 0x01000001, {}, 0)).size(), 16);

    // The PLU count, most significant byte first; acknowledged with block 0 and part 05.
    const QByteArray ack = peer.exchange(request(0x0B, 0x05000000, QByteArray::fromHex("00000102")));
    // The bytes 00 00 01 02, read most significant first, are 258, which is stored as decimal
    // text.
    QCOMPARE(ack.toHex(), QByteArray("03ff0bff0000ff05000000000000"
                                     "f200"));
    QCOMPARE(sim.readFile(u"plu-count.txt"_s), QByteArray("258"));

    // A second erase, with nothing left to remove, still replies and still adds a line.
    QCOMPARE(peer.exchange(request(0x0A, 0xFFFFFFFF)).size(), 16);
    QCOMPARE(sim.readFile(u"erase.log"_s).count('\n'), 2);
    QVERIFY(sim.stop());
}

void TestSimUdp::pluCommandCanBeChanged()
{
    // $0D names command 0D in hex, the same spelling the --fail rules accept.
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--plu-command"_s, u"$0D"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // With 0D as the PLU command, erase removes the 0D file below and keeps the 0C one.
    QCOMPARE(peer.exchange(request(0x0D, 0x02000001, counting(8))).size(), 16);
    QCOMPARE(peer.exchange(request(0x0C, 0x02000001, counting(8))).size(), 16);
    QCOMPARE(peer.exchange(request(0x82, 0x02000001, {}, 0)).mid(16), counting(8));
    QCOMPARE(peer.exchange(request(0x0A, 0xFFFFFFFF)).size(), 16);
    QVERIFY(!QFile::exists(sim.statePath(u"dl-0D-02.bin"_s)));
    QVERIFY(QFile::exists(sim.statePath(u"dl-0C-02.bin"_s)));
    QVERIFY(sim.stop());
}

void TestSimUdp::hashSizes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("payload");
    // The payload is three 32-bit words, least significant byte first: 0, then the two sizes. By
    // default both sizes are 1000 (E8 03 00 00).
    QTest::newRow("default") << QStringList{}
                             << QByteArray::fromHex("00000000"
                                                    "e8030000"
                                                    "e8030000");
    // 70000 is 0x11170, so its bytes are 70 11 01 00.
    QTest::newRow("given") << QStringList{u"--hash-sizes"_s, u"12,70000"_s}
                           << QByteArray::fromHex("00000000"
                                                  "0c000000"
                                                  "70110100");
}

void TestSimUdp::hashSizes()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, payload);
    SimProcess sim(QStringList{u"--udp"_s, u"127.0.0.1:0"_s} + options);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // P1 06FFFFFF asks for part 6. The reply keeps FF in bytes 4-6 and 06 in byte 7, and carries
    // 12 payload bytes (0C 00).
    const QByteArray reply = peer.exchange(request(0x0B, 0x06FFFFFF, {}, 0));
    QCOMPARE(reply.left(16).toHex(), QByteArray("03ff0bffffffff06000000000c00"
                                                "fd00"));
    QCOMPARE(reply.mid(16).toHex(), payload.toHex());
    QVERIFY(sim.stop());
}

void TestSimUdp::speedChangeIsRecorded()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    QCOMPARE(peer.exchange(request(0x31, 4)).toHex(), QByteArray("03ff31ff0400ff00000000000000"
                                                                 "c900"));
    // The code is stored as decimal text and replaced on every change, so 0 overwrites 4.
    QCOMPARE(sim.readFile(u"baud.txt"_s), QByteArray("4"));
    QCOMPARE(peer.exchange(request(0x31, 0)).size(), 16);
    QCOMPARE(sim.readFile(u"baud.txt"_s), QByteArray("0"));
    QVERIFY(sim.stop());
}

void TestSimUdp::failGivesErrorReplyAndStoresNothing_data()
{
    QTest::addColumn<QString>("rule");
    // The rows show the accepted spellings of CMD=ERRNO: plain hex, a $ prefix, a lower-case 0x
    // prefix, and ALL for every command.
    QTest::newRow("plain") << u"0E=0A"_s;
    QTest::newRow("dollar") << u"$0E=$0A"_s;
    QTest::newRow("0x") << u"0x0e=0x0a"_s;
    QTest::newRow("all") << u"ALL=0A"_s;
}

void TestSimUdp::failGivesErrorReplyAndStoresNothing()
{
    QFETCH(QString, rule);
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--fail"_s, rule});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // The reply has FF in byte 2 and the rule's error number 0A in byte 3.
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, counting(20))).toHex(),
             QByteArray("03ffff0a0100ffff000000000000"
                        "0800"));
    QVERIFY(!QFile::exists(sim.statePath(u"dl-0E-FF.bin"_s)));
    // Every request with that command fails, not only the first.
    QCOMPARE(quint8(peer.exchange(request(0x0E, 0xFF000001, counting(20)))[3]), quint8(0x0A));
    // A rule naming only 0E leaves the link test answered normally; under ALL it would fail too.
    if (!rule.startsWith(u"ALL"_s))
        QCOMPARE(peer.exchange(request(0x30, 0, linkPattern(), 0)).size(), 24);
    QVERIFY(sim.stop());
}

void TestSimUdp::dropIgnoresTheFirstRequests()
{
    // 30=2 ignores the first two requests of command 30.
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--drop"_s, u"30=2"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // Three tries with different payloads: only the third is answered, so the first reply
    // that arrives echoes it.
    peer.send(request(0x30, 0, "first", 0));
    peer.send(request(0x30, 0, "second", 0));
    peer.send(request(0x30, 0, "third", 0));
    // Receiving "third" first shows the two earlier datagrams got no reply at all.
    QCOMPARE(peer.receive().mid(16), QByteArray("third"));
    QCOMPARE(peer.exchange(request(0x30, 0, "fourth", 0)).mid(16), QByteArray("fourth"));
    QVERIFY(sim.stop());
    // Each ignored request leaves one "dropped" line, counted once the process has stopped.
    QCOMPARE(sim.log().count(u"dropped"_s), 2);
}

void TestSimUdp::dropAllIgnoresEveryCommand()
{
    // All commands share the count for ALL: one 0E request and one 30 request use it up, and the
    // second 30 request is answered.
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--drop"_s, u"ALL=2"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    peer.send(request(0x0E, 0xFF000001, "dropped"));
    peer.send(request(0x30, 0, "dropped", 0));
    peer.send(request(0x30, 0, "answered", 0));
    QCOMPARE(peer.receive().mid(16), QByteArray("answered"));
    // A dropped download stores nothing.
    QVERIFY(!QFile::exists(sim.statePath(u"dl-0E-FF.bin"_s)));
    QVERIFY(sim.stop());
}

void TestSimUdp::dropAfterSkipIgnoresLaterRequests()
{
    // Two blocks of a download pass, the third is ignored, the fourth is stored.
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--drop"_s, u"0E=1@2"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, counting(256))).size(), 16);
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000002, counting(256))).size(), 16);
    // This block of x bytes is the dropped one, and its content must not reach the file.
    peer.send(request(0x0E, 0xFF000003, QByteArray(256, 'x')));
    // The resent block 3 is acknowledged with 03 00 in bytes 4-5.
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000003, counting(256))).mid(4, 2), QByteArray("\x03\x00", 2));
    QVERIFY(sim.stop());
    QCOMPARE(sim.log().count(u"dropped"_s), 1);
    QCOMPARE(sim.readFile(u"dl-0E-FF.bin"_s), counting(256) + counting(256) + counting(256));
}

void TestSimUdp::dropReplyCarriesOutTheRequest()
{
    // 0E=1@1 passes one request, then carries out the next but throws its reply away.
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--drop-reply"_s, u"0E=1@1"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000001, counting(256))).size(), 16);
    // The second block is stored, but its acknowledgement never comes ...
    peer.send(request(0x0E, 0xFF000002, counting(10)));
    // With no reply to wait for, the test polls the file for up to 10 seconds until it reaches 256
    // + 10 = 266 bytes.
    QVERIFY(QTest::qWaitFor([&] { return sim.readFile(u"dl-0E-FF.bin"_s).size() == 266; }, 10000));
    // ... so the next reply that arrives is the one to the block sent again.
    QCOMPARE(peer.exchange(request(0x0E, 0xFF000002, counting(10))).mid(4, 2), QByteArray("\x02\x00", 2));
    QVERIFY(sim.stop());
    QCOMPARE(sim.log().count(u"(reply lost)"_s), 1);
    // The resent block 2 is written again at offset 256, not appended, so the file stays at 266
    // bytes.
    QCOMPARE(sim.readFile(u"dl-0E-FF.bin"_s), counting(256) + counting(10));
}

void TestSimUdp::lossIsRepeatableWithItsSeed()
{
    // The same seed loses the same datagrams: a run that loses some can be repeated.
    QList<QStringList> runs;
    for (int run = 0; run < 2; ++run) {
        // Both runs use the same arguments: 30 percent loss with seed 7.
        SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--loss"_s, u"30"_s, u"--seed"_s, u"7"_s});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        UdpPeer peer(sim.udpPort());
        for (int i = 0; i < 20; ++i)
            peer.send(request(0x30, 0, QByteArray::number(i), 0));
        // Each datagram logs one "udp: $30" line, whether it was answered, dropped or lost its
        // reply, so 20 lines mean all of them were handled.
        QVERIFY(QTest::qWaitFor([&] { return sim.log().count(u"udp: $30"_s) == 20; }, 10000));
        QVERIFY(sim.stop());
        QStringList outcomes;
        for (const QString& line : sim.log().split(u'\n')) {
            if (line.startsWith(u"udp: $30"_s))
                outcomes << line;
        }
        runs << outcomes;
    }
    // The outcome lines of the two runs must match line for line.
    QCOMPARE(runs[0], runs[1]);
    const QString log = runs[0].join(u'\n');
    QVERIFY(log.contains(u"dropped"_s));
    QVERIFY(log.contains(u"(reply lost)"_s));
    // At least one datagram was answered, so the loss was not total.
    QVERIFY(runs[0].size() > log.count(u"dropped"_s) + log.count(u"(reply lost)"_s));
}

void TestSimUdp::badXorSpoilsTheFirstReplies()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--bad-xor"_s, u"0E=1"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    const QByteArray spoiled = peer.exchange(request(0x0E, 0xFF000001, counting(5)));
    QCOMPARE(spoiled.size(), 16);
    // Only byte 14 is spoiled; the reply keeps its normal 16-byte size.
    QVERIFY(quint8(spoiled[14]) != xorOf(spoiled, 0, 14));
    // The request itself took effect.
    QCOMPARE(sim.readFile(u"dl-0E-FF.bin"_s), counting(5));
    const QByteArray good = peer.exchange(request(0x0E, 0xFF000001, counting(5)));
    // The second, identical request gets a correct header, so a count of 1 spoils exactly one
    // reply.
    QCOMPARE(good.toHex(), QByteArray("03ff0eff0100ffff000000000000"
                                      "0c00"));
    // Other commands are not touched.
    const QByteArray link = peer.exchange(request(0x30, 0, linkPattern(), 0));
    QCOMPARE(quint8(link[14]), xorOf(link, 0, 14));
    QVERIFY(sim.stop());
}

void TestSimUdp::delayedRepliesKeepTheirOrder()
{
    // Each reply is held back 50 ms.
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s, u"--delay"_s, u"50"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // All five requests go out before any reply is read, so the delays overlap and the replies
    // must still arrive in order.
    for (int i = 0; i < 5; ++i)
        peer.send(request(0x30, 0, QByteArray::number(i), 0));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(peer.receive().mid(16), QByteArray::number(i));
    QVERIFY(sim.stop());
}

void TestSimUdp::datagramsThatAreNotRequestsAreIgnored()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // Each bad datagram breaks one rule: 15 bytes are fewer than a header, the XOR is off by one
    // bit, the start byte is 02 rather than 03, and the payload is one byte shorter than its
    // length says.
    QByteArray badXor = request(0x30, 0, "bad xor", 0);
    badXor[14] = char(badXor[14] ^ 0x01);
    QByteArray badStart = request(0x30, 0, "bad start", 0);
    badStart[0] = 0x02;
    peer.send(request(0x30, 0, "short", 0).left(15));
    peer.send(badXor);
    peer.send(badStart);
    peer.send(request(0x30, 0, "payload cut", 0).chopped(1));
    // Bytes after the stated payload length are ignored, so this request is valid and is the only
    // one answered.
    peer.send(request(0x30, 0, "good", 0) + "trailing bytes are ignored");
    QCOMPARE(peer.receive().mid(16), QByteArray("good"));
    QVERIFY(sim.stop());
}

void TestSimUdp::journalIndexAndEntries()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    // Entry 5: a header whose transaction number says otherwise, and 8 items; entry 7: a
    // header only; entry 6 is missing.
    const QByteArray header5 = counting(8) + QByteArray::fromHex("aaaaaaaa") + counting(52, 100);
    const QByteArray items5 = counting(8 * 32, 200);
    QVERIFY(sim.putFile(u"journal/00000005.bin"_s, header5 + items5));
    QVERIFY(sim.putFile(u"journal/00000007.bin"_s, counting(64, 50)));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());

    // The index payload is the first entry, 5, and one past the last, 8, most significant byte
    // first; the gap at 6 does not change it.
    QCOMPARE(peer.exchange(request(0x98, 0x01000001, {}, 0)).toHex(),
             QByteArray("03ff98ff0100ff01000000000800"
                        "6c00"
                        "00000005"
                        "00000008"));
    // Block 2 of the index is empty and ends it.
    QCOMPARE(peer.exchange(request(0x98, 0x01000002, {}, 0)).size(), 16);

    QByteArray stamped5 = header5;
    stamped5.replace(8, 4, bigEndian32(5));
    // Requests with command 99 carry the entry number, most significant byte first, as their
    // payload.
    const QByteArray first = peer.exchange(request(0x99, 0xFF000001, bigEndian32(5), 0));
    QCOMPARE(first.left(16).toHex(), QByteArray("03ff99ff0100ffff000000000001"
                                                "9a00"));
    // Each frame carries the 64-byte header, so block 1 holds 64 + 192 item bytes (six items of
    // 32), 256 in all.
    QCOMPARE(first.mid(16), stamped5 + items5.left(192));
    const QByteArray second = peer.exchange(request(0x99, 0xFF000002, bigEndian32(5), 0));
    QCOMPARE(second.left(16).toHex(), QByteArray("03ff99ff0200ffff000000008000"
                                                 "1800"));
    // Block 2 repeats the header and brings the last 64 item bytes, so its length is 0x80 = 128.
    QCOMPARE(second.mid(16), stamped5 + items5.mid(192));

    // A missing entry gives one empty frame.
    QCOMPARE(peer.exchange(request(0x99, 0xFF000001, bigEndian32(6), 0)).toHex(),
             QByteArray("03ff99ff0100ffff000000000000"
                        "9b00"));
    QByteArray stamped7 = counting(64, 50);
    stamped7.replace(8, 4, bigEndian32(7));
    const QByteArray seventh = peer.exchange(request(0x99, 0xFF000001, bigEndian32(7), 0));
    // A header-only entry is one frame of 64 bytes (40 00).
    QCOMPARE(seventh.left(16).toHex(), QByteArray("03ff99ff0100ffff000000004000"
                                                  "db00"));
    QCOMPARE(seventh.mid(16), stamped7);

    // up-98.bin replaces the index.
    QVERIFY(sim.putFile(u"up-98.bin"_s, {}));
    // Once up-98.bin exists, it is served for command 98 in place of the built index; since it is
    // empty, the reply is header only.
    QCOMPARE(peer.exchange(request(0x98, 0x01000001, {}, 0)).size(), 16);
    QVERIFY(sim.stop());
}

void TestSimUdp::journalEntryOfExactlyOneFrame()
{
    SimProcess sim({u"--udp"_s, u"127.0.0.1:0"_s});
    // 64 + 6 * 32 = 256 bytes fill block 1 exactly.
    QVERIFY(sim.putFile(u"journal/0001A000.bin"_s, counting(64 + 6 * 32)));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    UdpPeer peer(sim.udpPort());
    // The index reads 0001A000 and 0001A001, which is one entry.
    QCOMPARE(peer.exchange(request(0x98, 0x01000001, {}, 0)).mid(16).toHex(), QByteArray("0001a0000001a001"));
    QCOMPARE(peer.exchange(request(0x99, 0xFF000001, bigEndian32(0x1A000), 0)).size(), 16 + 256);
    // Because block 1 was full, block 2 is an empty frame that marks the end.
    QCOMPARE(peer.exchange(request(0x99, 0xFF000002, bigEndian32(0x1A000), 0)).size(), 16);
    QVERIFY(sim.stop());
}

void TestSimUdp::secondSimulatorOnTheSamePortFails()
{
    SimProcess first({u"--udp"_s, u"127.0.0.1:0"_s});
    QVERIFY2(first.start(), qPrintable(first.errorText()));
    // The second run gets its own state folder, so only the port clashes.
    QTemporaryDir state;
    const SimProcess::Run second = SimProcess::run(
        {u"--state"_s, state.path(), u"--udp"_s, u"127.0.0.1:"_s + QString::number(first.udpPort())});
    // A port already in use ends the run with status 1 and "cannot listen".
    QCOMPARE(second.status, 1);
    QVERIFY2(second.err.contains(u"cannot listen"_s), qPrintable(second.err));
    QVERIFY(first.stop());
}

QTEST_GUILESS_MAIN(TestSimUdp)
#include "tst_simudp.moc"
