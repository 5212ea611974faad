// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/PluActions.h"

#include "core/app/HomeDatabases.h"
#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/comm/EcrHashSize.h"
#include "core/lang/UiText.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/plu/PluTextFile.h"
#include "core/plu/PluUpload.h"
#include "core/plu/actions/PluListRules.h"
#include "core/plu/exchange/ExchangeFormats.h"
#include "core/storage/IniFile.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QThread>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

/// The file name with the dialog's default extension when the user typed none.
QString withExtension(const QString& path, const QString& extension)
{
    // Adds the extension only when the name has none: "prices" becomes "prices.txt", while
    // "prices.csv" is kept as typed.
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + extension : path;
}

/// What a file written off the GUI thread came to, read back on it when the writer ends.
struct WriteOutcome
{
    // Shared through a shared_ptr by the work and done lambdas: the writer thread fills it, and
    // done() reads it on the GUI thread after QThread::finished.
    bool ok = false;
    QString error;
};

} // namespace

// m_dm is declared before m_download, so downloadOptions() can read the databases when the
// download object is built here. m_workerAlive tracks whether the worker still exists when this
// object is destroyed.
PluActions::PluActions(app::Workspace& workspace, PluTableModel& model, TransferProgressDialog& progress,
                       QWidget* window)
    : QObject(window)
    , m_workspace(workspace)
    , m_dm(workspace.databases())
    , m_table(workspace.pluTable())
    , m_model(model)
    , m_worker(workspace.worker())
    , m_jobState(workspace.jobState())
    , m_workerAlive(&workspace.worker())
    , m_progress(progress)
    , m_window(window)
    , m_download(std::make_unique<plu::PluDownload>(workspace.worker(), downloadOptions()))
{
    connect(m_download.get(), &plu::PluDownload::processMessage, this, &PluActions::processMessage);
    // Setting the error on the job state makes downloadEnded() see failureShown and not show the
    // same text a second time.
    connect(m_download.get(), &plu::PluDownload::hashSizeFailed, this, [this](const QString& text) {
        // Shown now; downloadEnded() then knows it was.
        m_jobState.setError(text);
        showError(text);
    });
    connect(m_download.get(), &plu::PluDownload::preparationStarted, this, &PluActions::downloadPreparing);
    connect(m_download.get(), &plu::PluDownload::preparationStep, &m_progress,
            &TransferProgressDialog::showStep);
    connect(m_download.get(), &plu::PluDownload::preparationProgress, &m_progress,
            &TransferProgressDialog::showStepProgress);
    connect(m_download.get(), &plu::PluDownload::jobRunning, this, &PluActions::downloadRunning);
    connect(m_download.get(), &plu::PluDownload::finished, this, &PluActions::downloadEnded);
    // Both worker signals go to jobEnded(), which drops every job except a running table download,
    // because PLU downloads end through m_download's finished signal.
    connect(&m_worker, &comm::CommThread::jobFinished, this,
            [this](comm::JobKind kind) { jobEnded(kind, true, {}); });
    connect(&m_worker, &comm::CommThread::jobFailed, this,
            [this](comm::JobKind kind, int, const QString& text) { jobEnded(kind, false, text); });
}

PluActions::~PluActions()
{
    // A worker destroyed before this object took the dispatcher with it: the upload has
    // nothing left to undo there.
    if (!m_workerAlive)
        (void)m_upload.release();
    // Waits for each Save As or Export writer still running, then deletes its thread. Threads
    // already finished have left m_writers through the finished handler in runOffThread().
    for (const QPointer<QThread>& writer : std::as_const(m_writers)) {
        if (writer) {
            writer->wait();
            delete writer.data();
        }
    }
}

// Helpers ---------------------------------------------------------------------------------

int PluActions::recordCount() const
{
    // The rows an action uses end at the table's record count taken over the grid's pluNum() rows,
    // not at the end of the grid.
    return m_table.getRecordCount(m_model.pluNum());
}

std::vector<plu::PluRecord> PluActions::currentRows() const
{
    // Copied into a vector that a writer thread can own while the user goes on editing the table.
    const auto rows = m_table.plus(recordCount());
    return {rows.begin(), rows.end()};
}

QString PluActions::codePage() const
{
    // The same code page is used for text files, workbooks, downloads and uploads.
    return m_dm.flags().codepage;
}

plu::PluDownloadOptions PluActions::downloadOptions() const
{
    return {m_dm.home().path(), codePage()};
}

void PluActions::listChanged()
{
    // The grid and the stored PluNum setting change only when gridRowsFor() gives a different
    // count. listReplaced is emitted either way, because the rows themselves were replaced.
    const int rows = plu::actions::gridRowsFor(m_model.pluNum(), m_table.getRecordCount());
    if (rows != m_model.pluNum()) {
        m_model.setPluNum(rows);
        m_workspace.settings().PluNum = rows;
    }
    emit listReplaced();
}

bool PluActions::commitEditor()
{
    // With no grid, or a grid already destroyed (a null QPointer), there is no editor to commit
    // and the action goes on.
    return !m_view || m_view->commitEditing();
}

void PluActions::closeProgress()
{
    // A job that fails before its first exchange (a missing file) leaves the window open;
    // once the job has ended nothing is left to wait for or to cancel.
    if (m_progress.isVisible())
        m_progress.closeWindow();
}

void PluActions::setFileName(const QString& path)
{
    // The same path opened twice is appended twice; fileName() reads the last entry.
    m_fileNames.append(path);
    emit fileNameChanged(path);
}

void PluActions::forgetFileNames()
{
    // Nothing is emitted when the list is already empty, so fileNameChanged only reports real
    // changes.
    if (m_fileNames.isEmpty())
        return;
    m_fileNames.clear();
    emit fileNameChanged({});
}

bool PluActions::refuseWhileBusy()
{
    // The worker is checked as well as the job state: it may be running a job that these actions
    // did not start.
    if (!m_jobState.isBusy() && !m_worker.isBusy())
        return false;
    showInfo(lang::uiText(lang::key::STR_DOING));
    return true;
}

void PluActions::showError(const QString& text)
{
    Dialogs::message(m_window, QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR), text);
}

void PluActions::showInfo(const QString& text)
{
    Dialogs::message(m_window, QMessageBox::Information, lang::uiText(lang::key::STR_SYSTEM_MSG), text);
}

QString PluActions::dialogFolder() const
{
    const QString newest = fileName();
    // Dialogs start in the folder of the newest text file, or in the home folder when no file was
    // opened or saved.
    return newest.isEmpty() ? m_dm.home().path() : QFileInfo(newest).absolutePath();
}

// Files and database ----------------------------------------------------------------------

void PluActions::open()
{
    if (!commitEditor())
        return;
    const QString path =
        Dialogs::openFileName(m_window, QString(), dialogFolder(), u"txt files (*.txt);;All Files (*.*)"_s);
    if (path.isEmpty())
        return;
    // The file is decoded with the home's code page. On failure the list is left untouched, and
    // the report is cut to MaxReportLines lines.
    const plu::PluImport read = plu::PluTextFile().read(path, {codePage()});
    if (!read.ok()) {
        showError(plu::actions::reportText(read.errors, MaxReportLines));
        return;
    }
    // The path is recorded only after a successful read, so a failed Open does not change where
    // the next dialog starts.
    setFileName(path);
    m_model.applyTextFileRows(read.rows);
    listChanged();
}

bool PluActions::save()
{
    if (!commitEditor())
        return false;
    plu::PluStore store(m_dm.mainConnection());
    // Stores the rows under the current scale number. A failure shows the store's own error text
    // after STR_SAVE_FAIL.
    if (!store.save(m_workspace.settings().scale_NO, m_table.plus(recordCount()))) {
        showError(lang::uiText(lang::key::STR_SAVE_FAIL) + u'\n' + store.errorString());
        emit saved(false);
        return false;
    }
    // The modified flag is cleared only after the rows were stored.
    m_model.setModified(false);
    emit saved(true);
    return true;
}

void PluActions::saveAs()
{
    if (!commitEditor())
        return;
    const QString chosen =
        Dialogs::saveFileName(m_window, QString(), dialogFolder(), u"txt file (*.txt);;All Files (*.*)"_s);
    if (chosen.isEmpty())
        return;
    const QString path = withExtension(chosen, u"txt"_s);
    // The name is recorded before the file is written, so it stays recorded even when the write
    // fails later.
    setFileName(path);

    // The rows are taken now, on this thread: the user may go on editing while the file is written.
    auto outcome = std::make_shared<WriteOutcome>();
    // The lambda captures copies and not this, so the writer thread never reads the model, the
    // table or any member.
    const auto work = [rows = currentRows(), path, codePage = codePage(), outcome] {
        const codec::Result<void> written = plu::PluTextFile().write(path, rows, {codePage});
        outcome->ok = written.ok();
        outcome->error = written.error();
    };
    // Runs on the GUI thread once the writer has ended, so it may show message boxes and emit
    // signals.
    const auto done = [this, path, outcome] {
        if (!outcome->ok)
            showError(lang::uiText(lang::key::STR_SAVE_FAIL) + u'\n' + outcome->error);
        emit saveAsFinished(outcome->ok, path);
    };
    // When no thread could be started nothing was written, and the failure is reported at once.
    if (!runOffThread(work, done)) {
        showError(lang::uiText(lang::key::STR_SAVE_ERR));
        emit saveAsFinished(false, path);
    }
}

void PluActions::refresh()
{
    if (!commitEditor())
        return;
    plu::PluStore store(m_dm.mainConnection());
    // Loads the current scale's rows; an empty result means a database error, reported with the
    // store's error string.
    const auto rows = store.load(m_workspace.settings().scale_NO);
    if (!rows) {
        // The list stays as it is: emptying it first would lose it on a database error.
        showError(store.errorString());
        return;
    }
    m_model.replaceRows(*rows);
    listChanged();
    // The list is what Save would store: nothing is left to save.
    m_model.setModified(false);
    // Warnings do not stop the refresh: they are shown after the list was already replaced.
    if (!store.warnings().isEmpty())
        Dialogs::message(m_window, QMessageBox::Warning, lang::uiText(lang::key::STR_SYSTEM_MSG),
                         plu::actions::reportText(store.warnings(), MaxReportLines));
}

void PluActions::rebuild()
{
    if (!commitEditor())
        return;
    QInputDialog dialog(m_window);
    dialog.setObjectName(u"InputPluCount"_s);
    dialog.setWindowTitle(lang::uiText(lang::key::STR_SYSTEM_MSG));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(plu::MinSampleCount, plu::MaxSampleCount);
    // The start value is clamped into the dialog's range, so a grid larger than MaxSampleCount
    // starts the box at MaxSampleCount.
    dialog.setIntValue(qBound(plu::MinSampleCount, m_model.pluNum(), plu::MaxSampleCount));
    dialog.setLabelText(lang::uiText(lang::key::STR_RECREATE) + u'\n' +
                        lang::uiText(lang::key::STR_PLUCOUNT));
    dialog.adjustSize();
    roundfrmRect(&dialog, m_window);
    if (dialog.exec() != QDialog::Accepted) {
        // After Cancel the grid's viewport is repainted, and the list is left unchanged.
        if (m_view)
            m_view->viewport()->update();
        return;
    }
    m_model.rebuildSamples(dialog.intValue());
    listChanged();
}

// Spreadsheets ----------------------------------------------------------------------------

void PluActions::importExcel()
{
    if (!commitEditor())
        return;
    const QString path =
        Dialogs::openFileName(m_window, QString(), dialogFolder(), u"Excel (*.xlsx);;All Files (*.*)"_s);
    if (path.isEmpty())
        return;
    const plu::exchange::GridSheetLayout layout{m_model.columns(), m_model.cellFormat().isDotHave};
    // The workbook is read against up to MaxPluCount of the current rows, laid out by the grid's
    // columns and cell format.
    const plu::PluImport read = plu::actions::readPluWorkbook(path, layout, m_table.plus(plu::MaxPluCount));
    if (!read.ok()) {
        showError(plu::actions::reportText(read.errors, MaxReportLines));
        return;
    }
    // A workbook that yields no rows leaves the list and the grid as they are.
    if (read.rows.isEmpty())
        return;
    m_model.applySheetRows(read.rows);
    listChanged();
}

void PluActions::exportExcel()
{
    if (!commitEditor())
        return;
    const QString chosen = Dialogs::saveFileName(m_window, QString(), dialogFolder(), u"Excel (*.xlsx)"_s);
    if (chosen.isEmpty())
        return;
    // Unlike withExtension(), any suffix other than xlsx (case ignored) gets ".xlsx" added:
    // "List.XLSX" is kept, while "List.xls" becomes "List.xls.xlsx".
    const QString path = QFileInfo(chosen).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) == 0
                             ? chosen
                             : chosen + u".xlsx"_s;
    // A workbook of 65535 PLUs takes seconds: it is written off this thread from the rows
    // taken now, while the user may go on editing.
    auto outcome = std::make_shared<WriteOutcome>();
    const plu::exchange::GridSheetLayout layout{m_model.columns(), m_model.cellFormat().isDotHave};
    const auto work = [rows = currentRows(), layout, path, codePage = codePage(), outcome] {
        const codec::Result<void> written =
            plu::exchange::XlsxPluFormat(layout).write(path, rows, {codePage});
        outcome->ok = written.ok();
        outcome->error = written.error();
    };
    const auto done = [this, path, outcome] {
        if (!outcome->ok) {
            showError(outcome->error);
            emit exportFinished(false, path);
            return;
        }
        emit exportFinished(true, path);
        // Offered, not forced: the file is the result, the spreadsheet program a convenience.
        const auto answer =
            Dialogs::message(m_window, QMessageBox::Information, lang::uiText(lang::key::STR_SYSTEM_MSG),
                             lang::uiText(lang::key::STR_SAVE_OK) + u'\n' + QDir::toNativeSeparators(path),
                             QMessageBox::Open | QMessageBox::Close, QMessageBox::Open);
        // When the desktop cannot open the file, the error box shows its path.
        if (answer == QMessageBox::Open && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            showError(QDir::toNativeSeparators(path));
    };
    if (!runOffThread(work, done)) {
        showError(lang::uiText(lang::key::STR_SAVE_ERR));
        emit exportFinished(false, path);
    }
}

bool PluActions::runOffThread(std::function<void()> work, std::function<void()> done)
{
    // QThread::create() wraps the callable. The thread has no parent, so this function, the
    // finished handler or the destructor must delete it.
    QThread* thread = QThread::create(std::move(work));
    // The receiver is this, which lives on the GUI thread, so the handler runs there: it drops the
    // thread from m_writers, schedules its deletion and then runs done().
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)] {
        m_writers.removeAll(thread);
        thread->deleteLater();
        done();
    });
    // Added before start() so that the destructor waits for it even if this object dies right
    // after.
    m_writers.append(thread);
    thread->start();
    // A thread that neither runs nor has finished never started. One that finished at once counts
    // as started, and its done() still runs.
    if (!thread->isRunning() && !thread->isFinished()) {
        m_writers.removeAll(thread);
        delete thread;
        return false;
    }
    return true;
}

// Transfers -------------------------------------------------------------------------------

void PluActions::download()
{
    // A busy worker is refused before the editor is committed, so a refused download leaves the
    // editor open.
    if (refuseWhileBusy() || !commitEditor())
        return;
    emit statusText(u"Ready Download Plu Data, Please Wait!"_s);
    const std::vector<plu::PluRecord> rows = currentRows();
    const plu::PluDownloadPlan plan = plu::checkPluDownload(rows, downloadOptions());
    // Every early stop clears the status text and reports a failed download with the reason, or an
    // empty reason when the user cancelled.
    const auto stop = [this](const QString& why) {
        emit statusText({});
        emit downloadFinished(false, why);
    };
    if (plan.notUnique) {
        // The whole report is in CheckPluUnique.txt; the box shows its beginning.
        const QString file =
            QDir::toNativeSeparators(QDir(m_dm.home().path()).filePath(u"CheckPluUnique.txt"_s));
        Dialogs::message(m_window, QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_MSG),
                         plu::actions::reportText(plan.errors, MaxReportLines, file));
        // The signal carries every error, while the message box shows at most MaxReportLines of
        // them.
        stop(plan.errors.join(u'\n'));
        return;
    }
    if (!plan.ok()) {
        showError(plu::actions::reportText(plan.errors, MaxReportLines));
        stop(plan.errors.join(u'\n'));
        return;
    }
    // Warnings let the user go on with OK; Cancel stops before any job state is set.
    if (!plan.warnings.isEmpty() &&
        Dialogs::message(m_window, QMessageBox::Warning, lang::uiText(lang::key::STR_SYSTEM_MSG),
                         plu::actions::reportText(plan.warnings, MaxReportLines),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok) {
        stop({});
        return;
    }
    // With no PLU to send the download only erases, which the user must confirm.
    if (plan.eraseOnly() &&
        Dialogs::message(m_window, QMessageBox::Question, lang::uiText(lang::key::STR_SYSTEM_MSG),
                         lang::uiText(lang::key::STR_ERASE_ALL), QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Ok) != QMessageBox::Ok) {
        stop({});
        return;
    }
    // The job state begins before the download starts, so isBusy() is already true while the
    // images are built.
    m_jobState.begin(plan.eraseOnly() ? app::JobAction::PluErase : app::JobAction::PluDownload);
    if (!m_download->startChecked(rows, plan, m_workspace.resolve())) {
        // end() with both flags false: a failed start that nobody cancelled.
        m_jobState.end(false, false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        showError(lang::uiText(lang::key::STR_SYSTEM_ERR));
        stop(lang::uiText(lang::key::STR_SYSTEM_ERR));
    }
}

void PluActions::downloadPreparing()
{
    // The window's Cancel sets the worker's CommCancel, which stops the preparation; the
    // window stays open into the job, which then takes over its texts.
    m_progress.execModal(lang::uiText(lang::key::STR_PREPARE_DATA));
}

void PluActions::downloadRunning()
{
    // Marks the phase Running; downloadEnded() uses it to tell a job that ran from one that
    // stopped during preparation.
    m_jobState.setRunning();
    if (m_jobState.action() == app::JobAction::PluErase)
        emit statusText({});
    // Opens the progress window when no preparation step opened it before the job.
    if (!m_progress.isVisible())
        m_progress.execModal(lang::uiText(lang::key::STR_PREPARE_DATA));
}

void PluActions::downloadEnded(bool ok, const QString& text)
{
    const bool erase = m_jobState.action() == app::JobAction::PluErase;
    const bool ran = m_jobState.phase() == app::JobPhase::Running;
    // A failure of the hash-size wait was shown when it came.
    const bool failureShown = !m_jobState.errorText().isEmpty();
    const bool cancelledWhilePreparing = !ran && m_download->plan().cancelled;
    QString message = text;
    if (ran && !ok && message.isEmpty())
        message = lang::uiText(lang::key::STR_SYSTEM_ERR);
    // The job counts as cancelled when the preparation was cancelled, or when a job that ran
    // failed after the worker was asked to cancel.
    m_jobState.end(ok, cancelledWhilePreparing || (ran && !ok && m_worker.cancelRequested()), message);
    // A cancelled preparation returns early, leaving the STR_USER_CANCEL status in place; every
    // other path clears the status below.
    if (ran) {
        closeProgress();
        if (ok && erase) {
            // The scale holds no PLU now; neither does the list.
            if (m_view)
                m_view->cancelEditing();
            m_model.clearList();
            listChanged();
        }
        // The result itself is shown by the main window's handlers of the worker's messages.
    } else if (cancelledWhilePreparing) {
        // Cancelled while the images were built: nothing was sent.
        closeProgress();
        emit statusText(lang::uiText(lang::key::STR_USER_CANCEL));
        emit downloadFinished(ok, message);
        return;
    } else if (!m_download->plan().ok()) {
        // The checks' findings, or the error text of the image that could not be built.
        closeProgress();
        showError(plu::actions::reportText(m_download->plan().errors, MaxReportLines));
    } else if (!failureShown) {
        closeProgress();
        showError(message);
    }
    emit statusText({});
    emit downloadFinished(ok, message);
}

void PluActions::exportFromIniFiles()
{
    if (refuseWhileBusy())
        return;
    // The table download is driven by iap.ini in the home folder. A load failure shows the file's
    // error and starts nothing.
    app::IniFile ini(m_dm.home().iniPath());
    if (!ini.load()) {
        showError(ini.errorString());
        return;
    }
    QStringList errors;
    // Problems found while building the job come back in errors; any of them stops the action
    // before a job begins.
    const comm::TransferJob job = plu::actions::iniTableDownloadJob(ini, m_dm.home().path(), &errors);
    if (!errors.isEmpty()) {
        showError(plu::actions::reportText(errors, MaxReportLines));
        return;
    }
    if (job.tables.isEmpty()) {
        showError(lang::uiText(lang::key::STR_NODATA));
        return;
    }
    // Same order as download(): the state begins first and ends with STR_SYSTEM_ERR if the worker
    // refuses the job.
    m_jobState.begin(app::JobAction::TableDownload);
    if (!m_worker.start(job, m_workspace.resolve())) {
        m_jobState.end(false, false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        showError(lang::uiText(lang::key::STR_SYSTEM_ERR));
        emit tableDownloadFinished(false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        return;
    }
    m_jobState.setRunning();
    m_progress.execModal(lang::uiText(lang::key::STR_PREPARE_DATA));
}

void PluActions::jobEnded(comm::JobKind kind, bool ok, const QString& text)
{
    // PLU downloads and erases end through downloadEnded().
    if (!m_jobState.isRunning(app::JobAction::TableDownload) || kind != m_jobState.kind())
        return;
    // On success the message is the worker's result text; on failure it is the worker's text, or
    // STR_SYSTEM_ERR when that is empty.
    QString message = ok ? m_worker.resultText() : text;
    if (!ok && message.isEmpty())
        message = lang::uiText(lang::key::STR_SYSTEM_ERR);
    m_jobState.end(ok, !ok && m_worker.cancelRequested(), message);
    closeProgress();
    // The result itself is shown by the main window's handlers of the worker's messages.
    emit statusText({});
    emit tableDownloadFinished(ok, message);
}

void PluActions::upload()
{
    if (refuseWhileBusy() || !commitEditor())
        return;
    // The old upload is destroyed before its table copy is replaced, because it holds a reference
    // to *m_uploadTable.
    m_upload.reset();
    // The upload decodes into this copy, so the list stays intact if the upload fails or is
    // cancelled.
    m_uploadTable = std::make_unique<plu::PluTable>(m_table);
    m_upload = std::make_unique<plu::PluUpload>(m_worker, *m_uploadTable, codePage());
    connect(m_upload.get(), &plu::PluUpload::finished, this, &PluActions::uploadEnded);
    m_jobState.begin(app::JobAction::PluUpload);
    if (!m_upload->start(m_workspace.resolve())) {
        m_jobState.end(false, false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        showError(lang::uiText(lang::key::STR_SYSTEM_ERR));
        emit uploadFinished(false, false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        return;
    }
    m_jobState.setRunning();
    m_progress.execModal(lang::uiText(lang::key::STR_UPLOAD_PLU));
}

void PluActions::uploadEnded(bool ok, bool noData, const QString& message)
{
    // A finished signal that comes when no upload is in progress is ignored.
    if (!m_jobState.isBusyWith(app::JobAction::PluUpload))
        return;
    m_jobState.end(ok, !ok && m_worker.cancelRequested(), message);
    closeProgress();
    // The main window's handlers of the worker's messages show the job's result (STR_UP_OK,
    // STR_ERR_NOPLU or the failure). A failed or cancelled upload leaves the list as it was.
    if (ok && !noData) {
        // The scale's list replaces whatever an editor still holds.
        if (m_view)
            m_view->cancelEditing();
        // The decoded copy replaces the list only on success with data.
        m_model.replaceTable(*m_uploadTable);
        listChanged();
    } else if (!ok && m_worker.errNo() == 0) {
        // The transfer went well but a block could not be decoded: only this class knows.
        showError(message);
    }
    emit uploadFinished(ok, noData, message);
}
