#include "plu/commands/GridRows.h"

#include "plu/commands/ColumnCodes.h"

#include <algorithm>

namespace plu {

bool InserRow(PluTable& table, int row, int lastRow)
{
    lastRow = std::min(lastRow, PluTable::size() - 1);
    if (row < 1 || row > lastRow)
        return false;
    const int end = std::min(lastRow + 1, PluTable::size() - 1);
    for (int target = end; target > row; --target)
        table[target] = std::move(table[target - 1]);
    ClearPluRecords(table, row, row);
    return true;
}

bool DeleteRow(PluTable& table, int top, int bottom, int lastRow)
{
    lastRow = std::min(lastRow, PluTable::size() - 1);
    if (top < 1 || top > lastRow || bottom < top)
        return false;
    bottom = std::min(bottom, lastRow);
    const int count = bottom - top + 1;
    for (int source = bottom + 1; source <= lastRow; ++source)
        table[source - count] = std::move(table[source]);
    ClearPluRecords(table, lastRow - count + 1, lastRow);
    return true;
}

void NewPluList(PluTable& table, int pluNum)
{
    ClearPluRecords(table, 0, pluNum + 1);
}

} // namespace plu
