// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluGridCommands.h"

#include "core/lang/UiText.h"
#include "core/plu/commands/GridPaste.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

using lang::UiText;

PluGridCommands::PluGridCommands(PluGridView& view, QWidget* dialogParent)
    : QObject(&view)
    , m_view(view)
    , m_dialogParent(dialogParent)
{
    // Direct connections: the capture has to happen before the key takes effect.
    connect(&view, &PluGridView::undoRecordRequested, this, &PluGridCommands::recordUndo,
            Qt::DirectConnection);
    // Both connections are direct, so the undo record and the restore run inside the view's key
    // handling, before keyDown() returns and before the key reaches the cell or the editor.
    connect(&view, &PluGridView::undoRequested, this, &PluGridCommands::undo, Qt::DirectConnection);
}

// Grid rows are counted from 1, so the last data row number equals the PLU count.
int PluGridCommands::lastRow() const
{
    return m_view.pluModel().pluNum();
}

plu::GridRect PluGridCommands::selection() const
{
    plu::GridRect rect = m_view.selectedRect();
    // The selection is clamped to the data area. For example, a selection down to row 500 with 120
    // PLUs ends at row 120.
    rect.bottom = std::min(rect.bottom, lastRow());
    rect.right = std::min(rect.right, int(m_view.pluModel().columns().size()));
    return rect;
}

void PluGridCommands::recordUndo(bool clear, bool resetDecimal)
{
    // The cells are captured before they are cleared, so the history can restore them. Only the
    // grid's Delete key asks for resetDecimal, and clearSelection() passes false so DECIMAL is
    // kept.
    m_history.record(m_view.pluModel().captureCells(selection(), clear, resetDecimal));
    if (clear)
        m_view.viewport()->update();
}

void PluGridCommands::clearSelection()
{
    // The editor is closed first so that its text is not written back over the cleared cells.
    m_view.cancelEditing();
    recordUndo(true, false);
}

void PluGridCommands::undo(bool escape)
{
    // With escape set, only an entry of more than one cell is taken. An empty result means there
    // is nothing to undo, but the grid is still repainted.
    std::optional<plu::CellSlots> entry = m_history.takeForUndo(escape);
    if (entry) {
        // Close the editor first so that its text cannot overwrite the restored values.
        m_view.cancelEditing();
        m_view.pluModel().restoreCells(*entry);
    }
    m_view.viewport()->update();
}

void PluGridCommands::copySelection()
{
    // false copies the text and leaves the cells as they are. cutSelection() passes true, which
    // empties the cells without recording them in the history.
    QGuiApplication::clipboard()->setText(m_view.pluModel().cellsText(selection(), false));
}

void PluGridCommands::cutSelection()
{
    m_view.cancelEditing();
    QGuiApplication::clipboard()->setText(m_view.pluModel().cellsText(selection(), true));
    m_view.viewport()->update();
}

void PluGridCommands::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // The core compares the clipboard's row and column shape with the selection and chooses where
    // the text goes, or whether to ask first.
    const plu::PastePlan plan = plu::planPaste(plu::countPasteShape(text), selection());
    if (plan.target == plu::PasteTarget::Nothing) {
        m_view.viewport()->update();
        return;
    }
    if (plan.target == plu::PasteTarget::AskShape) {
        const auto answer =
            Dialogs::message(m_dialogParent, QMessageBox::Critical, UiText::text(lang::key::STR_SYSTEM_ERR),
                             UiText::text(lang::key::STR_GOON_PASTE), QMessageBox::Ok | QMessageBox::Cancel);
        // Any answer but OK leaves the table untouched.
        if (answer != QMessageBox::Ok) {
            m_view.viewport()->update();
            return;
        }
    }
    m_view.cancelEditing();
    const plu::PasteOutcome outcome = m_view.pluModel().pasteText(plan.block, text);
    m_view.viewport()->update();
    // The error is shown after the repaint.
    if (outcome.failed)
        Dialogs::message(m_dialogParent, QMessageBox::Critical, UiText::text(lang::key::STR_SYSTEM_ERR),
                         outcome.errorText);
}

void PluGridCommands::fill()
{
    m_view.cancelEditing();
    const plu::GridRect rect = selection();
    // The current column's field code is passed to the core's fill rule.
    const plu::FieldCode current = m_view.pluModel().fieldCode(m_view.currentGridColumn());
    const plu::FillOutcome outcome = m_view.pluModel().fill(rect, current);
    m_view.viewport()->update();
    GridView::showFillOutcome(m_dialogParent, outcome);
}

void PluGridCommands::insertRow()
{
    const plu::GridRect rect = selection();
    // With an empty selection nothing is inserted. Otherwise the new row goes in at the
    // selection's top row.
    if (rect.isEmpty())
        return;
    const int top = rect.top;
    m_view.cancelEditing();
    m_view.pluModel().insertEmptyRow(top);
    m_view.viewport()->update();
}

void PluGridCommands::deleteRows()
{
    const plu::GridRect rect = selection();
    m_view.cancelEditing();
    // The rows from the clamped selection's top to its bottom are deleted.
    m_view.pluModel().deleteRows(rect.top, rect.bottom);
    m_view.viewport()->update();
}

void PluGridCommands::newList()
{
    m_view.cancelEditing();
    m_view.pluModel().clearList();
    emit listEmptied();
}

void PluGridCommands::selectAll()
{
    const int columns = int(m_view.pluModel().columns().size());
    // With no columns or no PLUs there is nothing to select. Otherwise the rectangle runs from
    // cell 1,1 to the last column and the last data row, for example 12 columns by 120 rows.
    if (columns < 1 || lastRow() < 1)
        return;
    m_view.setSelectedRect(plu::GridRect{1, 1, columns, lastRow()});
}
