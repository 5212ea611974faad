// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/SettingsTableDialog.h"

#include "core/app/HomeDatabases.h"
#include "core/app/TableSession.h"
#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableColumns.h"
#include "core/tables/TableDescriptions.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/settings/DivisionFlags.h"
#include "gui/settings/PasswordDialog.h"
#include "gui/settings/RightsDialog.h"
#include "gui/tables/SettingsTableModel.h"
#include "gui/tables/SettingsTableView.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using tables::edit::FieldKind;

namespace {

// Auto-default is turned off so that a focused button never becomes the dialog's default and
// catches Enter, which belongs to the grid's editor.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The order matters: buildControls() creates the model and the controls, whose objectNames key the
// translation, and loadRows() then resets that model. The worker is shared with the main window,
// so its job signals reach every open window, and jobEnded() sorts out which ones belong to this
// one.
SettingsTableDialog::SettingsTableDialog(app::Workspace& workspace, TransferProgressDialog& progress,
                                         const SettingsWindowDescription& description, QWidget* parent)
    : QDialog(parent)
    , m_workspace(workspace)
    , m_worker(workspace.worker())
    , m_progress(progress)
    , m_description(description)
    , m_session(std::make_unique<app::TableSession>(workspace))
    , m_cells(std::make_unique<tables::edit::TableCells>(description.table, workspace.settingsTables()))
{
    setObjectName(description.windowName);
    setWindowTitle(description.title);
    buildControls();
    lang::translateFormOrWarn(language(), objectName(), this);
    loadRows();

    connect(&m_worker, &comm::CommThread::jobFinished, this,
            [this](comm::JobKind kind) { jobEnded(kind, true, {}); });
    connect(&m_worker, &comm::CommThread::jobFailed, this,
            [this](comm::JobKind kind, int, const QString& text) { jobEnded(kind, false, text); });
    // An upload's blocks land in the workspace's rows; the grid shows each one at once.
    connect(m_session.get(), &app::TableSession::blockDecoded, this,
            [this](tables::TableKind kind, const tables::TableDecodeResult&) {
                // Only blocks of this window's table reset the grid; blocks of other tables leave
                // it alone.
                if (kind == table())
                    m_model->reload();
            });
}

SettingsTableDialog::~SettingsTableDialog()
{
    // The grid and its model read m_cells, which dies before the QDialog base hides and
    // deletes its children: they go first.
    delete m_grid;
    // The pointers are cleared so that no accessor hands out a deleted object while the base class
    // tears down; the popup pointer is only cleared, never deleted here.
    m_grid = nullptr;
    m_popup = nullptr;
    delete m_model;
    m_model = nullptr;
}

lang::Language& SettingsTableDialog::language()
{
    return m_workspace.databases().language();
}

// A failed ini load and a failed column lookup both end in one shown message, and the lookup's
// error overwrites the load's. The column lookup still runs on an ini that did not load, and the
// table's default columns are used whenever it fails.
void SettingsTableDialog::buildControls()
{
    QString error;
    app::IniFile ini(m_workspace.home().iniPath());
    if (!ini.load())
        error = ini.errorString();
    const codec::Result<QList<tables::SettingsColumn>> found =
        tables::tableColumns(table(), language().db(), language().code(), ini);
    if (!found)
        error = found.error();
    const QList<tables::SettingsColumn> columns = found.valueOr(tables::defaultTableColumns(table()));
    if (!error.isEmpty())
        showError(error);
    // The model must exist before the grid, which is built over it.
    m_model = new SettingsTableModel(*m_cells, columns, this);
    m_grid = new SettingsTableView(*m_model, this);
    m_grid->setObjectName(m_description.gridName);
    m_grid->setPopupMenuNames(m_description.popupName, popupItemNames());
    m_popup = m_grid->popupMenu();
    // The clerk password and rights and the division flags are edited in their dialogs.
    m_grid->setDialogColumns({FieldKind::Password, FieldKind::Purview, FieldKind::Flags});
    connect(m_grid, &SettingsTableView::dialogCellRequested, this, &SettingsTableDialog::openCellDialog);
    // The handler returns true when it has dealt with the double click and false to leave it to
    // the grid. The field of the column just to the left is tested: if the rights field sits at
    // grid column 3, a double click in column 4 opens the preview rights.
    m_grid->setDoubleClickHandler([this](int gridColumn, int gridRow) {
        // The cell right of a clerk rights column opens the preview rights.
        if (table() != tables::TableKind::Clerk || m_model->field(gridColumn - 1) != FieldKind::Purview)
            return false;
        openPreviewRights(gridRow);
        return true;
    });

    // These are the built-in captions; the constructor translates them afterwards by their
    // objectNames.
    m_upload = button(u"BtnUpload"_s, u"上传"_s, this);
    m_download = button(u"BtnDownload"_s, u"下载"_s, this);
    m_ok = button(m_description.okName, u"确定"_s, this);
    m_cancel = button(m_description.cancelName, u"取消"_s, this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_upload);
    buttons->addWidget(m_download);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    // Wide enough for every column at the width the grid gives it (its title, at least 64
    // pixels, plus 20), and for its rows up to twenty (rows are 20 pixels high).
    const QFontMetrics metrics = m_grid->horizontalHeader()->fontMetrics();
    // Column 0 is the corner, so it is measured on its own and the loop starts at 1. For example,
    // two column titles measuring 30 and 100 pixels add 64 + 20 and 100 + 20, that is 204 pixels.
    int width = std::max(metrics.horizontalAdvance(m_model->cornerTitle()), 64) + 2 * m_grid->frameWidth() +
                m_grid->verticalScrollBar()->sizeHint().width() + layout->contentsMargins().left() +
                layout->contentsMargins().right() + 8;
    for (int column = 1; column < m_model->columns().size(); ++column)
        width += std::max(metrics.horizontalAdvance(m_model->columns()[column].title), 64) + 20;
    // The row count is capped at twenty, so 5 rows give 100 pixels of rows and 50 rows give 400;
    // any further rows are reached with the scroll bar.
    const int height = std::min(m_model->rowCount(), 20) * 20 + 2 * m_grid->frameWidth() +
                       m_grid->horizontalHeader()->sizeHint().height() + m_ok->sizeHint().height() +
                       m_grid->horizontalScrollBar()->sizeHint().height() + layout->spacing() +
                       layout->contentsMargins().top() + layout->contentsMargins().bottom();
    // The window is never made narrower than the layout's own size hint.
    resize(std::max(width, sizeHint().width()), height);
    // The clerk window has a fixed size and stays above the main window while it is open.
    if (table() == tables::TableKind::Clerk) {
        // The fixed size is the one just computed, so it must come after resize().
        setFixedSize(size());
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }

    connect(m_upload, &QPushButton::clicked, this, &SettingsTableDialog::upload);
    connect(m_download, &QPushButton::clicked, this, &SettingsTableDialog::download);
    connect(m_ok, &QPushButton::clicked, this, &SettingsTableDialog::saveAndClose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList SettingsTableDialog::popupItemNames()
{
    return {u"PMDelete"_s, u"PMCopy"_s, u"PMCut"_s, u"PMPaste"_s, u"PMFill"_s};
}

void SettingsTableDialog::loadRows()
{
    // A load failure is shown, but the grid is still reset so that it shows whatever rows the
    // workspace now holds.
    const codec::Result<void> loaded = m_session->load(table());
    if (!loaded)
        showError(loaded.error());
    m_model->reload();
}

bool SettingsTableDialog::save()
{
    // The open editor's text is committed first; without this, the value being typed would be left
    // out of the save.
    m_grid->commitEditing();
    const codec::Result<void> saved = m_session->save(table());
    if (!saved) {
        showError(saved.error());
        emit this->saved(false, saved.error());
        return false;
    }
    // LastSavedTable is set only after a successful save, to the number given by the table's
    // description.
    m_workspace.setLastSavedTable(tables::describe(table()).lastSavedTable);
    emit this->saved(true, {});
    return true;
}

bool SettingsTableDialog::saveAndClose()
{
    // Nothing is saved or closed while this window's transfer runs; a failed save leaves the
    // window open.
    if (isBusy() || !save())
        return false;
    accept();
    return true;
}

void SettingsTableDialog::download()
{
    // Both this window's own job and the shared worker are checked, because another window may be
    // using the worker. The rows are saved first, so the image that is sent matches storage.
    if (isBusy() || m_worker.isBusy() || !save())
        return;
    const codec::Result<comm::TransferJob> job = m_session->downloadJob(table());
    if (!job) {
        showError(job.error());
        emit downloadFinished(false, job.error());
        return;
    }
    // The job is marked before the start so that jobEnded() recognises it, and the mark is cleared
    // again if the worker refuses to start.
    m_job = Job::Download;
    if (!m_worker.start(job.value(), m_workspace.resolve())) {
        m_job = Job::None;
        showError(lang::uiText(lang::key::STR_SYSTEM_ERR));
        emit downloadFinished(false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        return;
    }
    // The progress window is closed again by jobEnded() once the worker reports that the job has
    // ended.
    m_progress.execModal(m_session->progressLabel(table(), true));
}

void SettingsTableDialog::upload()
{
    if (isBusy() || m_worker.isBusy())
        return;
    // The scale's rows replace whatever an editor still holds.
    m_grid->cancelEditing();
    m_job = Job::Upload;
    // An upload saves nothing first: the rows it reads replace the ones in the workspace.
    if (!m_worker.start(m_session->uploadJob(table()), m_workspace.resolve())) {
        m_job = Job::None;
        showError(lang::uiText(lang::key::STR_SYSTEM_ERR));
        emit uploadFinished(false, false, lang::uiText(lang::key::STR_SYSTEM_ERR));
        return;
    }
    m_progress.execModal(m_session->progressLabel(table(), false));
}

void SettingsTableDialog::jobEnded(comm::JobKind kind, bool ok, const QString& text)
{
    // The job is captured before it is cleared, because the branches below still need it.
    const Job job = m_job;
    // The worker is shared, so an end counts only when its kind matches what this window started.
    // For example, a download ending while this window uploads is ignored.
    const bool ours = (job == Job::Download && kind == comm::JobKind::Download) ||
                      (job == Job::Upload && kind == comm::JobKind::Upload);
    if (!ours)
        return;
    m_job = Job::None;
    // The progress window is closed only if it is still showing.
    if (m_progress.isVisible())
        m_progress.closeWindow();
    // On success the worker's result text is the message; a failure with no text falls back to the
    // system-error text.
    QString message = ok ? m_worker.resultText() : text;
    if (!ok && message.isEmpty())
        message = lang::uiText(lang::key::STR_SYSTEM_ERR);
    // The job's result itself is shown by the main window's handlers of the worker's messages.
    if (job == Job::Download) {
        emit downloadFinished(ok, message);
        return;
    }
    // The grid is reset whether or not the upload succeeded, since blocks that arrived before a
    // failure are already in the rows.
    m_model->reload();
    const QString decodeError = m_session->uploadError();
    if (ok && !decodeError.isEmpty()) {
        // The transfer went well but a block could not be decoded: only this window knows.
        showError(decodeError);
        emit uploadFinished(false, false, decodeError);
        return;
    }
    // noData reports the session's finding that the scale sent no rows.
    emit uploadFinished(ok, m_session->uploadFoundNoData(), message);
}

// Each dialog's result is written through the model's setCellValue(), so that the grid receives
// the change signals and the edited signal; a cancelled dialog changes nothing.
void SettingsTableDialog::openCellDialog(FieldKind field, int row)
{
    tables::SettingsTables& rows = m_workspace.settingsTables();
    switch (field) {
    case FieldKind::Password: {
        PasswordDialog dialog(&language(), this);
        roundfrmRect(&dialog, this);
        if (dialog.exec() == QDialog::Accepted)
            m_model->setCellValue(field, row, dialog.password());
        break;
    }
    case FieldKind::Purview: {
        // The dialog starts from the clerk's stored rights value and returns it with the checked
        // bits applied.
        PurviewDialog dialog(rows.clerks[row].purview, &language(), this);
        roundfrmRect(&dialog, this);
        if (dialog.exec() == QDialog::Accepted)
            m_model->setCellValue(field, row, QString::number(dialog.purview()));
        break;
    }
    case FieldKind::Flags: {
        // The dialog works on a copy of the division record, and nothing reaches the rows unless
        // OK is pressed.
        tables::DivisionRecord division = rows.divisions[row];
        const auto dialog = makeDivisionFlagsDialog(division, &language(), this);
        roundfrmRect(dialog.get(), this);
        if (dialog->exec() != QDialog::Accepted)
            break;
        applyDivisionFlags(*dialog, division);
        // Decimals have no column: they are stored as they are; the flags through their cell.
        rows.divisions[row].decimals = division.decimals;
        m_model->setCellValue(field, row, QString::number(division.flags));
        break;
    }
    // The other fields have no dialog.
    default:
        break;
    }
}

void SettingsTableDialog::openPreviewRights(int row)
{
    // The item list is read from the ini file each time the dialog opens; if the file does not
    // load, the error is shown and no dialog opens.
    app::IniFile ini(m_workspace.home().iniPath());
    if (!ini.load()) {
        showError(ini.errorString());
        return;
    }
    PreviewRightsDialog dialog(PreviewRightsDialog::previewRightItems(ini),
                               m_workspace.settingsTables().clerks[row].purview, &language(), this);
    roundfrmRect(&dialog, this);
    // The result goes into the same rights cell as the rights dialog, since both edit bits of one
    // rights value.
    if (dialog.exec() == QDialog::Accepted)
        m_model->setCellValue(FieldKind::Purview, row, QString::number(dialog.purview()));
}

void SettingsTableDialog::showError(const QString& text)
{
    // Every error uses the same critical box, with the system-error text as its title.
    Dialogs::message(this, QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR), text);
}

void SettingsTableDialog::closeEvent(QCloseEvent* event)
{
    // A running transfer keeps the window (its rows are the job's).
    if (isBusy()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SettingsTableDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the grid's editor, not to the dialog's buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every other key gets the dialog's usual handling.
    QDialog::keyPressEvent(event);
}
