// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SerialRequestAssembler.h"

namespace sim {

QList<SimRequest> SerialRequestAssembler::feed(QByteArrayView bytes, qint64 nowMs)
{
    QList<SimRequest> requests;
    // An empty chunk returns at once and leaves the gap clock untouched, so an empty read never
    // restarts the time-out.
    if (bytes.isEmpty())
        return requests;
    // The gap is measured from the previous chunk before the clock moves on. With the last bytes
    // at 1000 ms and new ones at 1600 ms, 600 > 500, so the partial request goes. At exactly 500
    // ms it stays.
    if (!m_buffer.isEmpty() && nowMs - m_lastByteMs > GapTimeoutMs)
        m_buffer.clear();
    m_lastByteMs = nowMs;
    m_buffer.append(bytes.data(), bytes.size());
    extract(requests);
    return requests;
}

void SerialRequestAssembler::extract(QList<SimRequest>& out)
{
    using namespace SimFrame;
    // Every pass either returns (waiting for bytes) or removes at least one byte, so the
    // loop ends.
    while (!m_buffer.isEmpty()) {
        const qsizetype start = m_buffer.indexOf(char(StartByte));
        if (start < 0) {
            m_buffer.clear();
            return;
        }
        m_buffer.remove(0, start);
        if (m_buffer.size() < HeaderSize)
            return;
        if (!isValidHeader(m_buffer)) {
            // Only the start byte is dropped, so a real start byte inside the rejected header is
            // still found on the next pass.
            m_buffer.remove(0, 1);
            continue;
        }
        const int length = payloadLength(m_buffer);
        if (length == 0) {
            out.append(requestFromHeader(m_buffer, {}));
            m_buffer.remove(0, HeaderSize);
            continue;
        }
        const qsizetype frameSize = HeaderSize + length + 1;
        if (m_buffer.size() < frameSize)
            return;
        const QByteArrayView payload = QByteArrayView(m_buffer).sliced(HeaderSize, length);
        // The check byte follows the payload: for L = 4 it sits at index 20 and the whole frame is
        // 21 bytes. The payload view is copied before the frame is removed.
        if (xorOf(payload) == quint8(m_buffer[HeaderSize + length]))
            out.append(requestFromHeader(m_buffer, payload));
        else
            ++m_badChecks;
        m_buffer.remove(0, frameSize);
    }
}

} // namespace sim
