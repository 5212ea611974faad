// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace sim {

/// One request as the scale reads it from the manager: the fields of the 16-byte header
/// that the scale uses, and the payload.
struct SimRequest
{
    quint8 command = 0; ///< Header byte 2.
    quint16 block = 0;  ///< Header bytes 4-5: P1 bits 0-15, the block number.
    quint8 part = 0;    ///< Header byte 7: P1 bits 24-31.
    quint32 p2 = 0;     ///< Header bytes 8-11.
    QByteArray payload; ///< Header bytes 12-13 give its length.

    /// P1 as far as it travels (bits 16-23 are never sent).
    quint32 p1() const { return (quint32(part) << 24) | block; }
};

/// One reply of the scale before it is put on a transport.
struct SimReply
{
    quint8 command = 0;     ///< Echo of the request's command.
    bool isError = false;   ///< An error reply: byte 2 is 0xFF and byte 3 the error number.
    quint8 errorNumber = 0; ///< Byte 3 of an error reply.
    quint16 block = 0;      ///< Echo of the request's block number.
    quint8 part = 0;        ///< Echo of the request's P1 bits 24-31.
    QByteArray payload;
    bool badXor = false; ///< Fault injection: send a wrong header XOR.
};

/// The frame format seen from the scale's side: reading requests, writing replies.
namespace SimFrame {

constexpr int HeaderSize = 16;
constexpr quint8 StartByte = 0x03;
/// The largest request payload the manager ever sends (its 2048-byte frame buffer less
/// the header and check byte); longer lengths in a header are taken as line noise.
constexpr int MaxRequestPayload = 2031;
/// Payload bytes per upload block.
constexpr int BlockSize = 256;

enum class Transport
{
    Udp,    ///< No check byte.
    Serial, ///< A check byte (XOR of the payload) follows a non-empty payload.
    File,   ///< A stored reply frame (USB command file): like UDP.
};

/// XOR of all bytes, starting from 0.
quint8 xorOf(QByteArrayView bytes);

/// True when the first 16 bytes are a well-formed header: 03 FF at the start, byte 14 the
/// XOR of bytes 0-13 and byte 15 zero (together: the 16 bytes XOR to 0), and a payload
/// length the manager can send.
bool isValidHeader(QByteArrayView header);

/// Payload length from bytes 12-13 of a header.
int payloadLength(QByteArrayView header);

/// The request fields of a valid header, with the given payload.
SimRequest requestFromHeader(QByteArrayView header, QByteArrayView payload);

/// A request received as one UDP datagram: a valid header followed by at least the
/// payload length in bytes (anything after the payload is ignored). Anything else is not
/// a request.
std::optional<SimRequest> parseDatagram(QByteArrayView datagram);

/// The bytes of a reply on the given transport.
QByteArray encode(const SimReply& reply, Transport transport);

} // namespace SimFrame
} // namespace sim
