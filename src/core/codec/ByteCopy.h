// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <span>

namespace codec {

/// A writable byte view over the current contents of array (detaching it), for the
/// routines below that fill a part of a table image in place.
inline std::span<quint8> writableBytes(QByteArray& array)
{
    return {reinterpret_cast<quint8*>(array.data()), size_t(array.size())};
}

/// Copies count bytes from source[index...] to the start of destination. Copies fewer
/// when either side ends first, so nothing outside the two buffers is touched. Returns
/// the number of bytes copied.
qsizetype copyBytes(std::span<quint8> destination, QByteArrayView source, qsizetype index, qsizetype count);

/// Widens count bytes from bytes[index...] into the first characters of wide (each byte
/// becomes one character of the same value) and ends them with a 0 character. Copies
/// fewer when a side ends first, always leaving room for the terminating 0 (an empty
/// wide field is left alone). Returns the number of characters copied, without the 0.
qsizetype copyNarrowWide(std::span<char16_t> wide, QByteArrayView bytes, qsizetype index, qsizetype count);

/// Narrows count characters from wide[index...] into the first bytes of bytes, keeping
/// the low byte of each. Copies fewer when a side ends first. Returns the bytes written.
qsizetype copyNarrowWide(std::span<quint8> bytes, QStringView wide, qsizetype index, qsizetype count);

} // namespace codec
