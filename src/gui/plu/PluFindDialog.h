// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class PluGridView;
class QComboBox;
class QLineEdit;
class QPushButton;

/// The find window (PluFindDialog, "查找"): moves the PLU grid to the first PLU whose chosen field
/// equals a value. Not modal; created once and shown any number of times.
class PluFindDialog : public QDialog
{
    Q_OBJECT

public:
    PluFindDialog(PluGridView& view, QWidget* parent = nullptr);

    QComboBox* fieldList() const { return m_cmSearch; }
    QLineEdit* valueBox() const { return m_edtContext; }

public slots:
    /// findFirst: searches from row 1; a match inside the grid selects its whole row,
    /// otherwise STR_NODATA. The window stays open.
    void findFirst();

protected:
    /// FormShow: translates the window and selects item 0 of the field list.
    void showEvent(QShowEvent* event) override;

private:
    PluGridView& m_view;
    QComboBox* m_cmSearch = nullptr;
    QLineEdit* m_edtContext = nullptr;
};
