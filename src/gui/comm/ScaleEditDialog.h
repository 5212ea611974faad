// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/ScaleList.h"

#include <QDialog>

class IpAddressEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lang {
class Language;
}

/// The detail window of one scale (caption "通讯参数明细设置"): name, port (always 5100),
/// scale number, IPv4 address and the enabled mark. Save runs the scale list's checks and
/// closes with the OK result only when they pass; the scale-list window writes the row.
/// Created for each add or edit.
class ScaleEditDialog : public QDialog
{
    Q_OBJECT

public:
    /// list runs the duplicate checks; parent is the window over which it is centred.
    ScaleEditDialog(comm::ScaleList& list, lang::Language& language, QWidget* parent);

    /// Fills the fields from row; row.index becomes m_nIndex (-1 for a new scale).
    void setRow(const comm::ScaleRow& row);
    /// The Index of the row edited (m_nIndex of the old window), -1 for a new one.
    int editedIndex() const { return m_index; }
    /// The row as the fields give it (valid after a successful save): Edit1, Edit2, Edit3,
    /// Edit4 and CheckBox1, with m_nIndex.
    comm::ScaleRow row() const;

public slots:
    /// Save: the checks in order; a failure is shown and the window stays open.
    void saveScale();
    /// Close without saving.
    void closeWithoutSaving();

protected:
    void showEvent(QShowEvent* event) override;

private:
    comm::ScaleList& m_list;
    lang::Language& m_language;
    int m_index = -1;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_portEdit = nullptr;
    QLineEdit* m_scaleNoEdit = nullptr;
    QLineEdit* m_addressText = nullptr;
    IpAddressEdit* m_address = nullptr;
    QCheckBox* m_enabledBox = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
