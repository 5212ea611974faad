// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/commands/DelHistory.h"

#include <QObject>
#include <QPointer>

class PluGridView;
class QWidget;

/// The commands of the PLU grid over its selection: clear with the undo history, Escape and
/// Ctrl+Z, copy, cut and paste as TAB text on the system clipboard, fill, insert and delete
/// rows, New and Select all. The rules are the core's (plu/commands); this object reads the
/// view's selection, writes PluTable, tells the model what changed and shows the messages.
class PluGridCommands : public QObject
{
    Q_OBJECT

public:
    /// Connects to the view's undoRecordRequested and undoRequested signals; messages are
    /// shown over dialogParent.
    PluGridCommands(PluGridView& view, QWidget* dialogParent);

    /// DelHistory of the grid.
    plu::DelHistory& history() { return m_history; }
    const plu::DelHistory& history() const { return m_history; }

public slots:
    /// NClearAct: records the selection for undo and clears it (DECIMAL kept). The main
    /// window's action is a window shortcut, so it runs only while the main window is active.
    void clearSelection();
    /// NCopyAct: the selection as GridClipText on the clipboard.
    void copySelection();
    /// NCutAct: copy, then empty the cells (not recorded for undo).
    void cutSelection();
    /// NPasteAct: the clipboard's GridClipText into the selection; asks STR_GOON_PASTE when
    /// the shapes differ.
    void paste();
    /// FillAct: fills the selection downwards from its top row.
    void fill();
    /// InserthAct: an empty row at the selection's top row.
    void insertRow();
    /// DeletehAct: deletes the selected rows.
    void deleteRows();
    /// NewAct: empties the list; emits listEmptied().
    void newList();
    /// SelectAllAct: selects every data cell.
    void selectAll();

    /// The view is about to let a Delete, backspace, digit or letter take effect: records the
    /// selection (and clears it when asked).
    void recordUndo(bool clear, bool resetDecimal);
    /// Escape (escape = true: only an entry of more than one cell) or Ctrl+Z (any entry).
    void undo(bool escape);

signals:
    /// New emptied the list: the main window forgets the current PLU file name.
    void listEmptied();

private:
    /// The field codes of the grid's columns now.
    plu::ColumnCodes codes() const;
    /// The grid's last data row (PluNum).
    int lastRow() const;
    /// Tells the model that rows first to last changed (kept inside the grid).
    void changed(int first, int last);
    /// The view's selection, or an empty rectangle when the view has no model rows.
    plu::GridRect selection() const;

    PluGridView& m_view;
    QPointer<QWidget> m_dialogParent;
    plu::DelHistory m_history;
};
