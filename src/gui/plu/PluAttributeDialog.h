// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluColumns.h"

#include <QDialog>

class PluGridView;
class QLineEdit;
class QListWidget;

/// The attribute window (PluAttributeDialog, "属性"): the order of the PLU grid's columns and the
/// number of PLU rows (PluNum). Modal; created once. Each time it is shown it lists the
/// grid's titles (with the trailing empty entry) and PluNum, so a cancelled change leaves no
/// trace; OK applies the order and the count to the grid's model.
class PluAttributeDialog : public QDialog
{
    Q_OBJECT

public:
    PluAttributeDialog(PluGridView& view, QWidget* parent = nullptr);

    QListWidget* fieldList() const { return m_lbxField; }
    QLineEdit* pluNumBox() const { return m_edtPluNum; }

public slots:
    /// moveTitleUp / moveTitleDown: move the selected title one place up or down.
    void moveTitleUp();
    void moveTitleDown();
    /// applyAndClose: applyAttributes, then close.
    void applyAndClose();

protected:
    /// FormShow and FormActivate: translates the window and fills the list and the box.
    void showEvent(QShowEvent* event) override;

private:
    /// The column set with its trailing entry, as the list shows it.
    QList<plu::PluColumn> columnSet() const;
    void fill();
    void moveTo(QStringList titles, int selected);

    PluGridView& m_view;
    QListWidget* m_lbxField = nullptr;
    QLineEdit* m_edtPluNum = nullptr;
    /// The entry after the visible columns: empty until a title is moved behind the last
    /// column (it is then not shown but stays in the list).
    plu::PluColumn m_trailing;
};
