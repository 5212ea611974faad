// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace plu::edit {

/// What the PLU grid remembers between keys while the user edits a cell.
struct EditState
{
    /// SCol, SRow: the cell last selected (grid coordinates).
    int col = 0;
    int row = 0;
    /// The trimmed text of the cell as last stored; cleared on every cell selection.
    QString lastEditText;
    /// A "." was typed into a numeric cell since the cell was selected.
    bool dotTyped = false;
    /// Cells are being restored from the undo history: the store step writes nothing.
    bool restoringCells = false;
    /// Decimal text of the FLAGS value last chosen in the flags dialog.
    QString flagsDialogResult;

    /// DGPluDataSelectCell: a cell was selected.
    void selectCell(int gridCol, int gridRow)
    {
        col = gridCol;
        row = gridRow;
        lastEditText.clear();
        dotTyped = false;
    }
};

/// The in-place editor as a key finds it.
struct EditorState
{
    bool open = false;
    /// The editor's text before the key.
    QString text;
    /// Length of the selected part (0: none).
    int selectionLength = 0;

    bool hasSelection() const { return selectionLength != 0; }
    bool wholeTextSelected() const { return open && !text.isEmpty() && selectionLength == text.size(); }
};

} // namespace plu::edit
