// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/Frame.h"

namespace comm {

quint8 xorOf(QByteArrayView bytes)
{
    // Starting from 0, an empty view gives 0, and bytes that end with their own XOR give 0 again.
    // For example, 03 FF gives FC, and 03 FF FC gives 00.
    quint8 value = 0;
    for (const char byte : bytes)
        value ^= quint8(byte);
    return value;
}

FrameHeader::FrameHeader(QByteArrayView frame)
{
    // Zeroing first means a frame shorter than 16 bytes reads as block 0 and length 0 rather than
    // as stale bytes.
    m_bytes.fill(0);
    for (qsizetype i = 0; i < HeaderSize && i < frame.size(); ++i)
        m_bytes[size_t(i)] = quint8(frame[i]);
}

FrameHeader FrameHeader::build(quint8 byte3, quint16 cmd, quint32 p1, quint32 p2, quint16 length)
{
    FrameHeader header;
    auto& b = header.m_bytes;
    b[0] = FrameStart;
    b[1] = FrameMark;
    // Only the low byte of cmd goes into byte 2; the high byte appears only as byte 3 when
    // request() passes it in.
    b[2] = quint8(cmd & 0xFF);
    b[3] = byte3;
    b[4] = quint8(p1 & 0xFF);
    b[5] = quint8((p1 >> 8) & 0xFF);
    // P1 bits 16-23 never travel: the scale reads the block number from bytes 4-5 and the
    // table part from byte 7.
    b[6] = 0xFF;
    b[7] = quint8((p1 >> 24) & 0xFF);
    // P2 is stored least significant byte first: p2 = 0x12345678 gives bytes 8-11 = 78 56 34 12.
    b[8] = quint8(p2 & 0xFF);
    b[9] = quint8((p2 >> 8) & 0xFF);
    b[10] = quint8((p2 >> 16) & 0xFF);
    b[11] = quint8((p2 >> 24) & 0xFF);
    b[12] = quint8(length & 0xFF);
    b[13] = quint8((length >> 8) & 0xFF);
    // The check covers bytes 0-13. With byte 15 set to 0, all 16 bytes XOR to 0, which is what
    // isConsistent() tests.
    quint8 check = 0;
    for (int i = 0; i < 14; ++i)
        check ^= b[size_t(i)];
    b[14] = check;
    b[15] = 0;
    return header;
}

FrameHeader FrameHeader::send(quint16 cmd, quint32 p1, quint32 p2, quint16 length)
{
    return build(0xFF, cmd, p1, p2, length);
}

FrameHeader FrameHeader::request(quint16 cmd, quint32 p1, quint32 p2, quint16 length)
{
    // For example, cmd 0x0195 gives byte 2 = 0x95 and byte 3 = 0x01.
    return build(quint8(cmd >> 8), cmd, p1, p2, length);
}

QByteArray FrameHeader::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), HeaderSize);
}

quint32 FrameHeader::p2() const
{
    return quint32(m_bytes[8]) | (quint32(m_bytes[9]) << 8) | (quint32(m_bytes[10]) << 16) |
           (quint32(m_bytes[11]) << 24);
}

bool FrameHeader::isConsistent() const
{
    quint8 check = 0;
    for (const quint8 byte : m_bytes)
        check ^= byte;
    // The separate test of byte 15 rejects a header where byte 14 and byte 15 are wrong in a way
    // that cancels out in the XOR.
    return check == 0 && m_bytes[15] == 0;
}

namespace {

QByteArray withPayload(Wire wire, const FrameHeader& header, QByteArrayView payload)
{
    QByteArray frame = header.toByteArray();
    // Without a payload neither wire adds a check byte, so the frame is exactly the 16 header
    // bytes.
    if (payload.isEmpty())
        return frame;
    frame.append(payload.data(), payload.size());
    if (wire == Wire::Serial)
        frame.append(char(xorOf(payload)));
    return frame;
}

} // namespace

QByteArray buildSendFrame(Wire wire, quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload)
{
    // An oversized payload gives an empty frame rather than a cut one, so the header's length
    // always matches what follows.
    if (payload.size() > MaxSendPayload)
        return {};
    return withPayload(wire, FrameHeader::send(cmd, p1, p2, quint16(payload.size())), payload);
}

QByteArray buildRequestFrame(Wire wire, quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload)
{
    if (payload.size() > MaxRequestPayload)
        return {};
    return withPayload(wire, FrameHeader::request(cmd, p1, p2, quint16(payload.size())), payload);
}

QByteArray buildReplyFrame(quint8 cmd, quint16 block, quint8 part, QByteArrayView payload)
{
    // The block goes in P1 bits 0-15 and the part in bits 24-31, which build() writes to bytes 4-5
    // and 7. Using Wire::Udp leaves out the check byte, as stored replies have none.
    const quint32 p1 = block | (quint32(part) << 24);
    return withPayload(Wire::Udp, FrameHeader::send(cmd, p1, 0, quint16(payload.size())), payload);
}

int speedCode(int baudRate)
{
    switch (baudRate) {
    case 19200:
        return 1;
    case 38400:
        return 2;
    case 57600:
        return 3;
    case 115200:
        return 4;
    default:
        // Any speed not listed, 9600 included, maps to code 0.
        return 0;
    }
}

int normalizedSpeed(int baudRate)
{
    static constexpr int speeds[] = {9600, 19200, 38400, 57600, 115200};
    // speedCode() only returns 0-4, so the index stays inside the table. For example, 14400 gives
    // code 0, which reads as 9600.
    return speeds[speedCode(baudRate)];
}

} // namespace comm
