// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/tables/TableRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tables {

// The CSV form of a settings table (UTF-8, a title row, one record per grid row; column No
// is the row number). Columns: clerk No,Name,Password,Purview; dept No,Name,Reserved;
// division No,DeptNum,Name,Price,Decimal,Flags,FisItem,Reserve (Price as decimal text,
// "12.5"); promoter No,Name,Reserve; default1/default2 No,Name,Reserved.

/// The column titles of kind, in file order.
QStringList tableCsvColumns(TableKind kind);

/// The file's bytes: the titles, then rows 1 to the grid's last row of kind's table in
/// tables (numbers in decimal, also 0).
QByteArray encodeTableCsv(TableKind kind, const SettingsTables& tables);

/// What reading a file gave: the table of kind replaced, or the refused rows.
struct TableCsvImport
{
    /// The tables read into: the grid rows of kind's table as the file gives them (rows
    /// not in the file empty); the other tables and the records the grid does not show
    /// as they were.
    SettingsTables tables;
    /// Rows read from the file.
    int rowCount = 0;
    /// Every problem, each naming the file's row (the title row is row 1) and the column;
    /// the file is refused when there is one.
    QStringList errors;

    bool ok() const { return errors.isEmpty(); }
};

/// Reads a file's bytes into a copy of current. Titles are matched without letter case and
/// may come in any order; No is required, a missing column leaves its field empty (0), an
/// unknown or repeated title is an error. Every row is checked with the grid's limits: No
/// within the grid's rows and not repeated; texts within their byte width in codePage and
/// made of characters it holds; a password of up to 8 of the characters 0-9 % & ( . (never
/// quoted in a message); purview 0 to 65535; price a decimal up to 990000; Decimal, Flags
/// and FisItem 0 to 255; numbers only digits. Empty records are skipped.
TableCsvImport decodeTableCsv(TableKind kind, QByteArrayView bytes, const SettingsTables& current,
                              const QString& codePage, const QString& fileName = {});

/// Writes encodeTableCsv() to path in one atomic write.
codec::Result<void> writeTableCsv(const QString& path, TableKind kind, const SettingsTables& tables);
/// Reads the file at path with decodeTableCsv(); a file that cannot be read is one error.
TableCsvImport readTableCsv(const QString& path, TableKind kind, const SettingsTables& current,
                            const QString& codePage);

} // namespace tables
