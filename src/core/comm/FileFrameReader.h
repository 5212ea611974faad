// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>

namespace comm {

/// ReadFileFrame: finds the reply frame for a request in a USB command file, a sequence
/// of reply frames (16-byte header, payload, no check byte) at even offsets.
///
/// The search starts at position() and compares header bytes 0-5 with the request's
/// (03 FF Cmd FF and the block number, P1 bits 0-15), stepping 2 bytes at a time. For the
/// journal records ($99) a frame with payload matches only when its payload bytes 8-11
/// equal the record number the caller asks for; a frame of another record makes the search
/// step 4 bytes on. A found frame is copied (cut short at the end of the file) and the
/// position moves after it. When nothing is found, a block number of 2 or more counts as
/// the end of the table: the result is an empty 16-byte block. Block 0 or 1 is a failure.
class FileFrameReader
{
public:
    enum class Status
    {
        Found,
        EmptyBlock,
        NotFound,
        Cancelled
    };

    struct Result
    {
        Status status = Status::NotFound;
        /// The frame, header included; for EmptyBlock a 16-byte reply header with L = 0.
        QByteArray frame;
        /// Bytes copied, header included (RxPackageReady); 0 for NotFound and Cancelled.
        int size() const { return int(frame.size()); }
        bool ok() const { return status == Status::Found || status == Status::EmptyBlock; }
    };

    /// Searches data, which the caller keeps alive while it uses the reader.
    explicit FileFrameReader(QByteArrayView data = {})
        : m_data(data)
    {}

    void setData(QByteArrayView data)
    {
        m_data = data;
        m_position = 0;
    }
    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }

    /// Finds the frame for command cmd, parameter p1 (block number in bits 0-15) and, for
    /// $99, the record number (4 bytes, most significant first). cancel, when given, is
    /// checked at every step.
    Result read(quint8 cmd, quint32 p1, QByteArrayView recordNumber = {},
                const std::atomic<bool>* cancel = nullptr);

private:
    QByteArrayView m_data;
    qsizetype m_position = 0;
};

} // namespace comm
