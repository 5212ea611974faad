// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>

namespace codec {

/// The 256 precomputed remainders of a CRC-16, one for each value of the top byte.
using Crc16Table = std::array<quint16, 256>;

/// The generator polynomial the scale uses (CRC-16/UMTS: MSB first, start 0, no
/// reflection, no final XOR).
inline constexpr quint16 Crc16Polynomial = 0x8005;

/// Builds the table of an MSB-first CRC-16 for the given polynomial.
constexpr Crc16Table buildCrc16Table(quint16 polynomial)
{
    Crc16Table table{};
    for (unsigned index = 0; index < table.size(); ++index) {
        unsigned value = index << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? ((value << 1) ^ polynomial) : (value << 1);
        table[index] = quint16(value & 0xFFFF);
    }
    return table;
}

/// The table for Crc16Polynomial, built once, at compile time.
inline constexpr Crc16Table Crc16UmtsTable = buildCrc16Table(Crc16Polynomial);

/// Continues crc over bytes and returns the new value; start from 0. For "123456789"
/// the result is 0xFEE8.
constexpr quint16 crc16Update(quint16 crc, QByteArrayView bytes, const Crc16Table& table = Crc16UmtsTable)
{
    for (const char byte : bytes)
        crc = quint16(table[(quint8(byte) ^ (crc >> 8)) & 0xFF] ^ ((crc << 8) & 0xFFFF));
    return crc;
}

} // namespace codec
