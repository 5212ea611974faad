// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Money.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

namespace codec {

// Fixed-width numbers in table images and replies, most significant byte first. Every
// big-endian field of the core is read and written through these.

/// Writes value into out[0..1], most significant byte first.
inline void writeBigEndian16(quint8* out, quint16 value)
{
    qToBigEndian(value, out);
}

/// Writes the low 24 bits of value into out[0..2], most significant byte first.
inline void writeBigEndian24(quint8* out, quint32 value)
{
    out[0] = quint8(value >> 16);
    writeBigEndian16(out + 1, quint16(value));
}

/// Writes value into out[0..3], most significant byte first.
inline void writeBigEndian32(quint8* out, quint32 value)
{
    qToBigEndian(value, out);
}

/// Reads in[0..1] as a number, most significant byte first.
inline quint16 readBigEndian16(const quint8* in)
{
    return qFromBigEndian<quint16>(in);
}

/// Reads in[0..3] as a number, most significant byte first.
inline quint32 readBigEndian32(const quint8* in)
{
    return qFromBigEndian<quint32>(in);
}

/// Reads the first count bytes as an unsigned number, most significant byte first.
/// At most 8 bytes are read, and never more than the view holds.
quint64 bytesToInt64(QByteArrayView bytes, qsizetype count);

/// The decimal text of bytesToInt64(bytes, count).
QString bytesToDecimal(QByteArrayView bytes, qsizetype count);

/// Reads the first 4 bytes (most significant first, fewer if the view is shorter) as a
/// count of hundredths, the way the scale sends amounts of money.
Money bytesToMoney(QByteArrayView bytes);

} // namespace codec
