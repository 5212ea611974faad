// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the codec routines that read fields of table images and
// replies, and to the copy routines with sizes taken from the input, checking that
// nothing is read or written outside the buffers and that the round trips hold.
#include "core/codec/BigEndianBytes.h"
#include "core/codec/ByteCopy.h"
#include "core/codec/Crc16.h"
#include "core/codec/FixedText.h"
#include "core/codec/HexText.h"
#include "core/codec/PackedDateTime.h"
#include "core/codec/SolarCalendar.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

// Aborts the process when a property fails, so the fuzzer records a crash with the message;
// returning normally means the property held.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// Takes small numbers off the front of the input to steer sizes and offsets.
class InputReader
{
public:
    explicit InputReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {}

    // Returns the next byte as 0 to 255, and 0 once the input is used up, so even a short input
    // gives defined sizes and offsets.
    int next()
    {
        if (m_position >= m_bytes.size())
            return 0;
        return quint8(m_bytes[m_position++]);
    }

    // The position only advances while it is below the size, so slicing here is always in range
    // and yields the bytes that next() has not yet taken.
    QByteArrayView rest() const { return m_bytes.sliced(m_position); }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// Counts run from 0 through 9, one past the 8 bytes of an int64 and past the end of short inputs.
// For each count, the decimal text must equal the printed integer. A packed date must exist
// exactly when at least 4 bytes are present, and it must write back those same 4 bytes.
void numbers(QByteArrayView bytes)
{
    for (qsizetype count = 0; count <= 9; ++count)
        check(codec::bytesToDecimal(bytes, count) == QString::number(codec::bytesToInt64(bytes, count)),
              "decimal text matches the number");
    check(codec::bytesToMoney(bytes).hundredths() == qint64(codec::bytesToInt64(bytes, 4)),
          "money is 4 bytes");
    const std::optional<codec::PackedDateTime> when = codec::PackedDateTime::fromBytes(bytes);
    check(when.has_value() == (bytes.size() >= 4), "date needs 4 bytes");
    if (when)
        check(when->toBytes() == bytes.first(4).toByteArray(), "packed date round trip");
    (void)codec::packedDateTimeToStr(bytes);
}

void crcAndHex(QByteArrayView bytes)
{
    // The first byte modulo size + 1 gives a split from 0 to size inclusive. For example, byte 5
    // with size 7 gives 5, and byte 200 with size 7 gives 0. Empty input gives 0.
    const qsizetype split = bytes.isEmpty() ? 0 : quint8(bytes[0]) % (bytes.size() + 1);
    // Chaining the CRC of the first piece into the second must give the CRC of the whole, started
    // from 0.
    check(codec::crc16Update(codec::crc16Update(0, bytes.first(split)), bytes.sliced(split)) ==
              codec::crc16Update(0, bytes),
          "CRC continues across pieces");
    const codec::Result<QByteArray> back = codec::hexTextToBytes(codec::bytesToHex(bytes));
    check(back.ok() && back.value() == bytes.toByteArray(), "hex round trip");
}

void copies(InputReader input)
{
    // The destination size is 0 to 15, while the index and count run from -8 to 31. For example,
    // byte 3 gives 3 % 40 - 8 = -5, so negative and past-end values are exercised.
    const int destinationSize = input.next() % 16;
    const qsizetype index = input.next() % 40 - 8;
    const qsizetype count = input.next() % 40 - 8;
    const QByteArrayView source = input.rest();

    // The 24 slots exceed the largest destination of 15, so slots 15 to 23 always act as guards;
    // 0xEE marks a slot as untouched.
    std::array<quint8, 24> bytes;
    bytes.fill(0xEE);
    const qsizetype copied =
        codec::copyBytes(std::span(bytes).first(size_t(destinationSize)), source, index, count);
    check(copied >= 0 && copied <= destinationSize, "byte copy within the destination");
    // Every slot from the reported count to the end must stay 0xEE, including slots inside the
    // destination past what was copied.
    for (size_t i = size_t(copied); i < bytes.size(); ++i)
        check(bytes[i] == 0xEE, "byte copy writes only what it reports");

    std::array<char16_t, 24> wide;
    wide.fill(u'#');
    const qsizetype widened =
        codec::copyNarrowWide(std::span(wide).first(size_t(destinationSize)), source, index, count);
    // A non-empty field must report strictly fewer units than its size, and an empty one must
    // report 0. The guard loop below starts at the field size, not at the count.
    check(widened >= 0 && (destinationSize == 0 ? widened == 0 : widened < destinationSize),
          "widening in range");
    for (size_t i = size_t(destinationSize); i < wide.size(); ++i)
        check(wide[i] == u'#', "widening stays inside the field");

    // Latin-1 maps each byte to one UTF-16 unit, so the text has the source's length and the same
    // index and count address the same characters.
    const QString text = QString::fromLatin1(source);
    bytes.fill(0xEE);
    const qsizetype narrowed =
        codec::copyNarrowWide(std::span(bytes).first(size_t(destinationSize)), text, index, count);
    check(narrowed >= 0 && narrowed <= destinationSize, "narrowing in range");
    for (size_t i = size_t(narrowed); i < bytes.size(); ++i)
        check(bytes[i] == 0xEE, "narrowing writes only what it reports");
}

void fixedText(InputReader input)
{
    static const char* const codePages[] = {"GBK", "windows-1256", "windows-1251", "UTF-8"};
    const char* codePage = codePages[input.next() % 4];
    // The field is 0 to 23 bytes, and the code page is picked by the first byte modulo 4.
    const int fieldSize = input.next() % 24;
    const QByteArrayView rest = input.rest();

    (void)codec::bytesToStr(rest, codePage);

    // A text written into a cleared field reads back as a prefix of itself, unless the
    // code page had to replace some of its characters.
    const QString text = QString::fromUtf8(rest);
    // The lookup must succeed for all four listed code pages, and every reported position must lie
    // inside the text.
    const codec::Result<QList<codec::UnencodableChar>> unencodable = codec::unencodableChars(text, codePage);
    check(unencodable.ok(), "known code page");
    for (const codec::UnencodableChar& found : unencodable.value())
        check(found.position >= 0 && found.position < text.size(), "unencodable position inside the text");

    // Four zero bytes past the field act as a guard and must still be zero after writing.
    QByteArray field(fieldSize + 4, '\0');
    const codec::Result<qsizetype> written =
        codec::strToFixedBytes(codec::writableBytes(field).first(size_t(fieldSize)), text, codePage);
    check(written.ok() && written.value() <= fieldSize, "fixed field written within its size");
    check(field.sliced(fieldSize) == QByteArray(4, '\0'), "fixed field stays inside its size");
    // The prefix check runs only when nothing needed replacing and the text holds no NUL.
    if (unencodable.value().isEmpty() && !text.contains(QChar(u'\0'))) {
        const QString back = codec::bytesToStr(field.first(fieldSize), codePage).value();
        check(back.isEmpty() || text.startsWith(back), "fixed field reads back as a prefix");
    }
}

void solarDates(InputReader input)
{
    // Two bytes minus 32768 give a year offset from -32768 to 32767.
    const int yearSince1300 = (input.next() << 8 | input.next()) - 32768;
    // The month covers -1 to 14 and the day -1 to 34, so out-of-range values reach the converter
    // too.
    const int month = input.next() % 16 - 1;
    const int day = input.next() % 36 - 1;
    const QDate date = codec::solarToGregorian(yearSince1300, month, day);
    // Only a date the converter accepts must convert back to the same day, with the year offset by
    // 1300.
    if (date.isValid()) {
        const std::optional<codec::SolarDate> back = codec::gregorianToSolar(date);
        check(back && *back == (codec::SolarDate{yearSince1300 + 1300, month, day}), "solar round trip");
    }
}

} // namespace

// Each property group gets a fresh reader starting at byte 0, so the same leading bytes steer the
// copies, the fixed text and the solar dates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    numbers(bytes);
    crcAndHex(bytes);
    copies(InputReader(bytes));
    fixedText(InputReader(bytes));
    solarDates(InputReader(bytes));
    return 0;
}
