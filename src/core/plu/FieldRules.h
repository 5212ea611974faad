// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldCode.h"
#include "core/plu/FieldRead.h"
#include "core/plu/PluRecord.h"
#include "core/plu/PriceText.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace plu {

/// Every field of a PLU record, in the order of the exchange formats' columns.
enum class PluField
{
    Barcode,
    BatchNo,
    Name,
    UnitPrice,
    IncomingPrice,
    WarnStock,
    PStock,
    DeptNo,
    FisItem,
    Flags,
    Discount,
    DiscountType,
    Decimal,
    ExtraNumber,
    ExtraCode,
    ImagePath,
};
inline constexpr int PluFieldCount = 16;

/// The column name of a field in the exchange formats: BARCODE, BATCHNO, NAME, UNITPRICE,
/// INCOMINGPRICE, WARNSTOCK, PSTOCK, DEPTNO, FISITEM, FLAGS, DISCOUNT, DISCOUNTTYPE,
/// DECIMAL, ExtraNumber, ExtraCode, IMAGEPATH.
QString pluFieldName(PluField field);
/// The field of a column name; letter case is not significant. Nothing for an unknown name.
std::optional<PluField> pluFieldFromName(QStringView name);
/// All column names in field order.
QStringList pluFieldNames();

/// A whole number from 0 to max (trimmed text; empty is 0).
FieldRead<quint32> readWhole(QStringView text, quint32 max, ReadMode mode);

/// The largest ExtraNumber: FFFF on the wire means "not set" and comes back from the scale as 0.
inline constexpr quint16 MaxExtraNumber = 0xFFFE;

/// The largest value a numeric field holds (prices: 0xFFFFFFFF hundredths; BATCHNO 999999;
/// DISCOUNT 0x7FFF; DISCOUNTTYPE 1; bytes 255; ExtraNumber 65534, since
/// FFFF stands for unset on the wire); 0 for text fields. The one limit that typing, paste,
/// fill and import check.
quint32 maxValue(PluField field);

/// The field a grid column of code shows; nothing for FieldCode::None.
std::optional<PluField> pluFieldOf(FieldCode code);

/// The message of a value above the largest its field holds, as typing shows it:
/// InputErrorInfo1 followed by limit ("输入的数据不能大于" "999999!").
QString tooLargeMessage(QStringView limit);
/// The limit a too-large message names for field: maxValue(field) and "!" ("65534!");
/// prices and DISCOUNT as the stored integer.
QString tooLargeLimit(PluField field);
/// tooLargeMessage(tooLargeLimit(field)).
QString tooLargeMessage(PluField field);

/// The text of one field in the exchange formats: texts as they are, BATCHNO in decimal
/// (empty when 0 is not wanted is up to the caller), prices and DISCOUNT as decimal text
/// of hundredths (hundredthsToText), stocks packedToStr, the rest in decimal.
QString fieldToText(const PluRecord& record, PluField field);

/// Sets one field of record from its exchange text (the reverse of fieldToText): prices and
/// DISCOUNT by the price rule, stocks by the stock rule, whole numbers checked against
/// maxValue(), texts checked against their width. On a problem the record is unchanged.
ValueProblem setFieldFromText(PluRecord& record, PluField field, QStringView text, ReadMode mode);

/// The message for a problem of an imported value: row (1-based data row), column name and
/// the text that was refused, e.g. "row 3, column UNITPRICE: "13,75" is not a number".
QString describeProblem(int row, QStringView column, QStringView text, ValueProblem problem);

} // namespace plu
