// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/GridHeader.h"

#include "core/plu/FixedCells.h"

#include <QPainter>
#include <QStyleOptionHeader>

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    // As the table view's own headers: a click selects the row or column.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QString text = option.text;
    // The frame and fill as the platform draws them, the text where the grid puts it.
    option.text.clear();
    option.icon = QIcon();
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    painter->save();
    painter->setFont(font());
    painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->drawText(plu::fixedCellTextRect(rect), int(Qt::AlignCenter), text);
    painter->restore();
}
