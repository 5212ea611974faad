// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/GridRect.h"
#include "core/tables/edit/TableCells.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tables::edit {

/// A rectangle of grid cells: columns from 1 (column 0 holds the row numbers), rows from 1.
using GridRect = plu::GridRect;

/// The MIME type of the private clipboard format of the settings grids.
inline constexpr char CellBlockMimeType[] = "application/x-scaledesk-cells";
/// Characters a cell keeps in the private clipboard format.
inline constexpr int CellBlockChars = 20;

/// A copied block of cell texts, row by row (top to bottom, each row left to right).
struct CellBlock
{
    int columns = 0;
    int rows = 0;
    QStringList cells;

    friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

/// The cells of rect shown by columns (the field of each grid column; index 0 is the row
/// number column), as displayed.
CellBlock copyCells(const TableCells& cells, const QList<FieldKind>& columns, const GridRect& rect);

/// The private clipboard bytes of block: the column count and the row count (one byte
/// each), then every cell as 20 UTF-16 code units little-endian, right-padded with blanks
/// and cut at 20 characters. Nothing for a block of more than 255 columns or rows.
std::optional<QByteArray> encodeCellBlock(const CellBlock& block);

/// Reads private clipboard bytes. A stream with 0 columns or 0 rows, or shorter or longer
/// than its counts say, is refused with the reason. Each cell is trimmed of blanks and
/// control characters at both ends.
codec::Result<CellBlock> decodeCellBlock(QByteArrayView bytes);

/// The plain-text form: each cell followed by a TAB (the last of a row too), each row ended
/// by CR LF. Cells of password columns (passwordColumns[i] for column i of the block) are
/// shown as '*' characters.
QString cellBlockText(const CellBlock& block, const QList<bool>& passwordColumns = {});

/// Where a pasted block goes: the selection when it has the block's shape, else from a
/// single selected cell when the block fits in the grid (rows 1 to lastRow, columns 1 to
/// lastColumn); nothing otherwise (STR_CANNOT_PASTE).
std::optional<GridRect> pasteTarget(const CellBlock& block, const GridRect& selection, int lastColumn,
                                    int lastRow);

/// Pastes block into target: every cell is first checked against its column (as
/// TableCells::setEditText() stores it, the column's length cap, digits only in ID columns,
/// the password characters and length); when any cell is
/// refused nothing is written and the failure names its row and column.
codec::Result<void> pasteCells(TableCells& cells, const QList<FieldKind>& columns, const GridRect& target,
                               const CellBlock& block);

/// The texts of a rectangle kept for undo: column by column, each column top to bottom.
struct RangeTexts
{
    GridRect rect;
    QStringList cells;

    bool coversSeveralCells() const { return rect.columnCount() > 1 || rect.rowCount() > 1; }
};

/// SaveRangeText: the cells of rect as shown (numbers in decimal, also 0); with clear they
/// are emptied. Texts are kept whole.
RangeTexts saveRange(TableCells& cells, const QList<FieldKind>& columns, const GridRect& rect, bool clear);
/// RestoreRangeText: writes saved texts back and marks the restore (TableCells::restoreMarker()).
void restoreRange(TableCells& cells, const QList<FieldKind>& columns, const RangeTexts& saved);

/// The delete history of a grid: at most 100 entries; the oldest goes first.
class DeleteHistory
{
public:
    static constexpr int MaxEntries = 100;

    void push(RangeTexts entry);
    int size() const { return int(m_entries.size()); }
    /// The last entry for an undo: Ctrl+Z takes any, Escape only one covering more than one cell.
    std::optional<RangeTexts> takeForUndo(bool escape);

private:
    QList<RangeTexts> m_entries;
};

} // namespace tables::edit
