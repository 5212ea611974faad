// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluFile.h"

#include "core/lang/UiText.h"
#include "core/plu/PluTextFile.h"
#include "core/plu/exchange/ExchangeFormats.h"

#include <QFileInfo>

namespace plu {

std::vector<std::unique_ptr<PluFileFormat>> pluFileFormats()
{
    std::vector<std::unique_ptr<PluFileFormat>> formats;
    formats.push_back(std::make_unique<PluTextFile>());
    for (auto& format : exchange::exchangeFormats())
        formats.push_back(std::move(format));
    return formats;
}

std::unique_ptr<PluFileFormat> pluFileFormatFor(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    for (auto& format : pluFileFormats()) {
        if (format->extensions().contains(extension))
            return std::move(format);
    }
    return nullptr;
}

PluImport readPluFile(const QString& path, const PluFileOptions& options)
{
    const auto format = pluFileFormatFor(path);
    if (!format) {
        PluImport result;
        result.errors.append(lang::UiText::format(u"STR_PLUX_UNKNOWN_FORMAT", path));
        return result;
    }
    return format->read(path, options);
}

bool writePluFile(const QString& path, std::span<const PluRecord> rows, const PluFileOptions& options,
                  QString* error)
{
    const auto format = pluFileFormatFor(path);
    if (!format) {
        *error = lang::UiText::format(u"STR_PLUX_UNKNOWN_FORMAT", path);
        return false;
    }
    return format->write(path, rows, options, error);
}

} // namespace plu
