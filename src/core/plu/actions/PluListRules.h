// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/TransferJob.h"
#include "core/plu/PluFile.h"
#include "core/plu/PluRecord.h"
#include "core/plu/exchange/PluSheet.h"

#include <QString>
#include <QStringList>

#include <span>

namespace app {
class IniFile;
}

/// The rules of the main window's PLU file, spreadsheet and transfer actions that are not
/// the business of one format or job: how read rows replace the list, how many rows the
/// grid shows afterwards, how long reports are shown, and the generic table download of
/// iap.ini's DATA section.
namespace plu::actions {

/// OpenActExecute: rows 1 to rows.size() of table become the rows of a PLU text file, and
/// every row after them is emptied. The text file does not carry ExtraNumber and ExtraCode,
/// so each row keeps the values it had.
void applyTextFileRows(PluTable& table, std::span<const PluRecord> rows);

/// Excel import: rows 1 to rows.size() of table are replaced; the rows after them keep
/// their contents.
void applySheetRows(PluTable& table, std::span<const PluRecord> rows);

/// The grid's row count after the list changed: gridRows, grown to recordCount when the
/// list holds more rows than the grid shows (a row past the grid would be invisible and
/// never downloaded), at most MaxPluCount.
int gridRowsFor(int gridRows, int recordCount);

/// Reads the first sheet of an .xlsx workbook for the main window: the named layout when
/// row 1 names PLU fields, else the grid layout, in which sheet row r + 1 starts from
/// base[r - 1] so that fields no column covers keep their values. Every value is checked;
/// errors name the row and column, and then nothing may be imported.
PluImport readPluWorkbook(const QString& path, const exchange::GridSheetLayout& layout,
                          std::span<const PluRecord> base);

/// A report for a message box: at most maxLines lines of lines, then STR_PLUX_MORE_ERRORS
/// when some were left out, then footer when it is not empty.
QString reportText(const QStringList& lines, int maxLines, const QString& footer = {});

/// An address (P1) as iap.ini writes it, read as a number: "$1000" and "0x1000" hexadecimal,
/// digits alone decimal (comm::parseListValue); 0 when it is not a number.
quint32 addressValue(const QString& addr);

/// BtnExportClick: the table download that section DATA of iap.ini lists. Every key name k
/// of DATA is one table, in file order: labelled k, the command of section k's POS
/// (default 0), its ADDR (default 0; "$..", "0x.." hexadecimal), and the file FILE in
/// homeDir's Data folder (found without regard to letter case; no FILE gives an empty path,
/// which the job reports as missing). An ADDR or POS that is not a number adds its message
/// to errors. The job is a plain download: it never erases the scale's PLUs and sends no
/// PLU count, whatever the names of the keys.
comm::TransferJob iniTableDownloadJob(const app::IniFile& ini, const QString& homeDir,
                                      QStringList* errors = nullptr);

} // namespace plu::actions
