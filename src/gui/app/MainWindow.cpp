// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/MainWindow.h"

#include "core/app/HomeDatabases.h"
#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluCopies.h"
#include "core/plu/PluRecord.h"
#include "core/plu/actions/PluListRules.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/HelpFile.h"
#include "gui/app/MainMenus.h"
#include "gui/app/PluActions.h"
#include "gui/comm/ConnectionDialog.h"
#include "gui/comm/ScaleListDialog.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/lang/LanguageMenu.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluAttributeDialog.h"
#include "gui/plu/PluFindDialog.h"
#include "gui/plu/PluGridCommands.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/settings/SettingsMenu.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTime>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

/// The pause after a finished job (not an upload) before the next transfer may start.
constexpr int SettleMs = 100;

/// The actions and entries that start a transfer; held back while the pause runs.
const QStringView transferActions[] = {u"commTestAct", u"UploadAct", u"DownloadAct", u"N35"};

/// Marks a command whose window comes with a later feature: it stays disabled.
const char* const unavailableProperty = "scaledeskUnavailable";

/// A menu action (by objectName) and the slot of Receiver it runs.
template <typename Receiver> struct ActionSlot
{
    // The objectName that MainWindow::action() looks up when connectActions() wires the table; the
    // same name is then counted as wired, so the action is not disabled as unavailable.
    QStringView action;
    // A member slot without parameters: connectActions() connects QAction::triggered(bool) to it,
    // and Qt drops the checked argument.
    void (Receiver::*slot)();
};

/// The main window's own commands.
constexpr ActionSlot<MainWindow> windowCommands[] = {
    {u"CancelAct", &MainWindow::cancelJob},
    {u"commTestAct", &MainWindow::testConnection},
    {u"AboutAct", &MainWindow::showAbout},
    {u"N37", &MainWindow::openHelp},
    {u"CommSetAct", &MainWindow::showConnectionDialog},
    {u"CommsSetAct", &MainWindow::showScaleList},
    {u"FindAct", &MainWindow::showFindDialog},
    {u"AttributeAct", &MainWindow::showAttributeDialog},
};

/// The commands on the grid's selection and rows.
constexpr ActionSlot<PluGridCommands> gridCommands[] = {
    {u"NClearAct", &PluGridCommands::clearSelection},
    {u"NCopyAct", &PluGridCommands::copySelection},
    {u"NCutAct", &PluGridCommands::cutSelection},
    {u"NPasteAct", &PluGridCommands::paste},
    {u"FillAct", &PluGridCommands::fill},
    {u"InserthAct", &PluGridCommands::insertRow},
    {u"DeletehAct", &PluGridCommands::deleteRows},
    {u"NewAct", &PluGridCommands::newList},
    {u"SelectAllAct", &PluGridCommands::selectAll},
};

/// The commands on the whole PLU list (save, which answers whether it saved, is wired apart).
constexpr ActionSlot<PluActions> listCommands[] = {
    {u"OpenAct", &PluActions::open},       {u"SaveAsAct", &PluActions::saveAs},
    {u"RefreshAct", &PluActions::refresh}, {u"AddAct", &PluActions::rebuild},
    {u"Excel2", &PluActions::importExcel}, {u"Excel3", &PluActions::exportExcel},
    {u"UploadAct", &PluActions::upload},   {u"DownloadAct", &PluActions::download},
};

} // namespace

// The build order matters. The menus exist before buildGrid(), which looks up SaveAct and
// NClearAct through action(). The grid exists before buildLanguageMenu(), which applies the
// language to it. The windows exist before connectActions() connects their slots.
MainWindow::MainWindow(app::Workspace& workspace, QWidget* parent)
    : QMainWindow(parent)
    , m_workspace(workspace)
    , m_dm(workspace.databases())
{
    setObjectName(u"FrmMain"_s);
    setWindowTitle(u"SCALE MANAGER"_s);
    resize(1024, 700);

    m_workspace.adoptOldSerialIndex();
    // The list's file name starts as the one kept in the settings; PluActions reports later names
    // through fileNameChanged, and listEmptied clears it.
    m_pluFileName = m_workspace.settings().plu_FileName;

    m_menus = std::make_unique<MainMenus>(this);
    buildStatusBar();
    buildGrid();
    buildMessagePanel();

    loadLanguage();
    buildLanguageMenu();
    // Set after loadLanguage() so the title comes from the loaded interface texts;
    // switchLanguage() sets it again for a new language.
    QApplication::setApplicationDisplayName(lang::UiText::text(lang::key::STR_SYSTEM_TITLE));
    // Runs after the menus are built. connectActions() later changes only the enabled state, so an
    // item hidden here stays hidden.
    applyStartupFlags();

    buildWindows();
    connectActions();
    connectWorker();

    // Single-shot: onJobFinished() restarts it after each job but an upload, and its timeout
    // re-enables the transfer actions. isSettling() is true exactly while it runs.
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(SettleMs);
    connect(m_settleTimer, &QTimer::timeout, this, [this] { setTransferActionsEnabled(true); });
}

MainWindow::~MainWindow()
{
    // Guarded by m_wroteBack, so after closeEvent() or discardAtExit() this call writes nothing a
    // second time.
    writeBackSettings();
    // Everything that works on the list or the worker goes first; a job still running is
    // cancelled (the worker's thread ends with the workspace).
    delete m_pluActions;
    delete m_attribute;
    delete m_find;
    delete m_commands;
    delete m_progress;
    // The view goes before the model it was built over, since PluGridView takes the model by
    // reference.
    delete m_grid;
    delete m_model;
    // Stops any job still running once the objects above are gone; the workspace owns the worker
    // itself.
    m_workspace.worker().stopComm();
}

// ---------------------------------------------------------------------------------------
// Building

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    // The bar and its panes carry objectNames so that translateForm can find them.
    bar->setObjectName(u"RzStatusBar1"_s);
    bar->setSizeGripEnabled(true);
    m_pane1 = new QLabel(bar);
    m_pane1->setObjectName(u"RzStatusPane1"_s);
    m_pane1->setFixedWidth(337);
    m_pane1->setFrameShape(QFrame::StyledPanel);
    m_pane2 = new QLabel(bar);
    m_pane2->setObjectName(u"RzStatusPane2"_s);
    m_pane2->setFixedWidth(152);
    m_pane2->setFrameShape(QFrame::StyledPanel);
    m_clock = new QLabel(bar);
    m_clock->setObjectName(u"RzClockStatus1"_s);
    m_clock->setFrameShape(QFrame::StyledPanel);
    bar->addWidget(m_pane1);
    bar->addWidget(m_pane2);
    // A permanent widget stays at the right and is not hidden by QStatusBar::showMessage, unlike
    // the two panes.
    bar->addPermanentWidget(m_clock);

    auto* tick = new QTimer(this);
    tick->setInterval(1000);
    const auto showTime = [this] {
        // The time is formatted in the default locale's long format on each tick.
        m_clock->setText(QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    };
    connect(tick, &QTimer::timeout, this, showTime);
    // Shown once at once, so the clock is not empty during the first second before the timer
    // fires.
    showTime();
    tick->start();
}

void MainWindow::buildMessagePanel()
{
    // A direct child of the window outside any layout, so it floats above the grid;
    // layoutMessagePanel() places it and event() re-centres it on resize.
    m_msgPanel = new QLabel(this);
    m_msgPanel->setObjectName(u"MsgPanel"_s);
    m_msgPanel->setAlignment(Qt::AlignCenter);
    m_msgPanel->setFrameShape(QFrame::Panel);
    m_msgPanel->setFrameShadow(QFrame::Raised);
    m_msgPanel->setAutoFillBackground(true);
    m_msgPanel->setMargin(16);
    QFont font = m_msgPanel->font();
    // Two points larger than the default font, and bold.
    font.setPointSize(font.pointSize() + 2);
    font.setBold(true);
    m_msgPanel->setFont(font);
    // Stays hidden until showProcessMessage() gets a non-empty text.
    m_msgPanel->hide();
}

void MainWindow::buildGrid()
{
    // The model works on the workspace's PLU table; the view gets the home folder and the language
    // of the data module.
    m_model = new PluTableModel(pluTable(), this);
    m_grid = new PluGridView(*m_model, this);
    m_grid->setHomeDir(m_dm.home().path());
    m_grid->setLanguage(&m_dm.language());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped to
    // global through the viewport before the popup opens.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menus->popupMenu()->popup(m_grid->viewport()->mapToGlobal(at)); });
    // Save is offered while the list holds changes not yet saved; the title shows them.
    connect(m_model, &PluTableModel::modifiedChanged, this, [this](bool modified) {
        action(u"SaveAct")->setEnabled(modified);
        updateTitle();
    });
    // modifiedChanged fires only on a change, so the starting state of Save is set here by hand.
    action(u"SaveAct")->setEnabled(m_model->isModified());
    // Taking Delete off NClearAct while editing lets the cell editor receive the key; the shortcut
    // is restored when editing ends.
    connect(m_grid, &PluGridView::editingModeChanged, this, [this](bool editing) {
        // While a cell is edited, Delete belongs to the editor.
        action(u"NClearAct")->setShortcut(editing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    });
    setCentralWidget(m_grid);
}

void MainWindow::buildWindows()
{
    m_progress = new TransferProgressDialog(worker(), m_dm.language(), this);
    // The scale list is created before the connection window, which is handed it through
    // setScaleListWindow().
    m_scaleList = new ScaleListDialog(m_dm, this);
    m_commSet = new ConnectionDialog(m_workspace, this);
    m_commSet->setScaleListWindow(m_scaleList);
    m_commands = new PluGridCommands(*m_grid, this);
    m_find = new PluFindDialog(*m_grid, this);
    m_attribute = new PluAttributeDialog(*m_grid, this);
    // PluActions runs its transfers with the progress window, so that window is created first.
    m_pluActions = new PluActions(m_workspace, *m_model, *m_progress, this);
    m_pluActions->setGridView(m_grid);
}

void MainWindow::connectActions()
{
    // Collects every name connected here; after wiring, each named action not in this list is
    // disabled as unavailable.
    QList<QStringView> wired;
    // Connects the action called name to slot of receiver and counts it as wired.
    const auto onTo = [&](QStringView name, auto* receiver, auto slot) {
        connect(action(name), &QAction::triggered, receiver, slot);
        wired.append(name);
    };
    // Connects each action of a table to its slot of receiver.
    const auto onAll = [&](auto* receiver, const auto& table) {
        for (const auto& entry : table)
            onTo(entry.action, receiver, entry.slot);
    };
    // close() goes through closeEvent(), so Exit asks about unsaved changes just as closing the
    // window does.
    onTo(u"ExitAct", this, [this] { close(); });
    onAll(this, windowCommands);
    onAll(m_commands, gridCommands);
    // After New empties the list, neither this window nor PluActions keeps the old file name.
    connect(m_commands, &PluGridCommands::listEmptied, this, [this] {
        m_pluFileName.clear();
        m_pluActions->forgetFileNames();
    });
    onAll(m_pluActions, listCommands);
    // Wired apart because save() returns whether it saved; confirmClose() also calls it for that
    // result.
    onTo(u"SaveAct", m_pluActions, &PluActions::save);
    connect(m_menus->exportButton(), &QToolButton::clicked, m_pluActions, &PluActions::exportFromIniFiles);
    connect(m_pluActions, &PluActions::fileNameChanged, this,
            [this](const QString& name) { m_pluFileName = name; });
    connect(m_pluActions, &PluActions::processMessage, this, &MainWindow::showProcessMessage);
    connect(m_pluActions, &PluActions::statusText, m_pane1, &QLabel::setText);
    // connectSettingsMenu() connects its own commands and returns their names, which count as
    // wired.
    wired.append(connectSettingsMenu(*this));
    // The popup entry runs AddAct, so it counts as wired only when AddAct is.
    if (wired.contains(u"AddAct"))
        wired.append(u"PopRebuild"); // runs AddAct

    // Commands whose windows come with later features stay visible but cannot be chosen.
    for (QAction* item : findChildren<QAction*>()) {
        const QString name = item->objectName();
        if (name.isEmpty() || name.startsWith(u"mnuLang"_s) || item->menu() || item->isSeparator())
            continue;
        if (!wired.contains(name)) {
            item->setEnabled(false);
            // setTransferActionsEnabled() reads this mark. For example, N35 is in transferActions
            // but in none of the tables here; unless connectSettingsMenu() wires it, the end of a
            // pause leaves it disabled.
            item->setProperty(unavailableProperty, true);
        }
    }
}

void MainWindow::connectWorker()
{
    comm::CommThread* worker = &this->worker();
    connect(worker, &comm::CommThread::promptChanged, this, &MainWindow::onPrompt);
    connect(worker, &comm::CommThread::jobFinished, this, &MainWindow::onJobFinished);
    connect(worker, &comm::CommThread::jobFailed, this, &MainWindow::onJobFailed);
    connect(worker, &comm::CommThread::transferFinished, this, &MainWindow::onTransferFinished);
    // The text argument of noData is dropped; onNoData() shows the built-in STR_ERR_NOPLU text
    // instead.
    connect(worker, &comm::CommThread::noData, this,
            [this](comm::JobKind kind, const QString&) { onNoData(kind); });
    // Emitted on the main thread; the job waits until the box is closed.
    connect(worker, &comm::CommThread::information, this, &MainWindow::onInformation, Qt::DirectConnection);
}

// ---------------------------------------------------------------------------------------
// Language

lang::Language& MainWindow::language()
{
    return m_dm.language();
}

void MainWindow::loadLanguage()
{
    // A default language that cannot be used falls back to "001"; its texts still load.
    QStringList errors;
    // A failed init does not stop the texts from being read; both errors are gathered into one
    // box.
    const codec::Result<void> initialised = language().init();
    if (!initialised)
        errors.append(initialised.error());
    const codec::Result<void> texts = language().readConstString();
    if (!texts)
        errors.append(texts.error());
    if (!errors.isEmpty())
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                         errors.join(u'\n'));
}

void MainWindow::buildLanguageMenu()
{
    // fillLanguageMenu() returns the group of the language items, so one connection covers every
    // language.
    QActionGroup* group = lang::fillLanguageMenu(m_menus->languageMenu(), language());
    connect(group, &QActionGroup::triggered, this, [this](QAction* item) {
        // When the switch fails, the menu is re-checked at the language still in use, so the
        // checked item matches the program's language.
        if (!switchLanguage(lang::Language::codeFromMenuItemName(item->objectName())))
            lang::checkLanguageItem(m_menus->languageMenu(), language().code());
    });
    // False: the columns are not loaded yet; loadListAndLayout() sets them from the language at
    // the first showing.
    applyLanguageToGrid(false);
}

bool MainWindow::switchLanguage(const QString& code)
{
    // Each step runs only when the one before succeeded; the first failure's error is shown and
    // the later steps are skipped.
    codec::Result<void> switched = language().switchTo(code);
    if (switched)
        switched = lang::translateForm(language(), objectName(), this);
    if (switched)
        switched = language().readConstString();
    if (!switched) {
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                         switched.error());
        return false;
    }
    lang::checkLanguageItem(m_menus->languageMenu(), language().code());
    updateTitle();
    // Titles are reloaded only after the first showing; before it, loadListAndLayout() reads them
    // in the new language anyway.
    applyLanguageToGrid(m_listLoaded);
    QApplication::setApplicationDisplayName(lang::UiText::text(lang::key::STR_SYSTEM_TITLE));
    emit languageChanged();
    return true;
}

void MainWindow::applyLanguageToGrid(bool reloadTitles)
{
    // The decimal flag and text direction follow the current language on every call, with or
    // without titles.
    m_model->setCellFormat(plu::CellFormat{language().isDotHave()});
    m_model->setRightToLeft(language().rightToLeft());
    if (reloadTitles) {
        // The titles of the new language, in the order the grid has now: a column order or
        // PLU count changed in the attribute window and not yet stored is kept.
        const codec::Result<QList<plu::PluColumn>> loaded =
            plu::loadGridTitle(language().db(), language().code());
        if (!loaded)
            showError(loaded.error());
        const QList<plu::PluColumn> stored = loaded.valueOr(plu::defaultPluColumns());
        QList<plu::PluColumn> columns = m_model->columns();
        // Titles are matched by column code, not by position. For example, grid order [B, A] with
        // stored [A', B'] gives [B', A'] in the order B, A. A column without a match keeps its old
        // title.
        for (plu::PluColumn& column : columns) {
            for (const plu::PluColumn& translated : stored) {
                if (translated.code == column.code)
                    column.title = translated.title;
            }
        }
        m_model->setColumns(columns);
    }
    m_grid->applyRightToLeft();
    // Widths are reset each time, since new titles and direction can change what fits.
    m_grid->resetColumnWidths();
}

// ---------------------------------------------------------------------------------------
// Menus, flags and state

QAction* MainWindow::action(QStringView name) const
{
    return m_menus->action(name);
}

QMenu* MainWindow::menu(QStringView name) const
{
    return m_menus->menu(name);
}

void MainWindow::applyStartupFlags()
{
    // The names hidden by start-up flags; menus and entries are looked up by objectName.
    const QStringList hidden = m_dm.flags().hiddenMenus();
    for (QMenu* item : findChildren<QMenu*>()) {
        if (hidden.contains(item->objectName()))
            item->menuAction()->setVisible(false);
    }
    for (QAction* item : findChildren<QAction*>()) {
        if (hidden.contains(item->objectName()))
            item->setVisible(false);
    }
    // The device report menu is hidden in the design whatever REPORT_FORMS_MENU says.
    if (QMenu* reports = menu(u"B1"))
        reports->menuAction()->setVisible(false);
}

QList<plu::PluColumn> MainWindow::gridColumns() const
{
    return m_model->columns();
}

int MainWindow::pluNum() const
{
    return m_model->pluNum();
}

plu::PluTable& MainWindow::pluTable()
{
    return m_workspace.pluTable();
}

comm::CommThread& MainWindow::worker()
{
    return m_workspace.worker();
}

QString MainWindow::statusText(int pane) const
{
    // Any pane number other than 1, such as 0 or 3, reads pane 2.
    return pane == 1 ? m_pane1->text() : m_pane2->text();
}

void MainWindow::showProcessMessage(const QString& text)
{
    m_msgPanel->setText(text);
    m_msgPanel->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        layoutMessagePanel();
        // Raised above the grid and repainted at once, so the text is visible even before control
        // returns to the event loop.
        m_msgPanel->raise();
        m_msgPanel->repaint();
    }
}

void MainWindow::layoutMessagePanel()
{
    m_msgPanel->adjustSize();
    // At least 320 by 80 pixels, centred. For example, a 1024 by 700 window with a 400 by 90 panel
    // places it at (312, 305).
    const QSize size(qMax(m_msgPanel->width(), 320), qMax(m_msgPanel->height(), 80));
    m_msgPanel->resize(size);
    m_msgPanel->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void MainWindow::displayHint(const QString& hint)
{
    // While a job runs, hints are dropped so the worker's prompts in pane 1 are not overwritten.
    if (m_workspace.worker().isBusy())
        return;
    m_pane1->setText(hint);
    m_pane2->clear();
}

bool MainWindow::isSettling() const
{
    return m_settleTimer->isActive();
}

void MainWindow::setTransferActionsEnabled(bool enabled)
{
    for (QStringView name : transferActions) {
        // Names with no action are skipped, and so are items marked unavailable, so the end of a
        // pause never enables a command that was never wired.
        if (QAction* item = action(name); item && !item->property(unavailableProperty).toBool())
            item->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------------------------------
// The worker's messages

void MainWindow::onPrompt(const QString& text)
{
    m_pane1->setText(text);
}

void MainWindow::onJobFinished(comm::JobKind kind)
{
    m_pane2->clear();
    // The scale gets a short pause after every job but an upload before the next one starts.
    if (kind != comm::JobKind::Upload) {
        setTransferActionsEnabled(false);
        m_settleTimer->start();
    }
}

void MainWindow::onJobFailed(comm::JobKind kind, int errNo, const QString& errorText)
{
    m_pane2->clear();
    // An error number of 0 shows nothing; pane 2 is cleared but pane 1 keeps its prompt.
    if (errNo == 0)
        return;
    // A job over the link that failed with a 0 ms time-out gets an explanation.
    const QString hint = kind == comm::JobKind::UsbUpload ? QString() : m_workspace.resolve().failureHint();
    showError(hint.isEmpty() ? errorText : errorText + u"\n\n"_s + hint);
    m_pane1->clear();
}

void MainWindow::onTransferFinished(comm::JobKind /*kind*/, const QString& resultText)
{
    // The job's result text goes to an information box titled STR_SYSTEM_MSG.
    onInformation(lang::UiText::text(lang::key::STR_SYSTEM_MSG), resultText);
}

void MainWindow::onNoData(comm::JobKind /*kind*/)
{
    onInformation(lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                  lang::UiText::text(lang::key::STR_ERR_NOPLU));
}

void MainWindow::onInformation(const QString& title, const QString& text)
{
    Dialogs::message(this, QMessageBox::Information, title, text);
}

void MainWindow::showError(const QString& text)
{
    Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR), text);
}

void MainWindow::showErrors(const QStringList& errors)
{
    if (!errors.isEmpty())
        showError(errors.join(u'\n'));
}

// ---------------------------------------------------------------------------------------
// Commands

void MainWindow::testConnection()
{
    // A test during the pause or while a job runs is ignored without a message.
    if (isSettling() || worker().isBusy())
        return;
    worker().start(comm::TransferJob::linkTest(), m_workspace.resolve());
}

void MainWindow::cancelJob()
{
    worker().stopComm();
}

void MainWindow::showConnectionDialog()
{
    // The window is centred by its size before it is shown and translates itself when shown:
    // translate it first, so that it is centred with its final size.
    lang::translateFormOrWarn(language(), m_commSet->objectName(), m_commSet);
    // Polished before adjustSize() so the size takes the style and the translated texts into
    // account.
    m_commSet->ensurePolished();
    m_commSet->adjustSize();
    m_commSet->showModal();
}

void MainWindow::showScaleList()
{
    m_scaleList->showList();
}

void MainWindow::showFindDialog()
{
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void MainWindow::showAttributeDialog()
{
    roundfrmRect(m_attribute, this);
    m_attribute->exec();
}

void MainWindow::showAbout()
{
    // The picture is read from about.jpg in the home folder; the dialog reports its own loading
    // error.
    AboutDialog about(language(), m_dm.home().filePath(u"about.jpg"), this);
    if (!about.pictureError().isEmpty())
        Dialogs::message(this, QMessageBox::Warning, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                         about.pictureError());
    about.adjustSize();
    roundfrmRect(&about, this);
    about.exec();
}

void MainWindow::openHelp()
{
    const QString helpFile = language().helpFile();
    // The helper gets the home folder and the installed data folder; on failure the message names
    // the file.
    if (openHelpFile(helpFile, m_dm.home().path(),
                     app::AppHome::installedDataDir(QApplication::applicationDirPath())))
        return;
    showError(helpFile + u' ' + lang::UiText::text(lang::key::STR_HELPFILE_ERR));
}

// ---------------------------------------------------------------------------------------
// Life cycle

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Handled here and reported as processed, so QMainWindow does not show the tip in the
        // status bar itself; displayHint() decides whether it appears.
        displayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // m_msgPanel is checked because events can arrive before buildMessagePanel() has run.
    if (event->type() == QEvent::Resize && m_msgPanel && m_msgPanel->isVisible())
        layoutMessagePanel();
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    // Runs before the base class shows the window; the flag inside makes it a no-op on later
    // showings.
    loadListAndLayout();
    QMainWindow::showEvent(event);
}

void MainWindow::loadListAndLayout()
{
    if (m_listLoaded)
        return;
    // Set first so a second show, or a language switch during the load, sees the list as loaded.
    m_listLoaded = true;

    const codec::Result<QList<plu::PluColumn>> titles =
        plu::loadGridTitle(language().db(), language().code());
    m_model->setColumns(titles.valueOr(plu::defaultPluColumns()));
    // This read decides the row count (its default differs from the start-up read).
    app::CommSettings& settings = m_workspace.settings();
    // The count read here overrides the start-up value, with its own default of 10000.
    settings.PluNum = m_dm.config().readConfigInt(u"PLUATTRIBUTE", u"PluNum", 10000);
    m_model->setPluNum(settings.PluNum);
    QStringList errors;
    if (!titles)
        errors.append(titles.error());
    const codec::Result<void> translated = lang::translateForm(language(), objectName(), this);
    if (!translated)
        errors.append(translated.error());

    const codec::Result<void> copies =
        plu::uploadUSBPlus(pluTable(), m_dm.home().path(), m_dm.flags().codepage);
    if (!copies) {
        // The copies stay as they are at exit, so that a list that could not be read is not lost.
        m_copiesReadable = false;
        errors.append(copies.error());
    }
    // Copies longer than the grid (written with a larger PLU count) grow it, as every load does.
    m_model->setPluNum(plu::actions::gridRowsFor(settings.PluNum, pluTable().getRecordCount()));
    m_model->reloadAll();
    // Loading is not a change: Save stays disabled and the title has no "*".
    m_model->setModified(false);
    updateTitle();
    // False: the titles were just loaded in the current language.
    applyLanguageToGrid(false);
    showErrors(errors);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and nothing is written.
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    // The copies are written before the settings; the destructor's writeBackSettings() then finds
    // m_wroteBack set and does nothing.
    writePluCopies();
    writeBackSettings();
    QMainWindow::closeEvent(event);
}

bool MainWindow::confirmClose()
{
    // Nothing to ask when the copies were already written (or discarded with discardAtExit()) or
    // the list was never loaded.
    if (m_wroteCopies || !m_listLoaded)
        return true;
    // What is being typed belongs to the list that is saved and copied.
    if (!m_grid->commitEditing())
        return false;
    if (!m_model->isModified())
        return true;
    const QMessageBox::StandardButton answer =
        Dialogs::message(this, QMessageBox::Question, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                         lang::UiText::text(lang::key::STR_SAVE_CHANGES),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Save closes only when saving succeeded; otherwise the window stays.
    if (answer == QMessageBox::Save)
        return m_pluActions->save();
    // Cancel, or any other answer, keeps the window open.
    return answer == QMessageBox::Discard;
}

void MainWindow::updateTitle()
{
    // A leading "*" marks a list with changes not yet saved (the caption itself is translated).
    QString title = windowTitle();
    // The old "*" is stripped first so repeated calls never stack marks. For example, "*SCALE
    // MANAGER" with no changes becomes "SCALE MANAGER".
    if (title.startsWith(u'*'))
        title.remove(0, 1);
    // m_model is checked because the title can be updated before the grid exists.
    setWindowTitle(m_model && m_model->isModified() ? u"*"_s + title : title);
}

void MainWindow::writePluCopies()
{
    // Copies that could not be read at the first showing are not overwritten, so the list on disk
    // is kept.
    if (m_wroteCopies || !m_listLoaded || !m_copiesReadable)
        return;
    // Set before writing, so a failed write is reported once and not retried by a second close.
    m_wroteCopies = true;
    const codec::Result<void> written =
        plu::downPluASUSB(pluTable(), pluNum(), m_dm.home().path(), m_dm.flags().codepage);
    if (!written)
        showError(written.error());
}

void MainWindow::writeBackSettings()
{
    // Without the config file in the home folder nothing is written back.
    if (m_wroteBack || !m_dm.home().hasConfigFile())
        return;
    m_wroteBack = true;
    // The grid's count is stored only once the list was loaded; otherwise the value read at
    // start-up stays.
    if (m_listLoaded)
        m_workspace.settings().PluNum = pluNum();
    QStringList errors;
    if (const codec::Result<void> saved = m_workspace.storeSettings(); !saved)
        errors.append(lang::UiText::text(lang::key::STR_SAVE_FAIL) + u"\n"_s + saved.error());
    // The column layout is stored only when it was loaded; otherwise it is unchanged.
    if (m_listLoaded) {
        const codec::Result<void> stored =
            plu::storeGridTitle(language().db(), language().code(), gridColumns());
        if (!stored)
            errors.append(stored.error());
    }
    // Both failures, if any, appear in one error box.
    showErrors(errors);
}
