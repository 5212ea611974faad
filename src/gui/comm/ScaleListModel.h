// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/ScaleList.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace lang {
class Language;
}

/// The rows of the scale list as the scale-list window's grid shows them: one column per
/// field of table CommuParaSet ("select * from CommuParaSet"), titled from the language
/// rows "setcom_Form.RzDBGrid1.<field>". Read-only; never creates widgets.
class ScaleListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// The columns, named as the fields of table CommuParaSet.
    enum Column
    {
        Index,
        ConnectionName,
        IPPort,
        ScaleNo,
        IPAddress,
        IsEnabled,
        IsCurrent,
        ColumnCount
    };

    explicit ScaleListModel(QObject* parent = nullptr);

    /// The field names, in column order.
    static QStringList fieldNames();

    /// Replaces every row (a reset).
    void setRows(const QList<comm::ScaleRow>& rows);
    const QList<comm::ScaleRow>& rows() const { return m_rows; }
    /// The row shown at model row r.
    const comm::ScaleRow& scale(int r) const { return m_rows.at(r); }
    /// The model row of the scale with this Index, or -1.
    int rowOfIndex(int index) const;

    /// Sets the column titles (an empty title shows the field name).
    void setTitles(const QStringList& titles);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<comm::ScaleRow> m_rows;
    QStringList m_titles;
};
