// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/PluRecord.h"

#include <QString>

namespace plu {

/// The copies of the PLU list kept in the home folder between runs: the PLU table image
/// and the stock image of all PLU rows.
inline constexpr QStringView PluDataCopyName = u"PLUDATA.HEX";
inline constexpr QStringView PluStockCopyName = u"PLUSTOCK.HEX";

/// downPluASUSB: writes the list, rows 1 to getRecordCount(lastRow) of table (lastRow is
/// the grid's last row, PluNum), to PLUDATA.HEX and, when that succeeded, PLUSTOCK.HEX in
/// homeDir (each replaced atomically). Rows past the grid are no PLUs and are not written.
codec::Result<void> downPluASUSB(const PluTable& table, int lastRow, const QString& homeDir,
                                 const QString& codePage);

/// uploadUSBPlus: reads the copies in homeDir back into table (PLU records in chunks of 50
/// from row 1, stock records in chunks of 500). A missing file is skipped. Fails when a file
/// cannot be read or holds an unreadable article number (the rows before it are kept).
codec::Result<void> uploadUSBPlus(PluTable& table, const QString& homeDir, const QString& codePage);

} // namespace plu
