// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text (the input read as UTF-8 and as Latin-1) to the codec routines that
// parse what users type or paste, and checks the properties they promise.
#include "core/codec/GridText.h"
#include "core/codec/HexText.h"
#include "core/codec/PackedNumber.h"
#include "core/codec/Scramble.h"
#include "core/codec/TextPad.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// Matches optional spaces, an optional minus, digits, at most one dot, and digits. For example, "
// -12.50" matches and "1e3" does not; "", "-" and "." also match.
bool isPlainDecimal(const QString& text)
{
    static const QRegularExpression plain(u"^ *-?[0-9]*\\.?[0-9]*$"_s);
    return plain.match(text).hasMatch();
}

void packedNumbers(const QString& text)
{
    // The round trip is asserted only for plain decimals; other accepted spellings are only parsed
    // once.
    const codec::Result<codec::PackedNumber> packed = codec::strToPacked(text);
    if (packed.ok() && isPlainDecimal(text)) {
        // What the reader makes of a plain number is written back to an equal number.
        const codec::Result<codec::PackedNumber> again =
            codec::strToPacked(codec::packedToStr(packed.value()));
        check(again.ok() && again.value() == packed.value(), "packed number round trip");
    }
    if (!packed.ok())
        check(!packed.error().isEmpty(), "packed number error has a text");
    (void)codec::decimalTextToInt(text);
}

// Fewer than 4 bytes are skipped. The first four bytes are read big-endian, so 00 00 01 02 gives
// raw 0x102.
void packedBits(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        return;
    quint32 raw = 0;
    for (qsizetype i = 0; i < 4; ++i)
        raw = (raw << 8) | quint8(bytes[i]);
    const codec::PackedNumber value = codec::PackedNumber::fromRaw(raw);
    const codec::Result<codec::PackedNumber> back = codec::strToPacked(codec::packedToStr(value));
    check(back.ok(), "every packed value is written as readable text");
    // Every raw value must print as readable text. Equality is required only without decimal
    // places or when the last digit of the magnitude is not zero.
    if (value.places() == 0 || value.magnitude() % 10 != 0)
        check(back.value() == value, "packed text reads back to the value");
}

// Runs the span-filling and the growing form of the same hex reader on one text, and requires them
// to agree.
template <size_t Size> void hexIntoBuffer(const QString& text, bool fixed)
{
    // The routine gets the first Size bytes; the rest are guards it must not touch.
    std::array<quint8, Size + 4> buffer;
    buffer.fill(0xEE);
    const std::span<quint8> field = std::span(buffer).first(Size);
    const codec::Result<qsizetype> count =
        fixed ? codec::fixedHexTextToBytes(text, field) : codec::hexTextToBytes(text, field);
    const codec::Result<QByteArray> grown =
        fixed ? codec::fixedHexTextToBytes(text) : codec::hexTextToBytes(text);
    for (size_t i = Size; i < buffer.size(); ++i)
        check(buffer[i] == 0xEE, "hex reader stays inside its buffer");
    if (count.ok()) {
        check(count.value() >= 0 && count.value() <= qsizetype(Size), "hex count fits the buffer");
        check(grown.ok() && grown.value().size() == count.value(), "both hex forms agree on the count");
        check(QByteArrayView(field.data(), count.value()) == grown.value(),
              "both hex forms agree on the bytes");
    } else {
        // On failure, the span form's error must start with the format error text, and the growing
        // form either fails too or yields more than Size bytes; only overflow may separate the
        // two.
        check(count.error().startsWith(codec::HexFormatError), "hex errors say Format ERROR");
        check(!grown.ok() || grown.value().size() > qsizetype(Size), "only overflow separates the hex forms");
    }
    if (grown.ok())
        check(codec::hexTextToBytes(codec::bytesToHex(grown.value())).value() == grown.value(),
              "hex round trip");
}

void gridCells(const QString& text)
{
    const codec::GridCellCount count = codec::countGridCells(text);
    // The tab count per line is at most the text length, and the line count is at most half of it,
    // so a 5-character text gives at most 2 lines.
    check(count.tabsPerLine >= 0 && count.tabsPerLine <= text.size(), "tab count in range");
    check(count.lines >= 0 && count.lines <= text.size() / 2, "line count in range");
}

void scramblers(const QString& text)
{
    // Scrambling keeps the length and undoes itself when applied twice.
    const QString scrambled = codec::scrambleText(text);
    check(scrambled.size() == text.size(), "scrambling keeps the length");
    check(codec::scrambleText(scrambled) == text, "scrambling twice gives the text back");
    (void)codec::passwordDigest(text);
    check(codec::passwordMask(text).size() <= text.size(), "mask no longer than the text");
}

// The plain reader gets an 8-byte buffer and the fixed reader a 7-byte one, so an even and an odd
// capacity are both tried.
void exercise(const QString& text)
{
    packedNumbers(text);
    hexIntoBuffer<8>(text, false);
    hexIntoBuffer<7>(text, true);
    gridCells(text);
    scramblers(text);
    (void)codec::removeChar(text, u'.');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // Read as Latin-1, every byte becomes one character, so bytes that are invalid as UTF-8 still
    // reach the parsers.
    exercise(QString::fromUtf8(bytes));
    exercise(QString::fromLatin1(bytes));
    packedBits(bytes);
    return 0;
}
