// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/GridRect.h"
#include "core/plu/PluRecord.h"
#include "core/plu/commands/ColumnCodes.h"

#include <QString>
#include <QStringList>

namespace plu {

/// The text of a rectangle of grid cells, kept for undo: one text per cell, column by column
/// from left to right and, within a column, row by row from top to bottom. The field codes
/// of the columns are kept with it, so that a later change of the column order cannot send a
/// text into another field.
struct CellSlots
{
    GridRect rect;
    /// The codes of columns rect.left to rect.right when captured.
    ColumnCodes codes;
    QStringList cells;

    bool isEmpty() const { return cells.isEmpty(); }
    /// More than one row or more than one column.
    bool coversSeveralCells() const { return rect.columnCount() > 1 || rect.rowCount() > 1; }
};

/// The slot text of one field: texts as they are, BATCHNO unsigned decimal, prices the stored
/// integer, stocks packedToStr, the small numbers in decimal, IMAGEPATH whole.
QString cellSlotText(const PluRecord& record, FieldCode code);

/// Stores a slot text into the field of code: the text trimmed; BARCODE at most 16
/// characters, NAME 20, ExtraCode 4 (fields zero-filled first); numbers as integers, 0 when
/// not one; stocks by strToPacked; IMAGEPATH as it is.
void storeCellSlotText(PluRecord& record, FieldCode code, QStringView text);

/// getDelPluData: captures the cells of rect (grid coordinates; a left column below 1 counts
/// as 1, rows are kept inside the table) as CellSlots. With clear, every captured field gets
/// its empty value; with resetDecimal, DECIMAL of every row of rect becomes 0. Nothing is
/// captured (and nothing changes) when rect has no rows or no columns.
CellSlots getDelPluData(PluTable& table, const ColumnCodes& codes, GridRect rect, bool clear,
                        bool resetDecimal);

/// returnDelPluData: writes captured cells back into their fields, by the codes kept with
/// them.
void returnDelPluData(PluTable& table, const CellSlots& captured);

} // namespace plu
