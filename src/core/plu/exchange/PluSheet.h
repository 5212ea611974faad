// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldCode.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluFile.h"
#include "core/plu/PluRecord.h"
#include "core/plu/exchange/SheetCells.h"

#include <QList>
#include <QString>

#include <span>

namespace plu::exchange {

class XlsxWriter;

/// The grid layout of a PLU sheet: row 1 holds the grid's column titles, PLU n is sheet
/// row n + 1, sheet column c belongs to grid column c and is converted by its field code.
/// A sheet is read back correctly only under the layout it was written with.
struct GridSheetLayout
{
    /// The grid's columns in display order (loadGridTitle); FieldCode::None is a column
    /// without a field: its cells are neither written nor read.
    QList<PluColumn> columns;
    /// The language's IsDotHave: prices are hundredths and written as value / 100;
    /// otherwise they are whole units written as they are.
    bool isDotHave = true;
};

/// writePluSheet: fills the writer's current sheet in the grid layout. Row 1: the titles
/// in a blue font, each column title length + 5 characters wide. Rows 2 on, by field code:
/// BARCODE as text (kept as text when edited), NAME in "Arabic Transparent", BATCHNO,
/// DEPTNO, FISITEM, FLAGS and ExtraNumber as numbers, prices as numbers (value / 100 with
/// IsDotHave), stocks and DISCOUNT (value / 100) as numbers when a spreadsheet shows the
/// number with the same text, ExtraCode and IMAGEPATH as text.
bool writePluSheet(XlsxWriter& writer, std::span<const PluRecord> rows, const GridSheetLayout& layout);

/// readPluSheet: reads PLU rows from cells in the grid layout. Sheet row r + 1 becomes PLU
/// r, starting from base[r - 1] when base has it (fields that no column covers keep their
/// value) or else from an empty record; FLAGS is cleared first. Reading stops at the first
/// row whose first cell is empty, and after MaxPluCount rows. Each cell text, trimmed, is
/// converted by its column's field code: BARCODE, NAME, ExtraCode, IMAGEPATH as text;
/// BATCHNO, DEPTNO, FISITEM, FLAGS and ExtraNumber as whole numbers; prices by the price
/// rule with IsDotHave and as whole units without it; stocks by the stock rule; DISCOUNT by
/// the price rule. A text that is not a number, or a value its field cannot hold, is an
/// error naming the sheet row and column, and then no row may be imported.
PluImport readPluSheet(const SheetCells& cells, const GridSheetLayout& layout,
                       std::span<const PluRecord> base = {});

/// The named layout of a PLU sheet, the one the file commands use: row 1 names the fields
/// (BARCODE, BATCHNO, NAME, ...; pluFieldNames()), every further row is one PLU, every
/// field in the text of the CSV format (prices and DISCOUNT as decimal text of hundredths:
/// 12.5 is 1250). Text fields are written as text, the others as numbers when the number
/// shows as the same text.
bool writeNamedPluSheet(XlsxWriter& writer, std::span<const PluRecord> rows);

/// Whether row 1 of cells names PLU fields: every title that is not empty is a field
/// name (letter case not significant) and there is at least one.
bool isNamedPluSheet(const SheetCells& cells);

/// Reads a sheet in the named layout: the columns in any order, a missing column leaves
/// its field empty, an unknown or repeated title is an error; every row after the title
/// row is one PLU, empty rows at the end excepted. Values are checked as in the CSV format;
/// errors name the sheet row and column.
PluImport readNamedPluSheet(const SheetCells& cells);

} // namespace plu::exchange
