#pragma once

#include "plu/PluRecord.h"

namespace plu {

/// InserRow: inserts an empty record at grid row row (1 to lastRow, the grid's last row):
/// every record from row to lastRow moves down by one, whole; the record of lastRow moves
/// past the grid (to lastRow + 1, while that is inside the table) and so leaves the list.
/// Returns false, changing nothing, when row is not a data row of the grid.
bool InserRow(PluTable& table, int row, int lastRow);

/// DeleteRow: deletes grid rows top to bottom (bottom is kept inside the grid): with c rows
/// deleted, every record below bottom up to lastRow moves up by c, whole; the c rows at the
/// end of the grid become empty. Returns false, changing nothing, when top is not a data row
/// of the grid or bottom is above top.
bool DeleteRow(PluTable& table, int top, int bottom, int lastRow);

/// NewAct: empties the records of rows 0 to pluNum + 1.
void NewPluList(PluTable& table, int pluNum);

} // namespace plu
