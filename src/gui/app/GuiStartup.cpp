// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/GuiStartup.h"

#include "core/lang/UiText.h"
#include "gui/widgets/Dialogs.h"

GuiStartup GuiStartup::start(const QString& homeOption, const QString& executableDir)
{
    GuiStartup started;
    const app::AppHome home = app::AppHome::resolve(homeOption, executableDir);
    if (!home.hasConfigFile()) {
        Dialogs::message(nullptr, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                         lang::UiText::text(lang::key::STR_CFGFILE_LOST));
        started.exitCode = 1;
        return started;
    }
    started.workspace = std::make_unique<app::Workspace>(home);
    if (!started.workspace->open()) {
        Dialogs::message(nullptr, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                         started.workspace->errorString());
        started.workspace.reset();
        started.exitCode = 1;
        return started;
    }
    started.window = std::make_unique<MainWindow>(*started.workspace);
    return started;
}
