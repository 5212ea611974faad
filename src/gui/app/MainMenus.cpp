// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

/// The entries of the hidden report menu and the report action each one runs.
struct ReportEntry
{
    // name is the item's object name, caption its built-in text, and action the object name of a
    // main action from mainActionList() that the item triggers.
    QStringView name;
    QStringView caption;
    QStringView action;
};

// Every action name here is one of mainActionList()'s names, so buildMainMenu finds each one among
// the actions that buildActions() made.
const ReportEntry reportEntries[] = {
    {u"XZ1", u"Daily Report", u"RDailyRptAct"},
    {u"N43", u"Clear Daily", u"CDailyRptAct"},
    {u"XZ4", u"Clerk Report", u"RClkDailyRptAct"},
    {u"N42", u"Promotor Report", u"PSalerRptAct"},
    {u"N39", u"Period Report", u"DisTimeRptAct"},
    {u"XZ3", u"Division", u"RDptTypeRptAct"},
    {u"N45", u"DEPT Report", u"CDptTypeRptAct"},
    {u"XZ2", u"PLU Report", u"RPluSaleRptAct"},
    {u"N44", u"Clear PLU Report", u"CPluSaleRptAct"},
    {u"N41", u"PLU-Returned Report", u"RtnPluRptAct"},
    {u"N36", u"PLU-STOCK Report", u"PluStockRptAct"},
    {u"N38", u"PLU-STOCKWARNING Report", u"PluWarnStockRptAct"},
};

/// Entries of the three journal report menus: name and built-in caption.
struct NamedEntry
{
    // name becomes the item's object name and caption its built-in text; these items get no
    // handler here.
    QStringView name;
    QStringView caption;
};

} // namespace

// Built once on the first call and shared by every caller. Each entry gives an object name, a
// built-in caption and a shortcut, where an empty QKeySequence means none.
const QList<MainActionEntry>& mainActionList()
{
    static const QList<MainActionEntry> entries = {
        {u"NewAct", u"&New", {}},
        {u"OpenAct", u"&Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {u"SaveAct", u"&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {u"SaveAsAct", u"Save &As...", {}},
        {u"AttributeAct", u"Attribute", {}},
        {u"ExitAct", u"&Exit", {}},
        {u"NClearAct", u"清除所选内容", QKeySequence(Qt::Key_Delete)},
        {u"NCopyAct", u"&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {u"NCutAct", u"Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {u"NPasteAct", u"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {u"InserthAct", u"插入行", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {u"DeletehAct", u"删除行", QKeySequence(Qt::Key_F4)},
        {u"FillAct", u"填充", {}},
        {u"AddAct", u"增加记录", QKeySequence(Qt::Key_F3)},
        {u"SelectAllAct", u"选择所有内容", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {u"FindAct", u"查找", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {u"RefreshAct", u"Refresh", {}},
        {u"CancelAct", u"取消下载", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {u"UploadAct", u"上传", {}},
        {u"DownloadAct", u"下载", {}},
        {u"CommSetAct", u"通讯设置", {}},
        {u"commTestAct", u"通讯测试", {}},
        {u"CommsSetAct", u"通讯参数设置", {}},
        {u"WasterUpAct", u"流水帐上传", {}},
        {u"ClsWasterAct", u"清除所有报表", {}},
        {u"ClerkAct", u"收银员资料设置", {}},
        {u"DptTypeAct", u"部类资料设置", {}},
        {u"DeptAct", u"部门资料设置", {}},
        {u"BusinAct", u"促销员资料设置", {}},
        {u"ParaSetAct", u"机器参数设置", {}},
        {u"KeypadSetAct", u"快捷键设置", {}},
        {u"RDailyRptAct", u"读日报表", {}},
        {u"CDailyRptAct", u"清日报表", {}},
        {u"RClkDailyRptAct", u"读收银员日报表", {}},
        {u"PSalerRptAct", u"促销员报表", {}},
        {u"DisTimeRptAct", u"时段报表", {}},
        {u"RDptTypeRptAct", u"读部类销售报表", {}},
        {u"CDptTypeRptAct", u"清部类销售报表", {}},
        {u"RPluSaleRptAct", u"读单品销售报表", {}},
        {u"CPluSaleRptAct", u"清单品销售报表", {}},
        {u"RtnPluRptAct", u"单品退货报表", {}},
        {u"PluStockRptAct", u"单品库存报表", {}},
        {u"PluWarnStockRptAct", u"单品库存警告报表", {}},
        {u"AboutAct", u"&About", {}},
    };
    return entries;
}

MainMenus::MainMenus(QMainWindow* window)
    : m_window(window)
{
    // The order matters: the menus, the popup and the toolbar look actions up by object name, so
    // buildActions() must run first.
    buildActions();
    buildMainMenu();
    buildPopupMenu();
    buildToolBar();
}

QAction* MainMenus::action(QStringView name) const
{
    // findChild searches all of the window's descendants, so entries made by addEntry are found
    // too; an unknown name gives nullptr.
    return m_window->findChild<QAction*>(name.toString());
}

QMenu* MainMenus::menu(QStringView name) const
{
    return m_window->findChild<QMenu*>(name.toString());
}

void MainMenus::buildActions()
{
    for (const MainActionEntry& entry : mainActionList()) {
        // Owned by the window and shared: the menus, the popup and the toolbar add this same
        // object, so hiding or disabling it affects every place it appears.
        auto* action = new QAction(entry.caption.toString(), m_window);
        action->setObjectName(entry.name.toString());
        action->setShortcut(entry.shortcut);
        // Added to the window so that the shortcuts work without a menu entry.
        m_window->addAction(action);
    }
}

QMenu* MainMenus::addMenu(QMenu* parent, QStringView name, const QString& title)
{
    // Menus are children of the window, so that translateForm reaches them.
    auto* menu = new QMenu(title, m_window);
    menu->setObjectName(name.toString());
    // A null parent puts the menu straight into the menu bar; otherwise it becomes a submenu.
    if (parent)
        parent->addMenu(menu);
    else
        m_window->menuBar()->addMenu(menu);
    return menu;
}

// Unlike the shared actions, an entry is made for one menu only, though the window still owns it
// so that action() can find it.
QAction* MainMenus::addEntry(QMenu* menu, QStringView name, const QString& caption)
{
    auto* entry = new QAction(caption, m_window);
    entry->setObjectName(name.toString());
    menu->addAction(entry);
    return entry;
}

void MainMenus::addActions(QMenu* menu, std::initializer_list<QStringView> names)
{
    for (QStringView name : names) {
        // An empty name, written {} in the lists, stands for a separator.
        if (name.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(action(name));
    }
}

void MainMenus::buildMainMenu()
{
    m_window->menuBar()->setObjectName(u"MainMenu1"_s);

    QMenu* file = addMenu(nullptr, u"F1", u"&File"_s);
    addActions(file, {u"NewAct", u"OpenAct", u"SaveAct", u"SaveAsAct", {}, u"AttributeAct"});
    // Language Edit is a plain entry between Attribute and the separator before Exit; it is not a
    // shared action.
    addEntry(file, u"N58", u"Language Edit"_s);
    addActions(file, {{}, u"ExitAct"});

    QMenu* edit = addMenu(nullptr, u"N9", u"&Edit"_s);
    addActions(edit,
               {u"NClearAct", {}, u"NCopyAct", u"NCutAct", u"NPasteAct", {}, u"InserthAct", u"DeletehAct"});
    // The separator before the Excel submenu is hidden, so the submenu follows Delete Row without
    // a line.
    edit->addSeparator()->setVisible(false);
    QMenu* excel = addMenu(edit, u"Excel1", u"&Excel Editor"_s);
    addEntry(excel, u"Excel2", u"Import &From Excel"_s);
    addEntry(excel, u"Excel3", u"Export &To Excel"_s);
    addActions(edit, {{}, u"FillAct"});

    QMenu* communicate = addMenu(nullptr, u"N4", u"&Communicate"_s);
    // The two trailing separators sit next to each other; QMenu collapses adjacent separators by
    // default, so one line shows before Download.
    addActions(communicate, {u"CommsSetAct", u"CommSetAct", u"commTestAct", {}, {}});
    addEntry(communicate, u"N35", u"&Download"_s);

    QMenu* setting = addMenu(nullptr, u"N28", u"&Setting"_s);
    addActions(setting, {u"ClerkAct", u"DptTypeAct", u"BusinAct", u"DeptAct", u"KeypadSetAct"});
    // Hiding a shared action removes it from every menu and toolbar it is in; the actions
    // themselves still exist and can be triggered.
    action(u"DptTypeAct")->setVisible(false);
    action(u"BusinAct")->setVisible(false);
    QMenu* defaults = addMenu(setting, u"mnuDefault", u"Default"_s);
    addEntry(defaults, u"mnuDefault1", u"Default1"_s);
    addEntry(defaults, u"mnuDefault2", u"Default2"_s);
    setting->addSeparator();
    // Period Discount is created but hidden at once.
    addEntry(setting, u"N3", u"&Period Discount"_s)->setVisible(false);
    addActions(setting, {u"ParaSetAct"});

    // The language menu is kept in m_language and is left empty here.
    m_language = addMenu(nullptr, u"mnuLanguage", u"&Language"_s);

    // The device report menu is hidden in the window's design and nothing shows it.
    QMenu* reports = addMenu(nullptr, u"B1", u"&Report Forms"_s);
    for (const ReportEntry& entry : reportEntries) {
        QAction* item = addEntry(reports, entry.name, entry.caption.toString());
        // Each report item only forwards its trigger to the named shared action, so one handler on
        // that action serves both.
        QObject::connect(item, &QAction::triggered, action(entry.action), &QAction::trigger);
    }
    reports->addSeparator();
    QAction* clearAll = addEntry(reports, u"N66", u"Clear All Report"_s);
    // Clear All Report forwards in the same way, to ClsWasterAct.
    QObject::connect(clearAll, &QAction::triggered, action(u"ClsWasterAct"), &QAction::trigger);
    // Hiding the menu's menuAction removes the whole menu from the bar; its items and connections
    // are still built.
    reports->menuAction()->setVisible(false);

    QMenu* receipt = addMenu(nullptr, u"R1", u"Receipt Re&port"_s);
    addActions(receipt, {u"WasterUpAct", {}});
    const NamedEntry sale[] = {{u"menuReport01", u"&1.Summarized of period sales"},
                               {u"menuReport02", u"&2.Complete Report of period sales"},
                               {u"menuReport03", u"&3.Complete Report of period sales"}};
    const NamedEntry refund[] = {{u"MenuReport04", u"&1.Summarized of period sales"},
                                 {u"MenuReport05", u"&2.Complete Report of period sales"},
                                 {u"MenuReport06", u"&3.Complete Report of period sales"}};
    const NamedEntry purchase[] = {{u"MenuReport07", u"&1.Period Report"},
                                   {u"MenuReport08", u"&2.PLU Period Report"},
                                   {u"MenuReport09", u"&3.Query PLU Report"}};
    // Adds a titled submenu under receipt with exactly three entries; the sale and refund captions
    // are the same and differ only in their object names.
    const auto addQueries = [&](QStringView name, const QString& title, const NamedEntry(&entries)[3]) {
        QMenu* queries = addMenu(receipt, name, title);
        for (const NamedEntry& entry : entries)
            addEntry(queries, entry.name, entry.caption.toString());
    };
    addQueries(u"MenuSReport", u"&1.Sale Report"_s, sale);
    addQueries(u"MenuRReport", u"&2.Refund Report"_s, refund);
    addQueries(u"MenuPReport", u"&3.Purchase Report"_s, purchase);

    QMenu* help = addMenu(nullptr, u"F2", u"&Help"_s);
    QAction* helpEntry = addEntry(help, u"N37", u"Help"_s);
    // Adding the entry to the window as well lets F1 work while the menu is closed, as
    // buildActions does for the shared actions.
    helpEntry->setShortcut(QKeySequence(Qt::Key_F1));
    m_window->addAction(helpEntry);
    addActions(help, {u"AboutAct"});
}

void MainMenus::buildPopupMenu()
{
    // The popup is a child of the window with no place in the menu bar; it shares the Edit
    // actions, so their state carries over here.
    m_popup = new QMenu(m_window);
    m_popup->setObjectName(u"PopupMenu1"_s);
    addActions(m_popup, {u"NClearAct",
                         {},
                         u"NCopyAct",
                         u"NCutAct",
                         u"NPasteAct",
                         {},
                         u"InserthAct",
                         u"DeletehAct",
                         {},
                         u"FillAct"});
    m_popupRebuild = addEntry(m_popup, u"PopRebuild", u"重建单品"_s);
    // F3 belongs to AddAct; here it is only shown (a widget shortcut of the popup itself).
    m_popupRebuild->setShortcut(QKeySequence(Qt::Key_F3));
    m_popupRebuild->setShortcutContext(Qt::WidgetShortcut);
    // Triggering the rebuild entry runs AddAct, which owns the real F3 shortcut.
    QObject::connect(m_popupRebuild, &QAction::triggered, action(u"AddAct"), &QAction::trigger);
}

void MainMenus::buildToolBar()
{
    m_toolBar = new QToolBar(m_window);
    m_toolBar->setObjectName(u"RzToolbar1"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_window->addToolBar(Qt::TopToolBarArea, m_toolBar);

    // Each pair names a shared action and the style icon it gets; setting the icon on the action
    // also shows it wherever that action sits in a menu.
    const struct
    {
        QStringView action;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {u"NewAct", QStyle::SP_FileIcon},           {u"OpenAct", QStyle::SP_DialogOpenButton},
        {u"SaveAct", QStyle::SP_DialogSaveButton},  {u"RefreshAct", QStyle::SP_BrowserReload},
        {u"commTestAct", QStyle::SP_DriveNetIcon},  {u"CommSetAct", QStyle::SP_ComputerIcon},
        {u"UploadAct", QStyle::SP_ArrowUp},         {u"DownloadAct", QStyle::SP_ArrowDown},
        {u"ExitAct", QStyle::SP_DialogCloseButton},
    };
    // The icons come from the application's current style, so they look different on each
    // platform.
    QStyle* style = QApplication::style();
    for (const auto& button : buttons) {
        QAction* item = action(button.action);
        item->setIcon(style->standardIcon(button.icon));
        m_toolBar->addAction(item);
    }

    // A widget put on a toolbar is shown or hidden through the QAction that addWidget returns,
    // which is why visibility is set on that action.
    m_export = new QToolButton(m_toolBar);
    m_export->setObjectName(u"BtnExport"_s);
    m_export->setText(u"Export"_s);
    m_export->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_export->setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
    // Hidden in the window's design: the download from the table files of iap.ini.
    m_toolBar->addWidget(m_export)->setVisible(false);
}
