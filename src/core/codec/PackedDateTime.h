// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace codec {

/// A date and time to the minute packed in 32 bits, sent most significant byte first:
/// minute (bits 0-5), hour (6-10), day (11-15), month (16-19), year - 2000 (20-27).
class PackedDateTime
{
public:
    /// The number of bytes the value takes in a table image or reply.
    static constexpr qsizetype ByteSize = 4;

    constexpr PackedDateTime() = default;

    /// Wraps the 32 bits of an already assembled value.
    static constexpr PackedDateTime fromRaw(quint32 raw)
    {
        PackedDateTime value;
        value.m_raw = raw;
        return value;
    }

    /// Packs the parts; each is cut to its bit field so none spills into the next.
    static constexpr PackedDateTime fromParts(int yearSince2000, int month, int day, int hour, int minute)
    {
        return fromRaw((quint32(minute) & 0x3F) | ((quint32(hour) & 0x1F) << 6) |
                       ((quint32(day) & 0x1F) << 11) | ((quint32(month) & 0x0F) << 16) |
                       ((quint32(yearSince2000) & 0xFF) << 20));
    }

    /// Reads the first 4 bytes, most significant first; nothing when fewer are given.
    static std::optional<PackedDateTime> fromBytes(QByteArrayView bytes);

    /// The 4 bytes, most significant first.
    QByteArray toBytes() const;

    constexpr quint32 raw() const { return m_raw; }
    constexpr int minute() const { return int(m_raw & 0x3F); }
    constexpr int hour() const { return int((m_raw >> 6) & 0x1F); }
    constexpr int day() const { return int((m_raw >> 11) & 0x1F); }
    constexpr int month() const { return int((m_raw >> 16) & 0x0F); }
    constexpr int yearSince2000() const { return int((m_raw >> 20) & 0xFF); }

    friend constexpr bool operator==(PackedDateTime, PackedDateTime) = default;

private:
    quint32 m_raw = 0;
};

/// The text that reports show for a packed date and time, e.g. "2013-5-7 09:05": month and
/// day unpadded, hour and minute two digits. The year is "200" followed by a one-digit
/// stored year and "20" followed by a longer one (5 gives 2005, 13 gives 2013, 123 gives
/// 20123), as reports have always shown it.
QString packedDateTimeToStr(PackedDateTime value);

/// As above for the first 4 bytes of a reply (most significant first); an empty text when
/// fewer than 4 bytes are given.
QString packedDateTimeToStr(QByteArrayView bytes);

} // namespace codec
