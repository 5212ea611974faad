// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace codec {

/// The shape of a block of cells pasted from the clipboard.
struct GridCellCount
{
    qsizetype tabsPerLine = 0; ///< tab characters per line (cells per row minus one)
    qsizetype lines = 0;       ///< CR LF line ends

    friend constexpr bool operator==(const GridCellCount&, const GridCellCount&) = default;
};

/// Counts the tabs and the CR LF line ends of tab-separated clipboard text. When there is
/// at least one line the tab count is divided by the line count. As the grid paste has
/// always done, a text that begins with a tab counts no tabs, and one that begins with
/// CR LF counts no lines.
GridCellCount countGridCells(QStringView text);

} // namespace codec
