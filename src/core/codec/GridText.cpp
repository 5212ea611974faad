// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/GridText.h"

namespace codec {

namespace {

// Counts the occurrences of separator, searching from the start; a separator at the very
// first position ends the search before anything is counted.
qsizetype countSeparators(QStringView text, QStringView separator)
{
    qsizetype count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype found = text.indexOf(separator, from);
        if (found <= 0)
            return count;
        ++count;
        from = found + separator.size();
    }
}

} // namespace

GridCellCount countGridCells(QStringView text)
{
    GridCellCount count{countSeparators(text, u"\t"), countSeparators(text, u"\r\n")};
    if (count.lines > 0)
        count.tabsPerLine /= count.lines;
    return count;
}

} // namespace codec
