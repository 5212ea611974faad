// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/edit/PictureEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace plu::edit {

QString pictureFilter()
{
    return u"Bitmap files(*.bmp);;All Files(*.*)"_s;
}

QString replacePictureQuestion()
{
    return u"The Image File Is Exist,Do you replace it?"_s;
}

PictureDecision decidePicture(const QString& homeDir, const QString& chosenFile)
{
    PictureDecision decision;
    const QFileInfo chosen(chosenFile);
    decision.fileName = chosen.fileName();
    // Only the chosen file's name is kept, so a file from any folder lands directly in the picture
    // folder. Home "/h" and "/x/y/apple.bmp" give "/h/pluimage/apple.bmp".
    decision.target = QDir(homeDir).filePath(PictureFolderName.toString() + u'/' + decision.fileName);
    const QFileInfo target(decision.target);
    // canonicalFilePath resolves links and relative parts, so choosing the folder's own file by
    // another path still gives SetName.
    if (!target.exists())
        decision.action = PictureDecision::Copy;
    else if (target.canonicalFilePath() == chosen.canonicalFilePath())
        decision.action = PictureDecision::SetName;
    else
        decision.action = PictureDecision::AskReplace;
    return decision;
}

bool applyPicture(PluRecord& record, const PictureDecision& decision, const QString& chosenFile, bool replace)
{
    // Declining the replace keeps the file already in the folder and only points IMAGEPATH at it.
    if (decision.action == PictureDecision::SetName ||
        (decision.action == PictureDecision::AskReplace && !replace)) {
        record.IMAGEPATH = decision.fileName;
        return true;
    }
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(QFileInfo(decision.target).absolutePath()))
        return false;
    // The new picture is copied next to the old one first, so a failed copy keeps the old.
    const QString part = decision.target + u".part"_s;
    // A .part file left from an earlier attempt is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(part);
    if (!QFile::copy(chosenFile, part))
        return false;
    // The old picture is removed before the rename, because QFile::rename does not replace an
    // existing file.
    if (QFileInfo::exists(decision.target) && !QFile::remove(decision.target)) {
        QFile::remove(part);
        return false;
    }
    if (!QFile::rename(part, decision.target)) {
        QFile::remove(part);
        return false;
    }
    // IMAGEPATH changes only after the new file is in place.
    record.IMAGEPATH = decision.fileName;
    return true;
}

} // namespace plu::edit
