// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/GridRows.h"

#include "core/plu/commands/ColumnCodes.h"

#include <algorithm>

namespace plu {

bool inserRow(PluTable& table, int row, int lastRow)
{
    // lastRow is clamped so that a grid larger than the table never indexes past the table's end.
    lastRow = std::min(lastRow, PluTable::size() - 1);
    if (row < 1 || row > lastRow)
        return false;
    // Records are shifted from the bottom up, so each record moves before its slot is overwritten.
    // For row 3 and lastRow 5, row 5 takes row 4, row 4 takes row 3, and row 3 is then cleared.
    for (int target = lastRow; target > row; --target)
        table[target] = std::move(table[target - 1]);
    clearPluRecords(table, row, row);
    return true;
}

bool deleteRow(PluTable& table, int top, int bottom, int lastRow)
{
    lastRow = std::min(lastRow, PluTable::size() - 1);
    if (top < 1 || top > lastRow || bottom < top)
        return false;
    // For top 2, bottom 3 and lastRow 6, count is 2: rows 4 to 6 move to rows 2 to 4, and rows 5
    // to 6 are cleared.
    bottom = std::min(bottom, lastRow);
    const int count = bottom - top + 1;
    for (int source = bottom + 1; source <= lastRow; ++source)
        table[source - count] = std::move(table[source]);
    clearPluRecords(table, lastRow - count + 1, lastRow);
    return true;
}

void newPluList(PluTable& table)
{
    table.clearAll();
}

bool clearRowsPastList(PluTable& table, int lastRow)
{
    PluRecord empty;
    empty.clear();
    bool changed = false;
    // std::max keeps a negative lastRow from starting the loop below row 0.
    for (int row = std::max(lastRow + 1, 0); row < PluTable::size(); ++row) {
        // Rows are compared before they are assigned, so changed is true only when a row really
        // held something.
        if (!(table[row] == empty)) {
            table[row] = empty;
            changed = true;
        }
    }
    return changed;
}

} // namespace plu
