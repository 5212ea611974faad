// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/GridRect.h"
#include "core/plu/commands/GridFill.h"

#include <QPointer>
#include <QTableView>

class GridCellDelegate;
class QFontMetrics;
class QKeyEvent;
class QLineEdit;

/// What the PLU grid and the settings grids share: the grid coordinates of the old grids
/// (rows and columns counted from 1, row 0 and column 0 being the headers) at the view's
/// edge, the selected rectangle, the fixed headers (GridHeader), the in-place editor of a
/// GridCellDelegate whose keys the subclass sees before the delegate does, and column
/// widths taken from the titles the first time they are painted. The per-grid keys, mouse
/// and commands stay in the subclasses; the rules they apply live in the core.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(QWidget* parent = nullptr);

    /// The selected rectangle in grid coordinates (the bounding box of the selection; the
    /// current cell alone when nothing is selected; empty without a current cell).
    plu::GridRect selectedRect() const;
    /// Selects rect (held inside the data cells); its top-left cell becomes current.
    void setSelectedRect(const plu::GridRect& rect);
    /// The current cell's grid row and column; 0 without a current cell.
    int currentGridRow() const;
    int currentGridColumn() const;
    /// Whether the selection is one cell (it gets a black frame).
    bool singleCellSelected() const;

    /// Whether the in-place editor is open.
    bool isEditing() const;
    /// The open in-place editor, or nullptr.
    QLineEdit* editor() const;
    /// Closes an open editor without storing its text.
    void cancelEditing();

    /// Sizes the columns from their titles (again) on the next paint.
    void resetColumnWidths();

    /// The box of a fill that stopped, the same in every grid: outcome's message and caption,
    /// as information or as an error (FillOutcome::isInformation); nothing when it has no
    /// message.
    static void showFillOutcome(QWidget* parent, const plu::FillOutcome& outcome);

protected:
    /// Makes delegate the grid's item delegate and the owner of its in-place editor.
    void setGridDelegate(GridCellDelegate* delegate);
    GridCellDelegate* gridDelegate() const { return m_gridDelegate; }

    /// A key in the open editor, before the delegate and the editor see it; true when it
    /// was used up here.
    virtual bool editorKeyPress(QLineEdit* editor, QKeyEvent* event) = 0;
    /// How many titles the grid has to size, and sizing them (sizeColumnsFromTitles()).
    virtual int titleCount() const = 0;
    virtual void sizeColumnsFromTitles() = 0;
    /// A title's width for its column: its text's width, at least 64 pixels.
    static int titleWidth(const QFontMetrics& metrics, const QString& title);

    void paintEvent(QPaintEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    /// Opens the editor as the table view does, then watches its keys ahead of the delegate.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    /// The open editor's keys go to editorKeyPress() first.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    GridCellDelegate* m_gridDelegate = nullptr;
    /// The editor whose keys the view watches.
    QPointer<QLineEdit> m_watchedEditor;
    int m_sizedTitles = 0;
};
