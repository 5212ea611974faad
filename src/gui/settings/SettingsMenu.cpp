// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/SettingsMenu.h"

#include "gui/app/MainWindow.h"
#include "gui/settings/SettingsTableDialog.h"
#include "gui/settings/SettingsWindows.h"
#include "gui/widgets/WindowPlacement.h"

#include <QAction>

// Walks every window description and connects the main window's action for each entry; an entry
// the window has no action for is skipped and left out of the returned list. The returned views
// point into the descriptions' static list, so they stay valid after this call.
QList<QStringView> connectSettingsMenu(MainWindow& window)
{
    QList<QStringView> connected;
    for (const SettingsWindowDescription& description : settingsWindows()) {
        QAction* entry = window.action(description.menuEntry);
        if (!entry)
            continue;
        // The lambda keeps its own copy of the name, since it runs long after this loop has ended.
        const QString name = description.menuEntry;
        QObject::connect(entry, &QAction::triggered, &window,
                         [&window, name] { showSettingsWindow(window, name); });
        connected.append(description.menuEntry);
    }
    return connected;
}

// Opens the window of the first description whose entry matches; an unknown entry opens nothing.
// The dialog lives on this stack frame, so it is destroyed as soon as exec() returns.
void showSettingsWindow(MainWindow& window, QStringView entry)
{
    for (const SettingsWindowDescription& description : settingsWindows()) {
        if (description.menuEntry != entry)
            continue;
        SettingsTableDialog dialog(window.workspace(), *window.progressWindow(), description, &window);
        roundfrmRect(&dialog, &window);
        dialog.exec();
        return;
    }
}
