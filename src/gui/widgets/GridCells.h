// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

class QKeyEvent;
class QPainter;
class QStyleOptionViewItem;

/// Draws the black frame round a cell of a grid whose selection is that single cell (the
/// PLU and settings grids mark the one selected cell this way); nothing otherwise.
void drawSingleCellFrame(QPainter* painter, const QStyleOptionViewItem& option);

/// The character a key event types in a grid cell; nothing for a command with Ctrl, Alt or
/// Meta, or a key that types no printable character.
QChar typedChar(const QKeyEvent* event);
