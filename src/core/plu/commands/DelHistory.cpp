// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/DelHistory.h"

namespace plu {

bool keyRecordsUndo(int key, Qt::KeyboardModifiers modifiers)
{
    // Any key with Ctrl, such as Ctrl+C, records nothing.
    if (modifiers & Qt::ControlModifier)
        return false;
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    // The * + , - . / keys count only with KeypadModifier, so the main keyboard's plus key does
    // not.
    const bool keypad = (modifiers & Qt::KeypadModifier) &&
                        (key == Qt::Key_Asterisk || key == Qt::Key_Plus || key == Qt::Key_Minus ||
                         key == Qt::Key_Period || key == Qt::Key_Slash || key == Qt::Key_Comma);
    // F12 is outside this range.
    const bool function = key >= Qt::Key_F1 && key <= Qt::Key_F11;
    return key == Qt::Key_Delete || key == Qt::Key_Backspace || digit || letter || keypad || function;
}

void DelHistory::record(CellSlots entry)
{
    if (entry.isEmpty())
        return;
    // A loop rather than a single removal keeps the size at MaxEntries at most; the 101st record
    // drops the oldest.
    while (m_entries.size() >= MaxEntries)
        m_entries.removeFirst();
    m_entries.append(std::move(entry));
}

std::optional<CellSlots> DelHistory::takeForUndo(bool escape)
{
    if (m_entries.isEmpty())
        return std::nullopt;
    // Escape leaves a single-cell entry in place for a later Ctrl+Z.
    if (escape && !m_entries.last().coversSeveralCells())
        return std::nullopt;
    return m_entries.takeLast();
}

std::optional<GridRect> DelHistory::undo(PluTable& table, bool escape)
{
    std::optional<CellSlots> entry = takeForUndo(escape);
    if (!entry)
        return std::nullopt;
    // The entry is already removed and is not kept again, so the same restore cannot be undone a
    // second time.
    returnDelPluData(table, *entry);
    return entry->rect;
}

} // namespace plu
