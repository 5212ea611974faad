#include "comm/UdpLink.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace comm {

UdpLink::UdpLink(QString host, quint16 port)
    : m_host(std::move(host))
    , m_port(port)
{}

UdpLink::~UdpLink() = default;

QString UdpLink::name() const
{
    return m_host + u':' + QString::number(m_port);
}

bool UdpLink::open(QString* error)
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
            *error = u"%1: %2"_s.arg(m_host, info.errorString());
            return false;
        }
    }
    m_socket = std::make_unique<QUdpSocket>();
    // A connected UDP socket: the system hands it only datagrams from the scale's address
    // and port, so no other host can answer in the scale's place.
    m_socket->connectToHost(address, m_port);
    if (m_socket->state() != QAbstractSocket::ConnectedState && !m_socket->waitForConnected(2000)) {
        *error = u"%1: %2"_s.arg(name(), m_socket->errorString());
        m_socket.reset();
        return false;
    }
    return true;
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
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool UdpLink::write(const QByteArray& frame)
{
    if (!isOpen())
        return false;
    return m_socket->write(frame) == frame.size();
}

Link::ReadResult UdpLink::read(int timeoutMs, qsizetype maxSize)
{
    if (!isOpen())
        return {ReadStatus::Failed, {}, m_socket ? m_socket->errorString() : u"UDP socket closed"_s};
    if (!m_socket->hasPendingDatagrams() && !m_socket->waitForReadyRead(qMax(0, timeoutMs))) {
        if (m_socket->error() == QAbstractSocket::SocketTimeoutError ||
            m_socket->error() == QAbstractSocket::UnknownSocketError ||
            m_socket->state() == QAbstractSocket::ConnectedState)
            return {ReadStatus::Timeout, {}, {}};
        return {ReadStatus::Failed, {}, m_socket->errorString()};
    }
    if (!m_socket->hasPendingDatagrams())
        return {ReadStatus::Timeout, {}, {}};
    const QNetworkDatagram datagram = m_socket->receiveDatagram(maxSize);
    if (!datagram.isValid()) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return {ReadStatus::Failed, {}, m_socket->errorString()};
        return {ReadStatus::Timeout, {}, {}};
    }
    return {ReadStatus::Data, datagram.data(), {}};
}

QList<QByteArray> UdpLink::takePending()
{
    QList<QByteArray> taken;
    // Bounded: a flood of datagrams cannot keep the worker here.
    for (int i = 0; i < 64 && isOpen() && m_socket->hasPendingDatagrams(); ++i)
        taken << m_socket->receiveDatagram().data();
    return taken;
}

} // namespace comm
