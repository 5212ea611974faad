// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/edit/CellBlocks.h"
#include "core/tables/edit/TableCells.h"
#include "gui/widgets/GridView.h"

#include <QList>
#include <QPointer>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class SettingsCellDelegate;
class SettingsTableModel;

/// A settings grid (clerks, departments, divisions, promoters, default lists): a table view
/// over SettingsTableModel with the grid's keys, mouse, popup menu, delete history and
/// private clipboard. The window sets its objectName ("DGClerkData", ...).
///
/// A single click selects; typing or a double click edits (SettingsCellDelegate checks each
/// key). A title click selects that column's rows; a row-number click selects the row,
/// Shift+click a range of rows. Delete clears the selection and Ctrl+Z undoes the last
/// clear or typing; Escape closes an open editor without storing it and undoes only an
/// entry of several cells. The popup menu offers delete, copy, cut, paste and fill; copy
/// and cut put the cells on the clipboard in the private format (CellBlockMimeType) beside
/// the plain TAB text, and paste reads the private format only.
///
/// Columns registered with setDialogColumns() are never edited in place: a key or a double
/// click there emits dialogCellRequested() and the window stores the dialog's result with
/// SettingsTableModel::setCellValue().
class SettingsTableView : public GridView
{
    Q_OBJECT

public:
    explicit SettingsTableView(SettingsTableModel& model, QWidget* parent = nullptr);

    SettingsTableModel& settingsModel() const { return m_model; }
    SettingsCellDelegate& cellDelegate() const { return *m_delegate; }

    /// Stores the open editor's text and closes it, so that a save sees what was typed.
    void commitEditing();

    /// The delete history of the grid (100 entries).
    tables::edit::DeleteHistory& history() { return m_history; }

    /// The popup menu: delete, separator, copy, cut, paste, separator, fill.
    QMenu* popupMenu() const { return m_menu; }
    QAction* deleteAction() const { return m_deleteAct; }
    QAction* copyAction() const { return m_copyAct; }
    QAction* cutAction() const { return m_cutAct; }
    QAction* pasteAction() const { return m_pasteAct; }
    QAction* fillAction() const { return m_fillAct; }
    /// The objectNames of the popup menu and of its five items, in the order delete, copy,
    /// cut, paste, fill (the window's names, which key the translations).
    void setPopupMenuNames(const QString& menuName, const QStringList& actionNames);

    /// Columns showing these fields are edited through the window's dialogs.
    void setDialogColumns(const QList<tables::edit::FieldKind>& fields);
    const QList<tables::edit::FieldKind>& dialogColumns() const { return m_dialogFields; }
    /// Asked first on every double click on a data cell (grid column, grid row); returning
    /// true means the window handled it (a dialog of its own) and nothing else happens.
    void setDoubleClickHandler(std::function<bool(int gridColumn, int gridRow)> handler);

public slots:
    /// Records the selection in the history and empties it.
    void deleteSelection();
    /// Fills each column of the selection downwards from its top cell; a column that cannot
    /// start (a promoter ID that is no number) stops the fill with its message.
    void fillSelection();
    /// The selection to the clipboard (private format and plain text).
    void copySelection();
    /// As copySelection(), then the cells are emptied (not recorded in the history).
    void cutSelection();
    /// The private clipboard block into the selection, or from the single selected cell.
    void paste();
    /// Ctrl+Z (escape false) takes any history entry; Escape only one of several cells.
    void undo(bool escape);

signals:
    /// A key was typed into, or a double click hit, a cell of a dialog column; row is the
    /// grid row.
    void dialogCellRequested(tables::edit::FieldKind field, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// A dialog column opens the window's dialog instead of the editor.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    /// The open editor's keys take the grid's command path first (commandKey()).
    bool editorKeyPress(QLineEdit* editor, QKeyEvent* event) override;
    int titleCount() const override;
    /// Column 0's title sizes the row numbers; the others get their title's width plus 20.
    void sizeColumnsFromTitles() override;

private:
    /// The shared key path of the grid and its open editor: the history, Escape, Ctrl+Z and
    /// the clipboard keys. True when the key was used up.
    bool commandKey(QKeyEvent* event, bool inEditor);
    void moveToColumn(const QModelIndex& from, int step);
    bool isDialogColumn(int gridColumn) const;
    /// After copy or cut: copy and cut off, paste on; after a paste the other way round.
    void swapClipboardActions(bool copied);
    void paintCorner(QWidget* corner);

    SettingsTableModel& m_model;
    SettingsCellDelegate* m_delegate = nullptr;
    tables::edit::DeleteHistory m_history;
    QMenu* m_menu = nullptr;
    QAction* m_deleteAct = nullptr;
    QAction* m_copyAct = nullptr;
    QAction* m_cutAct = nullptr;
    QAction* m_pasteAct = nullptr;
    QAction* m_fillAct = nullptr;
    QList<tables::edit::FieldKind> m_dialogFields;
    std::function<bool(int, int)> m_doubleClickHandler;
    QPointer<QWidget> m_corner;
};
