// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/ExchangeFormats.h"

#include "core/lang/UiText.h"
#include "core/plu/exchange/PluCsv.h"
#include "core/plu/exchange/XlsxReader.h"
#include "core/plu/exchange/XlsxWriter.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

/// The largest file either format reads; far beyond 65535 PLUs.
constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;

PluImport failure(const QString& error)
{
    PluImport result;
    result.errors.append(error);
    return result;
}

std::optional<QByteArray> readWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > MaxFileBytes) {
        *error = lang::UiText::format(
            lang::key::STR_PLUX_FILE_READ, path,
            u"the file is larger than %1 MiB"_s.arg(MaxFileBytes / (qint64(1024) * 1024)));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace

XlsxPluFormat::XlsxPluFormat(std::optional<GridSheetLayout> gridLayout)
    : m_gridLayout(std::move(gridLayout))
{}

QStringList XlsxPluFormat::extensions() const
{
    return {u"xlsx"_s};
}

PluImport XlsxPluFormat::read(const QString& path, const PluFileOptions&) const
{
    QString error;
    const auto bytes = readWholeFile(path, &error);
    if (!bytes)
        return failure(error);
    // The named layout is tried first, so a sheet whose first row names PLU fields is read that
    // way even when a grid layout was given.
    const auto cells = XlsxReader::parseFirstSheet(*bytes);
    if (!cells)
        return failure(lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, cells.error()));
    if (isNamedPluSheet(cells.value()))
        return readNamedPluSheet(cells.value());
    if (m_gridLayout)
        return readPluSheet(cells.value(), *m_gridLayout);
    // Neither layout applies here: an empty sheet gets the no-titles message, any other sheet the
    // message about titles that are not PLU fields.
    if (cells.value().cellCount() == 0)
        return failure(lang::UiText::text(lang::key::STR_PLUX_NO_TITLES));
    return failure(lang::UiText::text(lang::key::STR_PLUX_SHEET_TITLES));
}

// The options are not used. The sheet is added before either layout writes to it, and write errors
// surface only through close().
codec::Result<void> XlsxPluFormat::write(const QString& path, std::span<const PluRecord> rows,
                                         const PluFileOptions&) const
{
    XlsxWriter writer(path);
    writer.addSheet();
    if (m_gridLayout)
        writePluSheet(writer, rows, *m_gridLayout);
    else
        writeNamedPluSheet(writer, rows);
    if (!writer.close())
        return codec::Result<void>::failure(
            lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, path, writer.errorString()));
    return codec::Result<void>::success();
}

QStringList CsvPluFormat::extensions() const
{
    return {u"csv"_s};
}

// The path is passed on so that PluCsv's messages can name the file.
PluImport CsvPluFormat::read(const QString& path, const PluFileOptions&) const
{
    QString error;
    const auto bytes = readWholeFile(path, &error);
    if (!bytes)
        return failure(error);
    return PluCsv::decode(*bytes, path);
}

// The whole file is built in memory by PluCsv::encode before writing.
codec::Result<void> CsvPluFormat::write(const QString& path, std::span<const PluRecord> rows,
                                        const PluFileOptions&) const
{
    return writeWholeFile(path, PluCsv::encode(rows));
}

} // namespace plu::exchange
