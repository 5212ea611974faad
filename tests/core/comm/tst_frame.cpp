// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/Frame.h"
#include "core/comm/Protocol.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace comm;

/// Request frames as the two builders make them, the reply header, and the small rules
/// around them (speed codes, list values, stored file names, clerk passwords).
class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void headerBytes_data();
    void headerBytes();
    void frameSizes_data();
    void frameSizes();
    void serialCheckByteIsPayloadXor();
    void requestFrameCarriesCommandHighByte();
    void payloadLimits();
    void replyHeaderFields();
    void consistency_data();
    void consistency();
    void speedCodes_data();
    void speedCodes();
    void listValues_data();
    void listValues();
    void uploadFileNames_data();
    void uploadFileNames();
    void clerkPasswordBytes();
};

void TestFrame::headerBytes_data()
{
    QTest::addColumn<quint32>("p1");
    QTest::addColumn<quint32>("p2");
    QTest::addColumn<QByteArray>("bytes4to11");
    // The header layout is: bytes 4-5 hold P1's low 16 bits, low byte first; byte 6 is FF; byte 7
    // holds P1 bits 24-31; bytes 8-11 hold P2, low byte first. For example, 0x12345678 becomes 78
    // 56 ff 12.
    QTest::newRow("P1 $FF000001") << 0xFF000001u << 0u << QByteArray::fromHex("0100ffff00000000");
    QTest::newRow("P1 $01000001") << 0x01000001u << 0u << QByteArray::fromHex("0100ff0100000000");
    // Bits 16-23 of P1 never travel: byte 6 is always FF.
    QTest::newRow("P1 bits 16-23 dropped") << 0x12345678u << 0u << QByteArray::fromHex("7856ff1200000000");
    QTest::newRow("P2 little-endian") << 0u << 0xA1B2C3D4u << QByteArray::fromHex("0000ff00d4c3b2a1");
}

void TestFrame::headerBytes()
{
    QFETCH(quint32, p1);
    QFETCH(quint32, p2);
    QFETCH(QByteArray, bytes4to11);
    // With no payload the frame is the bare 16-byte header. Bytes 12-13 are the length (here 0),
    // byte 14 is the XOR of bytes 0-13, and byte 15 is 0.
    const QByteArray frame = buildSendFrame(Wire::Udp, 0x0E, p1, p2);
    QCOMPARE(frame.size(), 16);
    // Byte 2 carries the command. Byte 3 is FF for send frames, as
    // requestFrameCarriesCommandHighByte shows.
    QCOMPARE(frame.first(4), QByteArray::fromHex("03ff0eff"));
    QCOMPARE(frame.sliced(4, 8), bytes4to11);
    QCOMPARE(frame.sliced(12, 2), QByteArray::fromHex("0000"));
    QCOMPARE(quint8(frame[14]), xorOf(QByteArrayView(frame).first(14)));
    QCOMPARE(frame[15], '\0');
}

void TestFrame::frameSizes_data()
{
    QTest::addColumn<int>("payload");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("size");
    // A UDP frame is 16 + n bytes. A serial frame adds one check byte only when n > 0: 1 byte
    // gives 18, 256 gives 273, and 495 gives 512. With no payload both wires give 16.
    QTest::newRow("no payload, serial") << 0 << true << 16;
    QTest::newRow("no payload, UDP") << 0 << false << 16;
    QTest::newRow("1 byte, serial") << 1 << true << 18;
    QTest::newRow("1 byte, UDP") << 1 << false << 17;
    QTest::newRow("256 bytes, serial") << 256 << true << 273;
    QTest::newRow("256 bytes, UDP") << 256 << false << 272;
    QTest::newRow("495 bytes, serial") << 495 << true << 512;
}

void TestFrame::frameSizes()
{
    QFETCH(int, payload);
    QFETCH(bool, serial);
    QFETCH(int, size);
    const Wire wire = serial ? Wire::Serial : Wire::Udp;
    const QByteArray bytes(payload, 'x');
    const QByteArray sent = buildSendFrame(wire, 0x0E, 0xFF000001, 0, bytes);
    // Request frames follow the same size rules as send frames.
    const QByteArray requested = buildRequestFrame(wire, 0x99, 0xFF000001, 0, bytes);
    QCOMPARE(sent.size(), size);
    QCOMPARE(requested.size(), size);
    // The length field equals the payload length, and the payload starts right at byte 16.
    QCOMPARE(FrameHeader(sent).length(), quint16(payload));
    QCOMPARE(sent.sliced(16, payload), bytes);
}

void TestFrame::serialCheckByteIsPayloadXor()
{
    // These eight bytes XOR to FF, so the serial check byte at the end is FF. The frame is 16 + 8
    // + 1 = 25 bytes, and the XOR over bytes 16-24 comes out 0. The header also XORs to 0, because
    // byte 14 holds the XOR of bytes 0-13 and byte 15 is 0.
    const QByteArray payload = QByteArray::fromHex("0102040810204080");
    const QByteArray frame = buildRequestFrame(Wire::Serial, 0x30, 0, 0, payload);
    QCOMPARE(frame.size(), 25);
    QCOMPARE(quint8(frame.back()), quint8(0xFF));
    QCOMPARE(xorOf(QByteArrayView(frame).sliced(16)), quint8(0));
    QCOMPARE(xorOf(QByteArrayView(frame).first(16)), quint8(0));
}

void TestFrame::requestFrameCarriesCommandHighByte()
{
    // In a request frame, byte 3 carries command bits 8-15: 0x0B gives 00 and 0x1295 gives 12. A
    // send frame writes FF there whatever the command.
    QCOMPARE(quint8(buildRequestFrame(Wire::Udp, 0x0B, 0x06FFFFFF, 0)[3]), quint8(0x00));
    QCOMPARE(quint8(buildRequestFrame(Wire::Udp, 0x1295, 1, 0)[3]), quint8(0x12));
    QCOMPARE(quint8(buildSendFrame(Wire::Udp, 0x1295, 1, 0)[3]), quint8(0xFF));
}

void TestFrame::payloadLimits()
{
    // A payload of exactly the limit is built. One byte more gives an empty array, which is how a
    // caller detects the failure.
    QVERIFY(!buildSendFrame(Wire::Serial, 0x0E, 1, 0, QByteArray(MaxSendPayload, 'a')).isEmpty());
    QVERIFY(buildSendFrame(Wire::Serial, 0x0E, 1, 0, QByteArray(MaxSendPayload + 1, 'a')).isEmpty());
    QVERIFY(!buildRequestFrame(Wire::Serial, 0x99, 1, 0, QByteArray(MaxRequestPayload, 'a')).isEmpty());
    QVERIFY(buildRequestFrame(Wire::Serial, 0x99, 1, 0, QByteArray(MaxRequestPayload + 1, 'a')).isEmpty());
}

void TestFrame::replyHeaderFields()
{
    // A payload of 300 bytes needs both length bytes. Block 0x0102 likewise needs both block
    // bytes.
    const QByteArray reply = buildReplyFrame(0x82, 0x0102, 2, QByteArray(300, 'p'));
    const FrameHeader header(reply);
    QCOMPARE(header.command(), quint8(0x82));
    QCOMPARE(header.block(), quint16(0x0102));
    QCOMPARE(header.part(), quint8(2));
    QCOMPARE(header.length(), quint16(300));
    QVERIFY(header.hasStart());
    QVERIFY(!header.isErrorReply());
    QVERIFY(header.isConsistent());

    // This is a 15-byte header with byte 2 set to FF and 0x0A in byte 3. Inserting the XOR at
    // index 14 makes 16 bytes. errorNumber returns that 0x0A.
    QByteArray error = QByteArray::fromHex("03ffff0a0100ff0000000000000000");
    error.insert(14, char(xorOf(error.first(14))));
    QVERIFY(FrameHeader(error).isErrorReply());
    QCOMPARE(FrameHeader(error).errorNumber(), quint8(0x0A));
}

void TestFrame::consistency_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("consistent");
    // The row with -1 leaves the frame as built. The other rows flip bit 6 of one byte: byte 2
    // breaks the XOR, byte 14 is the XOR itself, and byte 15 becomes 0x40 instead of 0.
    QTest::newRow("as built") << -1 << true;
    QTest::newRow("byte 2 changed") << 2 << false;
    QTest::newRow("XOR changed") << 14 << false;
    QTest::newRow("byte 15 not 0") << 15 << false;
}

void TestFrame::consistency()
{
    QFETCH(int, index);
    QFETCH(bool, consistent);
    QByteArray frame = buildSendFrame(Wire::Udp, 0x95, 1, 0);
    if (index >= 0)
        frame[index] = char(frame[index] ^ 0x40);
    QCOMPARE(FrameHeader(frame).isConsistent(), consistent);
}

void TestFrame::speedCodes_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("normalized");
    // Codes 0-4 stand for 9600 up to 115200. Any other speed, including 4800 and 0, gives code 0
    // and normalizes to 9600.
    QTest::newRow("9600") << 9600 << 0 << 9600;
    QTest::newRow("19200") << 19200 << 1 << 19200;
    QTest::newRow("38400") << 38400 << 2 << 38400;
    QTest::newRow("57600") << 57600 << 3 << 57600;
    QTest::newRow("115200") << 115200 << 4 << 115200;
    QTest::newRow("4800 counts as 9600") << 4800 << 0 << 9600;
    QTest::newRow("0 counts as 9600") << 0 << 0 << 9600;
}

void TestFrame::speedCodes()
{
    QFETCH(int, speed);
    QFETCH(int, code);
    QFETCH(int, normalized);
    QCOMPARE(speedCode(speed), code);
    QCOMPARE(normalizedSpeed(speed), normalized);
}

void TestFrame::listValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("value");
    // The parser takes $ hex, 0x hex and decimal, trimming blanks. "-1" wraps to 0xFFFFFFFF. Empty
    // text, a lone $, words and values over 32 bits give no value.
    QTest::newRow("$81") << u"$81"_s << true << 0x81u;
    QTest::newRow("$FF000001") << u"$FF000001"_s << true << 0xFF000001u;
    QTest::newRow("$1000001") << u"$1000001"_s << true << 0x1000001u;
    QTest::newRow("0x0e") << u"0x0e"_s << true << 0x0Eu;
    QTest::newRow("decimal") << u"149"_s << true << 149u;
    QTest::newRow("blanks") << u" $95 "_s << true << 0x95u;
    QTest::newRow("-1") << u"-1"_s << true << 0xFFFFFFFFu;
    QTest::newRow("empty") << QString() << false << 0u;
    QTest::newRow("$ alone") << u"$"_s << false << 0u;
    QTest::newRow("word") << u"clerks"_s << false << 0u;
    QTest::newRow("too large") << u"$100000000"_s << false << 0u;
}

void TestFrame::listValues()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, value);
    const auto parsed = parseListValue(text);
    QCOMPARE(parsed.has_value(), valid);
    // The parsed value is checked only for valid rows.
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestFrame::uploadFileNames_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("name");
    // For $82, part 2 maps to PluStock.hex except over USB, where it stays PluData.hex. Commands
    // without a name of their own fall back to Reply plus two uppercase hex digits: $84 gives
    // Reply84.hex and $8C gives Reply8C.hex.
    QTest::newRow("$81") << 0x81 << 1 << false << u"ECRParameter.hex"_s;
    QTest::newRow("$82 part 1") << 0x82 << 1 << false << u"PluData.hex"_s;
    QTest::newRow("$82 part 2") << 0x82 << 2 << false << u"PluStock.hex"_s;
    QTest::newRow("$82 part 2 from USB") << 0x82 << 2 << true << u"PluData.hex"_s;
    QTest::newRow("$83") << 0x83 << 1 << false << u"DeptData.hex"_s;
    QTest::newRow("$91") << 0x91 << 1 << false << u"DptTypeData.hex"_s;
    QTest::newRow("$93") << 0x93 << 1 << false << u"DisTimeData.hex"_s;
    QTest::newRow("$95") << 0x95 << 1 << false << u"ClerkData.hex"_s;
    QTest::newRow("$96") << 0x96 << 1 << false << u"BusinData.hex"_s;
    QTest::newRow("$97") << 0x97 << 1 << false << u"KeySet.hex"_s;
    QTest::newRow("$98") << 0x98 << 1 << false << u"WasteIndexData.hex"_s;
    QTest::newRow("$99") << 0x99 << 0xFF << false << u"WasteData.hex"_s;
    QTest::newRow("$80") << 0x80 << 1 << false << u"ECRStyle.hex"_s;
    QTest::newRow("report $84") << 0x84 << 1 << false << u"Reply84.hex"_s;
    QTest::newRow("unknown $8C") << 0x8C << 1 << false << u"Reply8C.hex"_s;
}

void TestFrame::uploadFileNames()
{
    QFETCH(int, cmd);
    QFETCH(int, part);
    QFETCH(bool, usb);
    QFETCH(QString, name);
    QCOMPARE(uploadFileName(quint8(cmd), quint8(part), usb), name);
}

void TestFrame::clerkPasswordBytes()
{
    // Two 32-byte records after the header: bytes 12-19 of each.
    QList<qsizetype> hidden;
    // The index runs from 0 to 80: the 16-byte header, 64 payload bytes and one byte past them.
    // Record 0 spans 16-47, so its bytes 12-19 are 28-35. Record 1 spans 48-79, giving 60-67.
    // Index 80 is outside the payload and is not counted.
    for (qsizetype i = 0; i < 16 + 64 + 1; ++i) {
        if (isClerkPasswordByte(i, 64))
            hidden << i;
    }
    const QList<qsizetype> expected{28, 29, 30, 31, 32, 33, 34, 35, 60, 61, 62, 63, 64, 65, 66, 67};
    QCOMPARE(hidden, expected);
    // With a 12-byte payload the frame ends at index 27, so index 28 is past it.
    QVERIFY(!isClerkPasswordByte(28, 12)); // beyond a short payload
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
