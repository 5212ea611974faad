// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/SerialAssembler.h"

#include "core/comm/Frame.h"

namespace comm {

void SerialAssembler::reset()
{
    m_count = 0;
    m_ready = 0;
    m_complete = false;
}

int SerialAssembler::feed(quint8 byte)
{
    if (m_complete)
        return -1;
    if (m_count > Capacity - 1)
        m_count = 0;
    if (m_count == 0 && byte != FrameStart)
        return -1;
    const int position = m_count;
    m_buffer[size_t(m_count++)] = byte;
    // Checked after every byte, so the outcome does not depend on how the line cut the
    // bytes into chunks, and a frame right after a discarded one is still found.
    check();
    return position;
}

bool SerialAssembler::feed(QByteArrayView chunk)
{
    for (const char byte : chunk)
        feed(quint8(byte));
    return m_complete;
}

int SerialAssembler::announcedLength() const
{
    if (m_count < HeaderSize)
        return -1;
    return m_buffer[12] | (m_buffer[13] << 8);
}

void SerialAssembler::check()
{
    if (m_count < HeaderSize)
        return;
    const int length = announcedLength();
    const auto* bytes = reinterpret_cast<const char*>(m_buffer.data());
    // Byte 14 must be the XOR of bytes 0-13 and byte 15 must be 0. (Bytes 0-15 XOR-ing to
    // 0 alone would let a header with two damaged bytes through.)
    const bool headerGood = FrameHeader(QByteArrayView(bytes, HeaderSize)).isConsistent();
    if (length == 0) {
        if (headerGood) {
            m_ready = 0;
            m_complete = true;
        } else {
            m_count = 0;
        }
        return;
    }
    if (m_count < length + HeaderSize + 1)
        return;
    if (headerGood && xorOf(QByteArrayView(bytes + HeaderSize, length + 1)) == 0) {
        m_ready = length;
        m_complete = true;
    } else {
        m_count = 0;
    }
}

QByteArray SerialAssembler::reply() const
{
    if (!m_complete)
        return {};
    return QByteArray(reinterpret_cast<const char*>(m_buffer.data()), HeaderSize + m_ready);
}

} // namespace comm
