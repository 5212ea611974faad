// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>

/// A fixed row or column of a grid (the titles, the row numbers; the PLU and settings grids): drawn as the
/// platform draws a header, with its text centred one sixth of the cell's height lower
/// (plu::fixedCellTextRect).
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
