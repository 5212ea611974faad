// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/DelHistory.h"

namespace plu {

void DelHistory::record(CellSlots entry)
{
    if (entry.isEmpty())
        return;
    while (m_entries.size() >= MaxEntries)
        m_entries.removeFirst();
    m_entries.append(std::move(entry));
}

std::optional<CellSlots> DelHistory::takeForUndo(bool escape)
{
    if (m_entries.isEmpty())
        return std::nullopt;
    if (escape && !m_entries.last().coversSeveralCells())
        return std::nullopt;
    return m_entries.takeLast();
}

std::optional<GridRect> DelHistory::undo(PluTable& table, bool escape)
{
    std::optional<CellSlots> entry = takeForUndo(escape);
    if (!entry)
        return std::nullopt;
    returnDelPluData(table, *entry);
    return entry->rect;
}

} // namespace plu
