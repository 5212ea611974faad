// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluPicture.h"

#include "core/lang/UiText.h"
#include "core/plu/edit/PictureEdit.h"
#include "gui/widgets/Dialogs.h"

#include <QDir>

bool choosePluPicture(QWidget* parent, plu::PluRecord& record, const QString& homeDir,
                      const QString& question)
{
    // A NUL first character of NAME marks a row without a name, so no file dialog opens and the
    // record is left as it is.
    if (record.NAME[0] == 0)
        return false;
    // The file dialog starts in the picture folder under homeDir, whose name comes from
    // plu::edit::PictureFolderName.
    const QString folder = QDir(homeDir).filePath(plu::edit::PictureFolderName.toString());
    const QString chosen = Dialogs::openFileName(parent, QString(), folder, plu::edit::pictureFilter());
    if (chosen.isEmpty())
        return false;
    const plu::edit::PictureDecision decision = plu::edit::decidePicture(homeDir, chosen);
    bool replace = false;
    // Only an AskReplace decision asks the user; for every other action replace stays false and
    // applyPicture works from the decision alone.
    if (decision.action == plu::edit::PictureDecision::AskReplace) {
        replace = Dialogs::message(parent, QMessageBox::Question, lang::UiText::text(u"STR_SYSTEM_MSG"),
                                   question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    return plu::edit::applyPicture(record, decision, chosen, replace);
}
