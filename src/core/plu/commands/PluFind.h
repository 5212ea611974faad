// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QStringList>
#include <QStringView>

namespace plu {

/// The fields the find window searches, in the order of its field list.
enum class FindField
{
    Barcode,       ///< the text equals the value exactly
    Name,          ///< likewise
    BatchNo,       ///< the value as an integer (0 when not one), not negative, equals it
    UnitPrice,     ///< decimalTextToInt of the value equals it
    IncomingPrice, ///< likewise
    WarnStock,     ///< strToPacked of the value equals it bit for bit
    PStock,        ///< likewise
    DeptNo,        ///< the value as an integer (0 when not one) equals it
    FisItem,       ///< likewise
    Flags,         ///< likewise
};
inline constexpr int FindFieldCount = 10;

/// Whether record matches value by the rule of item (an index of the field list); an item
/// outside the list matches nothing.
bool matchesFind(const PluRecord& record, int item, QStringView value);

/// The find rule: the first row R of 1 to 65536 whose record matches; 0 when there is none
/// or R is beyond lastRow, the grid's last row (such a record is not shown).
int findPluRow(const PluTable& table, int item, QStringView value, int lastRow);

} // namespace plu
