// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringView>

class MainWindow;

/// Connects the main window's settings entries (ClerkAct, DeptAct, DptTypeAct, BusinAct,
/// mnuDefault1, mnuDefault2) to their windows: each opens its SettingsTableDialog centred
/// over the main window, modally. Which entries are shown is the menus' and the start-up
/// flags' business. Returns the names of the entries connected.
QList<QStringView> connectSettingsMenu(MainWindow& window);

/// Opens the settings window of the entry named entry (modal, centred over window).
void showSettingsWindow(MainWindow& window, QStringView entry);
