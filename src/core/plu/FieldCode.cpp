// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/FieldCode.h"

#include "core/codec/PackedNumber.h"
#include "core/plu/PriceText.h"

using namespace Qt::StringLiterals;

namespace plu {

QString fieldName(FieldCode code)
{
    // FieldCode::None, or a value outside the enum, leaves the switch and gets an empty name.
    switch (code) {
    case FieldCode::Barcode:
        return u"BARCODE"_s;
    case FieldCode::Name:
        return u"NAME"_s;
    case FieldCode::BatchNo:
        return u"BATCHNO"_s;
    case FieldCode::UnitPrice:
        return u"UNITPRICE"_s;
    case FieldCode::IncomingPrice:
        return u"INCOMINGPRICE"_s;
    case FieldCode::PStock:
        return u"PSTOCK"_s;
    case FieldCode::WarnStock:
        return u"WARNSTOCK"_s;
    case FieldCode::DeptNo:
        return u"DEPTNO"_s;
    case FieldCode::FisItem:
        return u"FISITEM"_s;
    case FieldCode::Flags:
        return u"FLAGS"_s;
    case FieldCode::Discount:
        return u"DISCOUNT"_s;
    case FieldCode::ExtraNumber:
        return u"ExtraNumber"_s;
    case FieldCode::ExtraCode:
        return u"ExtraCode"_s;
    case FieldCode::ImagePath:
        return u"IMAGEPATH"_s;
    case FieldCode::None:
        break;
    }
    return {};
}

QString hideZeroInBlankRow(const QString& text, const PluRecord& record)
{
    // Only a blank record loses its zeros. A record with data shows "0" as is.
    if (!record.isBlank())
        return text;
    const QString trimmed = text.trimmed();
    // The check compares against these spellings only: " 0 " and "0.00" are hidden, but "00" or
    // "0.000" stay.
    if (trimmed.isEmpty() || trimmed == u"0" || trimmed == u"0.00" || trimmed == u"0.0")
        return {};
    return text;
}

QString fieldText(const PluRecord& record, FieldCode code, FieldTextStyle style)
{
    // Shortest goes through hundredthsToText(). Otherwise the raw count of hundredths is printed,
    // so 1250 stays "1250".
    const auto priceText = [&](quint32 hundredths) {
        return style.prices == PriceStyle::Shortest ? hundredthsToText(hundredths)
                                                    : QString::number(hundredths);
    };
    const auto stockText = [&](codec::PackedNumber packed) {
        // RawBits shows the packed value's raw integer. Otherwise packedToStr() turns it into its
        // number text.
        return style.stocks == StockStyle::RawBits ? QString::number(packed.raw())
                                                   : codec::packedToStr(packed);
    };
    switch (code) {
    case FieldCode::Barcode:
        return record.barcode();
    case FieldCode::Name:
        return record.name();
    case FieldCode::ExtraCode:
        return record.extraCode();
    case FieldCode::ImagePath:
        // The image path is returned exactly as stored, with no blank-row handling.
        return record.IMAGEPATH;
    case FieldCode::BatchNo:
        return QString::number(record.BATCHNO);
    case FieldCode::UnitPrice:
        return priceText(record.UNITPRICE);
    case FieldCode::IncomingPrice:
        return priceText(record.INCOMINGPRICE);
    case FieldCode::PStock:
        return stockText(record.PSTOCK);
    case FieldCode::WarnStock:
        return stockText(record.WARNSTOCK);
    case FieldCode::DeptNo:
        return QString::number(record.DEPTNO);
    case FieldCode::FisItem:
        return QString::number(record.FISITEM);
    case FieldCode::Flags:
        return QString::number(record.FLAGS);
    case FieldCode::Discount:
        return QString::number(record.DISCOUNT);
    case FieldCode::ExtraNumber:
        return QString::number(record.ExtraNumber);
    case FieldCode::None:
        break;
    }
    return {};
}

QString getCellValue(const PluRecord& record, FieldCode code, CellFormat format)
{
    switch (code) {
    case FieldCode::Barcode:
    // Text fields and None are never hidden, even on a blank row.
    case FieldCode::Name:
    case FieldCode::ExtraCode:
    case FieldCode::ImagePath:
    case FieldCode::None:
        return fieldText(record, code);
    case FieldCode::BatchNo:
        // BatchNo hides 0 on every row, not only on blank ones.
        return record.BATCHNO == 0 ? QString() : fieldText(record, code);
    // The grid writes prices and DISCOUNT in its own fixed widths; codes 4 to 12 hide their
    // zeros on a blank row.
    case FieldCode::UnitPrice:
        // Price cells use priceCellText() with format.isDotHave instead of the styles of
        // fieldText().
        return hideZeroInBlankRow(priceCellText(record.UNITPRICE, format.isDotHave), record);
    case FieldCode::IncomingPrice:
        return hideZeroInBlankRow(priceCellText(record.INCOMINGPRICE, format.isDotHave), record);
    case FieldCode::Discount:
        return hideZeroInBlankRow(hundredthsCellText(record.DISCOUNT), record);
    case FieldCode::PStock:
    case FieldCode::WarnStock:
    case FieldCode::DeptNo:
    case FieldCode::FisItem:
    case FieldCode::Flags:
    case FieldCode::ExtraNumber:
        // These fields go through fieldText() with its default style, then lose a zero text on a
        // blank row.
        return hideZeroInBlankRow(fieldText(record, code), record);
    }
    // This is reached only by a code outside the enum, which gets an empty cell.
    return {};
}

} // namespace plu
