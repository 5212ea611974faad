// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/TransferJob.h"
#include "core/tables/TableRecords.h"
#include "core/tables/edit/TableCells.h"
#include "gui/settings/SettingsWindows.h"

#include <QDialog>

#include <memory>

class QMenu;
class QPushButton;
class SettingsTableModel;
class SettingsTableView;
class TransferProgressDialog;

namespace app {
class TableSession;
class Workspace;
} // namespace app
namespace comm {
class CommThread;
}
namespace lang {
class Language;
}

/// One settings-table window (clerks, departments, divisions, promoters, a default list): the
/// table's grid with its popup menu, and the buttons Upload, Download, OK and Cancel. It
/// edits the workspace's rows of the table, loaded from storage when the window is created.
///
/// - OK saves the rows (one transaction or one atomic ini save, then the table image), sets
///   LastSavedTable and closes the window; a failure is shown and the window stays.
/// - Cancel closes the window; storage keeps what it had.
/// - Download saves as OK does, then sends the table image with the progress window; the
///   window stays open.
/// - Upload reads the table from the scale into the rows; the grid shows each block as it
///   arrives.
/// The result of a transfer is shown by the main window's handlers of the worker's messages,
/// as for every job; the window reports it in its finished signals.
///
/// The clerk password and rights cells and the division flags cells open their dialogs when
/// a key is typed into them or they are double-clicked; a double click on the cell right of
/// a clerk rights column opens the preview-rights dialog.
class SettingsTableDialog : public QDialog
{
    Q_OBJECT

public:
    /// The window of description.table over the workspace's rows, the worker and progress
    /// window of the main window (parent). Loads the rows and translates the window; a load
    /// failure is shown and the window opens with empty rows.
    SettingsTableDialog(app::Workspace& workspace, TransferProgressDialog& progress,
                        const SettingsWindowDescription& description, QWidget* parent = nullptr);
    ~SettingsTableDialog() override;

    tables::TableKind table() const { return m_description.table; }
    SettingsTableModel* model() const { return m_model; }
    SettingsTableView* grid() const { return m_grid; }
    QMenu* popupMenu() const { return m_popup; }
    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    /// The objectNames of the popup menu's items: delete, copy, cut, paste, fill.
    static QStringList popupItemNames();

    /// Whether a download or upload of this window runs.
    bool isBusy() const { return m_job != Job::None; }

public slots:
    /// OK: saves, then closes the window. False when the rows could not be saved.
    bool saveAndClose();
    /// Download: saves, then sends the table image.
    void download();
    /// Upload: reads the table from the scale.
    void upload();

signals:
    /// The rows were saved (ok) or not, with the reason.
    void saved(bool ok, const QString& error);
    /// The download ended: its result text or why it failed.
    void downloadFinished(bool ok, const QString& message);
    /// The upload ended: its result text or why it failed; noData: the scale sent no rows.
    void uploadFinished(bool ok, bool noData, const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Job
    {
        None,
        Download,
        Upload
    };

    void buildControls();
    void loadRows();
    /// Saves the rows and sets LastSavedTable; a failure is shown. The open editor is
    /// committed first.
    bool save();
    /// The dialog of a clerk password, clerk rights or division flags cell.
    void openCellDialog(tables::edit::FieldKind field, int row);
    /// The preview-rights dialog of a clerk row.
    void openPreviewRights(int row);
    void jobEnded(comm::JobKind kind, bool ok, const QString& text);
    void showError(const QString& text);
    lang::Language& language();

    app::Workspace& m_workspace;
    comm::CommThread& m_worker;
    TransferProgressDialog& m_progress;
    SettingsWindowDescription m_description;
    std::unique_ptr<app::TableSession> m_session;
    std::unique_ptr<tables::edit::TableCells> m_cells;
    SettingsTableModel* m_model = nullptr;
    SettingsTableView* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    Job m_job = Job::None;
};
