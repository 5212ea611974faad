// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluCopies.h"

#include "core/lang/UiText.h"
#include "core/plu/PluDecoder.h"
#include "core/plu/PluFile.h"
#include "core/plu/PluImage.h"

#include <QDir>
#include <QFile>

namespace plu {

namespace {

/// The file's bytes; nothing (and no error) when it does not exist.
std::optional<QByteArray> readIfThere(const QString& path, bool* failed, QString* error)
{
    // A missing file gives nothing and leaves *failed alone; only a file that exists but cannot be
    // opened sets *failed and *error.
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        *failed = true;
        *error = lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

codec::Result<void> downPluASUSB(const PluTable& table, int lastRow, const QString& homeDir,
                                 const QString& codePage)
{
    const auto rows = table.plus(table.getRecordCount(lastRow));
    // When the image cannot be built, the call fails before either file is touched.
    const auto data = buildPluDataImage(rows, codePage);
    if (!data)
        return codec::Result<void>::failure(data.error());
    const QDir home(homeDir);
    const codec::Result<void> written =
        writeWholeFile(home.filePath(PluDataCopyName.toString()), data.value());
    // The stock copy is written only when the data copy was written.
    if (!written)
        return written;
    return writeWholeFile(home.filePath(PluStockCopyName.toString()), buildPluStockImage(rows));
}

codec::Result<void> uploadUSBPlus(PluTable& table, const QString& homeDir, const QString& codePage)
{
    const QDir home(homeDir);
    bool failed = false;
    QString error;
    // The data copy is decoded first, and a decode error returns before the stock file is even
    // opened.
    if (const auto data = readIfThere(home.filePath(PluDataCopyName.toString()), &failed, &error)) {
        const DecodeResult result = decodePluDataImage(table, *data, codePage);
        if (!result.error.isEmpty())
            return codec::Result<void>::failure(result.error);
    }
    // This catches a data file that exists but could not be opened, since readIfThere then
    // returned nothing.
    if (failed)
        return codec::Result<void>::failure(error);
    // The stock decode's result is not checked; only a failed read makes the call fail.
    if (const auto stock = readIfThere(home.filePath(PluStockCopyName.toString()), &failed, &error))
        decodePluStockImage(table, *stock);
    return failed ? codec::Result<void>::failure(error) : codec::Result<void>::success();
}

} // namespace plu
