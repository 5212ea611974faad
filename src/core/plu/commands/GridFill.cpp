// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/GridFill.h"

#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"

#include <algorithm>
#include <limits>

namespace plu {

namespace {

/// Copies value into field of rows top to bottom; writing nothing, InputError when it is not
/// a whole number from 0, TooLarge when it is above the largest value of which.
template <typename Field>
FillStop fillNumber(PluTable& table, Field PluRecord::*field, int top, int bottom, const QString& value,
                    PluField which)
{
    // A negative number is reported as InputError, not TooLarge.
    const std::optional<qint64> number = readInteger(value);
    if (!number || *number < 0)
        return FillStop::InputError;
    // The check comes before any row is written, so a refused fill changes nothing; the cast below
    // is reached only for values within the field's maximum.
    if (*number > qint64(maxValue(which)))
        return FillStop::TooLarge;
    // With top above bottom, no row is written and the result is still None.
    for (int row = top; row <= bottom; ++row)
        table[row].*field = Field(*number);
    return FillStop::None;
}

} // namespace

QString getFillValue(const PluRecord& record, FieldCode code)
{
    // A picture name is not filled.
    if (code == FieldCode::ImagePath)
        return {};
    // RawBits copies the stock's raw PackedNumber bits, which fillCells rebuilds through fromRaw
    // without loss.
    return fieldText(record, code, {PriceStyle::Hundredths, StockStyle::RawBits});
}

FillStop fillCells(PluTable& table, FieldCode code, int top, int bottom, const QString& value)
{
    // Only top and bottom are clamped; row 0 and rows past the table are never written.
    top = std::max(top, 1);
    bottom = std::min(bottom, PluTable::size() - 1);
    const qint64 max32 = std::numeric_limits<quint32>::max();
    switch (code) {
    case FieldCode::Barcode:
    case FieldCode::Name:
    case FieldCode::ExtraCode:
        for (int row = top; row <= bottom; ++row)
            storeGridText(table[row], code, value);
        return FillStop::None;
    case FieldCode::BatchNo: {
        // Counting example: value "5" over rows 3 to 6 gives 5, 6, 7, 8; the last number is first
        // + (bottom - top) = 5 + 3.
        const std::optional<qint64> first = readInteger(value);
        if (!first)
            return FillStop::NotInteger;
        if (*first < 1)
            return FillStop::BelowOne;
        // The last row's number must fit too: counting never passes the largest article number.
        if (top <= bottom && *first + (bottom - top) > qint64(maxValue(PluField::BatchNo)))
            return FillStop::TooLarge;
        qint64 next = *first;
        for (int row = top; row <= bottom; ++row)
            table[row].BATCHNO = quint32(next++);
        return FillStop::None;
    }
    case FieldCode::UnitPrice:
        return fillNumber(table, &PluRecord::UNITPRICE, top, bottom, value, PluField::UnitPrice);
    case FieldCode::IncomingPrice:
        return fillNumber(table, &PluRecord::INCOMINGPRICE, top, bottom, value, PluField::IncomingPrice);
    case FieldCode::PStock:
    case FieldCode::WarnStock: {
        const std::optional<qint64> raw = readInteger(value);
        // The stock is checked only against the 32-bit range of the raw bits, not against
        // maxValue.
        if (!raw || *raw < 0 || *raw > max32)
            return FillStop::InputError;
        for (int row = top; row <= bottom; ++row)
            (code == FieldCode::PStock ? table[row].PSTOCK : table[row].WARNSTOCK) =
                codec::PackedNumber::fromRaw(quint32(*raw));
        return FillStop::None;
    }
    case FieldCode::DeptNo:
        return fillNumber(table, &PluRecord::DEPTNO, top, bottom, value, PluField::DeptNo);
    case FieldCode::FisItem:
        return fillNumber(table, &PluRecord::FISITEM, top, bottom, value, PluField::FisItem);
    case FieldCode::Flags:
        return fillNumber(table, &PluRecord::FLAGS, top, bottom, value, PluField::Flags);
    case FieldCode::Discount:
        return fillNumber(table, &PluRecord::DISCOUNT, top, bottom, value, PluField::Discount);
    case FieldCode::ExtraNumber:
        return fillNumber(table, &PluRecord::ExtraNumber, top, bottom, value, PluField::ExtraNumber);
    case FieldCode::ImagePath:
    case FieldCode::None:
        break;
    }
    // ImagePath and None write nothing but report None, so fillSelection goes on to the next
    // column.
    return FillStop::None;
}

QString FillOutcome::message() const
{
    switch (stop) {
    case FillStop::NotInteger:
        return lang::UiText::text(lang::key::STR_NOTINT_ERR);
    case FillStop::InputError:
        return lang::UiText::text(lang::key::InputErrorInfo);
    case FillStop::TooLarge:
        // When the code maps to no PluField, the generic input error is shown instead.
        if (const auto field = pluFieldOf(code))
            return tooLargeMessage(*field);
        return lang::UiText::text(lang::key::InputErrorInfo);
    case FillStop::None:
    case FillStop::BelowOne:
        break;
    }
    return {};
}

QString FillOutcome::caption() const
{
    return lang::UiText::text(stop == FillStop::NotInteger ? lang::key::STR_SYSTEM_MSG
                                                           : lang::key::STR_SYSTEM_ERR);
}

FillOutcome fillSelection(PluTable& table, const ColumnCodes& codes, const GridRect& rect,
                          FieldCode currentCode)
{
    // A top row outside the table fills nothing; rect.bottom is clamped later by fillCells.
    if (rect.isEmpty() || rect.top < 1 || rect.top >= PluTable::size())
        return {};
    // Columns past the codes give None and are skipped as successes.
    for (int column = std::max(rect.left, 1); column <= rect.right; ++column) {
        const FieldCode code = codeAt(codes, column);
        const FillStop stop =
            fillCells(table, code, rect.top, rect.bottom, getFillValue(table[rect.top], code));
        // Columns to the left of the stopping column are already filled and stay changed.
        if (stop != FillStop::None)
            return {stop, code};
        // This runs inside the column loop, once for each column filled without a stop, and copies
        // DISCOUNT and DISCOUNTTYPE whether or not rect has a Discount column.
        if (currentCode == FieldCode::Flags && rect.rowCount() > 1) {
            const PluRecord& first = table[rect.top];
            // rect.bottom is clamped here because fillSelection does not clamp rect itself.
            for (int row = rect.top + 1; row <= std::min(rect.bottom, PluTable::size() - 1); ++row) {
                table[row].DISCOUNT = first.DISCOUNT;
                table[row].DISCOUNTTYPE = first.DISCOUNTTYPE;
            }
        }
    }
    return {};
}

} // namespace plu
