// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace plu {

/// A rectangle of PLU grid cells in grid coordinates: columns from 1 (column 0 holds the
/// row numbers) and rows from 1 (row 0 holds the titles; grid row n shows PluTable record n).
/// Both ends are inclusive.
struct GridRect
{
    int left = 1;
    int top = 1;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return right < left || bottom < top; }
    int columnCount() const { return isEmpty() ? 0 : right - left + 1; }
    int rowCount() const { return isEmpty() ? 0 : bottom - top + 1; }
    bool isSingleCell() const { return columnCount() == 1 && rowCount() == 1; }

    friend bool operator==(const GridRect&, const GridRect&) = default;
};

} // namespace plu
