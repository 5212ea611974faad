// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluNameList.h"

#include "core/plu/edit/PluEditRules.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;

PluNameList::PluNameList(PluGridView& view)
    : QListWidget(&view)
    , m_view(view)
{
    setObjectName(u"ListPluNames"_s);
    setSortingEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void PluNameList::showTip(bool show)
{
    m_mayShow = show;
    if (!show) {
        hide();
        return;
    }
    clear();
    hide();
    place();
}

void PluNameList::setPrefix(const QString& prefix)
{
    clear();
    PluTableModel& model = m_view.pluModel();
    const QStringList names =
        plu::edit::setPluNameList(model.table(), model.pluNum() + 1, m_view.currentGridRow(), prefix);
    addItems(names);
    if (names.isEmpty() || !m_mayShow) {
        hide();
        return;
    }
    place();
    show();
    raise();
    setCurrentRow(0);
}

void PluNameList::place()
{
    const QModelIndex current = m_view.currentIndex();
    if (!current.isValid())
        return;
    // Under the current cell, 2 pixels below its bottom. The list lives in the grid's window
    // so that it is not cut off at the grid's bottom edge.
    QWidget* host = m_view.window();
    if (parentWidget() != host)
        setParent(host);
    const QRect cell = m_view.visualRect(current);
    const QPoint topLeft = m_view.viewport()->mapTo(host, cell.bottomLeft()) + QPoint(0, 3);
    const int rows = std::max(count(), 1);
    const int height = rows * std::max(sizeHintForRow(0), fontMetrics().height()) + 2 * frameWidth();
    resize(std::max(cell.width(), 120), height);
    move(topLeft);
}

void PluNameList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return;
    case Qt::Key_Escape:
        if (QLineEdit* editor = m_view.editor())
            editor->setFocus();
        else
            m_view.setFocus();
        showTip(false);
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

void PluNameList::choose()
{
    QListWidgetItem* item = currentItem();
    // The editor that was open still holds the typed prefix: a new one shows the name.
    m_view.cancelEditing();
    const int row = m_view.currentGridRow();
    if (item && row >= 1) {
        m_view.pluModel().writeCompletedName(row, item->text());
    }
    // The grid takes the focus before the list hides, so that hiding does not pass it on.
    m_view.setFocus();
    showTip(false);
    m_view.edit(m_view.currentIndex());
}
