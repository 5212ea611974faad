// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/FileFrameReader.h"

#include "core/comm/Frame.h"

namespace comm {

namespace {
constexpr int RecordNumberOffset = 8; ///< Payload offset of a journal record's number.
} // namespace

FileFrameReader::Result FileFrameReader::read(quint8 cmd, quint32 p1, QByteArrayView recordNumber,
                                              const std::atomic<bool>* cancel)
{
    const FrameHeader request = FrameHeader::send(cmd, p1, 0, 0);
    const qsizetype size = m_data.size();
    qsizetype position = m_position;
    qsizetype found = -1;
    qsizetype frameSize = 0;
    while (position >= 0 && position < size) {
        if (cancel && cancel->load())
            return {Status::Cancelled, {}};
        // A header cut off by the end of the file matches nothing.
        if (size - position < HeaderSize)
            break;
        const FrameHeader header(m_data.sliced(position, HeaderSize));
        bool same = true;
        for (int i = 0; i < 6 && same; ++i)
            same = header.at(i) == request.at(i);
        if (!same) {
            position += 2;
            continue;
        }
        const qsizetype length = header.length();
        if (cmd != Cmd::JournalRecord || length == 0) {
            found = position;
            frameSize = length + HeaderSize;
            break;
        }
        const qsizetype numberAt = position + HeaderSize + RecordNumberOffset;
        const QByteArrayView wanted = recordNumber.first(qMin<qsizetype>(4, recordNumber.size()));
        if (wanted.size() == 4 && numberAt + 4 <= size && m_data.sliced(numberAt, 4) == wanted) {
            found = position;
            frameSize = length + HeaderSize;
            break;
        }
        position += 4;
    }

    if (found < 0) {
        if (cancel && cancel->load())
            return {Status::Cancelled, {}};
        // Past the last block of a table the file has no frame: an empty block ends the
        // upload. The whole block number counts, so block 256 is not mistaken for block 0.
        if (request.block() > 1) {
            const quint8 part = quint8(p1 >> 24);
            return {Status::EmptyBlock, buildReplyFrame(cmd, request.block(), part, {})};
        }
        return {Status::NotFound, {}};
    }
    frameSize = qMin(frameSize, size - found);
    m_position = found + frameSize;
    return {Status::Found, m_data.sliced(found, frameSize).toByteArray()};
}

} // namespace comm
