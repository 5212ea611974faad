// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QRect>

class QKeyEvent;
class QPainter;
class QString;
class QStyleOptionViewItem;

/// Draws the black frame round a cell of a grid whose selection is that single cell (the
/// PLU and settings grids mark the one selected cell this way); nothing otherwise.
void drawSingleCellFrame(QPainter* painter, const QStyleOptionViewItem& option);

/// The character a key event types in a grid cell; nothing for a command with Ctrl, Alt or
/// Meta, or a key that types no printable character.
QChar typedChar(const QKeyEvent* event);

/// Where a settings grid draws a data cell's text: the cell shrunk by 4 pixels at the right
/// and at the top, so that right-aligned numbers keep 4 pixels from the right edge.
constexpr QRect insetCellTextRect(const QRect& cell)
{
    return cell.adjusted(0, 4, -4, 0);
}

/// Draws text in insetCellTextRect() of option's cell, aligned horizontally as option says
/// and at the top, in option's text colour (the highlighted one when selected), on one line.
void drawInsetCellText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text);
