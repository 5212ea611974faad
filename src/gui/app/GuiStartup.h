// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/HomeDatabases.h"
#include "gui/app/MainWindow.h"

#include <memory>

/// The windowed program's start-up: home folder, iap.ini, data module, main window.
struct GuiStartup
{
    std::unique_ptr<app::HomeDatabases> dm;
    std::unique_ptr<MainWindow> window;
    /// The process's exit status when start-up stopped (no window), else 0.
    int exitCode = 0;

    /// Runs the start-up. Without iap.ini in the home folder it shows STR_CFGFILE_LOST
    /// and touches nothing; a database that cannot be opened is reported likewise.
    static GuiStartup start(const QString& homeOption, const QString& executableDir);
};
