// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimScale.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace sim {

namespace {

// Uppercase hexadecimal padded to the given width: hex(10, 2) is "0A" and hex(1, 4) is "0001".
QString hex(uint value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

SimScale::SimScale(const Responder& responder, FaultPlan& faults, bool quiet)
    : m_responder(responder)
    , m_faults(faults)
    , m_quiet(quiet)
    , m_err(stderr)
{}

void SimScale::log(const QString& line)
{
    if (m_quiet)
        return;
    // The lock keeps lines written by two endpoint threads from mixing on stderr.
    const std::lock_guard lock(m_logging);
    m_err << line << Qt::endl;
}

std::optional<SimReply> SimScale::handle(const SimRequest& request, QStringView transport)
{
    // Held for the whole request, so the fault counters and the responder see one request at a
    // time. log takes only m_logging, so the two locks always nest in this one order.
    const std::lock_guard lock(m_handling);
    // Formatted only for the log: a quiet simulator answers each block without it.
    const auto what = [&] {
        // For example "udp: $0C P1 $01--0001 L=256".
        return transport.toString() + u": $"_s + hex(request.command, 2) + u" P1 $"_s + hex(request.part, 2) +
               u"--"_s + hex(request.block, 4) + u" L="_s + QString::number(request.payload.size());
    };
    const FaultPlan::Decision decision = m_faults.decide(request.command);
    if (decision.drop) {
        if (!m_quiet)
            log(what() + u" -> dropped"_s);
        return std::nullopt;
    }
    SimReply reply;
    // An injected error echoes command, block and part but skips the responder, so the request has
    // no effect.
    if (decision.errorNumber) {
        reply.command = request.command;
        reply.block = request.block;
        reply.part = request.part;
        reply.isError = true;
        reply.errorNumber = *decision.errorNumber;
    } else {
        reply = m_responder.answer(request);
    }
    // The header fault applies to error replies and normal replies alike.
    reply.badXor = decision.badXor;
    if (!m_quiet) {
        QString result = reply.isError ? u" -> error $"_s + hex(reply.errorNumber, 2)
                                       : u" -> L="_s + QString::number(reply.payload.size());
        if (reply.badXor)
            result += u" (wrong header XOR)"_s;
        // With a lost reply the request took effect; the reply is lost on its way.
        log(what() + result + (decision.dropReply ? u" (reply lost)"_s : QString()));
    }
    // Unlike a dropped request, this one has already gone through the responder before its reply
    // is withheld.
    if (decision.dropReply)
        return std::nullopt;
    return reply;
}

} // namespace sim
