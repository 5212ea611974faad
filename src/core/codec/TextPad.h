// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace codec {

/// Prepends "0" until the text is width characters long; longer texts stay as they are.
QString padLeftZeros(QStringView text, qsizetype width);

/// Appends blanks until the text is width characters long.
QString padRightSpaces(QStringView text, qsizetype width);

/// Appends NUL characters until the text is width characters long.
QString padWithNul(QStringView text, qsizetype width);

/// Appends "ff" while the hexadecimal text holds fewer than byteCount digit pairs,
/// so that unused bytes of a field read as 0xFF.
QString padHexFF(QStringView text, qsizetype byteCount);

/// Removes every occurrence of character, then trims white space at both ends.
QString removeChar(QStringView text, QChar character);

/// As many "*" as the text has characters (a surrogate pair counts as one).
QString passwordMask(QStringView text);

} // namespace codec
