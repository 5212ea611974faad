// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>

/// A fixed row or column of the PLU grid (the titles, the row numbers): drawn as the
/// platform draws a header, with its text centred one sixth of the cell's height lower
/// (plu::fixedCellTextRect).
class PluGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit PluGridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
