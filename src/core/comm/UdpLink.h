#pragma once

#include "comm/Link.h"

#include <QHostAddress>

#include <memory>

class QUdpSocket;

namespace comm {

/// UDP to a scale: a connected socket, so that only datagrams from the scale's own address
/// and port are read as replies. Host names are looked up when the link opens.
class UdpLink : public Link
{
public:
    UdpLink(QString host, quint16 port);
    ~UdpLink() override;

    Wire wire() const override { return Wire::Udp; }
    QString name() const override;
    bool open(QString* error) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& frame) override;
    ReadResult read(int timeoutMs, qsizetype maxSize) override;
    QList<QByteArray> takePending() override;

private:
    QString m_host;
    quint16 m_port;
    std::unique_ptr<QUdpSocket> m_socket;
};

} // namespace comm
