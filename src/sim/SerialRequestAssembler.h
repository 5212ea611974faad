// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/SimFrame.h"

#include <QByteArray>
#include <QList>

namespace sim {

/// Collects requests from the bytes of a serial line, which arrive in chunks of any size.
/// Bytes before a start byte are skipped. A header that is not well formed loses its first
/// byte and the search for a start byte goes on from the next one. Once a valid header
/// says L > 0, the request is complete after L payload bytes and one check byte; when the
/// check byte is not the XOR of the payload the whole request is ignored, as the scale
/// ignores a damaged frame. A partial request left waiting longer than the gap time-out
/// is dropped when the next bytes arrive, so that a lost byte cannot swallow the
/// manager's next try.
class SerialRequestAssembler
{
public:
    /// Milliseconds of silence after which a partial request is dropped.
    static constexpr qint64 GapTimeoutMs = 500;

    /// Adds received bytes (nowMs: a monotonic clock) and returns the requests they
    /// complete, in order.
    QList<SimRequest> feed(QByteArrayView bytes, qint64 nowMs);

    /// Requests ignored so far because of a wrong check byte.
    int badChecks() const { return m_badChecks; }
    /// Bytes held for an incomplete request.
    qsizetype pending() const { return m_buffer.size(); }

private:
    /// Takes complete requests from the front of the buffer.
    void extract(QList<SimRequest>& out);

    QByteArray m_buffer;
    qint64 m_lastByteMs = 0;
    int m_badChecks = 0;
};

} // namespace sim
