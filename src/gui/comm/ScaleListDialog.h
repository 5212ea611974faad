// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/ScaleList.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTableView;
class ScaleListModel;

namespace app {
class HomeDatabases;
}

/// The scale-list window (caption "通讯参数设置"): a grid over table CommuParaSet and the
/// buttons to add, edit, delete, enable or disable a scale and to close. In picking mode
/// (used by the connection window) add, edit and delete are hidden and RzBitBtn2 confirms
/// the selected scale. Lives for the whole run; the list is read again at every showing.
class ScaleListDialog : public QDialog
{
    Q_OBJECT

public:
    /// parent is the main window, over which the window is centred.
    ScaleListDialog(app::HomeDatabases& dm, QWidget* parent);
    ~ScaleListDialog() override;

    /// Picking mode: add, edit and delete hidden, RzBitBtn2 shown; off: the opposite.
    void setPickMode(bool pick);
    bool pickMode() const { return m_pickMode; }

    /// showScaleList: the list with add, edit and delete, centred over the main window,
    /// shown modally; returns the dialog result.
    int showList();
    /// Picking: the list in picking mode, centred over the main window, shown modally; the
    /// chosen scale on an OK result with a selected row. Picking mode is off afterwards.
    std::optional<comm::ScaleRow> pickScale();

    /// Reads the list again from the database, keeping the selected scale when it is still there.
    void refresh();
    /// The selected scale, if a row is selected.
    std::optional<comm::ScaleRow> selectedRow() const;
    /// Selects the row of the scale with this Index (none when it is not in the list).
    void selectIndex(int index);

    ScaleListModel& model() { return *m_model; }
    QTableView* grid() const { return m_grid; }
    comm::ScaleList& scaleList() { return m_list; }

public slots:
    /// Add a scale through the detail window.
    void addScale();
    /// Edit the selected scale through the detail window.
    void editScale();
    /// Delete the selected scale after asking STR_ISDELETE_COMMSET.
    void deleteScale();
    /// Close (OK result; while picking, the cancel result: closing chooses nothing).
    void closeList();
    /// Switch IsEnabled of the selected scale.
    void toggleEnabled();
    /// Confirm the selected scale (OK result; picking mode).
    void confirmPick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadTitles();
    void showDatabaseError();

    app::HomeDatabases& m_dm;
    comm::ScaleList m_list;
    ScaleListModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_enable = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_confirm = nullptr;
    bool m_pickMode = false;
};
