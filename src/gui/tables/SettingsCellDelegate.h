// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/edit/TableCells.h"
#include "gui/widgets/GridCellDelegate.h"

class SettingsTableModel;

/// The cells of a settings grid: edited in place with a QLineEdit held to the column's
/// length cap (a password to its 8 characters, shown as '*'). Every character typed into
/// the editor is checked by the core's key rule (TableCells::checkKey) first: a refused key
/// is dropped, a number beyond its limit shows the number-limit message through Dialogs.
/// Left and Right at the ends of the text move to the neighbouring cell
/// (columnStepRequested). The editor's text reaches the table only through the model's
/// setData() when the editor closes.
class SettingsCellDelegate : public GridCellDelegate
{
    Q_OBJECT

public:
    explicit SettingsCellDelegate(SettingsTableModel& model, QObject* parent = nullptr);

    /// What typing key into editor (on the cell index) does, by the core's rule: false when
    /// the key is to be dropped (after the number-limit message where the rule says so).
    bool acceptKey(QLineEdit* editor, const QModelIndex& index, QChar key) const;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    /// Draws the cell: its text 4 pixels in from the right and top edges (insetCellTextRect),
    /// with a black frame round a single selected cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

signals:
    /// Left (step -1) or Right (+1) at the caret's end of the editor's text on index: the
    /// view moves to the neighbouring column and edits it.
    void columnStepRequested(const QModelIndex& index, int step) const;

protected:
    /// Right-aligned, held to the column's length cap; a password shown as '*'.
    void setUpEditor(QLineEdit* editor, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    SettingsTableModel& m_model;
};
