// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <functional>

namespace comm {

/// Hands every received table or report block to the decoder registered for the
/// reply's byte 2. Runs on the main thread; the worker waits until it returns before it
/// asks for the next block. Bytes without a decoder are ignored (their blocks are still
/// stored by the upload job).
class ReplyDispatcher : public QObject
{
    Q_OBJECT

public:
    /// A decoder gets the reply with its 16 header bytes (payload from byte 16, block
    /// number in bytes 4-5) and the payload length.
    using Decoder = std::function<void(const QByteArray& reply, int payloadLength)>;

    explicit ReplyDispatcher(QObject* parent = nullptr);

    /// Registers decoder for reply byte 2 = command, replacing an earlier one; an empty
    /// decoder removes the entry.
    void registerDecoder(quint8 command, Decoder decoder);
    bool hasDecoder(quint8 command) const;

    /// Calls the decoder of reply byte 2, if any; a reply shorter than its header
    /// reaches no decoder. After $81 emits machineParametersReceived() and after $97
    /// keypadReceived().
    void dispatch(const QByteArray& reply, int payloadLength);

signals:
    /// The machine parameters arrived (the 0x407 message).
    void machineParametersReceived();
    /// The keypad arrived (the 0x40E message).
    void keypadReceived();

private:
    std::array<Decoder, 256> m_decoders;
};

} // namespace comm
