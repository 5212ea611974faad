// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/Frame.h"
#include "core/comm/SerialAssembler.h"

#include <QTest>

using namespace comm;

namespace {

/// A reply as a scale sends it on the serial line: header, payload, check byte.
QByteArray serialReply(quint8 cmd, quint16 block, const QByteArray& payload)
{
    // The header is 16 bytes. A check byte over the payload follows only when there is a payload,
    // so an acknowledgement with L = 0 is exactly 16 bytes long.
    QByteArray frame = buildReplyFrame(cmd, block, 1, payload);
    if (!payload.isEmpty())
        frame.append(char(xorOf(payload)));
    return frame;
}

// Bytes follow (i * 7 + 3) & 0xFF, so they start 3, 10, 17. The data is not all zeros, so a
// flipped bit changes the XOR checks.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

} // namespace

/// The serial reply assembler: noise, chunking, XOR checks and the length rules.
class TestSerialAssembler : public QObject
{
    Q_OBJECT

private slots:
    void completeReply_data();
    void completeReply();
    void everySplitPointGivesTheSameReply();
    void noiseBeforeStartIsSkipped();
    void completesOnlyAtLengthPlus17();
    void badXorIsDiscarded_data();
    void badXorIsDiscarded();
    void headerWithTwoCompensatingErrorsIsDiscarded();
    void frameAfterDiscardedFrameIsFound();
    void heldReplyDropsFurtherBytes();
    void resetForgetsEverything();
    void lengthAbove4079NeverCompletes();
    void longestPayloadCompletes();
    void positionsOfStoredBytes();
};

void TestSerialAssembler::completeReply_data()
{
    QTest::addColumn<int>("payload");
    QTest::newRow("acknowledgement, L = 0") << 0;
    QTest::newRow("1 byte") << 1;
    QTest::newRow("full block") << 256;
    QTest::newRow("2031 bytes") << 2031;
}

// feed() reports a completed reply. reply() holds the header and payload but not the check byte:
// 16 + 256 bytes for a full block.
void TestSerialAssembler::completeReply()
{
    QFETCH(int, payload);
    const QByteArray data = pattern(payload);
    const QByteArray wire = serialReply(0x95, 3, data);
    SerialAssembler assembler;
    QVERIFY(assembler.feed(wire));
    QCOMPARE(assembler.payloadLength(), payload);
    QCOMPARE(assembler.reply(), wire.first(16 + payload)); // without the check byte
}

// Two noise bytes come first. Every first split point, together with second split points every 7
// bytes, cuts the stream inside the noise, the header, the payload and the check byte. Then the
// single-byte overload is fed one byte at a time.
void TestSerialAssembler::everySplitPointGivesTheSameReply()
{
    const QByteArray wire = QByteArray("\x11\x22", 2) + serialReply(0x82, 1, pattern(40));
    for (int first = 0; first <= wire.size(); ++first) {
        for (int second = first; second <= wire.size(); second += 7) {
            SerialAssembler assembler;
            assembler.feed(QByteArrayView(wire).first(first));
            assembler.feed(QByteArrayView(wire).sliced(first, second - first));
            assembler.feed(QByteArrayView(wire).sliced(second));
            QVERIFY2(assembler.hasReply(),
                     qPrintable(QStringLiteral("split at %1/%2").arg(first).arg(second)));
            QCOMPARE(assembler.payloadLength(), 40);
        }
    }
    // One byte at a time.
    SerialAssembler assembler;
    for (const char byte : wire)
        assembler.feed(quint8(byte));
    QVERIFY(assembler.hasReply());
}

// None of the six noise bytes is stored, since count() stays 0. The reply that follows is then
// found whole: 16 + 8 = 24 bytes.
void TestSerialAssembler::noiseBeforeStartIsSkipped()
{
    const QByteArray reply = serialReply(0x30, 0, pattern(8));
    SerialAssembler assembler;
    QVERIFY(!assembler.feed(QByteArray::fromHex("00ff7f20fefe")));
    QCOMPARE(assembler.count(), 0);
    QVERIFY(assembler.feed(reply));
    QCOMPARE(assembler.reply(), reply.first(24));
}

// 256 + 16 bytes is everything except the check byte. payloadLength() stays 0 until that last byte
// completes the reply.
void TestSerialAssembler::completesOnlyAtLengthPlus17()
{
    const QByteArray wire = serialReply(0x95, 1, pattern(256));
    QCOMPARE(wire.size(), 256 + 17);
    SerialAssembler assembler;
    QVERIFY(!assembler.feed(QByteArrayView(wire).first(256 + 16)));
    QCOMPARE(assembler.payloadLength(), 0);
    QVERIFY(assembler.feed(QByteArrayView(wire).sliced(256 + 16)));
    QCOMPARE(assembler.payloadLength(), 256);
}

// Byte 14 is the header XOR, byte 15 must be 0, byte 18 lies inside the payload (16 + 2) and byte
// 24 is the check byte (16 + 8).
void TestSerialAssembler::badXorIsDiscarded_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("payload");
    QTest::newRow("header XOR, L = 0") << 14 << 0;
    QTest::newRow("header byte, L = 0") << 3 << 0;
    QTest::newRow("header XOR, L = 8") << 14 << 8;
    QTest::newRow("byte 15 not 0") << 15 << 8;
    QTest::newRow("payload byte") << 18 << 8;
    QTest::newRow("check byte") << 24 << 8;
}

// Flipping one bit makes the frame fail, and afterwards nothing stays stored.
void TestSerialAssembler::badXorIsDiscarded()
{
    QFETCH(int, index);
    QFETCH(int, payload);
    QByteArray wire = serialReply(0x95, 1, pattern(payload));
    wire[index] = char(wire[index] ^ 0x01);
    SerialAssembler assembler;
    QVERIFY(!assembler.feed(wire));
    QCOMPARE(assembler.count(), 0);
    QCOMPARE(assembler.payloadLength(), 0);
}

void TestSerialAssembler::headerWithTwoCompensatingErrorsIsDiscarded()
{
    // Bytes 0-15 still XOR to 0, but byte 15 is not 0 and byte 14 is not the XOR of 0-13.
    QByteArray wire = serialReply(0x95, 1, pattern(8));
    // Byte 15 is normally 0, so flipping 0x21 into byte 14 and setting byte 15 to 0x21 keeps the
    // XOR over bytes 0 to 15 at 0. The assembler must check byte 14 and byte 15 on their own.
    wire[14] = char(wire[14] ^ 0x21);
    wire[15] = char(0x21);
    QCOMPARE(xorOf(QByteArrayView(wire).first(16)), quint8(0));
    SerialAssembler assembler;
    QVERIFY(!assembler.feed(wire));
}

void TestSerialAssembler::frameAfterDiscardedFrameIsFound()
{
    // Byte 20 is payload byte 4, so the bad frame fails only at its check byte. The good frame in
    // the same feed must still be found: 16 + 20 = 36 bytes.
    QByteArray bad = serialReply(0x95, 1, pattern(20));
    bad[20] = char(bad[20] ^ 0x10);
    const QByteArray good = serialReply(0x95, 1, pattern(20));
    SerialAssembler assembler;
    QVERIFY(assembler.feed(bad + good));
    QCOMPARE(assembler.reply(), good.first(36));
}

// Once a reply is held, the second frame's bytes are dropped. A further byte is not stored (feed
// returns -1), and the held reply still carries block 1.
void TestSerialAssembler::heldReplyDropsFurtherBytes()
{
    const QByteArray first = serialReply(0x95, 1, pattern(10));
    const QByteArray second = serialReply(0x95, 2, pattern(30));
    SerialAssembler assembler;
    QVERIFY(assembler.feed(first + second));
    QCOMPARE(assembler.payloadLength(), 10);
    QCOMPARE(assembler.feed(quint8(0x03)), -1);
    QCOMPARE(FrameHeader(assembler.reply()).block(), quint16(1));
}

void TestSerialAssembler::resetForgetsEverything()
{
    SerialAssembler assembler;
    assembler.feed(serialReply(0x95, 1, pattern(10)));
    assembler.reset();
    QVERIFY(!assembler.hasReply());
    QCOMPARE(assembler.count(), 0);
    QVERIFY(assembler.reply().isEmpty());
    QVERIFY(assembler.feed(serialReply(0x95, 2, pattern(5))));
    QCOMPARE(FrameHeader(assembler.reply()).block(), quint16(2));
}

// A length of 4080 is above MaxPayload. Fed twice, the frame never completes, and count() stays
// below Capacity instead of filling the buffer.
void TestSerialAssembler::lengthAbove4079NeverCompletes()
{
    const QByteArray payload = pattern(4080);
    QByteArray wire = buildReplyFrame(0x99, 1, 1, payload);
    wire.append(char(xorOf(payload)));
    SerialAssembler assembler;
    QVERIFY(!assembler.feed(wire));
    QVERIFY(!assembler.feed(wire));
    QVERIFY(assembler.count() < SerialAssembler::Capacity);
}

void TestSerialAssembler::longestPayloadCompletes()
{
    const QByteArray payload = pattern(SerialAssembler::MaxPayload);
    QByteArray wire = buildReplyFrame(0x99, 1, 1, payload);
    wire.append(char(xorOf(payload)));
    // 16 header bytes + 4079 payload bytes + 1 check byte = 4096, which equals Capacity, so the
    // longest payload fits exactly.
    QCOMPARE(wire.size(), SerialAssembler::Capacity);
    SerialAssembler assembler;
    QVERIFY(assembler.feed(wire));
    QCOMPARE(assembler.payloadLength(), 4079);
}

// feed returns -1 for a byte that is not stored, otherwise the position where it was stored. 0x41
// is not stored, while 0x03 and 0xFF go to positions 0 and 1. Two bytes are not enough for a
// length, so announcedLength() is -1.
void TestSerialAssembler::positionsOfStoredBytes()
{
    SerialAssembler assembler;
    QCOMPARE(assembler.feed(quint8(0x41)), -1);
    QCOMPARE(assembler.feed(quint8(0x03)), 0);
    QCOMPARE(assembler.feed(quint8(0xFF)), 1);
    QCOMPARE(assembler.announcedLength(), -1);
}

QTEST_GUILESS_MAIN(TestSerialAssembler)
#include "tst_serialassembler.moc"
