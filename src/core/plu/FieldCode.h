// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QString>

namespace plu {

/// The field a PLU grid column shows; the same codes drive editing, copying and checks.
enum class FieldCode : int
{
    None = 0,
    Barcode = 1,
    Name = 2,
    BatchNo = 3,
    UnitPrice = 4,
    IncomingPrice = 5,
    PStock = 6,
    WarnStock = 7,
    DeptNo = 8,
    FisItem = 9,
    Flags = 10,
    Discount = 11,
    ExtraNumber = 12,
    ExtraCode = 13,
    ImagePath = 14,
};

inline constexpr int FirstFieldCode = 1;
inline constexpr int LastFieldCode = 14;

/// Whether code names a field (1 to 14).
constexpr bool isValidFieldCode(int code)
{
    return code >= FirstFieldCode && code <= LastFieldCode;
}

/// The record's field name of a code ("BARCODE", "ExtraNumber", ...); empty for an invalid code.
QString fieldName(FieldCode code);

/// Cells of price and stock columns are right-aligned; the others follow the language.
constexpr bool isRightAligned(FieldCode code)
{
    return code >= FieldCode::UnitPrice && code <= FieldCode::WarnStock;
}

/// How fieldText writes a price: the stored hundredths in decimal (1250 is "1250"), or their
/// shortest decimal text by hundredthsToText (1250 is "12.5").
enum class PriceStyle
{
    Hundredths,
    Shortest,
};

/// How fieldText writes a stock: packedToStr ("2.5"), or the raw PackedNumber bits in decimal.
enum class StockStyle
{
    Packed,
    RawBits,
};

/// How fieldText writes the fields that have more than one text: prices and stocks.
struct FieldTextStyle
{
    PriceStyle prices = PriceStyle::Hundredths;
    StockStyle stocks = StockStyle::Packed;
};

/// The plain text of the field code names in record: BARCODE, NAME, ExtraCode and IMAGEPATH
/// as they are; BATCHNO, DEPTNO, FISITEM, FLAGS, DISCOUNT (as stored) and ExtraNumber in
/// decimal; prices and stocks as style says. Empty for None. The grid commands' texts (undo
/// slots, clipboard, fill) and the grid's own cells are built on it.
QString fieldText(const PluRecord& record, FieldCode code, FieldTextStyle style = {});

/// How cells are written: the language's IsDotHave flag (prices with two decimals).
struct CellFormat
{
    bool isDotHave = true;
};

/// getCellValue: the text of the field code shows for record. Prices are "%8.2f" of the
/// hundredths (IsDotHave) or "%8.0f" of the value; stocks packedToStr; BATCHNO empty when 0;
/// DISCOUNT "%8.2f" of hundredths. Codes 4 to 12 pass through hideZeroInBlankRow. An
/// invalid code gives the empty text.
QString getCellValue(const PluRecord& record, FieldCode code, CellFormat format = {});

/// hideZeroInBlankRow: on a blank record (PluRecord::isBlank) a text that trims to "",
/// "0", "0.00" or "0.0" becomes empty; any other text is returned unchanged, blanks included.
QString hideZeroInBlankRow(const QString& text, const PluRecord& record);

} // namespace plu
