// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "sim/SimFrame.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <sys/socket.h>

namespace sim {

class SimScale;

/// The scale's UDP port: one request per datagram, the reply goes back to the sender.
///
/// A plain socket read until it is empty: QUdpSocket asks each datagram's size before
/// reading it and turns its notifier off and on around each one, two system calls and two
/// event-loop changes on the path of every block the scale answers.
class UdpEndpoint : public QObject
{
    Q_OBJECT

public:
    UdpEndpoint(SimScale& scale, QObject* parent = nullptr);
    ~UdpEndpoint() override;
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    /// Binds the socket (port 0: a free port), not shared with other sockets; a failure
    /// says why.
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

    void readDatagrams();
    void send(const SimReply& reply, const Peer& to);
    void closeSocket();

    SimScale& m_scale;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    /// One datagram at a time, reused: the largest a UDP datagram can be.
    QByteArray m_buffer;
    QHostAddress m_address;
    quint16 m_port = 0;
};

} // namespace sim
