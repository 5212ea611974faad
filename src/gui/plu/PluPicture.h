// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class PluTableModel;
class QWidget;

/// The picture dialog flow of a PLU row: ODImage asks for a picture file, which is then
/// kept in the home's pluimage folder (plu::edit::decidePicture, applyPicture). A file of
/// the same name already there is replaced only when the user answers Yes to question.
/// Nothing happens for a row without a name or when the dialog is cancelled. IMAGEPATH of
/// grid row gridRow is set through model; returns true when it was.
bool choosePluPicture(QWidget* parent, PluTableModel& model, int gridRow, const QString& homeDir,
                      const QString& question);
