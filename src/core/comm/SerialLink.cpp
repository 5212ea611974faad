// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/SerialLink.h"

#include "core/comm/SerialPorts.h"

#include <QSerialPort>

using namespace Qt::StringLiterals;

namespace comm {

SerialLink::SerialLink(QString name)
    : m_name(std::move(name))
{}

SerialLink::~SerialLink()
{
    close();
}

codec::Result<void> SerialLink::open()
{
    close();
    m_port = std::make_unique<QSerialPort>();
    // A stable name is a link; the port is opened (and locked) under its device's name, so
    // two programs using different names for it still exclude each other.
    m_port->setPortName(resolveSerialDevice(m_name));
    m_port->setBaudRate(m_baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString error = serialOpenErrorText(m_name, m_port->error(), m_port->errorString());
        m_port.reset();
        return codec::Result<void>::failure(error);
    }
    // Lines a pseudo-terminal does not have are not an error.
    m_port->setDataTerminalReady(false);
    m_port->setRequestToSend(false);
    m_port->clearError();
    return codec::Result<void>::success();
}

void SerialLink::close()
{
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
}

bool SerialLink::isOpen() const
{
    return m_port && m_port->isOpen();
}

bool SerialLink::write(const QByteArray& frame)
{
    if (!isOpen())
        return false;
    if (m_port->write(frame) != frame.size())
        return false;
    // The bytes take about 1 ms each at 9600 bit/s; wait for them, with room to spare.
    const int budget = 500 + int(frame.size() * 10 * 1000 / qMax(m_baudRate, 1200)) * 2;
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(budget))
            return false;
    }
    return true;
}

Link::ReadResult SerialLink::read(int timeoutMs, qsizetype maxSize)
{
    if (!isOpen())
        return {ReadStatus::Failed, {}, u"%1: the port is closed"_s.arg(m_name)};
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(qMax(0, timeoutMs))) {
        const auto error = m_port->error();
        if (error == QSerialPort::TimeoutError || error == QSerialPort::NoError) {
            m_port->clearError();
            return {ReadStatus::Timeout, {}, {}};
        }
        const QString text = m_port->errorString();
        m_port->clearError();
        return {ReadStatus::Failed, {}, text};
    }
    const QByteArray bytes = m_port->read(maxSize);
    if (bytes.isEmpty())
        return {ReadStatus::Timeout, {}, {}};
    return {ReadStatus::Data, bytes, {}};
}

QList<QByteArray> SerialLink::takePending()
{
    if (!isOpen())
        return {};
    m_port->waitForReadyRead(0);
    const QByteArray bytes = m_port->readAll();
    m_port->clearError();
    return bytes.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{bytes};
}

bool SerialLink::setBaudRate(int baudRate)
{
    m_baudRate = baudRate;
    return !m_port || m_port->setBaudRate(baudRate);
}

} // namespace comm
