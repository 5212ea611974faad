// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace codec {

/// A signed decimal number packed the way the scale keeps it in 32 bits: the digits
/// without the decimal point as an unsigned magnitude (bits 0-23), the number of
/// decimal places (bits 24-30) and the sign (bit 31, set when negative).
/// Example: 12.5 is magnitude 125 with one place, 0x0100007D.
class PackedNumber
{
public:
    static constexpr quint32 MaxMagnitude = 0x00FF'FFFF;
    static constexpr int MaxPlaces = 0x7F;

    constexpr PackedNumber() = default;

    /// Wraps the 32 bits read from a table image.
    static constexpr PackedNumber fromRaw(quint32 raw)
    {
        PackedNumber number;
        number.m_raw = raw;
        return number;
    }

    /// Packs the parts. Each part is cut to its own bit field, so an out-of-range
    /// magnitude or place count never leaks into the neighbouring field.
    static constexpr PackedNumber fromParts(quint32 magnitude, int places, bool negative)
    {
        return fromRaw((magnitude & MaxMagnitude) | (quint32(places & MaxPlaces) << PlacesShift) |
                       (negative ? SignBit : 0u));
    }

    constexpr quint32 raw() const { return m_raw; }
    constexpr quint32 magnitude() const { return m_raw & MaxMagnitude; }
    constexpr int places() const { return int((m_raw >> PlacesShift) & MaxPlaces); }
    constexpr bool isNegative() const { return (m_raw & SignBit) != 0; }

    friend constexpr bool operator==(PackedNumber, PackedNumber) = default;

private:
    static constexpr int PlacesShift = 24;
    static constexpr quint32 SignBit = 0x8000'0000u;

    quint32 m_raw = 0;
};

/// Packs a number typed by the user. Leading blanks are skipped, a "-" right after them
/// sets the sign (also for "-0"), trailing zeros after the point are dropped ("12.50" is
/// 125 with one place, "7." has no places). Like the scale's own entry code it does not
/// check for digits: any character but "." is folded in as (code - '0'). Fails, naming
/// the text, when the magnitude does not fit in 24 bits or there are more than 127 places.
Result<PackedNumber> strToPacked(QStringView text);

/// The decimal text of a packed number: "12.5", "-0.05", "0.001"; a set sign bit always
/// gives a leading "-", even for zero.
QString packedToStr(PackedNumber value);

/// Reads a price typed with a decimal point as hundredths: "12.5" and "12.50" give 1250.
/// A text with one digit after the point gets a "0" appended, then every "." is removed
/// and the rest read as a decimal integer; so a text without a point is read as it is
/// ("12" gives 12). Returns 0 for text that is not an integer after that.
qint64 decimalTextToInt(QStringView text);

} // namespace codec
