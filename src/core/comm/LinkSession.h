// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/CommError.h"
#include "core/comm/DebugLog.h"
#include "core/comm/Link.h"
#include "core/comm/SerialAssembler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace comm {

/// The frame exchanges that every job is built from, over one Link: writeFrame, sendFrame,
/// requestFrame, openLink, closeLink, setLinkBaudRate and LinkTest. Runs on the worker
/// thread; failures are thrown as CommError. Every wait is cut into short slices that
/// look at the cancel flag, so a cancel ends the exchange promptly.
class LinkSession
{
public:
    struct Hooks
    {
        /// ShowPrompt: a progress text for the status bar.
        std::function<void(const QString&)> showPrompt;
        /// Called before a failed exchange throws (the progress window closes then).
        std::function<void()> closeProgress;
    };

    struct Options
    {
        int timeoutMs = 0;        ///< CommTimeOut: reply wait per try.
        int settleMs = 30;        ///< Pause after opening the serial port and after a speed change.
        int speedChangeTries = 1; ///< Tries of the $31 speed change.
        QString errMsgIniPath;    ///< ErrMsg.ini, for the texts of error replies.
    };

    /// log and cancel outlive the session.
    LinkSession(std::unique_ptr<Link> link, Options options, DebugLog& log, const std::atomic<bool>& cancel,
                Hooks hooks = {});
    ~LinkSession();

    Link& link() { return *m_link; }
    Wire wire() const { return m_link->wire(); }
    bool isActive() const { return m_active; }

    /// Opens the transport and proves it with the link test; on serial at 9600 bit/s,
    /// then switches both ends to speed.
    void openLink(int speed);
    /// Closes the transport (logs "关闭" for a serial port that was open).
    void closeLink();
    /// Changes the serial speed on both ends with $31; nothing when the port already runs
    /// at that speed, and nothing on UDP, which has no line speed.
    void setLinkBaudRate(int speed);
    /// The $30 exchange: requestFrame with the eight test bytes and 2 tries.
    void linkTest();

    /// Sends a command and waits for its acknowledgement (the reply's payload is not kept);
    /// returns how many times the frame went out. An acknowledgement is the reply that
    /// echoes the command and the block number (P1 bits 0-15): a late reply to an earlier
    /// frame is logged and passed over, so a frame sent again can never be acknowledged by
    /// the reply meant for another one.
    int sendFrame(quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload, int tries);
    /// Sends a request and returns the reply: 16 header bytes and the payload.
    QByteArray requestFrame(quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload, int tries);

    /// Waits ms, or less when cancelled.
    void pause(int ms) const;

private:
    enum class Wait
    {
        Reply,
        Timeout,
        Failed,
        Cancelled
    };

    void writeFrame(const QByteArray& frame, quint16 cmd);
    /// Serial: feeds arriving bytes to the assembler until it holds a reply (an
    /// acknowledgement while one is awaited) or the deadline has passed.
    Wait waitSerialReply(const QDeadlineTimer& deadline, QString* error);
    /// UDP: one datagram before the deadline.
    Wait readDatagram(const QDeadlineTimer& deadline, qsizetype maxSize, QByteArray* datagram,
                      QString* error);
    /// Whether reply answers the frame sendFrame is waiting for (error replies always do).
    bool isAcknowledgement(QByteArrayView reply) const;
    void logReceived(QByteArrayView bytes, const std::vector<bool>& hidden = {});
    DebugLog::Mask receivedMask(QByteArrayView datagram) const;
    [[noreturn]] void fail(CommError::Kind kind, const QString& text);
    bool cancelled() const { return m_cancel.load(); }

    std::unique_ptr<Link> m_link;
    Options m_options;
    DebugLog& m_log;
    const std::atomic<bool>& m_cancel;
    Hooks m_hooks;
    SerialAssembler m_assembler;
    bool m_active = false;
    quint16 m_requestCmd = 0; ///< Command of the exchange running, for hiding passwords.
    /// The command and block number sendFrame waits for an acknowledgement of; empty in
    /// requestFrame, which takes any reply.
    std::optional<std::pair<quint8, quint16>> m_awaitedAck;
};

} // namespace comm
