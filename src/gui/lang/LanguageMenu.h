// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QActionGroup;
class QMenu;

namespace lang {

class Language;

/// Puts one item per enabled language of language (Language::menuEntries(), read by
/// Language::init()) into menu, after removing the language items it held: each a
/// checkable QAction named "mnuLang" followed by the code, with the language's title as
/// text, all in one exclusive group (a child of menu, returned), the current language's
/// item checked. A click on an item asks for a switch to
/// Language::codeFromMenuItemName(item->objectName()).
QActionGroup* fillLanguageMenu(QMenu* menu, const Language& language);

/// Checks the item of code in menu's language items and unchecks the others.
void checkLanguageItem(QMenu* menu, const QString& code);

} // namespace lang
