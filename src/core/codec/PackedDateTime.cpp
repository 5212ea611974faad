// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/PackedDateTime.h"

#include "core/codec/BigEndianBytes.h"
#include "core/codec/TextPad.h"

using namespace Qt::StringLiterals;

namespace codec {

std::optional<PackedDateTime> PackedDateTime::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() < ByteSize)
        return std::nullopt;
    return fromRaw(quint32(bytesToInt64(bytes, ByteSize)));
}

QByteArray PackedDateTime::toBytes() const
{
    QByteArray bytes(ByteSize, '\0');
    for (qsizetype i = 0; i < ByteSize; ++i)
        bytes[i] = char((m_raw >> (8 * (ByteSize - 1 - i))) & 0xFF);
    return bytes;
}

QString packedDateTimeToStr(PackedDateTime value)
{
    // The scale stores the year as an offset from 2000; a one-digit offset gets the
    // missing "0" so that 5 reads 2005, longer offsets are simply appended to "20".
    const QString year = value.yearSince2000() < 10 ? u"200"_s + QString::number(value.yearSince2000())
                                                    : u"20"_s + QString::number(value.yearSince2000());
    return year + u'-' + QString::number(value.month()) + u'-' + QString::number(value.day()) + u' ' +
           padLeftZeros(QString::number(value.hour()), 2) + u':' +
           padLeftZeros(QString::number(value.minute()), 2);
}

QString packedDateTimeToStr(QByteArrayView bytes)
{
    const std::optional<PackedDateTime> value = PackedDateTime::fromBytes(bytes);
    return value ? packedDateTimeToStr(*value) : QString();
}

} // namespace codec
