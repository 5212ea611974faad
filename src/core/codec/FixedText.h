// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <span>

namespace codec {

/// Writes text into a UTF-16 field of field.size() characters: the field is cleared to
/// zero, then as many characters as fit are copied. A surrogate pair that would be cut
/// in half is left out whole.
void strToFixedWide(std::span<char16_t> field, QStringView text);

/// Writes text, encoded in the named code page ("GBK", "windows-1256", "UTF-8", ...),
/// into a byte field. Only the bytes the text needs are written; the rest of the field
/// keeps what the caller put there (callers clear it first). A text too long for the
/// field is cut after its last whole character, never inside a double-byte character.
/// Characters the code page cannot hold are replaced as the encoder does; check them
/// first with unencodableChars(). Meant for stateless code pages (single- and double-byte
/// ANSI pages, UTF-8). Returns the number of bytes written; fails for an unknown name.
Result<qsizetype> strToFixedBytes(std::span<quint8> field, QStringView text, QAnyStringView codePageName);

/// Decodes a byte field in the named code page. The field's text ends at its first NUL
/// byte (the rest of a field is padding), or at the end of bytes when it holds none.
/// An incomplete character at the very end is dropped. Fails for an unknown name.
Result<QString> bytesToStr(QByteArrayView bytes, QAnyStringView codePageName);

/// One character of a text that a code page cannot hold.
struct UnencodableChar
{
    qsizetype position = 0; ///< index of the character in the text, in UTF-16 units
    char32_t character = 0; ///< the character (code point)

    friend constexpr bool operator==(const UnencodableChar&, const UnencodableChar&) = default;
};

/// The characters of text that the named code page cannot hold, in text order, so that a
/// download can refuse such a text instead of letting the encoder replace them. A
/// character counts as held when it encodes and decodes back to itself. Fails for an
/// unknown code page name.
Result<QList<UnencodableChar>> unencodableChars(QStringView text, QAnyStringView codePageName);

} // namespace codec
