// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/PluFormats.h"

#include "core/lang/UiText.h"
#include "core/plu/PluTextFile.h"
#include "core/plu/exchange/ExchangeFormats.h"

#include <QFileInfo>

namespace plu::exchange {

// Builds a fresh set of owned format objects on every call. The order (PLU text file, then .xlsx,
// then .csv) matters, because pluFileFormatFor takes the first format whose extensions list holds
// the extension.
std::vector<std::unique_ptr<PluFileFormat>> pluFileFormats()
{
    std::vector<std::unique_ptr<PluFileFormat>> formats;
    formats.push_back(std::make_unique<PluTextFile>());
    formats.push_back(std::make_unique<XlsxPluFormat>());
    formats.push_back(std::make_unique<CsvPluFormat>());
    return formats;
}

std::unique_ptr<PluFileFormat> pluFileFormatFor(const QString& path)
{
    // suffix() is the text after the last dot. It is lowered before the lookup, so "LIST.CSV"
    // matches the same format as "list.csv".
    const QString extension = QFileInfo(path).suffix().toLower();
    for (auto& format : pluFileFormats()) {
        // The list is a temporary. Moving the matching pointer out hands its ownership to the
        // caller before the other formats are destroyed.
        if (format->extensions().contains(extension))
            return std::move(format);
    }
    return nullptr;
}

PluImport readPluFile(const QString& path, const PluFileOptions& options)
{
    const auto format = pluFileFormatFor(path);
    // An unknown extension is not a thrown failure. It comes back as an import carrying one error
    // and no rows, so callers handle it like any other read problem.
    if (!format) {
        PluImport result;
        result.errors.append(lang::UiText::format(lang::key::STR_PLUX_UNKNOWN_FORMAT, path));
        return result;
    }
    return format->read(path, options);
}

codec::Result<void> writePluFile(const QString& path, std::span<const PluRecord> rows,
                                 const PluFileOptions& options)
{
    const auto format = pluFileFormatFor(path);
    if (!format)
        return codec::Result<void>::failure(lang::UiText::format(lang::key::STR_PLUX_UNKNOWN_FORMAT, path));
    return format->write(path, rows, options);
}

} // namespace plu::exchange
