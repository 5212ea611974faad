// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"
#include "core/plu/edit/PluEditState.h"

#include <QString>

#include <array>

namespace plu::edit {

/// The number of flag items of the flags dialog (FLAGS bits 0 to 3).
inline constexpr int FlagItemCount = 4;

/// The values of the flags dialog PluFlagsDialog: what it shows for a record and what the user
/// chose.
struct FlagsDialogValues
{
    /// CGParaSet: FLAGS bits 0 to 3.
    std::array<bool, FlagItemCount> checked{};
    /// RGDiscount: 0 discount rate (EdtDiscount), 1 period discount (EdtZDiscount).
    int discountMode = 0;
    /// EdtDiscount: a whole rate 0 to 10.
    QString discountText;
    /// EdtZDiscount: 0.00 to 100.00.
    QString zDiscountText;
    /// EdtDecimalNum (hidden): DECIMAL.
    QString decimalText;

    /// RGDiscount is enabled only while "allow discount" (item 0) is checked.
    bool discountModeEnabled() const { return checked[0]; }
    /// The edit matching the chosen mode is enabled, the other not.
    bool discountEnabled() const { return discountMode == 0; }
    bool zDiscountEnabled() const { return discountMode != 0; }
};

/// The dialog's values for record: flags from FLAGS, DECIMAL, and by DISCOUNTTYPE either the
/// rate in EdtDiscount or DISCOUNT / 100 in EdtZDiscount ("12.50").
FlagsDialogValues flagsDialogFrom(const PluRecord& record);

/// Why the dialog's values cannot be taken.
enum class FlagsProblem
{
    None,
    /// EdtDiscount is not a whole number from 0 to 10.
    BadRate,
    /// EdtZDiscount is not a number from 0.00 to 100.00.
    BadPeriodDiscount,
    /// EdtDecimalNum is not a whole number from 0 to 255.
    BadDecimal,
};

/// Checks the dialog's values before OK takes them.
FlagsProblem checkFlagsDialog(const FlagsDialogValues& values);

/// OK of the flags dialog: FLAGS := the sum of 2^i over the checked items, DECIMAL from
/// EdtDecimalNum, DISCOUNT and DISCOUNTTYPE by the chosen mode (the period discount times
/// 100, rounded); state.flagsDialogResult := FLAGS in decimal. Values that checkFlagsDialog
/// refuses leave the record unchanged and return the problem.
FlagsProblem applyFlagsDialog(PluRecord& record, const FlagsDialogValues& values, EditState& state);

} // namespace plu::edit
