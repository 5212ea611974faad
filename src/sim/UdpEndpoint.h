// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "sim/SimFrame.h"

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace sim {

class SimScale;

/// The scale's UDP port: one request per datagram, the reply goes back to the sender.
class UdpEndpoint : public QObject
{
    Q_OBJECT

public:
    UdpEndpoint(SimScale& scale, QObject* parent = nullptr);

    /// Binds the socket (port 0: a free port); a failure says why.
    codec::Result<void> listen(const QHostAddress& address, quint16 port);
    QHostAddress address() const { return m_socket.localAddress(); }
    quint16 port() const { return m_socket.localPort(); }

private:
    void readDatagrams();
    void send(const SimReply& reply, const QHostAddress& to, quint16 port);

    SimScale& m_scale;
    QUdpSocket m_socket;
};

} // namespace sim
