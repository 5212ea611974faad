// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/Link.h"

#include <QHostAddress>

#include <memory>

class QUdpSocket;

namespace comm {

/// UDP to a scale. Requests go to the scale's address and port; a reply is taken from the
/// scale's address whatever port it comes from (a scale or a gateway may answer from
/// another port than it listens on), and datagrams from any other host are dropped.
/// Host names are looked up when the link opens.
class UdpLink : public Link
{
public:
    UdpLink(QString host, quint16 port);
    ~UdpLink() override;

    Wire wire() const override { return Wire::Udp; }
    QString name() const override;
    codec::Result<void> open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& frame) override;
    ReadResult read(int timeoutMs, qsizetype maxSize) override;
    QList<QByteArray> takePending() override;

private:
    /// The next datagram from the scale's address that has arrived; empty (and false) when
    /// none is waiting. Datagrams from other hosts are read and thrown away.
    bool takeFromScale(qsizetype maxSize, QByteArray* datagram);

    QString m_host;
    quint16 m_port;
    QHostAddress m_address;
    std::unique_ptr<QUdpSocket> m_socket;
    /// takeFromScale() stopped at its limit of strangers with more datagrams waiting.
    bool m_strangersLeft = false;
};

} // namespace comm
