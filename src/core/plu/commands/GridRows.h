// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

namespace plu {

/// inserRow: inserts an empty record at grid row row (1 to lastRow, the grid's last row):
/// every record from row to lastRow - 1 moves down by one, whole; the record of lastRow
/// leaves the list and is dropped (rows past the grid stay empty, so it never comes back).
/// Returns false, changing nothing, when row is not a data row of the grid.
bool inserRow(PluTable& table, int row, int lastRow);

/// deleteRow: deletes grid rows top to bottom (bottom is kept inside the grid): with c rows
/// deleted, every record below bottom up to lastRow moves up by c, whole; the c rows at the
/// end of the grid become empty. Returns false, changing nothing, when top is not a data row
/// of the grid or bottom is above top.
bool deleteRow(PluTable& table, int top, int bottom, int lastRow);

/// NewAct: empties every record of the table, the rows past the grid included.
void newPluList(PluTable& table);

/// The rows past the list (lastRow + 1 to the table's end) are emptied: a row the grid does
/// not show is no PLU. Returns true when one of them held something.
bool clearRowsPastList(PluTable& table, int lastRow);

} // namespace plu
