// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableRecords.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

// Four decimals, matching PriceScale of 10000.
constexpr int PriceDecimals = 4;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// value * 10 + digit, or nothing when it leaves 64 bits.
std::optional<qint64> appendDigit(qint64 value, int digit)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // The test comes before the multiplication so the test itself cannot overflow. With digit 8,
    // any value above (max - 8) / 10 = 922337203685477579 is refused.
    if (value > (max - digit) / 10)
        return std::nullopt;
    return value * 10 + digit;
}

} // namespace

std::optional<qint64> priceFromText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    int decimals = 0;
    bool separator = false;
    bool roundUp = false;
    bool beyondDecimals = false;
    bool anyDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Either separator is accepted, but only once, so "1.2,3" gives nothing.
        if (c == u'.' || c == u',') {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        anyDigit = true;
        const int digit = c.unicode() - u'0';
        // Digits after the fourth decimal never enter value; only the first of them can round.
        if (separator && decimals == PriceDecimals) {
            // The first digit beyond the fourth decimal decides the rounding; the rest
            // are only checked to be digits.
            if (!beyondDecimals)
                roundUp = digit >= 5;
            beyondDecimals = true;
            continue;
        }
        const auto next = appendDigit(value, digit);
        if (!next)
            return std::nullopt;
        value = *next;
        if (separator)
            ++decimals;
    }
    // A text with no digit, such as ".", gives nothing.
    if (!anyDigit)
        return std::nullopt;
    // Pads the missing decimals with zeros: "12.5" is 125 with one decimal, then 125000.
    for (; decimals < PriceDecimals; ++decimals) {
        const auto next = appendDigit(value, 0);
        if (!next)
            return std::nullopt;
        value = *next;
    }
    // Rounds half up on the first dropped digit: "0.00005" gives 0 after four decimals, then 1.
    return roundUp ? value + 1 : value;
}

QString priceToText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic also covers the lowest qint64, whose negation does not fit
    // in a qint64.
    const quint64 magnitude = negative ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
    QString text = QString::number(magnitude / PriceScale);
    quint64 fraction = magnitude % PriceScale;
    if (fraction != 0) {
        // The fraction is zero-padded to four digits and then trailing zeros are removed: 123450
        // gives "12", then fraction 3450 as "3450", then "345", so the result is "12.345".
        QString digits = u"%1"_s.arg(fraction, PriceDecimals, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

qint64 priceToHundredths(qint64 tenThousandths)
{
    // Adding half before the truncating division rounds away from zero on both sides: -123450
    // gives (-123500) / 100 = -1235.
    const qint64 half = tenThousandths < 0 ? -50 : 50;
    return (tenThousandths + half) / 100;
}

namespace {

template <typename Table> int countNamed(const Table& table)
{
    int count = 0;
    // Only shown rows count, so clerk 100 and record 0 of the other tables never count.
    for (int row = 1; row <= Table::ShownRows; ++row)
        count += table[row].name.isEmpty() ? 0 : 1;
    return count;
}

} // namespace

int namedRows(TableKind kind, const SettingsTables& tables)
{
    switch (kind) {
    case TableKind::Clerk:
        return countNamed(tables.clerks);
    case TableKind::Dept:
        return countNamed(tables.departments);
    case TableKind::Division:
        return countNamed(tables.divisions);
    case TableKind::Promoter:
        return countNamed(tables.promoters);
    case TableKind::Default1:
        return countNamed(tables.defaults1);
    case TableKind::Default2:
        return countNamed(tables.defaults2);
    }
    return 0;
}

} // namespace tables
