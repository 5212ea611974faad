// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/Link.h"

#include <memory>

class QSerialPort;

namespace comm {

/// A serial port to a scale: 8 data bits, no parity, 1 stop bit, no flow control, DTR and
/// RTS off, opened for exclusive use. The worker reads it itself, in bounded waits.
class SerialLink : public Link
{
public:
    /// name: a device (/dev/ttyUSB0), a stable name (/dev/serial/by-id/...) or a pty.
    explicit SerialLink(QString name);
    ~SerialLink() override;

    Wire wire() const override { return Wire::Serial; }
    QString name() const override { return m_name; }
    codec::Result<void> open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& frame) override;
    ReadResult read(int timeoutMs, qsizetype maxSize) override;
    QList<QByteArray> takePending() override;
    int baudRate() const override { return m_baudRate; }
    bool setBaudRate(int baudRate) override;

private:
    QString m_name;
    int m_baudRate = 9600;
    std::unique_ptr<QSerialPort> m_port;
};

} // namespace comm
