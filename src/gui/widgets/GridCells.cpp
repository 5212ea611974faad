// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/GridCells.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QString>
#include <QStyleOptionViewItem>

void drawInsetCellText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text)
{
    if (text.isEmpty())
        return;
    // The palette group as the style picks it: Disabled for a disabled cell, Inactive for an
    // enabled cell in an inactive window, Normal otherwise.
    QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role =
        (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const QRect rect = insetCellTextRect(option.rect);
    painter->save();
    // Clipped to the whole cell and elided to the inset width, so long text never spills into the
    // next cell.
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, role));
    const Qt::Alignment horizontal = option.displayAlignment & Qt::AlignHorizontal_Mask;
    // Option's vertical alignment is dropped: the text always sits at the inset top.
    painter->drawText(rect, int(horizontal | Qt::AlignTop | Qt::TextSingleLine),
                      option.fontMetrics.elidedText(text, option.textElideMode, rect.width()));
    painter->restore();
}

void drawSingleCellFrame(QPainter* painter, const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Selected))
        return;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QItemSelection selection = view ? view->selectionModel()->selection() : QItemSelection();
    // Only one selection range exactly one cell wide and high counts; an option without a view
    // gives an empty selection and so no frame.
    if (selection.size() != 1 || selection.front().width() != 1 || selection.front().height() != 1)
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // Shrunk by one pixel right and bottom so the 1-pixel outline stays inside the cell's
    // rectangle.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QChar typedChar(const QKeyEvent* event)
{
    // Shift is not in the mask, so shifted characters still count as typed.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event->text();
    if (text.size() != 1 || !text.front().isPrint())
        return {};
    return text.front();
}
