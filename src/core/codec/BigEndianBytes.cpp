// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/BigEndianBytes.h"

#include <algorithm>

namespace codec {

namespace {

constexpr qsizetype MaxNumberBytes = 8;
constexpr qsizetype MoneyBytes = 4;

} // namespace

quint64 bytesToInt64(QByteArrayView bytes, qsizetype count)
{
    // For example, count 10 on a 5-byte view reads 5 bytes, and a negative count reads none and
    // gives 0.
    const qsizetype used = std::clamp<qsizetype>(count, 0, std::min(bytes.size(), MaxNumberBytes));
    quint64 value = 0;
    for (qsizetype i = 0; i < used; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

QString bytesToDecimal(QByteArrayView bytes, qsizetype count)
{
    return QString::number(bytesToInt64(bytes, count));
}

Money bytesToMoney(QByteArrayView bytes)
{
    // At most 4 bytes are read, so the value stays below 2^32 and is never negative after the
    // cast.
    return Money(qint64(bytesToInt64(bytes, MoneyBytes)));
}

} // namespace codec
