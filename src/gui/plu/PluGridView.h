// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/GridRect.h"
#include "core/plu/PluRecord.h"
#include "core/plu/edit/PluEditRules.h"
#include "core/plu/edit/PluEditState.h"
#include "gui/plu/PluNameList.h"

#include <QPointer>
#include <QTableView>

class PluCellDelegate;
class PluTableModel;
class QLabel;
class QKeyEvent;
class QLineEdit;
namespace lang {
class Language;
}

/// The PLU grid DGPluData: a table view over PluTableModel with the grid's keyboard and
/// mouse behaviour. Keys typed into a cell go through the core's filters and limits
/// (plu::edit); the editor stores into PluTable as the text changes. Whole-selection
/// commands (clear, undo, clipboard, fill, rows) are not here: they listen to the signals.
class PluGridView : public QTableView
{
    Q_OBJECT

public:
    explicit PluGridView(PluTableModel& model, QWidget* parent = nullptr);
    ~PluGridView() override;

    PluTableModel& pluModel() { return m_model; }

    /// The selected rectangle in grid coordinates (the bounding box of the selection; the
    /// current cell alone when nothing is selected).
    plu::GridRect selectedRect() const;
    /// Selects rect; its top-left cell becomes current.
    void setSelectedRect(const plu::GridRect& rect);
    /// Selects grid row gridRow as a click on its row number does, and scrolls to it.
    void selectWholeRow(int gridRow);
    int currentGridRow() const;
    int currentGridColumn() const;

    /// Whether the in-place editor is open.
    bool isEditing() const;
    /// Closes an open editor without storing its text.
    void cancelEditing();
    /// Stores the open editor's text as Enter would and closes the editor, so that an action
    /// reading the list sees what was typed. A value the store refuses (a duplicate name, a
    /// text that is no number) shows its message, the editor stays open and false is
    /// returned: the action stops. True when nothing was open.
    bool commitEditing();
    /// The open in-place editor, or nullptr.
    QLineEdit* editor() const;

    /// The grid's editing option: switched on by keys and double-clicks, off by a left click.
    bool editingMode() const { return m_editingMode; }

    /// The home folder; pictures are copied to its pluimage folder.
    void setHomeDir(const QString& homeDir) { m_homeDir = homeDir; }
    QString homeDir() const { return m_homeDir; }
    /// The language the flags dialog is translated with (none: built-in texts).
    void setLanguage(lang::Language* language) { m_language = language; }
    lang::Language* language() const { return m_language; }

    /// The editing state (LastEditText, DotTyped, RestoringCells, FlagsDialogResult).
    plu::edit::EditState& editState() { return m_state; }

    /// The name completion list under the current cell.
    PluNameList& nameList() { return *m_nameList; }

    /// EditCellByDialog for the current cell: the flags dialog, the picture dialog or the
    /// name list, by the column's field code.
    void editCellByDialog();

    /// Re-applies the model's right-to-left flag to the layout and repaints.
    void applyRightToLeft();
    /// Sizes the columns from their titles (again) on the next paint: the title's width, at
    /// least 64 pixels, plus 50 for the barcode column and 10 for the others.
    void resetColumnWidths();

    /// Whether the selection is one cell (it gets a black frame).
    bool singleCellSelected() const;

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
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class PluCellDelegate;
    friend class PluNameList;

    void setEditingMode(bool on);
    void sizeColumnsFromTitles();
    /// Key-down handling shared by the grid and its editor (inEditor): undo recording,
    /// Escape and Ctrl+Z. Returns true when the key was used up.
    bool keyDown(QKeyEvent* event, bool inEditor);
    /// Enter: the row move and the PLU count message.
    void enterKey();
    /// The character filter and limits for a typed key; false when the key is dropped.
    bool checkTypedKey(QChar key, const QLineEdit* editor);
    /// A key in the open editor; true when it was used up here.
    bool editorKeyPress(QLineEdit* editor, QKeyEvent* event);
    /// The editor opened on index: keeps the record to undo the editor's own typing.
    void editorOpened(const QModelIndex& index);
    /// The store step for the editor's text (closing: the editor is closing). A refused
    /// value's message is shown after the editor has closed unless reportNow, which shows
    /// it at once.
    plu::edit::StoreResult storeEditorText(const QModelIndex& index, const QString& text, bool closing,
                                           bool reportNow = false);
    /// The message of a duplicate name or of a text that is no value.
    void reportRefused(const plu::edit::StoreResult& result);
    /// Moves to the cell in column gridColumn of the current row and opens its editor.
    void moveToColumn(int gridColumn);

    PluTableModel& m_model;
    PluCellDelegate* m_delegate = nullptr;
    QPointer<PluNameList> m_nameList;
    QLabel* m_fileNameCheck = nullptr;
    plu::edit::EditState m_state;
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
    int m_sizedTitles = 0;
    /// The record as it was when the editor opened, its grid row and the edited cell.
    plu::PluRecord m_editStart;
    int m_editStartRow = 0;
    QPersistentModelIndex m_editIndex;
};
