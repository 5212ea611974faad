// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/GuiStartup.h"

#include "core/lang/UiText.h"
#include "gui/widgets/Dialogs.h"

// Either dm and window are both set and exitCode is 0, or neither is set and exitCode is 1.
GuiStartup GuiStartup::start(const QString& homeOption, const QString& executableDir)
{
    GuiStartup started;
    const app::AppHome home = app::AppHome::resolve(homeOption, executableDir);
    if (!home.hasConfigFile()) {
        Dialogs::message(nullptr, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_MSG"),
                         lang::UiText::text(u"STR_CFGFILE_LOST"));
        started.exitCode = 1;
        return started;
    }
    started.dm = std::make_unique<app::HomeDatabases>(home);
    if (!started.dm->open()) {
        Dialogs::message(nullptr, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_ERR"),
                         started.dm->errorString());
        // Dropped, so a failed start leaves no data module behind.
        started.dm.reset();
        started.exitCode = 1;
        return started;
    }
    // The window takes *dm by reference; dm is declared before window, so the window is destroyed
    // first.
    started.window = std::make_unique<MainWindow>(*started.dm);
    return started;
}
