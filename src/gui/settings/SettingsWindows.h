// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableRecords.h"

#include <QList>
#include <QString>

/// What makes one settings-table window: the table it edits and the names of the window and
/// its controls (the objectNames that key its translations), its built-in title, the number
/// its save gives LastSavedTable and the main-window entry that opens it.
struct SettingsWindowDescription
{
    tables::TableKind table;
    /// The table's short name (clerk, dept, division, promoter, default1, default2), as the
    /// command line names it.
    QString shortName;
    QString windowName;
    QString title;
    QString gridName;
    QString popupName;
    QString okName;
    QString cancelName;
    int lastSavedTable = 0;
    /// The action or menu entry of the main window (ClerkAct, mnuDefault1, ...).
    QString menuEntry;
};

/// The six windows, in the order of tables::TableKind.
const QList<SettingsWindowDescription>& settingsWindows();
/// The window of table.
const SettingsWindowDescription& settingsWindowOf(tables::TableKind table);
