// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <optional>

namespace comm {

/// The two ways a frame travels: the serial line adds a check byte after a payload,
/// a UDP datagram does not.
enum class Wire
{
    Serial,
    Udp
};

/// Every frame starts with these two bytes.
inline constexpr quint8 FrameStart = 0x03;
inline constexpr quint8 FrameMark = 0xFF;
/// Reply byte 2 of an error reply; byte 3 then holds the scale's error number.
inline constexpr quint8 ErrorReplyCommand = 0xFF;
inline constexpr int HeaderSize = 16;
/// Payload limits of the two request builders (their frame buffers hold 512 and 2048 bytes).
inline constexpr int MaxSendPayload = 495;
inline constexpr int MaxRequestPayload = 2031;
/// Payload bytes of one download block and of a full upload block.
inline constexpr int BlockSize = 256;

/// XOR of all bytes, starting from 0.
quint8 xorOf(QByteArrayView bytes);

/// The 16 bytes that open every frame: 03 FF, command, FF (or the command's high byte,
/// or an error number), P1 bits 0-15, FF, P1 bits 24-31, P2, payload length, XOR of
/// bytes 0-13, 00. All multi-byte fields little-endian.
class FrameHeader
{
public:
    FrameHeader() { m_bytes.fill(0); }
    /// The first 16 bytes of frame; fewer bytes leave the rest 0.
    explicit FrameHeader(QByteArrayView frame);

    /// A request header as sendFrame builds it (byte 3 = 0xFF).
    static FrameHeader send(quint16 cmd, quint32 p1, quint32 p2, quint16 length);
    /// A request header as requestFrame builds it (byte 3 = the command's high byte).
    static FrameHeader request(quint16 cmd, quint32 p1, quint32 p2, quint16 length);

    quint8 at(int index) const { return m_bytes[size_t(index)]; }
    const std::array<quint8, HeaderSize>& bytes() const { return m_bytes; }
    QByteArray toByteArray() const;

    /// Byte 2: the command, or its echo in a reply (0xFF for an error reply).
    quint8 command() const { return m_bytes[2]; }
    /// Byte 3 of an error reply.
    quint8 errorNumber() const { return m_bytes[3]; }
    /// Bytes 4-5: the block number.
    quint16 block() const { return quint16(m_bytes[4] | (m_bytes[5] << 8)); }
    /// Byte 7: P1 bits 24-31 of the request (the table part of $81 and $82 replies).
    quint8 part() const { return m_bytes[7]; }
    quint32 p2() const;
    /// Bytes 12-13: the payload length L.
    quint16 length() const { return quint16(m_bytes[12] | (m_bytes[13] << 8)); }
    /// Starts 03 FF.
    bool hasStart() const { return m_bytes[0] == FrameStart && m_bytes[1] == FrameMark; }
    /// Starts 03 FF FF.
    bool isErrorReply() const { return hasStart() && m_bytes[2] == ErrorReplyCommand; }
    /// Bytes 0-15 XOR to 0: byte 14 is the XOR of bytes 0-13 and byte 15 is 0.
    bool isConsistent() const;

private:
    static FrameHeader build(quint8 byte3, quint16 cmd, quint32 p1, quint32 p2, quint16 length);

    std::array<quint8, HeaderSize> m_bytes;
};

/// A request frame as sendFrame builds it: header, payload, and on serial the payload's
/// XOR. 16 bytes without payload, L + 17 on serial, L + 16 on UDP. Empty when the payload
/// is longer than MaxSendPayload.
QByteArray buildSendFrame(Wire wire, quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload = {});

/// A request frame as requestFrame builds it (byte 3 = the command's high byte); empty when
/// the payload is longer than MaxRequestPayload.
QByteArray buildRequestFrame(Wire wire, quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload = {});

/// A reply frame as a scale stores it in a USB file or sends it by UDP: header with the
/// command echo, block number, part, length and XOR, then the payload (no check byte).
QByteArray buildReplyFrame(quint8 cmd, quint16 block, quint8 part, QByteArrayView payload);

/// Speed code of the $31 speed change: 9600 = 0, 19200 = 1, 38400 = 2, 57600 = 3,
/// 115200 = 4; any other speed counts as 9600 (code 0).
int speedCode(int baudRate);
/// The speed that speedCode() maps baudRate to (9600 for unknown speeds).
int normalizedSpeed(int baudRate);

/// Command codes the link itself sends.
namespace Cmd {
inline constexpr quint8 Erase = 0x0A;
/// The PLU count (P1 $05000000) and the hash-table sizes (P1 $06FFFFFF).
inline constexpr quint8 PluCountOrHashSizes = 0x0B;
inline constexpr quint8 LinkTest = 0x30;
inline constexpr quint8 SetBaudRate = 0x31;
inline constexpr quint8 DownloadClerks = 0x0E;
inline constexpr quint8 UploadClerks = 0x95;
inline constexpr quint8 DailyReport = 0x84;
inline constexpr quint8 ClearingReport = 0x85;
inline constexpr quint8 JournalIndex = 0x98;
inline constexpr quint8 JournalRecord = 0x99;
} // namespace Cmd

} // namespace comm
