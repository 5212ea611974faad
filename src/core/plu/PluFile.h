// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/PluRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

namespace plu {

/// What the readers and writers of PLU files need to know besides the file.
struct PluFileOptions
{
    /// Code page of the PLU text file (iap.ini SYSTEM/codepage).
    QString codePage = QStringLiteral("GBK");
};

/// The outcome of reading a PLU file: the PLU rows in file order (rows[0] becomes PLU row
/// 1) and every problem found. A reader checks every row and every field; when errors is
/// not empty nothing may be imported. Each error names the row and the column
/// (describeProblem() in FieldRules.h), or the file when it cannot be read at all.
struct PluImport
{
    QList<PluRecord> rows;
    QStringList errors;

    bool ok() const { return errors.isEmpty(); }
};

/// One file format of PLU lists (text file, CSV, spreadsheet). The formats ScaleDesk knows,
/// chosen by extension, are listed in core/plu/exchange/PluFormats.h.
class PluFileFormat
{
public:
    virtual ~PluFileFormat() = default;
    /// The file name extensions it handles, lower case, without the dot ("txt", "csv", "xlsx").
    virtual QStringList extensions() const = 0;
    /// Reads a whole file.
    virtual PluImport read(const QString& path, const PluFileOptions& options) const = 0;
    /// Writes rows (PLU rows 1 to rows.size()) to path, replacing the file.
    virtual codec::Result<void> write(const QString& path, std::span<const PluRecord> rows,
                                      const PluFileOptions& options) const = 0;
};

/// Writes bytes to path, replacing the file only once all of them are written; fails with
/// STR_PLUX_FILE_WRITE naming the path and the reason.
codec::Result<void> writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace plu
