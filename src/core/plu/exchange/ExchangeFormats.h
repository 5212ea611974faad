// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluFile.h"
#include "core/plu/exchange/PluSheet.h"

#include <optional>

namespace plu::exchange {

/// PLU lists in .xlsx workbooks. Writes the named layout (writeNamedPluSheet), or the grid
/// layout when one is given (writePluSheet). Reads the first worksheet: in the named layout
/// when its first row names PLU fields, else in the given grid layout (readPluSheet); a
/// sheet of neither kind is an error.
class XlsxPluFormat : public PluFileFormat
{
public:
    explicit XlsxPluFormat(std::optional<GridSheetLayout> gridLayout = std::nullopt);

    QStringList extensions() const override;
    PluImport read(const QString& path, const PluFileOptions& options) const override;
    codec::Result<void> write(const QString& path, std::span<const PluRecord> rows,
                              const PluFileOptions& options) const override;

private:
    std::optional<GridSheetLayout> m_gridLayout;
};

/// PLU lists in CSV files (PluCsv).
class CsvPluFormat : public PluFileFormat
{
public:
    QStringList extensions() const override;
    PluImport read(const QString& path, const PluFileOptions& options) const override;
    codec::Result<void> write(const QString& path, std::span<const PluRecord> rows,
                              const PluFileOptions& options) const override;
};

} // namespace plu::exchange
