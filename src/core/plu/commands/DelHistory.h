// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/commands/CellSlots.h"

#include <QList>
#include <Qt>

#include <optional>

namespace plu {

/// Whether a key press records the selected cells in a grid's undo history before it changes
/// them; the rule of both grids. Without Ctrl: Delete, Backspace, a digit, a letter, the
/// keypad's * + , - . / keys and F1 to F11 (the old grids' virtual key codes 8, 46, 48 to 57,
/// 65 to 90 and 97 to 122).
bool keyRecordsUndo(int key, Qt::KeyboardModifiers modifiers);

/// The undo history of the PLU grid: up to MaxEntries captured rectangles, oldest first.
class DelHistory
{
public:
    static constexpr int MaxEntries = 100;

    /// Appends entry; with MaxEntries entries already kept, the oldest is dropped first.
    /// An empty capture is not kept.
    void record(CellSlots entry);

    /// delHisCurrNo: the number of entries in use.
    int delHisCurrNo() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const CellSlots& last() const { return m_entries.last(); }
    void clear() { m_entries.clear(); }

    /// Takes the last entry for an undo. Escape (escape = true) takes it only when it covers
    /// more than one cell, leaving a single-cell entry in place; Ctrl+Z takes any. Nothing
    /// when the history is empty or Escape leaves the entry.
    std::optional<CellSlots> takeForUndo(bool escape);

    /// Takes the entry as takeForUndo() does and writes it back into table; returns the
    /// rectangle restored.
    std::optional<GridRect> undo(PluTable& table, bool escape);

private:
    QList<CellSlots> m_entries;
};

} // namespace plu
