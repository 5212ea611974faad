#pragma once

#include "plu/GridRect.h"
#include "plu/edit/PluEditState.h"

#include <QTableView>

class PluCellDelegate;
class PluNameList;
class PluTableModel;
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
    /// Sizes the columns from their titles (again) on the next paint.
    void resetColumnWidths()
    {
        m_sizedTitles = 0;
        viewport()->update();
    }

signals:
    /// Any key in the grid: the main window enables Save.
    void keyTyped();
    /// Emitted before Delete, backspace, a digit or a letter takes effect: record the
    /// selection for undo; clear = Delete or backspace also clears it.
    void undoRecordRequested(bool clear, bool resetDecimal);
    /// Escape (true) or Ctrl+Z (false).
    void undoRequested(bool escape);
    /// The editing option went on or off (the main window moves the Delete shortcut).
    void editingModeChanged(bool editing);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class PluCellDelegate;
    friend class PluNameList;

    void setEditingMode(bool on);
    void sizeColumnsFromTitles();
    bool keyDown(QKeyEvent* event);
    bool enterKey();
    void onHeaderPressed(Qt::Orientation orientation, int section);

    PluTableModel& m_model;
    PluCellDelegate* m_delegate = nullptr;
    PluNameList* m_nameList = nullptr;
    plu::edit::EditState m_state;
    QString m_homeDir;
    lang::Language* m_language = nullptr;
    bool m_editingMode = false;
    int m_sizedTitles = 0;
    int m_rowAnchor = -1;
};
