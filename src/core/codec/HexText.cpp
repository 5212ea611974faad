// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/HexText.h"

#include "core/codec/TextPad.h"

using namespace Qt::StringLiterals;

namespace codec {

namespace {

// Fourteen digits are seven bytes, so a shorter field is padded on the left up to this width
// before it is read.
constexpr qsizetype FixedHexDigits = 14;

// Returns -1 for anything that is not a hexadecimal digit, which is how readHexText tells a bad
// character apart.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Only blank and comma separate bytes; a tab, a newline or any other character is reported as a
// bad digit.
bool isSeparator(QChar c)
{
    return c == u' ' || c == u',';
}

QString badDigitError(QChar c, qsizetype position)
{
    return HexFormatError.toString() +
           u": \"%1\" at position %2 is not a hexadecimal digit"_s.arg(c).arg(position);
}

// Walks the text and hands each byte to store, which returns false when it has no room.
// The walk is shared by the fixed-buffer and the growing forms.
template <typename Store> Result<qsizetype> readHexText(QStringView text, Store store)
{
    // count holds only the bytes that store accepted, so the overflow text names how many fitted:
    // "1 2 3" into a 2-byte buffer gives "more than 2 bytes".
    qsizetype count = 0;
    int pending = 0;
    int pendingDigits = 0;
    auto flush = [&]() {
        const bool stored = store(quint8(pending));
        pending = 0;
        pendingDigits = 0;
        if (stored)
            ++count;
        return stored;
    };
    auto overflow = [&]() {
        return Result<qsizetype>::failure(HexFormatError.toString() + u": more than %1 bytes"_s.arg(count));
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isSeparator(c)) {
            // Separators in a row close no empty byte, because nothing is pending after the first
            // one.
            if (pendingDigits > 0 && !flush())
                return overflow();
            continue;
        }
        const int digit = hexDigitValue(c);
        // Position i is the index in the text being walked, which for the fixed forms is the text
        // after zero padding.
        if (digit < 0)
            return Result<qsizetype>::failure(badDigitError(c, i));
        // At most two digits are gathered before a flush, so pending never exceeds 255: "1b" gives
        // 1*16+11 = 27.
        pending = pending * 16 + digit;
        // A third digit in a row starts a new byte, so "1b1" gives 0x1B then 0x01.
        if (++pendingDigits == 2 && !flush())
            return overflow();
    }
    // The end of the text ends a pending one-digit byte like a separator does.
    if (pendingDigits > 0 && !flush())
        return overflow();
    return Result<qsizetype>::success(count);
}

QString fixedWidth(QStringView text)
{
    return padLeftZeros(text, FixedHexDigits);
}

} // namespace

QString bytesToHex(QByteArrayView bytes)
{
    // QByteArray::toHex() writes lower-case digits, so the result is upper-cased.
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

Result<qsizetype> hexTextToBytes(QStringView text, std::span<quint8> buffer)
{
    // n counts the bytes written; refusing at the buffer's end is what makes the walk fail with
    // the overflow text.
    return readHexText(text, [&buffer, n = size_t(0)](quint8 byte) mutable {
        if (n >= buffer.size())
            return false;
        buffer[n++] = byte;
        return true;
    });
}

Result<QByteArray> hexTextToBytes(QStringView text)
{
    QByteArray bytes;
    // The growing form never refuses a byte, so only a bad character can make it fail.
    const Result<qsizetype> read = readHexText(text, [&bytes](quint8 byte) {
        bytes.append(char(byte));
        return true;
    });
    return read ? Result<QByteArray>::success(bytes) : Result<QByteArray>::failure(read.error());
}

Result<qsizetype> fixedHexTextToBytes(QStringView text, std::span<quint8> buffer)
{
    // Padding comes before reading, so "ABC" becomes "00000000000ABC" and gives 00 00 00 00 00 0A
    // BC.
    return hexTextToBytes(fixedWidth(text), buffer);
}

Result<QByteArray> fixedHexTextToBytes(QStringView text)
{
    return hexTextToBytes(fixedWidth(text));
}

} // namespace codec
