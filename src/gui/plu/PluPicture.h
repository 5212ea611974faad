// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QString>

class QWidget;

/// The picture dialog flow of a PLU row: ODImage asks for a picture file, which is then
/// kept in the home's pluimage folder (plu::edit::decidePicture, applyPicture). A file of
/// the same name already there is replaced only when the user answers Yes to question.
/// Nothing happens for a row without a name or when the dialog is cancelled. Returns true
/// when IMAGEPATH was set.
bool choosePluPicture(QWidget* parent, plu::PluRecord& record, const QString& homeDir,
                      const QString& question);
