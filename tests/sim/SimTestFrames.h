// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frames as the manager sends them, built the plain way for the tests of scaledesk-sim
// (independent of the program's own frame code).

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>
#include <QtEndian>

namespace simtest {

inline quint8 xorOf(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    quint8 value = 0;
    for (qsizetype i = from; i < to; ++i)
        value ^= quint8(bytes[i]);
    return value;
}

/// A request header and payload without the serial check byte. byte3: 0xFF as a download
/// sends it, 0x00 as an upload request sends it.
inline QByteArray request(quint8 command, quint32 p1, const QByteArray& payload = {}, quint8 byte3 = 0xFF)
{
    QByteArray frame(16, '\0');
    frame[0] = char(0x03);
    frame[1] = char(0xFF);
    frame[2] = char(command);
    frame[3] = char(byte3);
    frame[4] = char(p1 & 0xFF);
    frame[5] = char((p1 >> 8) & 0xFF);
    frame[6] = char(0xFF);
    frame[7] = char(p1 >> 24);
    frame[12] = char(payload.size() & 0xFF);
    frame[13] = char(payload.size() >> 8);
    frame[14] = char(xorOf(frame, 0, 14));
    return frame + payload;
}

/// The same request as it goes on a serial line: a check byte after a payload.
inline QByteArray serialRequest(quint8 command, quint32 p1, const QByteArray& payload = {},
                                quint8 byte3 = 0xFF)
{
    QByteArray frame = request(command, p1, payload, byte3);
    if (!payload.isEmpty())
        frame += char(xorOf(payload, 0, payload.size()));
    return frame;
}

/// The link test pattern.
inline QByteArray linkPattern()
{
    return QByteArray::fromHex("0102040810204080");
}

/// n bytes counting up from start (mod 256).
inline QByteArray counting(int n, int start = 0)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char((start + i) & 0xFF);
    return bytes;
}

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

/// A UDP socket on 127.0.0.1 that talks to the simulator.
class UdpPeer
{
public:
    explicit UdpPeer(quint16 simPort)
        : m_port(simPort)
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
    }

    void send(const QByteArray& datagram)
    {
        m_socket.writeDatagram(datagram, QHostAddress::LocalHost, m_port);
    }

    /// The next datagram; empty when none comes within the bound.
    QByteArray receive(int timeoutMs = 10000)
    {
        if (!m_socket.hasPendingDatagrams() && !m_socket.waitForReadyRead(timeoutMs))
            return {};
        QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
        m_socket.readDatagram(datagram.data(), datagram.size());
        return datagram;
    }

    QByteArray exchange(const QByteArray& request)
    {
        send(request);
        return receive();
    }

private:
    QUdpSocket m_socket;
    quint16 m_port;
};

} // namespace simtest
