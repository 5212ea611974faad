// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/UdpEndpoint.h"

#include "sim/SimScale.h"

#include <QNetworkDatagram>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace sim {

UdpEndpoint::UdpEndpoint(SimScale& scale, QObject* parent)
    : QObject(parent)
    , m_scale(scale)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpEndpoint::readDatagrams);
}

codec::Result<void> UdpEndpoint::listen(const QHostAddress& address, quint16 port)
{
    // Not shared: a second simulator on the same port must fail, not split the traffic.
    if (m_socket.bind(address, port, QAbstractSocket::DontShareAddress))
        return codec::Result<void>::success();
    return codec::Result<void>::failure(u"cannot listen on UDP "_s + address.toString() + u':' +
                                        QString::number(port) + u": "_s + m_socket.errorString());
}

void UdpEndpoint::readDatagrams()
{
    // Bounded by what the socket holds; every datagram is taken.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (!datagram.isValid())
            break;
        const std::optional<SimRequest> request = SimFrame::parseDatagram(datagram.data());
        if (!request) {
            m_scale.log(u"udp: ignored a datagram of "_s + QString::number(datagram.data().size()) +
                        u" bytes that is not a request"_s);
            continue;
        }
        const std::optional<SimReply> reply = m_scale.handle(*request, u"udp");
        if (!reply)
            continue;
        const QHostAddress to = datagram.senderAddress();
        const quint16 port = quint16(datagram.senderPort());
        if (m_scale.delayMs() > 0)
            QTimer::singleShot(m_scale.delayMs(), this, [this, r = *reply, to, port] { send(r, to, port); });
        else
            send(*reply, to, port);
    }
}

void UdpEndpoint::send(const SimReply& reply, const QHostAddress& to, quint16 port)
{
    const QByteArray bytes = SimFrame::encode(reply, SimFrame::Transport::Udp);
    if (m_socket.writeDatagram(bytes, to, port) != bytes.size())
        m_scale.log(u"udp: reply not sent: "_s + m_socket.errorString());
}

} // namespace sim
