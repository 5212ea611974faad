// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldCode.h"
#include "core/plu/GridRect.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluRecord.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace plu {

/// The field codes of the grid's columns: entry c - 1 belongs to grid column c.
using ColumnCodes = QList<FieldCode>;

/// The codes of columns, in their order.
ColumnCodes codesOf(const QList<PluColumn>& columns);

/// The code of grid column gridColumn (from 1); None outside the list.
FieldCode codeAt(const ColumnCodes& codes, int gridColumn);

/// clearPluRecords: empties rows from to to (inclusive) as the grid does: texts and
/// numbers zero, IMAGEPATH empty, DECIMAL 3.
inline void clearPluRecords(PluTable& table, int from, int to)
{
    table.clearRows(from, to);
}

/// rect with its left column and top row at least 1 and its bottom row inside the table.
GridRect keptInTable(GridRect rect);

/// ExtraCode holds 5 characters but a grid cell takes at most 4.
inline constexpr int ExtraCodeGridChars = ExtraCodeChars - 1;

/// Stores text into BARCODE, NAME or ExtraCode, cut first to what a grid cell takes (16, 20
/// and 4 characters). Any other code is not a text field: false, and nothing changes.
bool storeGridText(PluRecord& record, FieldCode code, QStringView text);

/// Sets the field of code to its empty value: texts zero characters, numbers 0, IMAGEPATH
/// empty. DECIMAL and DISCOUNTTYPE are left alone.
void clearField(PluRecord& record, FieldCode code);

/// A whole number as the commands read one: the text trimmed, decimal digits with an
/// optional sign. Nothing when it is not one or does not fit in 64 bits.
std::optional<qint64> readInteger(QStringView text);

/// Trims characters up to and including the blank (zero characters too) from both ends.
QString trimControl(QStringView text);

} // namespace plu
