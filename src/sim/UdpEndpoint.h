// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "sim/SimFrame.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <sys/socket.h>
#include <thread>

namespace sim {

class SimScale;

/// The scale's UDP port: one request per datagram, the reply goes back to the sender.
///
/// A thread of its own waits on a plain socket and answers at once: the time the scale
/// takes per block is on the path of every block, and an event loop's round (polling every
/// descriptor, dispatching a notifier, re-arming it) costs about as much again as the
/// answer. Replies held back by --delay are sent from the main thread's timers.
class UdpEndpoint : public QObject
{
    Q_OBJECT

public:
    UdpEndpoint(SimScale& scale, QObject* parent = nullptr);
    ~UdpEndpoint() override;
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    /// Binds the socket (port 0: a free port), not shared with other sockets, and starts
    /// answering; a failure says why.
    codec::Result<void> listen(const QHostAddress& address, quint16 port);
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }

private:
    /// A sender as the socket reports it: where its reply goes.
    struct Peer
    {
        sockaddr_storage address{};
        socklen_t length = 0;
    };

    /// The thread's loop: receive, answer, until the endpoint closes.
    void serve();
    void answer(QByteArrayView datagram, const Peer& from);
    void send(const SimReply& reply, const Peer& to);
    void closeSocket();

    SimScale& m_scale;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_closing{false};
    /// One datagram at a time, reused by the thread: the largest a UDP datagram can be.
    QByteArray m_buffer;
    QHostAddress m_address;
    quint16 m_port = 0;
};

} // namespace sim
