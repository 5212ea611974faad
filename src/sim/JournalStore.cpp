// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/JournalStore.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <limits>

using namespace Qt::StringLiterals;

namespace sim {

JournalStore::JournalStore(QString dir)
    : m_dir(std::move(dir))
{}

// The index is written in uppercase hexadecimal and padded to eight digits. For example, 5 gives
// 00000005.bin and 0x1A2B gives 00001A2B.bin; no quint32 needs more than eight digits.
QString JournalStore::fileName(quint32 index)
{
    return QString::number(index, 16).toUpper().rightJustified(8, u'0') + u".bin"_s;
}

JournalStore::Range JournalStore::range() const
{
    const QStringList names = QDir(m_dir).entryList({u"????????.bin"_s}, QDir::Files, QDir::Name);
    bool any = false;
    quint32 lowest = std::numeric_limits<quint32>::max();
    quint32 highest = 0;
    for (const QString& name : names) {
        bool ok = false;
        // Names whose first eight characters are not hexadecimal fail to parse and are skipped.
        const quint32 index = name.left(8).toUInt(&ok, 16);
        if (!ok)
            continue;
        any = true;
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    if (!any)
        return {};
    // The end index is one past the highest; the very last index cannot be counted.
    const quint32 end = highest == std::numeric_limits<quint32>::max() ? highest : highest + 1;
    // Example: files 00000003.bin and 00000007.bin give {3, 8}, even when 4 to 6 have no file.
    return {lowest, end};
}

QByteArray JournalStore::indexPayload() const
{
    const Range r = range();
    // The payload is eight bytes: {3, 8} becomes 00 00 00 03 00 00 00 08, and an empty journal
    // gives all zeros.
    QByteArray payload(8, '\0');
    qToBigEndian(r.first, payload.data());
    qToBigEndian(r.end, payload.data() + 4);
    return payload;
}

std::optional<QByteArray> JournalStore::entry(quint32 index) const
{
    QFile file(QDir(m_dir).filePath(fileName(index)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // Padding makes bytes 8-11 exist before the stamp; a 10-byte file gets 54 zero bytes.
    if (bytes.size() < EntryHeaderSize)
        bytes.append(QByteArray(EntryHeaderSize - bytes.size(), '\0'));
    qToBigEndian(index, bytes.data() + 8);
    return bytes;
}

QByteArray JournalStore::framePayload(quint32 index, quint16 block) const
{
    const std::optional<QByteArray> bytes = entry(index);
    if (!bytes)
        return {};
    // Block 0 and block 1 both map to frame 0, and block n maps to frame n - 1.
    const qsizetype frame = block == 0 ? 0 : block - 1;
    const QByteArray body = bytes->mid(EntryHeaderSize);
    const qsizetype offset = frame * BodyPerFrame;
    // Frame 0 is served even with an empty body. Example: a 300-byte body gives 192 bytes at block
    // 1, 108 at block 2, and nothing at block 3 (offset 384).
    if (frame > 0 && offset >= body.size())
        return {};
    return bytes->left(EntryHeaderSize) + body.mid(offset, BodyPerFrame);
}

} // namespace sim
