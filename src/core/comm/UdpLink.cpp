// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/UdpLink.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace comm {

namespace {
/// Datagrams from other hosts read in one call at most, so that a flood cannot keep the
/// worker in one read.
constexpr int StrangerLimit = 64;
} // namespace

UdpLink::UdpLink(QString host, quint16 port)
    : m_host(std::move(host))
    , m_port(port)
{}

UdpLink::~UdpLink() = default;

QString UdpLink::name() const
{
    return m_host + u':' + QString::number(m_port);
}

codec::Result<void> UdpLink::open()
{
    close();
    QHostAddress address(m_host);
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(m_host);
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol || address.isNull())
                address = candidate;
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                break;
        }
        if (address.isNull()) {
            return codec::Result<void>::failure(u"%1: %2"_s.arg(m_host, info.errorString()));
        }
    }
    m_socket = std::make_unique<QUdpSocket>();
    // Not connected: a connected socket would also drop the scale's replies that come from
    // another port. The sender's address is checked on every datagram instead.
    const QHostAddress any =
        address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
    if (!m_socket->bind(any, 0)) {
        const QString error = u"%1: %2"_s.arg(name(), m_socket->errorString());
        m_socket.reset();
        return codec::Result<void>::failure(error);
    }
    m_address = address;
    return codec::Result<void>::success();
}

void UdpLink::close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

bool UdpLink::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

bool UdpLink::write(const QByteArray& frame)
{
    if (!isOpen())
        return false;
    return m_socket->writeDatagram(frame, m_address, m_port) == frame.size();
}

bool UdpLink::takeFromScale(qsizetype maxSize, QByteArray* datagram)
{
    m_strangersLeft = false;
    for (int i = 0; i < StrangerLimit; ++i) {
        if (!m_socket->hasPendingDatagrams())
            return false;
        const QNetworkDatagram received = m_socket->receiveDatagram(maxSize);
        if (!received.isValid())
            return false;
        if (received.senderAddress().isEqual(m_address, QHostAddress::ConvertV4MappedToIPv4)) {
            *datagram = received.data();
            return true;
        }
    }
    m_strangersLeft = m_socket->hasPendingDatagrams();
    return false;
}

Link::ReadResult UdpLink::read(int timeoutMs, qsizetype maxSize)
{
    if (!isOpen())
        return {ReadStatus::Failed, {}, m_socket ? m_socket->errorString() : u"UDP socket closed"_s};
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        // Right after a request its reply is seldom there yet, so the wait comes first: it
        // returns at once when a datagram is queued (one system call less per reply). When
        // takeFromScale() stopped at its limit of strangers, the queue is known not to be
        // empty and the wait is skipped.
        if (!m_strangersLeft && !m_socket->waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_socket->state() != QAbstractSocket::BoundState)
                return {ReadStatus::Failed, {}, m_socket->errorString()};
            return {ReadStatus::Timeout, {}, {}};
        }
        QByteArray datagram;
        if (takeFromScale(maxSize, &datagram))
            return {ReadStatus::Data, datagram, {}};
        if (deadline.hasExpired())
            return {ReadStatus::Timeout, {}, {}};
    }
}

QList<QByteArray> UdpLink::takePending()
{
    QList<QByteArray> taken;
    QByteArray datagram;
    // Bounded: a flood of datagrams cannot keep the worker here.
    for (int i = 0; i < StrangerLimit && isOpen() && takeFromScale(-1, &datagram); ++i)
        taken << datagram;
    return taken;
}

} // namespace comm
