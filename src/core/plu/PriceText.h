// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/PackedNumber.h"
#include "core/plu/FieldRead.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

/// Prices and stocks of a PLU as text, read and written in one place. A price (and DISCOUNT)
/// is a whole count of hundredths (of whole units in a language without decimals), a stock a
/// PackedNumber. Each place that shows or takes such a text has its own named form below,
/// since they differ on purpose (what a file, a spreadsheet, a typed cell and a pasted cell
/// accept); all of them work on the digits with integer arithmetic only, so no value is ever
/// rounded through a binary fraction. Digits are ASCII "0" to "9"; other digits are not a
/// number. A stock is written with codec::packedToStr everywhere, and the stored integers of
/// the undo slots and the fill are whole numbers, not price texts.
namespace plu {

// ---- Prices: reading

/// The price text rule of files, table PLU and imports: the text is trimmed, an empty text
/// is 0; "12.5" is 1250, "12" is 1200, "0.12" is 12, ".5" is 50, "12." is 1200, zeros past
/// the hundredths change nothing ("12.500" is 1250). Not a number (a sign other than a
/// leading "-", a comma, a second point, letters): 0 when Lenient, NotANumber when Strict.
/// Negative, a non-zero third decimal and more than 0xFFFFFFFF hundredths: DoesNotFit.
FieldRead<quint32> readPrice(QStringView text, ReadMode mode);

/// A spreadsheet's price in a language without decimals (whole units): a whole number; a
/// point followed only by zeros is allowed ("12.00" is 12), cents are DoesNotFit, anything
/// else NotANumber. Trimmed; empty is 0.
FieldRead<quint32> readWholeUnitPrice(QStringView text);

/// The resolution of a typed amount: ten-thousandths.
inline constexpr qint64 TypedAmountScale = 10000;

/// A number typed into a cell of the grid (a price, stock or discount), in ten-thousandths:
/// blanks around, an optional "+" or "-", digits with at most one "." and at least one digit,
/// no exponent; the fifth decimal rounds half up. Nothing when the text is not such a number
/// or its value is beyond 64 bits.
std::optional<qint64> readTypedAmount(QStringView text);

/// What the grid stores for a typed price cell: readTypedAmount (0 when not a number), rounded
/// half away from zero to hundredths (isDotHave) or whole units, as that count. "12.5" is
/// 1250 with decimals and 13 without; "12.345" is 1235. Negative or more than 0xFFFFFFFF:
/// DoesNotFit. The grid stores typed DISCOUNT cells the same way, with decimals.
FieldRead<quint32> storedTypedPrice(QStringView text, bool isDotHave);

/// A pasted price cell, taken as the text's number times 100: trimmed, a number as the C
/// locale writes one ("12.5", "+3", ".5", "1,000.25" with groups of three, "1.5e2"), rounded
/// half up to hundredths. 0 when it is not a number, negative, or beyond 0xFFFFFFFF.
quint32 readPastedPrice(QStringView text);

/// The price a find compares with (decimalTextToInt): "12.5" and "12.50" are 1250, a text
/// without a point is read as it is ("12" is 12); 0 when it is not a number.
qint64 findPriceValue(QStringView text);

/// The period discount of the flags dialog, 0.00 to 100.00, in hundredths rounded half up:
/// trimmed, ASCII digits and at most one "." with at least one digit; empty is 0. Nothing
/// when it is not such a number or above 100.
std::optional<quint16> readPeriodDiscount(QStringView text);

// ---- Prices: writing

/// Hundredths as the shortest decimal text: 1250 is "12.5", 1200 is "12", 12 is "0.12".
QString hundredthsToText(quint32 hundredths);

/// Hundredths with exactly two decimals: 1250 is "12.50", 5 is "0.05".
QString hundredthsFixedText(quint32 hundredths);

/// The grid's price cell: "%8.2f" of the hundredths (isDotHave, "   12.50") or "%8.0f" of
/// the value (whole units, "    1250").
QString priceCellText(quint32 value, bool isDotHave);

/// The grid's DISCOUNT cell: "%8.2f" of the hundredths ("    7.50").
QString hundredthsCellText(quint32 hundredths);

// ---- Stocks

/// The stock text rule of files, table PLU and imports: trimmed, empty is 0; an optional "-",
/// digits with at most one "." (at least one digit), then strToPacked: "5" is 5 with no
/// places, "2.5" is 25 with one, "2.50" the same. Not a number: 0 when Lenient, NotANumber
/// when Strict; a magnitude beyond 24 bits or more than 127 places: DoesNotFit.
FieldRead<codec::PackedNumber> readStock(QStringView text, ReadMode mode);

/// What the grid stores for a typed stock cell: readTypedAmount (0 when not a number) rounded
/// half away from zero to thousandths, packed without its trailing zeros: "12.5" is 125 with
/// one place, "-3" is 3 negative, "1.23456" is 1235 with three places. A magnitude beyond 24
/// bits: DoesNotFit.
FieldRead<codec::PackedNumber> storedTypedStock(QStringView text);

/// A pasted stock cell: as readStock Strict, but an empty cell is NotANumber too.
FieldRead<codec::PackedNumber> readPastedStock(QStringView text);

/// The stock a find compares with: strToPacked of the text as it is; nothing when it fails.
std::optional<codec::PackedNumber> findStockValue(QStringView text);

} // namespace plu
