// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/edit/FlagsEdit.h"

#include "core/plu/PriceText.h"

#include <optional>

namespace plu::edit {

namespace {

/// A whole number from 0 to max; an empty edit is 0.
std::optional<int> readWhole(const QString& text, int max)
{
    // The text is trimmed, and blanks count as 0. toInt refuses "1.5"; with max 10, "11" is
    // refused too.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0 || value > max)
        return std::nullopt;
    return value;
}

} // namespace

FlagsDialogValues flagsDialogFrom(const PluRecord& record)
{
    FlagsDialogValues values;
    for (int i = 0; i < FlagItemCount; ++i)
        values.checked[size_t(i)] = (record.FLAGS & (1u << i)) != 0;
    values.decimalText = QString::number(record.DECIMAL);
    // Any DISCOUNTTYPE other than DiscountRate shows the period mode, with DISCOUNT as hundredths
    // text.
    if (record.DISCOUNTTYPE == DiscountRate) {
        values.discountMode = 0;
        values.discountText = QString::number(record.DISCOUNT);
    } else {
        values.discountMode = 1;
        values.zDiscountText = hundredthsFixedText(record.DISCOUNT);
    }
    return values;
}

FlagsProblem checkFlagsDialog(const FlagsDialogValues& values)
{
    // The decimal edit is checked first, so BadDecimal is reported even when the discount is also
    // wrong.
    if (!readWhole(values.decimalText, 255))
        return FlagsProblem::BadDecimal;
    // Only the edit of the chosen mode is checked. The other edit's text is ignored here and in
    // applyFlagsDialog.
    if (values.discountMode == 0) {
        if (!readWhole(values.discountText, 10))
            return FlagsProblem::BadRate;
    } else if (!readPeriodDiscount(values.zDiscountText)) {
        return FlagsProblem::BadPeriodDiscount;
    }
    return FlagsProblem::None;
}

FlagsProblem applyFlagsDialog(PluRecord& record, const FlagsDialogValues& values, EditState& state)
{
    const FlagsProblem problem = checkFlagsDialog(values);
    if (problem != FlagsProblem::None)
        return problem;
    // Items 0 and 2 checked give 1 + 4 = 5. FLAGS becomes 5 and flagsDialogResult becomes "5".
    quint8 flags = 0;
    for (int i = 0; i < FlagItemCount; ++i) {
        if (values.checked[size_t(i)])
            flags |= quint8(1u << i);
    }
    record.FLAGS = flags;
    // storeEditedCell stores the Flags cell only when the cell's text equals this result.
    state.flagsDialogResult = QString::number(flags);
    // The optional holds a value here, since checkFlagsDialog accepted the same text.
    record.DECIMAL = quint8(*readWhole(values.decimalText, 255));
    if (values.discountMode == 0) {
        record.DISCOUNT = quint16(*readWhole(values.discountText, 10));
        record.DISCOUNTTYPE = DiscountRate;
    } else {
        record.DISCOUNT = quint16(*readPeriodDiscount(values.zDiscountText));
        record.DISCOUNTTYPE = DiscountPeriod;
    }
    return FlagsProblem::None;
}

} // namespace plu::edit
