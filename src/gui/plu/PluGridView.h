// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"
#include "core/plu/edit/PluEditRules.h"
#include "core/plu/edit/PluEditState.h"
#include "gui/plu/PluNameList.h"
#include "gui/widgets/GridView.h"

#include <QPointer>

class PluCellDelegate;
class PluTableModel;
class QLabel;
class QKeyEvent;
class QLineEdit;
namespace lang {
class Language;
}

/// The PLU grid DGPluData: a grid view (GridView) over PluTableModel with the grid's
/// keyboard and mouse behaviour. Keys typed into a cell, in the grid or in the open editor, go through
/// the core's filters and limits (plu::edit) here; PluCellDelegate provides the editor,
/// whose text reaches the table only through the model's setData(). The view never writes
/// the table: Escape in the editor, the flags and picture dialogs and the name list call
/// the model's writers. Whole-selection commands (clear, undo, clipboard, fill, rows) are
/// not here: they listen to the signals.
class PluGridView : public GridView
{
    Q_OBJECT

public:
    explicit PluGridView(PluTableModel& model, QWidget* parent = nullptr);
    ~PluGridView() override;

    PluTableModel& pluModel() { return m_model; }

    /// Selects grid row gridRow as a click on its row number does, and scrolls to it.
    void selectWholeRow(int gridRow);
    /// Stores the open editor's text as Enter would and closes the editor, so that an action
    /// reading the list sees what was typed. A value the store refuses (a duplicate name, a
    /// text that is no number) shows its message, the editor stays open and false is
    /// returned: the action stops. True when nothing was open.
    bool commitEditing();

    /// The grid's editing option: switched on by keys and double-clicks, off by a left click.
    bool editingMode() const { return m_editingMode; }

    /// The home folder; pictures are copied to its pluimage folder.
    void setHomeDir(const QString& homeDir) { m_homeDir = homeDir; }
    QString homeDir() const { return m_homeDir; }
    /// The language the flags dialog is translated with (none: built-in texts).
    void setLanguage(lang::Language* language) { m_language = language; }
    lang::Language* language() const { return m_language; }

    /// The editing state (LastEditText, DotTyped, RestoringCells, FlagsDialogResult), kept by
    /// the model whose store rule uses it.
    plu::edit::EditState& editState();

    /// The name completion list under the current cell.
    PluNameList& nameList() { return *m_nameList; }

    /// EditCellByDialog for the current cell: the flags dialog, the picture dialog or the
    /// name list, by the column's field code.
    void editCellByDialog();

    /// Re-applies the model's right-to-left flag to the layout and repaints.
    void applyRightToLeft();

    using QTableView::edit;

signals:
    /// Any key in the grid.
    void keyTyped();
    /// Emitted before Delete, backspace, a digit or a letter takes effect: record the
    /// selection for undo; clear = Delete or backspace in the grid (not in an open editor,
    /// where they remove one character) also clears it.
    void undoRecordRequested(bool clear, bool resetDecimal);
    /// Escape (true) or Ctrl+Z (false).
    void undoRequested(bool escape);
    /// The editing option went on or off (the main window moves the Delete shortcut).
    void editingModeChanged(bool editing);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    /// A key in the open editor; true when it was used up here.
    bool editorKeyPress(QLineEdit* editor, QKeyEvent* event) override;
    int titleCount() const override;
    /// The title's width, at least 64 pixels, plus 50 for the barcode column and 10 for the
    /// others.
    void sizeColumnsFromTitles() override;

private:
    void setEditingMode(bool on);
    /// Key-down handling shared by the grid and its editor (inEditor): undo recording,
    /// Escape and Ctrl+Z. Returns true when the key was used up.
    bool keyDown(QKeyEvent* event, bool inEditor);
    /// Enter: the row move and the PLU count message.
    void enterKey();
    /// The character filter and limits for a typed key; false when the key is dropped.
    bool checkTypedKey(QChar key, const QLineEdit* editor);
    /// The delegate created editor on index: keeps the record to undo the editor's own typing
    /// and follows its text with the name list.
    void editorCreated(QLineEdit* editor, const QModelIndex& index);
    /// The message of a duplicate name or of a text that is no value.
    void reportRefused(const plu::edit::StoreResult& result);
    /// The closing editor's text of cell was refused: the message after the editor has
    /// closed, then a refused name's editor again.
    void reportRefusedLater(const QModelIndex& cell, const plu::edit::StoreResult& result);
    /// Moves to the cell in column gridColumn of the current row and opens its editor.
    void moveToColumn(int gridColumn);

    PluTableModel& m_model;
    PluCellDelegate* m_delegate = nullptr;
    QPointer<PluNameList> m_nameList;
    QLabel* m_fileNameCheck = nullptr;
    QString m_homeDir;
    lang::Language* m_language = nullptr;
    bool m_editingMode = false;
    /// A key the view passes on to the editor it opens has been checked already.
    bool m_forwarding = false;
    /// The last key the editor saw: when the editor leaves it, it reaches the grid too and
    /// is not handled twice.
    const QKeyEvent* m_editorEvent = nullptr;
    int m_editorEventKey = 0;
    quint64 m_editorEventTime = 0;
    /// The record as it was when the editor opened, its grid row and the edited cell.
    plu::PluRecord m_editStart;
    int m_editStartRow = 0;
    QPersistentModelIndex m_editIndex;
};
