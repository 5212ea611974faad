// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PriceText.h"

#include "core/codec/Money.h"
#include "core/plu/FieldRules.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

constexpr quint64 MaxPrice = 0xFFFF'FFFFu;
/// Exponents beyond this give 0 or an overflow whatever the digits; capping them keeps the
/// digit walk short.
constexpr qint64 MaxExponent = 100'000;

/// A decimal number split into its parts: value = (whole digits, fraction digits) x 10^exponent.
struct Decimal
{
    bool negative = false;
    /// Views into the text read (or into the caller's digit buffer of parseCLocale).
    QStringView whole;
    QStringView fraction;
    qint64 exponent = 0;
};

enum class Sign
{
    MinusOnly,
    PlusOrMinus,
};

/// [sign] digits [. digits], at least one digit, nothing else.
std::optional<Decimal> parsePlain(QStringView text, Sign sign)
{
    Decimal number;
    if (text.startsWith(u'-') || (sign == Sign::PlusOrMinus && text.startsWith(u'+'))) {
        number.negative = text.front() == u'-';
        text = text.mid(1);
    }
    // One walk finds the point and checks the digits; the parts stay views of text.
    qsizetype point = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            continue;
        if (c != u'.' || point >= 0)
            return std::nullopt;
        point = i;
    }
    number.whole = point >= 0 ? text.left(point) : text;
    number.fraction = point >= 0 ? text.mid(point + 1) : QStringView();
    if (number.whole.isEmpty() && number.fraction.isEmpty())
        return std::nullopt;
    return number;
}

/// The whole part of a number as the C locale writes it: plain digits, or groups of three
/// after a first group of one to three, separated by ",". The digits without the commas: text
/// itself when it has none, else kept in buffer.
std::optional<QStringView> groupedDigits(QStringView text, QString& buffer)
{
    if (!text.contains(u','))
        return allDigits(text) ? std::optional<QStringView>(text) : std::nullopt;
    buffer.clear();
    const QList<QStringView> groups = text.split(u',');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups[i];
        const bool sized = i == 0 ? (group.size() >= 1 && group.size() <= 3) : group.size() == 3;
        if (!sized || !allDigits(group))
            return std::nullopt;
        buffer += group;
    }
    return QStringView(buffer);
}

/// A number as the C locale reads one: [sign] whole-with-groups [. digits] [e [sign] digits],
/// at least one digit before the exponent. The whole digits of a grouped number live in
/// buffer, which must outlive the result.
std::optional<Decimal> parseCLocale(QStringView text, QString& buffer)
{
    Decimal number;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        number.negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        QStringView exponent = text.mid(e + 1);
        text = text.left(e);
        bool negativeExponent = false;
        if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) {
            negativeExponent = exponent.front() == u'-';
            exponent = exponent.mid(1);
        }
        if (exponent.isEmpty() || !allDigits(exponent))
            return std::nullopt;
        for (QChar c : exponent) {
            number.exponent = std::min(number.exponent * 10 + (c.unicode() - u'0'), MaxExponent);
        }
        if (negativeExponent)
            number.exponent = -number.exponent;
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point >= 0 ? text.left(point) : text;
    number.fraction = point >= 0 ? text.mid(point + 1) : QStringView();
    if ((whole.isEmpty() && number.fraction.isEmpty()) || !allDigits(number.fraction))
        return std::nullopt;
    const std::optional<QStringView> digits = groupedDigits(whole, buffer);
    if (!digits)
        return std::nullopt;
    number.whole = *digits;
    return number;
}

/// How the digits past the wanted places are taken.
enum class Cut
{
    Truncate,
    HalfUp,
};

/// A decimal's magnitude as a count of 10^-places units, kept below or at max.
struct Scaled
{
    quint64 value = 0;
    /// The value exceeds max.
    bool overflow = false;
    /// Non-zero digits were cut off (before any rounding).
    bool inexact = false;
};

Scaled scale(const Decimal& number, int places, Cut cut, quint64 max)
{
    Scaled result;
    const qint64 wholeSize = number.whole.size();
    const qint64 total = wholeSize + number.fraction.size();
    const auto digitAt = [&](qint64 i) -> int {
        if (i < 0 || i >= total)
            return 0;
        const QChar c = i < wholeSize ? number.whole[i] : number.fraction[i - wholeSize];
        return c.unicode() - u'0';
    };
    // The first `kept` digits (the point moved by exponent and places) form the integer.
    const qint64 kept = wholeSize + number.exponent + places;
    for (qint64 i = 0; i < kept; ++i) {
        // Past the last digit only zeros follow: nothing more to add to a zero value.
        if (i >= total && result.value == 0)
            break;
        const int digit = digitAt(i);
        if (result.value > (max - quint64(digit)) / 10) {
            result.overflow = true;
            return result;
        }
        result.value = result.value * 10 + quint64(digit);
    }
    for (qint64 i = std::max<qint64>(kept, 0); i < total && !result.inexact; ++i)
        result.inexact = digitAt(i) != 0;
    if (cut == Cut::HalfUp && digitAt(kept) >= 5) {
        if (result.value == max) {
            result.overflow = true;
            return result;
        }
        ++result.value;
    }
    return result;
}

/// A magnitude of 10^-places units packed without its trailing zeros.
FieldRead<codec::PackedNumber> packed(quint64 magnitude, int places, bool negative)
{
    while (places > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --places;
    }
    if (magnitude > codec::PackedNumber::MaxMagnitude)
        return readProblem<codec::PackedNumber>(ValueProblem::DoesNotFit);
    return {codec::PackedNumber::fromParts(quint32(magnitude), places, negative && magnitude != 0),
            ValueProblem::None};
}

/// The digit c stands for, or -1 for any other character.
int digitOf(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? int(u - u'0') : -1;
}

/// readPrice's most common texts, as a database or file holds them: 1 to 10 digits, then
/// optionally "." and at most two digits ("12", "12.5", "12.50", "12."), at most MaxPrice
/// hundredths. Nothing for any other text, which the general rule reads; for these texts
/// both give the same hundredths.
std::optional<quint32> readPlainPrice(QStringView text)
{
    quint64 value = 0;
    qsizetype i = 0;
    for (int digit = 0; i < text.size() && (digit = digitOf(text[i])) >= 0; ++i)
        value = value * 10 + quint64(digit);
    if (i == 0 || i > 10)
        return std::nullopt;
    int places = 0;
    if (i < text.size()) {
        if (text[i] != u'.')
            return std::nullopt;
        for (++i; i < text.size() && places < 2; ++i, ++places) {
            const int digit = digitOf(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 10 + quint64(digit);
        }
        if (i != text.size())
            return std::nullopt;
    }
    for (; places < 2; ++places)
        value *= 10;
    if (value > MaxPrice)
        return std::nullopt;
    return quint32(value);
}

/// readStock's most common texts: 1 to 8 digits without sign or point, at most the largest
/// magnitude. Nothing for any other text, which the general rule reads; for these texts both
/// give the same whole number without places.
std::optional<codec::PackedNumber> readPlainStock(QStringView text)
{
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : text) {
        const int digit = digitOf(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 10 + quint32(digit);
    }
    if (value > codec::PackedNumber::MaxMagnitude)
        return std::nullopt;
    return codec::PackedNumber::fromParts(value, 0, false);
}

/// "%8.Nf": text right-aligned in 8 characters.
QString cellWidth(const QString& text)
{
    return text.rightJustified(8, u' ');
}

} // namespace

FieldRead<quint32> readPrice(QStringView text, ReadMode mode)
{
    if (const auto plain = readPlainPrice(text))
        return {*plain, ValueProblem::None};
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    const std::optional<Decimal> number = parsePlain(text, Sign::MinusOnly);
    if (!number)
        return unreadable<quint32>(mode);
    if (number->negative)
        return readProblem<quint32>(ValueProblem::DoesNotFit);
    // Zeros past the hundredths change nothing; any other third decimal cannot be kept.
    const Scaled hundredths = scale(*number, 2, Cut::Truncate, MaxPrice);
    if (hundredths.overflow || hundredths.inexact)
        return readProblem<quint32>(ValueProblem::DoesNotFit);
    return {quint32(hundredths.value), ValueProblem::None};
}

FieldRead<quint32> readWholeUnitPrice(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        const QStringView fraction = text.mid(point + 1);
        if (!allDigits(fraction))
            return readProblem<quint32>(ValueProblem::NotANumber);
        for (QChar c : fraction) {
            if (c != u'0')
                return readProblem<quint32>(ValueProblem::DoesNotFit);
        }
        text = text.left(point);
        if (text.isEmpty() || text == u"-")
            return {};
    }
    return readWhole(text, MaxPrice, ReadMode::Strict);
}

std::optional<qint64> readTypedAmount(QStringView text)
{
    const std::optional<Decimal> number = parsePlain(text.trimmed(), Sign::PlusOrMinus);
    if (!number)
        return std::nullopt;
    const Scaled amount = scale(*number, 4, Cut::HalfUp, quint64(std::numeric_limits<qint64>::max()));
    if (amount.overflow)
        return std::nullopt;
    return number->negative ? -qint64(amount.value) : qint64(amount.value);
}

FieldRead<quint32> storedTypedPrice(QStringView text, bool isDotHave)
{
    const qint64 amount = readTypedAmount(text).value_or(0);
    if (amount < 0)
        return readProblem<quint32>(ValueProblem::DoesNotFit);
    // Ten-thousandths to hundredths or whole units, half away from zero ("%8.2f", "%8.0f").
    const qint64 divisor = isDotHave ? TypedAmountScale / 100 : TypedAmountScale;
    const quint64 value = quint64((amount + divisor / 2) / divisor);
    if (value > MaxPrice)
        return readProblem<quint32>(ValueProblem::DoesNotFit);
    return {quint32(value), ValueProblem::None};
}

quint32 readPastedPrice(QStringView text)
{
    QString digits;
    const std::optional<Decimal> number = parseCLocale(text.trimmed(), digits);
    if (!number)
        return 0;
    const Scaled hundredths = scale(*number, 2, Cut::HalfUp, MaxPrice);
    if (hundredths.overflow || (number->negative && hundredths.value != 0))
        return 0;
    return quint32(hundredths.value);
}

qint64 findPriceValue(QStringView text)
{
    return codec::decimalTextToInt(text);
}

std::optional<quint16> readPeriodDiscount(QStringView text)
{
    constexpr quint64 Hundred = 10000; // 100.00 in hundredths
    text = text.trimmed();
    if (text.isEmpty())
        return quint16(0);
    const std::optional<Decimal> number = parsePlain(text, Sign::MinusOnly);
    if (!number || number->negative)
        return std::nullopt;
    const Scaled exact = scale(*number, 2, Cut::Truncate, Hundred);
    if (exact.overflow || (exact.value == Hundred && exact.inexact))
        return std::nullopt;
    return quint16(scale(*number, 2, Cut::HalfUp, Hundred).value);
}

QString hundredthsToText(quint32 hundredths)
{
    const quint32 whole = hundredths / 100;
    const quint32 cents = hundredths % 100;
    if (cents == 0)
        return QString::number(whole);
    if (cents % 10 == 0)
        return u"%1.%2"_s.arg(whole).arg(cents / 10);
    return u"%1.%2"_s.arg(whole).arg(cents, 2, 10, QLatin1Char('0'));
}

QString hundredthsFixedText(quint32 hundredths)
{
    return codec::Money(hundredths).toString();
}

QString priceCellText(quint32 value, bool isDotHave)
{
    return cellWidth(isDotHave ? hundredthsFixedText(value) : QString::number(value));
}

QString hundredthsCellText(quint32 hundredths)
{
    return cellWidth(hundredthsFixedText(hundredths));
}

FieldRead<codec::PackedNumber> readStock(QStringView text, ReadMode mode)
{
    if (const auto plain = readPlainStock(text))
        return {*plain, ValueProblem::None};
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    if (!parsePlain(text, Sign::MinusOnly))
        return unreadable<codec::PackedNumber>(mode);
    // The old rule padded the text to two decimals first; trailing zeros after the point
    // carry no value in a packed number, so strToPacked of the text itself is the same.
    const auto packedValue = codec::strToPacked(text);
    if (!packedValue)
        return readProblem<codec::PackedNumber>(ValueProblem::DoesNotFit);
    return {packedValue.value(), ValueProblem::None};
}

FieldRead<codec::PackedNumber> storedTypedStock(QStringView text)
{
    const qint64 amount = readTypedAmount(text).value_or(0);
    const bool negative = amount < 0;
    const quint64 magnitude = negative ? 0 - quint64(amount) : quint64(amount);
    // Ten-thousandths to thousandths, half away from zero ("%8.3f").
    return packed((magnitude + 5) / 10, 3, negative);
}

FieldRead<codec::PackedNumber> readPastedStock(QStringView text)
{
    if (text.trimmed().isEmpty())
        return readProblem<codec::PackedNumber>(ValueProblem::NotANumber);
    return readStock(text, ReadMode::Strict);
}

std::optional<codec::PackedNumber> findStockValue(QStringView text)
{
    const auto value = codec::strToPacked(text);
    if (!value)
        return std::nullopt;
    return value.value();
}

} // namespace plu
