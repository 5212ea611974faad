// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>

namespace comm {

/// Collects the bytes of one reply frame from a serial line, fed in chunks of any size.
///
/// Bytes before a 0x03 start byte are dropped. Once 16 bytes are held, the payload length
/// L is read from bytes 12-13; a frame without payload is complete at 16 bytes, one with
/// payload at L + 17 bytes (payload and check byte). A complete frame whose header bytes
/// 0-15 or whose payload and check byte do not XOR to 0 is discarded and collection starts
/// over. At most 4096 bytes are held (the count wraps to 0 beyond that), so a frame with
/// L above 4079 never completes. While a complete reply is held further bytes are dropped
/// until reset(), which the sender calls before every request.
class SerialAssembler
{
public:
    static constexpr int Capacity = 4096;
    /// Largest payload a complete frame can carry (L + 17 must fit in Capacity).
    static constexpr int MaxPayload = Capacity - 17;

    /// Forgets everything held (what writeFrame does before each send).
    void reset();

    /// Takes one byte; returns its position in the frame being collected, or -1 when the
    /// byte was dropped (noise before the start byte, or a reply is already held).
    int feed(quint8 byte);
    /// Takes a chunk; returns whether a complete reply is held afterwards.
    bool feed(QByteArrayView chunk);

    /// Whether a complete, consistent reply is held.
    bool hasReply() const { return m_complete; }
    /// The payload length of the held reply (RxPackageReady); 0 while none.
    int payloadLength() const { return m_complete ? m_ready : 0; }
    /// The held reply: 16 header bytes and its payload, without the check byte.
    QByteArray reply() const;
    /// Bytes collected so far (RxCount).
    int count() const { return m_count; }
    /// The payload length announced by the frame being collected, or -1 before its header.
    int announcedLength() const;

private:
    void check();

    std::array<quint8, Capacity + 4> m_buffer{};
    int m_count = 0;
    int m_ready = 0;
    bool m_complete = false;
};

} // namespace comm
