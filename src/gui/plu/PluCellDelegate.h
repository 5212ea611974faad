// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/edit/PluEditRules.h"
#include "gui/widgets/GridCellDelegate.h"

#include <QPointer>

class PluTableModel;

/// The PLU grid's cells: draws them (the model's row colours, a black frame around a
/// single selected cell; GridCellDelegate) and edits them in place with a QLineEdit limited
/// to the field's width. The editor's text goes to the model (PluTableModel) as it changes (TypingRole)
/// and when the editor closes (setModelData(), Qt::EditRole); the model's store rule
/// decides what is kept. The grid's keyboard rules are not here: the view watches the
/// editor's keys itself.
class PluCellDelegate : public GridCellDelegate
{
    Q_OBJECT

public:
    /// Edits the cells of model.
    explicit PluCellDelegate(PluTableModel& model, QObject* parent = nullptr);

    /// A popup that takes the focus from the editor without closing it (the name list).
    void setCompanion(QWidget* companion) { m_companion = companion; }

    /// Stores the closing editor's text through model->setData(); a refusal is reported by
    /// storeRefused().
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    /// createEditor() made editor for index, before it shows or takes a key.
    void editorCreated(QLineEdit* editor, const QModelIndex& index) const;
    /// The model refused the closing editor's text of cell (a duplicate name, a text that
    /// is no value); the field kept its value.
    void storeRefused(const QModelIndex& cell, const plu::edit::StoreResult& result) const;

protected:
    /// The field's length and input methods; the editor's typing goes to the model as it
    /// changes (TypingRole); editorCreated() tells the view.
    void setUpEditor(QLineEdit* editor, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    PluTableModel& m_model;
    QPointer<QWidget> m_companion;
};
