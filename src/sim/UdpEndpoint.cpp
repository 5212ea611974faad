// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/UdpEndpoint.h"

#include "sim/SimScale.h"

#include <QTimer>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace sim {

namespace {

// Larger than any UDP payload, so one recvfrom takes the whole datagram.
constexpr int MaxDatagram = 65536;

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// The socket address of address and port; false for an address that is neither IPv4
/// nor IPv6. Any protocol binds the IPv6 wildcard open to IPv4 as well.
bool toSocketAddress(const QHostAddress& address, quint16 port, sockaddr_storage* out, socklen_t* length)
{
    *out = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(out);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol ||
        address.protocol() == QAbstractSocket::AnyIPProtocol) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        // A scope id that is empty or not numeric converts to 0.
        v6->sin6_scope_id = address.scopeId().toUInt();
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

} // namespace

UdpEndpoint::UdpEndpoint(SimScale& scale, QObject* parent)
    : QObject(parent)
    , m_scale(scale)
{}

UdpEndpoint::~UdpEndpoint()
{
    closeSocket();
}

void UdpEndpoint::closeSocket()
{
    // Only a running serve thread needs stopping. The flag is set first so that the woken receive
    // sees it and returns.
    if (m_thread.joinable()) {
        m_closing.store(true);
        // Wakes the thread's receive; the receive time-out would, a little later.
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
    }
    // Reset so that a later listen starts a thread that does not stop at once.
    m_closing.store(false);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

codec::Result<void> UdpEndpoint::listen(const QHostAddress& address, quint16 port)
{
    // Listening again first stops any earlier thread and socket.
    closeSocket();
    const auto fail = [&](const QString& why) {
        // Every failure closes the half-made socket and leaves m_fd at -1.
        closeSocket();
        return codec::Result<void>::failure(u"cannot listen on UDP "_s + address.toString() + u':' +
                                            QString::number(port) + u": "_s + why);
    };
    sockaddr_storage bound{};
    socklen_t length = 0;
    if (!toSocketAddress(address, port, &bound, &length))
        return fail(u"not an IP address"_s);
    m_fd = ::socket(bound.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return fail(systemError());
    // For the any-address case, clearing IPV6_V6ONLY lets the one IPv6 socket receive IPv4
    // datagrams as well.
    if (address.protocol() == QAbstractSocket::AnyIPProtocol) {
        const int v6Only = 0;
        ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only);
    }
    // No SO_REUSEADDR: a second simulator on the same port must fail, not split the traffic.
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&bound), length) != 0)
        return fail(systemError());
    sockaddr_storage local{};
    socklen_t localLength = sizeof local;
    // Asks the kernel for the bound address, which gives the real port when port 0 was requested.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        return fail(systemError());
    m_address = QHostAddress(reinterpret_cast<const sockaddr*>(&local));
    // The port sits in a different field for each family, hence the choice on ss_family.
    m_port = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port
                                               : reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
    // The receive gives up now and then so that closing never waits on it for long.
    const timeval wakeUp{0, 200'000};
    // With this 200 ms limit, recvfrom returns EAGAIN and serve checks m_closing about five times
    // a second.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wakeUp, sizeof wakeUp) != 0)
        return fail(systemError());
    m_buffer.resize(MaxDatagram);
    // serve, and so answer and handle, run on this thread, not on the event loop.
    m_thread = std::thread([this] { serve(); });
    return codec::Result<void>::success();
}

void UdpEndpoint::serve()
{
    while (!m_closing.load()) {
        Peer from;
        from.length = sizeof from.address;
        const ssize_t size = ::recvfrom(m_fd, m_buffer.data(), size_t(m_buffer.size()), 0,
                                        reinterpret_cast<sockaddr*>(&from.address), &from.length);
        // Checked after the receive, so a datagram that arrives during closing gets no answer.
        if (m_closing.load())
            return;
        if (size >= 0) {
            answer(QByteArrayView(m_buffer.constData(), size), from);
            continue;
        }
        // Time-outs and interruptions just loop again; ECONNREFUSED is treated the same way, so it
        // never ends the loop.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED)
            continue;
        // Any other error ends the thread for good; the socket stays open until closeSocket.
        m_scale.log(u"udp: cannot receive, no more answers: "_s + systemError());
        return;
    }
}

void UdpEndpoint::answer(QByteArrayView datagram, const Peer& from)
{
    const std::optional<SimRequest> request = SimFrame::parseDatagram(datagram);
    // Short, malformed or over-long datagrams are logged and get no reply.
    if (!request) {
        m_scale.log(u"udp: ignored a datagram of "_s + QString::number(datagram.size()) +
                    u" bytes that is not a request"_s);
        return;
    }
    const std::optional<SimReply> reply = m_scale.handle(*request, u"udp");
    if (!reply)
        return;
    // handle has already run, so a delay postpones only the reply, not the request's effect.
    const int delay = m_scale.delayMs();
    if (delay <= 0) {
        send(*reply, from);
        return;
    }
    // Each reply waits on its own, as the requests came: the main thread's timers.
    QMetaObject::invokeMethod(
        this,
        [this, r = *reply, from, delay] {
            // QTimer needs an event loop, which the receive thread lacks, so the timer is started
            // on this object's thread, one timer for each reply.
            QTimer::singleShot(delay, this, [this, r, from] { send(r, from); });
        },
        Qt::QueuedConnection);
}

void UdpEndpoint::send(const SimReply& reply, const Peer& to)
{
    // UDP frames carry no check byte after the payload.
    const QByteArray bytes = SimFrame::encode(reply, SimFrame::Transport::Udp);
    const ssize_t sent = ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to.address), to.length);
    // Delayed replies are sent from the event loop thread and the others from the receive thread.
    // A partial send is logged as cut short.
    if (sent != bytes.size())
        m_scale.log(u"udp: reply not sent: "_s + (sent < 0 ? systemError() : u"cut short"_s));
}

} // namespace sim
