// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Finds a language's help file (the HelpFile column of languageMenu). A name with a
/// folder of its own is used as it stands; a relative name is looked up in the home folder
/// first and then among the installed defaults (share/scaledesk, where the shipped guides
/// live under help/). Returns the file's path, or an empty text when the name is empty or
/// no such file exists.
QString findHelpFile(const QString& helpFile, const QString& homeDir, const QString& dataDir);

/// Opens a help file in the desktop's default browser (QDesktopServices). Returns false
/// when the file is not there or the desktop cannot open it.
bool openHelpFile(const QString& helpFile, const QString& homeDir, const QString& dataDir);
