// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/lang/LanguageMenu.h"

#include "core/lang/Language.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace lang {

namespace {

// This object name marks the language group, so that a later fill or check finds this group among
// the menu's children.
const char* const groupName = "scaledeskLanguageItems";

QActionGroup* languageGroup(QMenu* menu)
{
    // Only direct children are searched, so a group with the same name in a submenu is never
    // taken.
    return menu->findChild<QActionGroup*>(QString::fromLatin1(groupName), Qt::FindDirectChildrenOnly);
}

} // namespace

QActionGroup* fillLanguageMenu(QMenu* menu, const Language& language)
{
    // The items are children of the menu, not of the group, so deleting the group alone would
    // leave them in the menu; each item is removed and deleted before the group goes.
    if (QActionGroup* old = languageGroup(menu)) {
        const QList<QAction*> items = old->actions();
        for (QAction* item : items) {
            menu->removeAction(item);
            delete item;
        }
        delete old;
    }
    auto* group = new QActionGroup(menu);
    group->setObjectName(QString::fromLatin1(groupName));
    // Exclusive: checking one item unchecks the one checked before.
    group->setExclusive(true);
    for (const LanguageEntry& entry : language.menuEntries()) {
        auto* item = new QAction(entry.title, menu);
        item->setObjectName(Language::menuItemName(entry.code));
        item->setCheckable(true);
        // The item of the language in use starts checked.
        item->setChecked(entry.code == language.code());
        group->addAction(item);
        menu->addAction(item);
    }
    return group;
}

void checkLanguageItem(QMenu* menu, const QString& code)
{
    QActionGroup* group = languageGroup(menu);
    if (!group)
        return;
    const QList<QAction*> items = group->actions();
    for (QAction* item : items)
        item->setChecked(Language::codeFromMenuItemName(item->objectName()) == code);
}

} // namespace lang
