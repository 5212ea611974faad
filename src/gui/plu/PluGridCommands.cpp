// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluGridCommands.h"

#include "core/lang/UiText.h"
#include "core/plu/commands/GridClipText.h"
#include "core/plu/commands/GridFill.h"
#include "core/plu/commands/GridPaste.h"
#include "core/plu/commands/GridRows.h"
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
    connect(&view, &PluGridView::undoRequested, this, &PluGridCommands::undo, Qt::DirectConnection);
}

plu::ColumnCodes PluGridCommands::codes() const
{
    return plu::codesOf(m_view.pluModel().columns());
}

int PluGridCommands::lastRow() const
{
    return m_view.pluModel().pluNum();
}

void PluGridCommands::changed(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, lastRow());
    if (first <= last)
        m_view.pluModel().recordsChanged(first, last);
    m_view.viewport()->update();
}

plu::GridRect PluGridCommands::selection() const
{
    plu::GridRect rect = m_view.selectedRect();
    rect.bottom = std::min(rect.bottom, lastRow());
    rect.right = std::min(rect.right, int(m_view.pluModel().columns().size()));
    return rect;
}

void PluGridCommands::recordUndo(bool clear, bool resetDecimal)
{
    const plu::GridRect rect = selection();
    m_history.record(plu::GetDelPluData(m_view.pluModel().table(), codes(), rect, clear, resetDecimal));
    if (clear)
        changed(rect.top, rect.bottom);
}

void PluGridCommands::clearSelection()
{
    m_view.cancelEditing();
    recordUndo(true, false);
}

void PluGridCommands::undo(bool escape)
{
    std::optional<plu::CellSlots> entry = m_history.takeForUndo(escape);
    if (entry) {
        // Close the editor first so that its text cannot overwrite the restored values.
        m_view.cancelEditing();
        plu::ReturnDelPluData(m_view.pluModel().table(), *entry);
        changed(entry->rect.top, entry->rect.bottom);
    } else {
        m_view.viewport()->update();
    }
}

void PluGridCommands::copySelection()
{
    const QString text = plu::GetSelectedText(m_view.pluModel().table(), codes(), selection(), false);
    QGuiApplication::clipboard()->setText(text);
}

void PluGridCommands::cutSelection()
{
    m_view.cancelEditing();
    const plu::GridRect rect = selection();
    const QString text = plu::GetSelectedText(m_view.pluModel().table(), codes(), rect, true);
    QGuiApplication::clipboard()->setText(text);
    changed(rect.top, rect.bottom);
}

void PluGridCommands::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    const plu::PastePlan plan = plu::planPaste(plu::countPasteShape(text), selection());
    if (plan.target == plu::PasteTarget::Nothing) {
        m_view.viewport()->update();
        return;
    }
    if (plan.target == plu::PasteTarget::AskShape) {
        const auto answer =
            Dialogs::message(m_dialogParent, QMessageBox::Critical, UiText::text(u"STR_SYSTEM_ERR"),
                             UiText::text(u"STR_GOON_PASTE"), QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            m_view.viewport()->update();
            return;
        }
    }
    m_view.cancelEditing();
    const plu::PasteOutcome outcome =
        plu::PasteText(m_view.pluModel().table(), codes(), plan.block, text, lastRow());
    changed(plan.block.top, plan.block.bottom);
    if (outcome.failed)
        Dialogs::message(m_dialogParent, QMessageBox::Critical, UiText::text(u"STR_SYSTEM_ERR"),
                         outcome.errorText);
}

void PluGridCommands::fill()
{
    m_view.cancelEditing();
    const plu::GridRect rect = selection();
    const plu::FieldCode current = m_view.pluModel().fieldCode(m_view.currentGridColumn());
    const plu::FillOutcome outcome = plu::FillSelection(m_view.pluModel().table(), codes(), rect, current);
    changed(rect.top, rect.bottom);
    const QString message = outcome.message();
    if (!message.isEmpty())
        Dialogs::message(m_dialogParent,
                         outcome.stop == plu::FillStop::NotInteger ? QMessageBox::Information
                                                                   : QMessageBox::Critical,
                         outcome.caption(), message);
}

void PluGridCommands::insertRow()
{
    const plu::GridRect rect = selection();
    if (rect.isEmpty())
        return;
    const int top = rect.top;
    m_view.cancelEditing();
    if (plu::InserRow(m_view.pluModel().table(), top, lastRow()))
        changed(top, lastRow());
}

void PluGridCommands::deleteRows()
{
    const plu::GridRect rect = selection();
    m_view.cancelEditing();
    if (plu::DeleteRow(m_view.pluModel().table(), rect.top, rect.bottom, lastRow()))
        changed(rect.top, lastRow());
}

void PluGridCommands::newList()
{
    m_view.cancelEditing();
    plu::NewPluList(m_view.pluModel().table());
    m_view.pluModel().reloadAll();
    emit listEmptied();
}

void PluGridCommands::selectAll()
{
    const int columns = int(m_view.pluModel().columns().size());
    if (columns < 1 || lastRow() < 1)
        return;
    m_view.setSelectedRect(plu::GridRect{1, 1, columns, lastRow()});
}
