// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <span>

namespace codec {

/// Every error text of the hexadecimal readers begins with this.
inline constexpr QStringView HexFormatError = u"Format ERROR";

/// Each byte as two upper-case hexadecimal digits, without separators: "1B100A".
QString bytesToHex(QByteArrayView bytes);

/// Reads hexadecimal text such as "1b 10 0A", "1b100a" or "1,2" into buffer and returns
/// the number of bytes written. Blanks and commas separate bytes; a byte is one or two
/// digits, and two digits in a row always make a byte. Fails ("Format ERROR ...") on a
/// character that is not a hexadecimal digit or when the text holds more bytes than the
/// buffer; the buffer is never written past its end, but may hold the bytes read before
/// the failure.
Result<qsizetype> hexTextToBytes(QStringView text, std::span<quint8> buffer);

/// As above, returning the bytes read.
Result<QByteArray> hexTextToBytes(QStringView text);

/// Reads a fixed-length hexadecimal field: a text shorter than 14 characters is first
/// filled with leading "0" to 14, so a 14-digit text gives 7 bytes. Otherwise as
/// hexTextToBytes().
Result<qsizetype> fixedHexTextToBytes(QStringView text, std::span<quint8> buffer);

/// As above, returning the bytes read.
Result<QByteArray> fixedHexTextToBytes(QStringView text);

} // namespace codec
