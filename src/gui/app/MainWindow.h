// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/TransferJob.h"
#include "core/plu/PluColumns.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class PluAttributeDialog;
class ConnectionDialog;
class PluFindDialog;
class TransferProgressDialog;
class MainMenus;
class PluActions;
class PluGridCommands;
class PluGridView;
class PluTableModel;
class QLabel;
class QMenu;
class QTimer;
class ScaleListDialog;

namespace app {
class HomeDatabases;
class Workspace;
} // namespace app
namespace comm {
class CommThread;
}
namespace lang {
class Language;
}
namespace plu {
class PluTable;
}

/// The main window MainWindow: the PLU grid with its action list, menus, popup menu, toolbar,
/// the status bar (two panes and a clock) and the hidden message panel. It shows the
/// workspace (the PLU list, the one communication worker and the connection settings, which
/// the workspace owns), owns the windows created once at start-up, shows the worker's
/// prompts, results and errors, and follows the program's start-up and exit: the connection
/// settings go back to Config at exit, the grid layout and PLU count load when the window is
/// first shown and are stored at exit, and the PLU copies in the home folder are read at the
/// first showing and written when the window closes.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// Over an opened workspace: adopts a serial home's old port index, builds the window,
    /// the language menu and the interface texts, and applies the start-up flags.
    explicit MainWindow(app::Workspace& workspace, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The application's state this window shows and edits.
    app::Workspace& workspace() { return m_workspace; }

    /// Hides the menus and menu items that a start-up flag of 0 switches off.
    void applyStartupFlags();

    /// The language of the running program (the data module's).
    lang::Language& language();

    /// Switches the program to the language code (a language menu item stands for
    /// lang::Language::codeFromMenuItemName() of its name): the choice is kept as the
    /// default for the next start, this window is translated, the PLU grid takes the
    /// titles, decimal flag and direction of the language, the interface texts are
    /// reloaded and the application title is set again; then languageChanged() is emitted.
    /// Failures are reported in a message box and false is returned; a code without a
    /// column in languageItem changes nothing.
    bool switchLanguage(const QString& code);

    /// The action, menu entry or menu named name (nullptr when there is none).
    QAction* action(QStringView name) const;
    QMenu* menu(QStringView name) const;
    MainMenus& menus() { return *m_menus; }

    /// The workspace's PLU list and worker.
    plu::PluTable& pluTable();
    comm::CommThread& worker();
    /// The grid's model and view.
    PluTableModel* pluModel() const { return m_model; }
    PluGridView* pluGrid() const { return m_grid; }
    TransferProgressDialog* progressWindow() const { return m_progress; }
    ConnectionDialog* commSetWindow() const { return m_commSet; }
    ScaleListDialog* scaleListWindow() const { return m_scaleList; }

    /// The grid's columns in display order and its PLU row count (PluNum).
    QList<plu::PluColumn> gridColumns() const;
    int pluNum() const;

    /// The text of status pane 1 (RzStatusPane1) or 2 (RzStatusPane2).
    QString statusText(int pane) const;

    /// showProcessMessage: shows text centred in the message panel, or hides the panel
    /// when text is empty.
    void showProcessMessage(const QString& text);
    /// displayHint: while the worker is idle the hint goes to pane 1 and pane 2 is cleared;
    /// while a job runs hints are not shown, so the worker's prompts stay.
    void displayHint(const QString& hint);

    /// The steps of the first showing: the grid titles and PluNum (Config
    /// PLUATTRIBUTE/PluNum, default 10000), the window's translation and the PLU copies of
    /// the home folder. Runs once; showing the window runs it.
    void loadListAndLayout();

    /// Whether a finished job's pause still holds back the next transfer (100 ms after
    /// every job but an upload).
    bool isSettling() const;

    /// The exit steps write nothing: neither the PLU copies nor Config nor the column layout
    /// (the screenshot command's window changes the list only for its pictures).
    void discardAtExit()
    {
        m_wroteCopies = true;
        m_wroteBack = true;
    }

    /// The PLU file name in use (empty after New).
    QString pluFileName() const { return m_pluFileName; }

public slots:
    /// testConnection: job 1 with the workspace's link (Workspace::resolve()).
    void testConnection();
    /// cancelJob: cancels the running job (stopComm).
    void cancelJob();
    /// showConnectionDialog: the connection window, centred, modal.
    void showConnectionDialog();
    /// showScaleList: the scale list with its add, edit and delete buttons, centred, modal.
    void showScaleList();
    /// showAbout: the About window, centred, modal. A picture that cannot be shown is
    /// reported first; the window still opens.
    void showAbout();
    /// openHelp (F1): opens the current language's help file with the desktop's browser;
    /// a failure shows the file name, a blank and STR_HELPFILE_ERR.
    void openHelp();
    /// showFindDialog and showAttributeDialog: the find window (non-modal) and the
    /// attribute window (centred, modal).
    void showFindDialog();
    void showAttributeDialog();

signals:
    /// The language was switched: windows that show language rows read them again.
    void languageChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusBar();
    void buildMessagePanel();
    void buildGrid();
    void buildWindows();
    void connectActions();
    void connectWorker();
    /// Reads the languages and the current one from the language database and loads the
    /// interface texts in it; a failure is reported and the built-in texts stay in use.
    void loadLanguage();
    void buildLanguageMenu();
    /// The current language's grid titles, decimal flag and direction into the grid.
    void applyLanguageToGrid(bool reloadTitles);
    void layoutMessagePanel();
    void setTransferActionsEnabled(bool enabled);

    // The worker's messages (0x401 to 0x406) and job 1's report.
    void onPrompt(const QString& text);
    void onJobFinished(comm::JobKind kind);
    void onJobFailed(comm::JobKind kind, int errNo, const QString& errorText);
    void onTransferFinished(comm::JobKind kind, const QString& resultText);
    void onNoData(comm::JobKind kind);
    void onInformation(const QString& title, const QString& text);
    /// An error box captioned STR_SYSTEM_ERR; showErrors() shows the texts one a line, or
    /// nothing when there are none.
    void showError(const QString& text);
    void showErrors(const QStringList& errors);

    /// Before the window closes: the open cell editor is committed and, when the list holds
    /// unsaved changes, the user chooses Save, Discard or Cancel. False: the window stays.
    bool confirmClose();
    /// The caption with a leading "*" while the list is modified.
    void updateTitle();
    /// Writes the list (rows 1 to getRecordCount() of the grid's rows) as the PLU copies
    /// into the home folder (FormClose).
    void writePluCopies();
    /// Writes the connection settings and PLU row count back to Config and stores the grid's
    /// column layout, while iap.ini is there (FormDestroy).
    void writeBackSettings();

    app::Workspace& m_workspace;
    app::HomeDatabases& m_dm;
    std::unique_ptr<MainMenus> m_menus;
    QLabel* m_pane1 = nullptr;
    QLabel* m_pane2 = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_msgPanel = nullptr;
    QTimer* m_settleTimer = nullptr;

    PluTableModel* m_model = nullptr;
    PluGridView* m_grid = nullptr;
    PluGridCommands* m_commands = nullptr;
    PluActions* m_pluActions = nullptr;
    TransferProgressDialog* m_progress = nullptr;
    ConnectionDialog* m_commSet = nullptr;
    ScaleListDialog* m_scaleList = nullptr;
    PluFindDialog* m_find = nullptr;
    PluAttributeDialog* m_attribute = nullptr;

    QString m_pluFileName;
    bool m_listLoaded = false;
    bool m_copiesReadable = true;
    bool m_wroteCopies = false;
    bool m_wroteBack = false;
};
