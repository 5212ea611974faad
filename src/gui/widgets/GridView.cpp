// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/GridView.h"

#include "gui/widgets/Dialogs.h"
#include "gui/widgets/GridCellDelegate.h"
#include "gui/widgets/GridHeader.h"

#include <QKeyEvent>

#include <algorithm>
#include <climits>

GridView::GridView(QWidget* parent)
    : QTableView(parent)
{
    // Both headers are GridHeader; contiguous selection keeps the selection one block of cells,
    // which selectedRect() reports.
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed 20 pixels high; only columns can be resized by the user.
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void GridView::setGridDelegate(GridCellDelegate* delegate)
{
    // Kept as a GridCellDelegate so editor() can ask it for the open editor.
    m_gridDelegate = delegate;
    setItemDelegate(delegate);
}

plu::GridRect GridView::selectedRect() const
{
    const QItemSelection selection = selectionModel()->selection();
    plu::GridRect rect;
    // With no selection the current cell alone is used; grid coordinates are model positions plus
    // one, so model row 2, column 3 gives left 4, top 3, right 4, bottom 3.
    if (selection.isEmpty()) {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return rect;
        return {current.column() + 1, current.row() + 1, current.column() + 1, current.row() + 1};
    }
    // Starts inverted so the first range sets every edge; ranges rows 0–1 × column 0 and row 3 ×
    // columns 2–4 give left 1, top 1, right 5, bottom 4.
    rect = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const QItemSelectionRange& range : selection) {
        rect.left = std::min(rect.left, range.left() + 1);
        rect.top = std::min(rect.top, range.top() + 1);
        rect.right = std::max(rect.right, range.right() + 1);
        rect.bottom = std::max(rect.bottom, range.bottom() + 1);
    }
    return rect;
}

void GridView::setSelectedRect(const plu::GridRect& rect)
{
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    // An empty rect or model selects nothing; otherwise each edge is clamped into the data cells,
    // so 0,0 to 99,99 on 10 rows and 5 columns selects model cells (0,0) to (9,4).
    if (rect.isEmpty() || rows == 0 || columns == 0)
        return;
    const QModelIndex topLeft =
        model()->index(std::clamp(rect.top, 1, rows) - 1, std::clamp(rect.left, 1, columns) - 1);
    const QModelIndex bottomRight =
        model()->index(std::clamp(rect.bottom, 1, rows) - 1, std::clamp(rect.right, 1, columns) - 1);
    // NoUpdate moves the current cell without touching the selection, which the next line then
    // replaces whole.
    selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
    scrollTo(topLeft);
}

int GridView::currentGridRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

int GridView::currentGridColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + 1 : 0;
}

bool GridView::singleCellSelected() const
{
    const QItemSelection selection = selectionModel()->selection();
    return selection.size() == 1 && selection.front().width() == 1 && selection.front().height() == 1;
}

bool GridView::isEditing() const
{
    return state() == QAbstractItemView::EditingState && editor();
}

QLineEdit* GridView::editor() const
{
    return m_gridDelegate ? m_gridDelegate->editor() : nullptr;
}

void GridView::cancelEditing()
{
    // Goes through this class's closeEditor(), so the delegate forgets the editor too; closing
    // writes nothing to the model.
    if (QLineEdit* open = editor())
        closeEditor(open, QAbstractItemDelegate::NoHint);
}

void GridView::resetColumnWidths()
{
    // With no titles counted as sized, the next paintEvent() sizes every column again; update()
    // schedules that paint.
    m_sizedTitles = 0;
    viewport()->update();
}

void GridView::showFillOutcome(QWidget* parent, const plu::FillOutcome& outcome)
{
    const QString message = outcome.message();
    if (message.isEmpty())
        return;
    Dialogs::message(parent, outcome.isInformation() ? QMessageBox::Information : QMessageBox::Critical,
                     outcome.caption(), message);
}

int GridView::titleWidth(const QFontMetrics& metrics, const QString& title)
{
    // A title 40 pixels wide gets 64; one 90 pixels wide keeps 90.
    return std::max(metrics.horizontalAdvance(title), 64);
}

void GridView::paintEvent(QPaintEvent* event)
{
    // Columns are sized again whenever titleCount() exceeds the count last sized, and after
    // resetColumnWidths(); sizing before the base paint lets the same frame show the new widths.
    if (m_sizedTitles < titleCount()) {
        sizeColumnsFromTitles();
        m_sizedTitles = titleCount();
    }
    QTableView::paintEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate is told before the base class closes, and may delete, the editor, while the
    // pointer still matches its record.
    if (m_gridDelegate)
        m_gridDelegate->editorClosed(editor);
    QTableView::closeEditor(editor, hint);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Installed after the delegate's filter, so it runs first: Escape, Enter and Ctrl+Z are
    // the grid's before the delegate closes the editor on them.
    QLineEdit* open = editor();
    // Each new editor gets this filter once; an editor already watched is not given it again.
    if (open && open != m_watchedEditor) {
        m_watchedEditor = open;
        open->installEventFilter(this);
    }
    return true;
}

bool GridView::eventFilter(QObject* object, QEvent* event)
{
    // The type first: an editor being destroyed still sends events, and comparing it with the
    // QPointer then would cast a half-destroyed object.
    if (event->type() == QEvent::KeyPress && object == m_watchedEditor &&
        editorKeyPress(m_watchedEditor, static_cast<QKeyEvent*>(event)))
        return true;
    return QTableView::eventFilter(object, event);
}
