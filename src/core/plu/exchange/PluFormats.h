// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluFile.h"

#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace plu::exchange {

/// The PLU file formats ScaleDesk knows, chosen by a file's extension: the PLU text file
/// (.txt), .xlsx in the named layout and .csv.
std::vector<std::unique_ptr<PluFileFormat>> pluFileFormats();

/// The format for path's extension (letter case is not significant), or nullptr.
std::unique_ptr<PluFileFormat> pluFileFormatFor(const QString& path);

/// Reads path with the format its extension selects; an unknown extension is an error.
PluImport readPluFile(const QString& path, const PluFileOptions& options);

/// Writes rows to path with the format its extension selects.
codec::Result<void> writePluFile(const QString& path, std::span<const PluRecord> rows,
                                 const PluFileOptions& options);

} // namespace plu::exchange
