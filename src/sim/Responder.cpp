// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Responder.h"

#include <QtEndian>

namespace sim {

namespace {

constexpr quint8 LinkTest = 0x30;
constexpr quint8 SpeedChange = 0x31;
constexpr quint8 ErasePlu = 0x0A;
constexpr quint8 PluCountOrHashSizes = 0x0B;
constexpr quint8 PluCountPart = 0x05;
constexpr quint8 HashSizesPart = 0x06;
constexpr quint8 JournalIndex = 0x98;
constexpr quint8 JournalEntry = 0x99;
constexpr quint8 ClearDaily = 0x85;
constexpr quint8 ClearPluSales = 0x89;

} // namespace

// Only references are kept, so state and journal must outlive the Responder.
Responder::Responder(const ScaleState& state, const JournalStore& journal, quint32 pluHashSize,
                     quint32 batchHashSize)
    : m_state(state)
    , m_journal(journal)
    , m_pluHashSize(pluHashSize)
    , m_batchHashSize(batchHashSize)
{}

// The command, block and part are copied so the reply matches its request.
SimReply Responder::replyTo(const SimRequest& request, QByteArray payload)
{
    SimReply reply;
    reply.command = request.command;
    reply.block = request.block;
    reply.part = request.part;
    reply.payload = std::move(payload);
    return reply;
}

SimReply Responder::errorReply(const SimRequest& request, quint8 number)
{
    SimReply reply = replyTo(request);
    reply.isError = true;
    reply.errorNumber = number;
    return reply;
}

SimReply Responder::answer(const SimRequest& request) const
{
    // A stored result gives an empty reply; a failed one gives an error reply with
    // StorageErrorNumber.
    const auto acknowledge = [&](bool stored) {
        return stored ? replyTo(request) : errorReply(request, StorageErrorNumber);
    };

    // Downloads other than these keep the download file open, so the next block of the same table
    // goes to the same open file.
    if (isUpload(request.command) || request.command == LinkTest || request.command == SpeedChange ||
        request.command == ErasePlu || request.command == PluCountOrHashSizes)
        m_state.closeWriting();
    // Every non-upload clears the served copy, so the next upload reads the files again.
    if (!isUpload(request.command))
        m_served.reset();

    switch (request.command) {
    case LinkTest:
        return replyTo(request, request.payload);
    case SpeedChange:
        return acknowledge(m_state.storeSpeedCode(request.p1()));
    case ErasePlu:
        return acknowledge(m_state.erasePlu());
    case PluCountOrHashSizes:
        if (request.part == HashSizesPart) {
            // Twelve little-endian bytes: a zero word, then the PLU and batch hash sizes. For
            // example, a PLU size of 0x1000 puts 00 10 00 00 in bytes 4-7.
            QByteArray sizes(12, '\0');
            qToLittleEndian(quint32(0), sizes.data());
            qToLittleEndian(m_pluHashSize, sizes.data() + 4);
            qToLittleEndian(m_batchHashSize, sizes.data() + 8);
            return replyTo(request, sizes);
        }
        if (request.part == PluCountPart) {
            // The count is most significant byte first; a shorter payload reads as far as it goes.
            quint32 count = 0;
            for (qsizetype i = 0; i < std::min<qsizetype>(4, request.payload.size()); ++i)
                count = (count << 8) | quint8(request.payload[i]);
            return acknowledge(m_state.storePluCount(count));
        }
        // Other parts of $0B fall through and are stored as a download block, since $0B is below
        // $80.
        break;
    default:
        break;
    }

    if (!isUpload(request.command))
        return acknowledge(
            m_state.storeDownloadBlock(request.command, request.part, request.block, request.payload));

    // Only block 0 or 1 is logged, so a report served in several blocks is logged once; it is then
    // served like any upload.
    if ((request.command == ClearDaily || request.command == ClearPluSales) && request.block <= 1)
        m_state.logClear(request.command);
    return uploadReply(request);
}

QByteArray Responder::uploadData(quint8 command, quint8 part) const
{
    // An up-CC.bin file takes precedence over everything, the journal index included.
    if (std::optional<QByteArray> data = m_state.overrideData(command))
        return *data;
    if (command == JournalIndex)
        return m_journal.indexPayload();
    return m_state.storedTable(command, part);
}

QByteArray Responder::servedData(const SimRequest& request) const
{
    // The data is read again at block 0 or 1, or when the command or part differs; otherwise the
    // kept copy is reused. m_served is mutable because answer is const.
    if (request.block <= 1 || !m_served || m_served->command != request.command ||
        m_served->part != request.part)
        m_served = ServedTable{request.command, request.part, uploadData(request.command, request.part)};
    return m_served->data;
}

SimReply Responder::uploadReply(const SimRequest& request) const
{
    if (request.command == JournalEntry) {
        // A payload shorter than four bytes gets an empty reply. $99 bypasses the served copy, so
        // each block reads the entry file again.
        if (request.payload.size() < 4)
            return replyTo(request);
        const quint32 index = qFromBigEndian<quint32>(request.payload.constData());
        return replyTo(request, m_journal.framePayload(index, request.block));
    }
    const QByteArray data = servedData(request);
    // Example: block 3 starts at 2 × BlockSize. A block past the end gets an empty payload, since
    // mid returns nothing there.
    const qsizetype offset = qsizetype(request.block <= 1 ? 0 : request.block - 1) * SimFrame::BlockSize;
    return replyTo(request, data.mid(offset, SimFrame::BlockSize));
}

} // namespace sim
