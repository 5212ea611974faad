// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/HelpFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString findHelpFile(const QString& helpFile, const QString& homeDir, const QString& dataDir)
{
    // A name made only of spaces counts as no help file.
    if (helpFile.trimmed().isEmpty())
        return {};
    if (QDir::isAbsolutePath(helpFile))
        return QFileInfo(helpFile).isFile() ? helpFile : QString();
    for (const QString& folder : {homeDir, dataDir}) {
        // An empty folder is skipped, since QDir on an empty path would search the current
        // directory.
        if (folder.isEmpty())
            continue;
        // The home folder comes before the data folder, and the first existing file wins.
        const QString path = QDir(folder).filePath(helpFile);
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return {};
}

bool openHelpFile(const QString& helpFile, const QString& homeDir, const QString& dataDir)
{
    const QString path = findHelpFile(helpFile, homeDir, dataDir);
    // openUrl is tried only when a file was found.
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
