// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluFile.h"

#include "core/lang/UiText.h"

#include <QSaveFile>

namespace plu {

codec::Result<void> writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces path only when commit() succeeds, so a failed open, a short write or a
    // failed commit leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return codec::Result<void>::failure(
            lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, path, file.errorString()));
    return codec::Result<void>::success();
}

} // namespace plu
