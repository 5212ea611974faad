// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluCopies.h"

#include "core/lang/UiText.h"
#include "core/plu/PluDecoder.h"
#include "core/plu/PluImage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace plu {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = lang::UiText::format(u"STR_PLUX_FILE_WRITE", path, file.errorString());
        return false;
    }
    return true;
}

/// The file's bytes; nothing (and no error) when it does not exist.
std::optional<QByteArray> readIfThere(const QString& path, bool* failed, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        *failed = true;
        *error = lang::UiText::format(u"STR_PLUX_FILE_READ", path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

bool DownPluASUSB(const PluTable& table, int lastRow, const QString& homeDir, const QString& codePage,
                  QString* error)
{
    const auto rows = table.plus(table.GetRecordCount(lastRow));
    const auto data = BuildPluDataImage(rows, codePage);
    if (!data) {
        *error = data.error();
        return false;
    }
    const QDir home(homeDir);
    return writeFile(home.filePath(PluDataCopyName.toString()), data.value(), error) &&
           writeFile(home.filePath(PluStockCopyName.toString()), BuildPluStockImage(rows), error);
}

bool UploadUSBPlus(PluTable& table, const QString& homeDir, const QString& codePage, QString* error)
{
    const QDir home(homeDir);
    bool failed = false;
    if (const auto data = readIfThere(home.filePath(PluDataCopyName.toString()), &failed, error)) {
        const DecodeResult result = DecodePluDataImage(table, *data, codePage);
        if (!result.error.isEmpty()) {
            *error = result.error;
            return false;
        }
    }
    if (failed)
        return false;
    if (const auto stock = readIfThere(home.filePath(PluStockCopyName.toString()), &failed, error))
        DecodePluStockImage(table, *stock);
    return !failed;
}

} // namespace plu
