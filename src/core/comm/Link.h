// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/comm/Frame.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace comm {

/// One transport to a scale: a UDP socket or a serial port. Opened, used and closed on
/// the worker thread only.
class Link
{
public:
    enum class ReadStatus
    {
        Data,
        Timeout,
        Failed
    };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::Timeout;
        QByteArray bytes; ///< UDP: one datagram; serial: the bytes that arrived.
        QString error;    ///< Why the read failed.
    };

    virtual ~Link() = default;

    virtual Wire wire() const = 0;
    /// The name the debug log shows ("打开" + name).
    virtual QString name() const = 0;
    /// Opens the transport; a failure says why (and what to do about it).
    virtual codec::Result<void> open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /// Sends the frame (UDP: as one datagram). Failures show up as a missing reply.
    virtual bool write(const QByteArray& frame) = 0;
    /// Waits at most timeoutMs (0: only what is there) for input. UDP: one datagram,
    /// cut to maxSize; serial: every byte that has arrived, up to maxSize.
    virtual ReadResult read(int timeoutMs, qsizetype maxSize) = 0;
    /// Input that has arrived but was not read yet, taken without waiting: UDP datagrams
    /// one by one, or the serial bytes as one chunk.
    virtual QList<QByteArray> takePending() = 0;
    /// The line speed in bit/s; 0 for a link without one.
    virtual int baudRate() const { return 0; }
    /// Changes the PC side's line speed.
    virtual bool setBaudRate(int /*baudRate*/) { return true; }
};

} // namespace comm
