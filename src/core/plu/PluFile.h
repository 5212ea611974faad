// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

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

/// One file format of PLU lists (text file, CSV, spreadsheet).
class PluFileFormat
{
public:
    virtual ~PluFileFormat() = default;
    /// The file name extensions it handles, lower case, without the dot ("txt", "csv", "xlsx").
    virtual QStringList extensions() const = 0;
    /// Reads a whole file.
    virtual PluImport read(const QString& path, const PluFileOptions& options) const = 0;
    /// Writes rows (PLU rows 1 to rows.size()) to path, replacing the file. Returns false
    /// with error set on failure.
    virtual bool write(const QString& path, std::span<const PluRecord> rows, const PluFileOptions& options,
                       QString* error) const = 0;
};

/// The formats ScaleDesk knows: the PLU text file, and the CSV and spreadsheet formats of
/// plu/exchange when that folder provides them (plu/exchange/ExchangeFormats.h declares
/// `std::vector<std::unique_ptr<plu::PluFileFormat>> plu::exchange::exchangeFormats();`).
std::vector<std::unique_ptr<PluFileFormat>> pluFileFormats();

/// The format for path's extension (letter case is not significant), or nullptr.
std::unique_ptr<PluFileFormat> pluFileFormatFor(const QString& path);

/// Reads path with the format its extension selects; an unknown extension is an error.
PluImport readPluFile(const QString& path, const PluFileOptions& options);

/// Writes rows to path with the format its extension selects.
bool writePluFile(const QString& path, std::span<const PluRecord> rows, const PluFileOptions& options,
                  QString* error);

} // namespace plu
