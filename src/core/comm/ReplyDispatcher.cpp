// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/ReplyDispatcher.h"

#include "core/comm/Frame.h"

namespace comm {

// Routes each reply by its byte 2 to a decoder kept in a 256-slot table indexed by that byte, so
// every quint8 has a slot and no lookup can fall outside it. registerDecoder fills the slots, and
// dispatch calls them and then signals the $81 and $97 replies.
ReplyDispatcher::ReplyDispatcher(QObject* parent)
    : QObject(parent)
{}

void ReplyDispatcher::registerDecoder(quint8 command, Decoder decoder)
{
    m_decoders[command] = std::move(decoder);
}

bool ReplyDispatcher::hasDecoder(quint8 command) const
{
    return bool(m_decoders[command]);
}

void ReplyDispatcher::dispatch(const QByteArray& reply, int payloadLength)
{
    if (reply.size() < HeaderSize)
        return;
    const quint8 command = quint8(reply[2]);
    // The error reply marker is never a table.
    if (command == ErrorReplyCommand)
        return;
    if (const Decoder& decoder = m_decoders[command])
        decoder(reply, payloadLength);
    // These signals fire whether or not a decoder is registered for the command.
    if (command == 0x81)
        emit machineParametersReceived();
    else if (command == 0x97)
        emit keypadReceived();
}

} // namespace comm
