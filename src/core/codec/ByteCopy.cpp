// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/ByteCopy.h"

#include <algorithm>

namespace codec {

namespace {

// How many elements can be copied from source[index...] into a destination of the given
// size when count are asked for: limited by both ends, never negative.
qsizetype copyableCount(qsizetype destinationSize, qsizetype sourceSize, qsizetype index, qsizetype count)
{
    if (index < 0 || index > sourceSize || count <= 0)
        return 0;
    return std::min({count, destinationSize, sourceSize - index});
}

} // namespace

qsizetype copyBytes(std::span<quint8> destination, QByteArrayView source, qsizetype index, qsizetype count)
{
    const qsizetype copied = copyableCount(qsizetype(destination.size()), source.size(), index, count);
    for (qsizetype i = 0; i < copied; ++i)
        destination[size_t(i)] = quint8(source[index + i]);
    return copied;
}

qsizetype copyNarrowWide(std::span<char16_t> wide, QByteArrayView bytes, qsizetype index, qsizetype count)
{
    if (wide.empty())
        return 0;
    const qsizetype copied = copyableCount(qsizetype(wide.size()) - 1, bytes.size(), index, count);
    for (qsizetype i = 0; i < copied; ++i)
        wide[size_t(i)] = char16_t(quint8(bytes[index + i]));
    wide[size_t(copied)] = u'\0';
    return copied;
}

qsizetype copyNarrowWide(std::span<quint8> bytes, QStringView wide, qsizetype index, qsizetype count)
{
    const qsizetype copied = copyableCount(qsizetype(bytes.size()), wide.size(), index, count);
    for (qsizetype i = 0; i < copied; ++i)
        bytes[size_t(i)] = quint8(wide[index + i].unicode() & 0xFF);
    return copied;
}

} // namespace codec
