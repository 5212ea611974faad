// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/exchange/SheetCells.h"

#include <QByteArrayView>
#include <QString>

namespace plu::exchange {

/// Bounds that keep a hostile or broken workbook from exhausting memory.
struct XlsxLimits
{
    qint64 maxFileBytes = qint64(256) * 1024 * 1024;  ///< the .xlsx file itself
    qint64 maxEntryBytes = qint64(200) * 1024 * 1024; ///< any one part, uncompressed
    int maxEntries = 10'000;                          ///< parts in the archive
    int maxRows = SheetCells::MaxRows;
    int maxColumns = SheetCells::MaxColumns;
    qint64 maxCells = 4'000'000; ///< four times the 65535 rows of 16 fields a PLU list needs
};

/// Reads the cells of the first worksheet of an Office Open XML workbook (.xlsx): the
/// package relationships lead to the workbook, its first <sheet> of worksheet type to the
/// sheet part, and shared strings (rich-text runs included, phonetic runs left out),
/// inline strings, numbers, booleans, error values and cached formula results become
/// SheetCells. Styles are not read. Every failure (not a zip archive, a damaged or
/// encrypted part, a missing part, malformed XML, a size beyond the limits) is an error
/// text; nothing is ever read past the input.
class XlsxReader
{
public:
    /// Reads the workbook file at path; errors name the file.
    static codec::Result<SheetCells> readFirstSheet(const QString& path, const XlsxLimits& limits = {});
    /// Reads a workbook held in memory.
    static codec::Result<SheetCells> parseFirstSheet(QByteArrayView data, const XlsxLimits& limits = {});
};

} // namespace plu::exchange
