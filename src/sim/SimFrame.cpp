// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimFrame.h"

namespace sim::SimFrame {

quint8 xorOf(QByteArrayView bytes)
{
    quint8 value = 0;
    for (char byte : bytes)
        value ^= quint8(byte);
    return value;
}

int payloadLength(QByteArrayView header)
{
    // Little-endian: byte 12 = 0x10 and byte 13 = 0x01 give 0x0110 = 272.
    return quint8(header[12]) | (quint8(header[13]) << 8);
}

bool isValidHeader(QByteArrayView header)
{
    if (header.size() < HeaderSize)
        return false;
    if (quint8(header[0]) != StartByte || quint8(header[1]) != 0xFF)
        return false;
    // With byte 15 zero, a zero XOR over all 16 bytes means byte 14 equals the XOR of bytes 0-13.
    if (quint8(header[15]) != 0 || xorOf(header.first(HeaderSize)) != 0)
        return false;
    return payloadLength(header) <= MaxRequestPayload;
}

SimRequest requestFromHeader(QByteArrayView header, QByteArrayView payload)
{
    SimRequest request;
    request.command = quint8(header[2]);
    // Block and P2 are little-endian; bytes 3 and 6 of a request are not read.
    request.block = quint16(quint8(header[4]) | (quint8(header[5]) << 8));
    request.part = quint8(header[7]);
    request.p2 = quint32(quint8(header[8])) | (quint32(quint8(header[9])) << 8) |
                 (quint32(quint8(header[10])) << 16) | (quint32(quint8(header[11])) << 24);
    request.payload = payload.toByteArray();
    return request;
}

std::optional<SimRequest> parseDatagram(QByteArrayView datagram)
{
    if (!isValidHeader(datagram))
        return std::nullopt;
    const int length = payloadLength(datagram);
    // This runs after isValidHeader, so the length is at most MaxRequestPayload; any bytes past
    // the payload are ignored.
    if (datagram.size() < HeaderSize + length)
        return std::nullopt;
    return requestFromHeader(datagram, datagram.sliced(HeaderSize, length));
}

QByteArray encode(const SimReply& reply, Transport transport)
{
    const qsizetype length = reply.payload.size();
    // The frame is zero-filled, so bytes 8-11 and byte 15 stay 0 as a valid header requires.
    QByteArray frame(HeaderSize, '\0');
    frame[0] = char(StartByte);
    frame[1] = char(0xFF);
    frame[2] = char(reply.isError ? 0xFF : reply.command);
    frame[3] = char(reply.isError ? reply.errorNumber : 0xFF);
    frame[4] = char(reply.block & 0xFF);
    frame[5] = char(reply.block >> 8);
    frame[6] = char(0xFF);
    frame[7] = char(reply.part);
    frame[12] = char(length & 0xFF);
    frame[13] = char((length >> 8) & 0xFF);
    quint8 check = xorOf(QByteArrayView(frame).first(14));
    // Complementing flips every bit, so the header XOR is always wrong when the fault is asked
    // for.
    if (reply.badXor)
        check = quint8(~check);
    frame[14] = char(check);
    frame += reply.payload;
    // An empty payload gets no check byte, which matches what the serial assembler expects for L =
    // 0.
    if (transport == Transport::Serial && length > 0)
        frame += char(xorOf(reply.payload));
    return frame;
}

} // namespace sim::SimFrame
