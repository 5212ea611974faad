// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/tables/TableRecords.h"

#include <QString>

namespace app {
class IniFile;
}

namespace tables {

// Divisions and promoters live in iap.ini: section "DeptType<n>" (n = 1 to 7) holds
// division n - 1, section "Busin<n>" (n = 1 to 51) promoter n - 1. Every key written is
// read back, Reserve and BusinReserve included.

/// Divisions 0 to 6 from ini: DeptNum, DeptName, Reserve, FisItem, Flags, Decimal and
/// uintPrice (decimal text, read exactly into ten-thousandths; a value that is not a
/// number or does not fit gives 0, as does a byte value outside 0 to 255).
DivisionTable readDivisions(const app::IniFile& ini);
/// Writes divisions 0 to 6 into ini (in memory; IniFile::save() writes the file).
void writeDivisions(app::IniFile& ini, const DivisionTable& divisions);

/// Promoters 0 to 50 from ini: BusinID, BusinName, BusinReserve.
PromoterTable readPromoters(const app::IniFile& ini);
/// Writes promoters 0 to 50 into ini (in memory).
void writePromoters(app::IniFile& ini, const PromoterTable& promoters);

/// Loads the ini file at iniPath, writes divisions (or promoters) into it and saves it in
/// one atomic write; a failure keeps the old file and says why.
codec::Result<void> saveDivisions(const QString& iniPath, const DivisionTable& divisions);
codec::Result<void> savePromoters(const QString& iniPath, const PromoterTable& promoters);

} // namespace tables
