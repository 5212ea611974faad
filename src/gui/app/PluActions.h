// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/JobState.h"
#include "core/plu/PluDownload.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TransferProgressDialog;
class PluGridView;
class PluTableModel;
class QThread;
class QWidget;

namespace app {
class HomeDatabases;
class Workspace;
} // namespace app
namespace comm {
class CommThread;
class EcrHashSize;
} // namespace comm
namespace plu {
class PluTable;
class PluUpload;
} // namespace plu

/// The main window's PLU actions over the core: the PLU text file (Open, Save As), table
/// PLU of the current scale (Save, Refresh), the sample PLUs (AddAct, F3), .xlsx import and
/// export, and the PLU download and upload with the progress window. Every rule lives in
/// the core (plu/, plu/exchange/, plu/actions/); this class asks, shows and sequences.
/// Message boxes and file dialogs go through Dialogs. The result of a job (STR_DL_OK,
/// STR_UP_OK, STR_ERR_NOPLU, a failure text) is shown by the main window's handlers of the
/// worker's messages, as for every job; these actions report it in their finished signals.
///
/// The rows an action works on are PLU rows 1 to getRecordCount() of the grid's rows
/// (PluNum). When an action brings more rows than the grid shows, the grid grows to show
/// them all (and PluNum with it).
class PluActions : public QObject
{
    Q_OBJECT

public:
    /// The list, the worker, the databases and the link of each job (resolve()) are the
    /// workspace's. window owns the dialogs and message boxes.
    PluActions(app::Workspace& workspace, PluTableModel& model, TransferProgressDialog& progress,
               QWidget* window);
    /// Waits for a Save As still writing its file.
    ~PluActions() override;

    /// The grid: an open cell editor is committed before an action reads or replaces the list.
    void setGridView(PluGridView* view) { m_view = view; }

    /// PluFileNames: the PLU text files opened or saved since start (or since New), newest last.
    const QStringList& fileNames() const { return m_fileNames; }
    /// The newest of them, empty when none.
    QString fileName() const { return m_fileNames.isEmpty() ? QString() : m_fileNames.last(); }

    /// Whether a download, upload or table download of these actions is running (from the
    /// hash-size request to the end of the job).
    bool isBusy() const { return m_jobState.isBusy(); }

    /// The hash-size request used by download() (tests shorten its wait).
    comm::EcrHashSize& hashSize() { return m_download->hashSize(); }
    /// The PLU download operation behind download() (tests follow its preparation).
    plu::PluDownload& pluDownload() { return *m_download; }

    /// The most lines of a report shown in one message box; the rest are left out.
    static constexpr int MaxReportLines = 40;

public slots:
    /// OpenActExecute: reads a PLU text file chosen by the user into the list.
    void open();
    /// SaveActExecute: stores the list as the current scale's rows of table PLU; the list is
    /// then no longer modified. Returns whether the rows were stored.
    bool save();
    /// SaveAsActExecute: writes the list to a PLU text file chosen by the user; a snapshot of
    /// the rows is written on a thread of its own, saveAsFinished() reports the result.
    void saveAs();
    /// RefreshActExecute: the list becomes the current scale's rows of table PLU.
    void refresh();
    /// AddActExecute (F3, popup ReCreatePlu): asks for a count and rebuilds the sample PLUs.
    void rebuild();
    /// Import From Excel: reads an .xlsx workbook chosen by the user in the grid's layout.
    void importExcel();
    /// Export To Excel: writes the list to an .xlsx workbook named by the user on a thread of
    /// its own (a snapshot of the rows), then offers to open it with the desktop's default
    /// application; exportFinished() reports the result.
    void exportExcel();
    /// DownloadActExecute: the whole PLU download of the grid's rows, or with no PLU the
    /// question whether to erase the scale's PLUs. The images are built off this thread with
    /// their texts on the progress window, whose Cancel then sends nothing.
    void download();
    /// UploadActExecute: reads the scale's PLU table and stock into the list.
    void upload();
    /// BtnExportClick (the hidden Export button): downloads the table files that section
    /// DATA of iap.ini lists.
    void exportFromIniFiles();
    /// New: PluFileNames is emptied.
    void forgetFileNames();

signals:
    /// The newest PLU text file changed (empty: none).
    void fileNameChanged(const QString& fileName);
    /// showProcessMessage: the centred wait message; empty hides it.
    void processMessage(const QString& text);
    /// A text for the first status-bar pane (empty clears it).
    void statusText(const QString& text);
    /// The list was replaced or grown by an action (the grid is already reloaded).
    void listReplaced();
    /// Save: the rows were stored in table PLU (ok) or not.
    void saved(bool ok);
    /// Save As ended: ok when path was written; then the main window disables Save.
    void saveAsFinished(bool ok, const QString& path);
    /// The PLU download (or erase) ended: its result text or why it failed or stopped.
    void downloadFinished(bool ok, const QString& message);
    /// Export To Excel ended: ok when path was written.
    void exportFinished(bool ok, const QString& path);
    /// The PLU upload ended; noData: the scale holds no PLU (the list is unchanged).
    void uploadFinished(bool ok, bool noData, const QString& message);
    /// The table download of iap.ini's DATA section ended.
    void tableDownloadFinished(bool ok, const QString& message);

private:
    /// Rows 1 to getRecordCount() of the grid's rows.
    std::vector<plu::PluRecord> currentRows() const;
    int recordCount() const;
    QString codePage() const;
    plu::PluDownloadOptions downloadOptions() const;
    /// The model's writer replaced the list: the grid grows to show every row.
    void listChanged();
    /// Commits the grid's open cell editor; false (its message shown) when the typed value
    /// is refused: the action stops.
    bool commitEditor();
    /// The job has ended: the progress window closes if the job left it open.
    void closeProgress();
    void setFileName(const QString& path);
    /// Where the file dialogs start: the newest file's folder, else the home folder.
    QString dialogFolder() const;
    /// A busy worker: says so and returns true.
    bool refuseWhileBusy();

    void showError(const QString& text);
    void showInfo(const QString& text);

    /// Runs work on a thread of its own and then done on this thread; the destructor waits
    /// for work still running. False (nothing runs) when the thread cannot start.
    bool runOffThread(std::function<void()> work, std::function<void()> done);

    /// The images of a PLU download are being built: the progress window shows it.
    void downloadPreparing();
    /// Job 3 of a PLU download or erase runs: the progress window shows it.
    void downloadRunning();
    /// The PLU download or erase ended: before its job a failure is shown here, after it the
    /// main window's handlers of the worker's messages show the result.
    void downloadEnded(bool ok, const QString& message);
    void jobEnded(comm::JobKind kind, bool ok, const QString& text);
    void uploadEnded(bool ok, bool noData, const QString& message);

    app::Workspace& m_workspace;
    app::HomeDatabases& m_dm;
    plu::PluTable& m_table;
    PluTableModel& m_model;
    comm::CommThread& m_worker;
    /// The workspace's state of the running job, which these actions keep.
    app::JobState& m_jobState;
    QPointer<comm::CommThread> m_workerAlive;
    TransferProgressDialog& m_progress;
    QWidget* m_window;
    QPointer<PluGridView> m_view;

    QStringList m_fileNames;
    /// The whole PLU download; it copies the rows when it starts.
    std::unique_ptr<plu::PluDownload> m_download;
    /// The upload decodes into a copy of the list, which replaces the list on success.
    std::unique_ptr<plu::PluTable> m_uploadTable;
    std::unique_ptr<plu::PluUpload> m_upload;
    QList<QPointer<QThread>> m_writers;
};
