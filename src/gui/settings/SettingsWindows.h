// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableRecords.h"

#include <QList>
#include <QString>

/// What makes one settings-table window: the table it edits and the names of the window and
/// its controls (the objectNames that key its translations), its built-in title and the
/// main-window entry that opens it. The table's own facts (its short name, the number its
/// save gives LastSavedTable) are tables::describe(table)'s.
struct SettingsWindowDescription
{
    tables::TableKind table;
    QString windowName;
    QString title;
    QString gridName;
    QString popupName;
    QString okName;
    QString cancelName;
    /// The action or menu entry of the main window (ClerkAct, mnuDefault1, ...).
    QString menuEntry;
};

/// The six windows, in the order of tables::TableKind.
const QList<SettingsWindowDescription>& settingsWindows();
/// The window of table.
const SettingsWindowDescription& settingsWindowOf(tables::TableKind table);
