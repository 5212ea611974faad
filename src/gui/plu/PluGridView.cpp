// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluGridView.h"

#include "core/lang/UiText.h"
#include "core/plu/commands/DelHistory.h"
#include "core/plu/edit/PictureEdit.h"
#include "core/plu/edit/PluEditRules.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluCellDelegate.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/plu/PluNameList.h"
#include "gui/plu/PluPicture.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/GridCells.h"
#include "gui/widgets/WindowPlacement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

bool isEnter(int key)
{
    // Both the main Return key and the keypad Enter count as Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

PluGridView::PluGridView(PluTableModel& model, QWidget* parent)
    : GridView(parent)
    , m_model(model)
{
    setObjectName(u"DGPluData"_s);
    setModel(&model);
    // The delegate is a child of the view. The name list is its companion, so the delegate's
    // editor can work with the list.
    m_delegate = new PluCellDelegate(model, this);
    setGridDelegate(m_delegate);
    m_nameList = new PluNameList(*this);
    m_delegate->setCompanion(m_nameList);
    connect(m_delegate, &PluCellDelegate::editorCreated, this, &PluGridView::editorCreated);
    // A refused store is reported later, not while the delegate is still closing its editor.
    connect(m_delegate, &PluCellDelegate::storeRefused, this, &PluGridView::reportRefusedLater);
    // The question before a picture is replaced: a hidden label, so that it is translated
    // with the main window.
    m_fileNameCheck = new QLabel(plu::edit::replacePictureQuestion(), this);
    // The label's object name lets the form translation find it. Its text is later passed to
    // choosePluPicture() as the question.
    m_fileNameCheck->setObjectName(u"lblFileNameCheck"_s);
    m_fileNameCheck->hide();

    horizontalHeader()->setDefaultSectionSize(64);

    // After a model reset the column widths are computed again from the new titles.
    connect(&model, &QAbstractItemModel::modelReset, this, &PluGridView::resetColumnWidths);
    connect(&model, &PluTableModel::rightToLeftChanged, this, &PluGridView::applyRightToLeft);
    // The model's current direction is applied once at construction. After that, only
    // rightToLeftChanged applies it again.
    applyRightToLeft();
}

PluGridView::~PluGridView()
{
    // The list may live in the window, to reach past the grid's bottom edge.
    if (m_nameList && m_nameList->parent() != this)
        delete m_nameList.data();
}

void PluGridView::selectWholeRow(int gridRow)
{
    // gridRow counts from 1. Row 0, rows past the model's end, and a model with no columns are
    // ignored.
    if (gridRow < 1 || gridRow > m_model.rowCount() || m_model.columnCount() == 0)
        return;
    const QModelIndex first = m_model.index(gridRow - 1, 0);
    // NoUpdate moves the current cell without touching the selection. The next call then selects
    // the whole row of that cell.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(first);
}

plu::edit::EditState& PluGridView::editState()
{
    return m_model.editState();
}

bool PluGridView::commitEditing()
{
    QLineEdit* open = editor();
    if (!open)
        return true;
    // If the model refuses the text, the message comes from lastStore(), focus returns to the
    // editor and it stays open. Without a valid edit index the text is not stored at all.
    if (m_editIndex.isValid() && !m_model.setData(m_editIndex, open->text(), Qt::EditRole)) {
        reportRefused(m_model.lastStore());
        open->setFocus();
        return false;
    }
    m_nameList->showTip(false);
    cancelEditing();
    return true;
}

void PluGridView::applyRightToLeft()
{
    setLayoutDirection(m_model.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    viewport()->update();
}

void PluGridView::sizeColumnsFromTitles()
{
    const QFontMetrics metrics = horizontalHeader()->fontMetrics();
    const QList<plu::PluColumn>& columns = m_model.columns();
    for (int c = 0; c < columns.size(); ++c) {
        // The barcode column gets 50 extra pixels and the others 10. For example, a 70-pixel title
        // gives 120 for the barcode column and 80 otherwise.
        const int extra = columns[c].code == plu::FieldCode::Barcode ? 50 : 10;
        setColumnWidth(c, titleWidth(metrics, columns[c].title) + extra);
    }
}

int PluGridView::titleCount() const
{
    return m_model.columnCount();
}

void PluGridView::setEditingMode(bool on)
{
    // The signal is emitted only when the mode really changes.
    if (on == m_editingMode)
        return;
    m_editingMode = on;
    emit editingModeChanged(on);
}

void PluGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    GridView::currentChanged(current, previous);
    // The edit state counts columns and rows from 1, and uses 0 when there is no current cell.
    m_model.editState().selectCell(current.isValid() ? current.column() + 1 : 0,
                                   current.isValid() ? current.row() + 1 : 0);
    // The tip is hidden only when the current cell really changes.
    if (current.row() != previous.row() || current.column() != previous.column())
        m_nameList->showTip(false);
}

bool PluGridView::keyDown(QKeyEvent* event, bool inEditor)
{
    emit keyTyped();
    setEditingMode(true);
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (plu::keyRecordsUndo(key, event->modifiers())) {
        // In an open editor Delete and backspace remove one character, as in any text field:
        // the cell is recorded as it is, not cleared (clearing would also rewrite the editor).
        const bool clear = !inEditor && (key == Qt::Key_Delete || key == Qt::Key_Backspace);
        // Delete in the grid sends (true, true), backspace in the grid sends (true, false), and a
        // digit or letter, or Delete in the open editor, sends (false, false).
        emit undoRecordRequested(clear, clear && key == Qt::Key_Delete);
    }
    // Escape with no editor open undoes only a multi-cell entry. Escape inside the editor is
    // handled in editorKeyPress().
    if (key == Qt::Key_Escape && !isEditing()) {
        emit undoRequested(true);
        return true;
    }
    if (ctrl && key == Qt::Key_Z) {
        emit undoRequested(false);
        // Ctrl+Z undoes any entry, then closes the editor so its text cannot reach the restored
        // cell.
        cancelEditing();
        return true;
    }
    return false;
}

void PluGridView::enterKey()
{
    m_nameList->showTip(false);
    const int row = currentGridRow();
    const int col = currentGridColumn();
    const int pluNum = m_model.pluNum();
    const plu::edit::EnterAction action =
        plu::edit::enterKey(pluNum + 1, pluNum, row, col, m_model.columnCount(), m_model.fieldCode(col));
    if (action.overflowMessage) {
        Dialogs::message(this, QMessageBox::Information, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                         plu::edit::pluCountOverflowMessage(pluNum));
    }
    // A target row outside 1 to rowCount is ignored. For example, moveToRow 5 sets model row 4,
    // column 0 as the current cell.
    if (action.moveToRow >= 1 && action.moveToRow <= m_model.rowCount())
        setCurrentIndex(m_model.index(action.moveToRow - 1, 0));
}

bool PluGridView::checkTypedKey(QChar key, const QLineEdit* editor)
{
    const int row = currentGridRow();
    // With no current row the key is dropped.
    if (row < 1)
        return false;
    plu::edit::EditorState editorState;
    if (editor) {
        editorState.open = true;
        editorState.text = editor->text();
        // From the grid the editor state stays closed. From the editor, its text and selection
        // length let the core judge the text the key would produce.
        editorState.selectionLength = int(editor->selectedText().size());
    }
    const plu::FieldCode code = m_model.fieldCode(currentGridColumn());
    const plu::edit::KeyVerdict verdict =
        plu::edit::checkKey(code, m_model.record(row), key, m_model.editState(), editorState);
    // Only TooLarge shows a message; other refusals drop the key silently.
    if (verdict.kind == plu::edit::KeyVerdict::TooLarge)
        Dialogs::message(this, QMessageBox::Critical, plu::edit::KeyVerdict::caption(), verdict.message());
    return verdict.accepted();
}

bool PluGridView::event(QEvent* event)
{
    // Delete in the grid takes the grid's key path (clear with undo, DECIMAL reset), not
    // the clear action's window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Delete alone, or with the keypad modifier, is taken. Accepting the override
        // delivers it as a key press, so the window shortcut does not fire.
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & ~Qt::KeypadModifier)) {
            event->accept();
            return true;
        }
    }
    return GridView::event(event);
}

void PluGridView::keyPressEvent(QKeyEvent* event)
{
    // The pointer alone could match a later event at the same address, so the key and the
    // timestamp must match as well. The record is cleared at once, so the match happens only once.
    const bool fromEditor =
        event == m_editorEvent && event->key() == m_editorEventKey && event->timestamp() == m_editorEventTime;
    m_editorEvent = nullptr;
    if (fromEditor) {
        // A key the editor did not use (an arrow at its edge, Up, Down, Page keys...).
        m_forwarding = true;
        // The forwarding flag keeps editorKeyPress() from checking the key again if the base class
        // hands it to the editor.
        GridView::keyPressEvent(event);
        m_forwarding = false;
        return;
    }
    if (keyDown(event, false))
        return;
    const plu::FieldCode code = m_model.fieldCode(currentGridColumn());
    if (isEnter(event->key())) {
        enterKey();
        if (code == plu::FieldCode::Flags)
            editCellByDialog();
        return;
    }
    const QChar key = typedChar(event);
    if (!key.isNull()) {
        // In the flags column, typing opens the dialog instead of the editor.
        if (code == plu::FieldCode::Flags) {
            editCellByDialog();
            return;
        }
        // The picture column takes no typed text, and a key the filter refuses is dropped.
        if (code == plu::FieldCode::ImagePath || !checkTypedKey(key, nullptr))
            return;
        if (code == plu::FieldCode::Name)
            m_nameList->showTip(true);
    }
    // A key that opens the editor is passed on to it: it has been checked here already.
    m_forwarding = true;
    GridView::keyPressEvent(event);
    m_forwarding = false;
}

bool PluGridView::editorKeyPress(QLineEdit* editor, QKeyEvent* event)
{
    // A key the grid forwarded has been checked already, so the editor just takes it.
    if (m_forwarding)
        return false;
    // The event is remembered so that keyPressEvent() recognises it if the editor leaves it to the
    // grid.
    m_editorEvent = event;
    m_editorEventKey = event->key();
    m_editorEventTime = event->timestamp();
    const int key = event->key();
    const plu::FieldCode code = m_model.fieldCode(currentGridColumn());
    if (key == Qt::Key_Escape) {
        // The editor undoes its own typing and closes; then the undo history has its turn.
        emit keyTyped();
        // The record is restored as it was when the editor opened, but only if the current row is
        // still that row.
        if (m_editStartRow >= 1 && m_editStartRow == currentGridRow())
            m_model.restoreRecord(m_editStartRow, m_editStart);
        cancelEditing();
        emit undoRequested(true);
        return true;
    }
    if (keyDown(event, true))
        return true;

    const int col = currentGridColumn();
    // Left at the start of the text, with nothing selected, moves to the previous column's editor,
    // but not from column 1. Right at the end moves on, up to the last column.
    if (key == Qt::Key_Left && editor->cursorPosition() == 0 && !editor->hasSelectedText() && col >= 2) {
        moveToColumn(col - 1);
        return true;
    }
    if (key == Qt::Key_Right && editor->cursorPosition() == editor->text().size() &&
        !editor->hasSelectedText() && col < m_model.columnCount()) {
        moveToColumn(col + 1);
        return true;
    }

    if (code == plu::FieldCode::Name) {
        // Down moves focus into the name list when it is showing.
        if (key == Qt::Key_Down && m_nameList->isVisible()) {
            m_nameList->setFocus();
            return true;
        }
        // Up and Down hide the tip, and any other key except Enter shows it. In other columns the
        // tip is always hidden.
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            m_nameList->showTip(false);
        else if (!isEnter(key))
            m_nameList->showTip(true);
    } else {
        m_nameList->showTip(false);
    }

    if (isEnter(key)) {
        enterKey();
        return false; // the delegate stores the text and closes the editor
    }
    const QChar typed = typedChar(event);
    // A typed character the filter refuses is used up here, so the editor never sees it.
    if (!typed.isNull() && !checkTypedKey(typed, editor))
        return true;
    return false;
}

void PluGridView::editorCreated(QLineEdit* editor, const QModelIndex& index)
{
    m_editStartRow = index.row() + 1;
    // A copy of the row's record is kept so that Escape can undo the editor's own typing.
    m_editStart = m_model.record(m_editStartRow);
    m_editIndex = index;
    // fieldCode() takes the grid column counted from 1, hence the +1.
    const bool name = m_model.fieldCode(index.column() + 1) == plu::FieldCode::Name;
    // textEdited fires only for typing, not for programmatic changes. The name list filters by the
    // typed prefix when it may show.
    connect(editor, &QLineEdit::textEdited, this, [this, name](const QString& text) {
        if (name && m_nameList->mayShow())
            m_nameList->setPrefix(text);
    });
}

void PluGridView::reportRefusedLater(const QModelIndex& cell, const plu::edit::StoreResult& result)
{
    const QPersistentModelIndex refused(cell);
    // The persistent index follows row moves. The zero-delay timer runs after the delegate has
    // closed the editor.
    QTimer::singleShot(0, this, [this, refused, result] {
        reportRefused(result);
        // Only a duplicate name reopens the editor on the refused cell, and only while that cell
        // still exists.
        if (result.kind != plu::edit::StoreResult::DuplicateName || !refused.isValid())
            return;
        setCurrentIndex(refused);
        setFocus();
        edit(refused);
    });
}

void PluGridView::reportRefused(const plu::edit::StoreResult& result)
{
    // A duplicate name is an information message; anything else is reported as a bad-format error.
    if (result.kind == plu::edit::StoreResult::DuplicateName)
        Dialogs::message(this, QMessageBox::Information, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                         result.duplicateMessage());
    else
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                         plu::edit::StoreResult::badFormatMessage());
}

void PluGridView::moveToColumn(int gridColumn)
{
    // The target is in the same row. A column past the end gives an invalid index and nothing
    // happens.
    const QModelIndex next = m_model.index(currentIndex().row(), gridColumn - 1);
    if (!next.isValid())
        return;
    setCurrentIndex(next);
    edit(next);
}

void PluGridView::editCellByDialog()
{
    const int row = currentGridRow();
    if (row < 1)
        return;
    switch (m_model.fieldCode(currentGridColumn())) {
    case plu::FieldCode::Flags: {
        PluFlagsDialog dialog(m_model.record(row), this);
        // The dialog is translated with the FrmPara form only when a language is set.
        if (m_language)
            lang::translateFormOrWarn(*m_language, u"FrmPara", &dialog);
        roundfrmRect(&dialog, window());
        // Cancel leaves the record untouched.
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The editor is closed before the values are applied so that its text cannot overwrite
        // them.
        cancelEditing();
        m_model.applyFlagsDialog(row, dialog.values());
        break;
    }
    case plu::FieldCode::ImagePath:
        choosePluPicture(this, m_model, row, m_homeDir, m_fileNameCheck->text());
        break;
    case plu::FieldCode::Name:
        m_nameList->showTip(true);
        break;
    default:
        break;
    }
}

void PluGridView::mousePressEvent(QMouseEvent* event)
{
    m_nameList->showTip(false);
    // A left click turns editing mode off.
    if (event->button() == Qt::LeftButton)
        setEditingMode(false);
    // Only the right button alone selects the pressed row. The base class never sees the event, so
    // there is no ordinary click handling.
    if (event->buttons() == Qt::RightButton) {
        const QModelIndex pressed = indexAt(event->position().toPoint());
        if (pressed.isValid())
            selectWholeRow(pressed.row() + 1);
        return;
    }
    GridView::mousePressEvent(event);
}

void PluGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // Other buttons and presses outside the cells get the base class behaviour.
    if (event->button() != Qt::LeftButton || !pressed.isValid()) {
        GridView::mouseDoubleClickEvent(event);
        return;
    }
    setEditingMode(true);
    const plu::FieldCode code = m_model.fieldCode(pressed.column() + 1);
    if (code == plu::FieldCode::Flags || code == plu::FieldCode::ImagePath) {
        // The current cell is set first because editCellByDialog() reads the current cell.
        setCurrentIndex(pressed);
        editCellByDialog();
        return;
    }
    GridView::mouseDoubleClickEvent(event);
    // The tip is shown after the base class has opened the name cell's editor.
    if (code == plu::FieldCode::Name)
        m_nameList->showTip(true);
}
