// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sim {

/// The scale's transaction journal, kept in the folder journal/ of the state folder:
/// one file per entry, named after the entry's index as 8 hexadecimal digits
/// (00000005.bin), holding the entry as the scale sends it: the 64-byte header followed
/// by the 32-byte item records.
///
/// The journal index ($98) covers the lowest index present up to one past the highest.
/// An index inside that range without a file is served as an empty entry.
/// When an entry is served, its header's bytes 8-11 (the transaction number) carry the
/// entry's index, most significant byte first; a file shorter than the header is completed
/// with zeros. An entry is served in frames: frame 1 carries the header and the first 192
/// bytes after it, every later frame the header again and the next 192 bytes, so the
/// manager joins them by dropping the first 64 bytes of every frame after the first.
class JournalStore
{
public:
    static constexpr int EntryHeaderSize = 64;
    /// Entry bytes after the header that one frame carries.
    static constexpr int BodyPerFrame = 256 - EntryHeaderSize;

    struct Range
    {
        quint32 first = 0;
        quint32 end = 0; ///< One past the last.
    };

    explicit JournalStore(QString dir);

    QString dir() const { return m_dir; }
    static QString fileName(quint32 index);

    /// The indices present, from the lowest to one past the highest; {0, 0} when empty.
    Range range() const;
    /// The index reply payload: first and end index, 4 bytes each, most significant first.
    QByteArray indexPayload() const;
    /// The entry with that index, header stamped; nothing when there is no file.
    std::optional<QByteArray> entry(quint32 index) const;
    /// The payload of frame number block (0 counts as 1) of an entry; empty past the end
    /// or when the entry does not exist.
    QByteArray framePayload(quint32 index, quint16 block) const;

private:
    QString m_dir;
};

} // namespace sim
