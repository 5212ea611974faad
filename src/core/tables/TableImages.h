// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/tables/TableRecords.h"

#include <QByteArray>
#include <QString>

namespace tables {

/// Record sizes of the table images (and of the blocks the scale sends back).
inline constexpr int ClerkRecordSize = 32;
inline constexpr int DeptRecordSize = 16;
inline constexpr int DivisionRecordSize = 64;
inline constexpr int PromoterRecordSize = 16;
inline constexpr int DefaultRecordSize = 32;

/// The image's file name under Data/ of the home: "Clerk.hex", "Dept.hex", "DeptType.hex",
/// "Busin.hex", "Default1.hex", "Default2.hex".
QString imageFileName(TableKind kind);

// Every text field is encoded in codePage and cut after its last whole character. Each
// builder fails, naming row, column and character, when a text holds a character the code
// page cannot hold (the encoder would send a replacement), and for an unknown code page.

/// "Clerk.hex": clerks 1 to 99, 32 bytes each: the clerk number (0 when the name is
/// empty), 0, Name (10 bytes), Password (8 bytes), Purview little-endian, 10 zero bytes.
codec::Result<QByteArray> buildClerkImage(const ClerkTable& clerks, const QString& codePage);

/// "Dept.hex": departments 1 to 99, 16 bytes each: the row number (also without a name),
/// Name (10 bytes), RESERVED (5 bytes; zero when the name is empty).
codec::Result<QByteArray> buildDeptImage(const DeptTable& departments, const QString& codePage);

/// "DeptType.hex": divisions 1 to 6, 64 bytes each: the price in hundredths big-endian
/// (rounded half up), DeptName (20 bytes), the row number, FisItem, Flags, Decimal, Reserve
/// (36 bytes). A division without a name is sent all zero. Fails for a negative price or
/// one beyond 32 bits of hundredths.
codec::Result<QByteArray> buildDivisionImage(const DivisionTable& divisions, const QString& codePage);

/// "Busin.hex": promoters 1 to 50, 16 bytes each: the row number (0 when the name is
/// empty), Name (10 bytes), Reserve (5 bytes, sent also without a name).
codec::Result<QByteArray> buildPromoterImage(const PromoterTable& promoters, const QString& codePage);

/// "Default1.hex" / "Default2.hex": entries 1 to 70, 32 bytes each: Name (20 bytes), 0x00
/// (0xFF when the name is empty), RESERVED (11 bytes; zero when the name is empty).
codec::Result<QByteArray> buildDefaultImage(const DefaultTable& entries, const QString& codePage);

/// The image of one of the six tables of tables (Default1/Default2 pick their list).
codec::Result<QByteArray> buildTableImage(TableKind kind, const SettingsTables& tables,
                                          const QString& codePage);

/// Writes image as Data/<imageFileName(kind)> of the home folder homeDir, making Data/ when
/// missing. The file is replaced atomically: a failure leaves the old file and says why.
/// Gives the file's path.
codec::Result<QString> writeTableImage(const QString& homeDir, TableKind kind, const QByteArray& image);

} // namespace tables
