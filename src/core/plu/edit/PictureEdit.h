// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QString>

namespace plu::edit {

/// The folder inside the home that keeps the PLU pictures.
inline constexpr QStringView PictureFolderName = u"pluimage";

/// ODImage's filter.
QString pictureFilter();
/// The text of the hidden label lblFileNameCheck: the question before a picture is replaced.
QString replacePictureQuestion();

/// What choosing a picture file leads to.
struct PictureDecision
{
    enum Action
    {
        /// The chosen file is already the picture in the folder: only the name is set.
        SetName,
        /// Another file of that name is in the folder: ask replacePictureQuestion().
        AskReplace,
        /// Copy the chosen file into the folder, then set the name.
        Copy,
    };
    Action action = Copy;
    /// <home>/pluimage/<file name of the chosen file>.
    QString target;
    /// The file name part of the chosen file: what IMAGEPATH becomes.
    QString fileName;
};

/// The decision for chosenFile with the picture folder of homeDir.
PictureDecision decidePicture(const QString& homeDir, const QString& chosenFile);

/// Carries the decision out (replace: the answer to the question; ignored unless
/// AskReplace): sets record.IMAGEPATH, copying the file into the folder (created when
/// missing) as needed. A failed copy leaves IMAGEPATH unchanged and returns false.
bool applyPicture(PluRecord& record, const PictureDecision& decision, const QString& chosenFile,
                  bool replace);

} // namespace plu::edit
