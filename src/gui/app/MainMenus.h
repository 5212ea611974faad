// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringView>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

/// One action of the main window's action list: its name, built-in caption and shortcut.
struct MainActionEntry
{
    QStringView name;
    QStringView caption;
    QKeySequence shortcut;
};

/// Every action of the main window, in action-list order.
const QList<MainActionEntry>& mainActionList();

/// The action list, menus, popup menu and toolbar of the main window (ActionList1,
/// MainMenu1, PopupMenu1, RzToolbar1), built once into the window. Every action, menu and
/// entry carries its objectName, so that translateForm finds it and the start-up flags can
/// hide it. Entries that exist only in the menu (N35 "&Download", N37 "Help", the Excel
/// items, the default lists, the report items) are named actions of their own.
class MainMenus
{
public:
    /// Builds everything as children of window and installs the menu bar and toolbar.
    explicit MainMenus(QMainWindow* window);

    /// The action or menu entry with objectName name (nullptr when there is none).
    QAction* action(QStringView name) const;
    /// The menu with objectName name (nullptr when there is none).
    QMenu* menu(QStringView name) const;

    QMenu* popupMenu() const { return m_popup; }
    QMenu* languageMenu() const { return m_language; }
    QToolBar* toolBar() const { return m_toolBar; }
    /// The hidden "Export" button of the toolbar (BtnExport).
    QToolButton* exportButton() const { return m_export; }
    /// The popup entry "重建单品" (PopRebuild), which runs AddAct.
    QAction* popupRebuild() const { return m_popupRebuild; }

private:
    void buildActions();
    void buildMainMenu();
    void buildPopupMenu();
    void buildToolBar();
    QMenu* addMenu(QMenu* parent, QStringView name, const QString& title);
    QAction* addEntry(QMenu* menu, QStringView name, const QString& caption);
    void addActions(QMenu* menu, std::initializer_list<QStringView> names);

    QMainWindow* m_window;
    QMenu* m_popup = nullptr;
    QMenu* m_language = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_export = nullptr;
    QAction* m_popupRebuild = nullptr;
};
