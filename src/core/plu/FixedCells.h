// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

namespace plu {

/// Where a fixed cell of the PLU grid (a column title or a row number) centres its text: the
/// cell with its top moved down by one sixth of its height.
constexpr QRect fixedCellTextRect(const QRect& cell)
{
    return cell.adjusted(0, cell.height() / 6, 0, 0);
}

} // namespace plu
