// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/FaultPlan.h"
#include "sim/Responder.h"

#include <QTextStream>

#include <mutex>
#include <optional>

namespace sim {

/// The simulated scale as its transports see it: every request passes the fault plan,
/// then the responder, and is logged on stderr (unless quiet). Endpoints on other threads
/// may call it: requests are handled one at a time, like a scale's one processor.
class SimScale
{
public:
    SimScale(const Responder& responder, FaultPlan& faults, bool quiet);

    /// The reply to send, or nothing when the request is dropped. transport names the
    /// endpoint in the log.
    std::optional<SimReply> handle(const SimRequest& request, QStringView transport);

    /// Milliseconds to wait before sending each reply.
    int delayMs() const { return m_faults.delayMs(); }

    /// Writes one line to the log (stderr) unless quiet.
    void log(const QString& line);

private:
    const Responder& m_responder;
    FaultPlan& m_faults;
    bool m_quiet;
    QTextStream m_err;
    std::mutex m_handling;
    std::mutex m_logging;
};

} // namespace sim
