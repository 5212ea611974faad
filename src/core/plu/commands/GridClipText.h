// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/GridRect.h"
#include "core/plu/PluRecord.h"
#include "core/plu/commands/ColumnCodes.h"

#include <QString>

namespace plu {

/// The clipboard text of one cell: texts as they are; BATCHNO in decimal; prices as the
/// shortest decimal text of the hundredths (1250 is "12.5", 1200 is "12"); stocks
/// packedToStr; DEPTNO, FISITEM, FLAGS, DISCOUNT (as stored) and ExtraNumber in decimal.
QString clipCellText(const PluRecord& record, FieldCode code);

/// getSelectedText: the GridClipText of rect: one line per row, each ended by CR LF; in a
/// line one cell per column, each followed by a TAB (the last one too). With cut, every
/// field is set to its empty value right after its text is taken. Rows are kept inside
/// the table; a left column below 1 counts as 1.
QString getSelectedText(PluTable& table, const ColumnCodes& codes, GridRect rect, bool cut);

} // namespace plu
