// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/ScaleListModel.h"

using namespace Qt::StringLiterals;

ScaleListModel::ScaleListModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

QStringList ScaleListModel::fieldNames()
{
    // The names must stay in the order of the Column enum, one per column before ColumnCount,
    // because headerData takes the fallback title for a section by its position in this list.
    return {u"Index"_s,     u"ConnectionName"_s, u"IPPort"_s,   u"ScaleNo"_s,
            u"IPAddress"_s, u"IsEnabled"_s,      u"IsCurrent"_s};
}

void ScaleListModel::setRows(const QList<comm::ScaleRow>& rows)
{
    // The reset makes attached views drop their selection and read every row again, so a caller
    // that wants to keep the selected scale selects it again afterwards by its Index through
    // rowOfIndex.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ScaleListModel::rowOfIndex(int index) const
{
    // Scans from the first row and returns the first match, so with duplicate Index values the
    // earliest row wins; an empty list gives -1.
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).index == index)
            return r;
    }
    return -1;
}

void ScaleListModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    // Only the horizontal header changes, because the row numbers on the vertical header do not
    // depend on the titles.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ScaleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScaleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScaleListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const comm::ScaleRow& row = m_rows.at(index.row());
    const int column = index.column();
    // IsEnabled and IsCurrent show only as check boxes: for DisplayRole they fall to the default
    // case and give no text.
    if (role == Qt::CheckStateRole) {
        if (column == IsEnabled)
            return row.isEnabled ? Qt::Checked : Qt::Unchecked;
        if (column == IsCurrent)
            return row.isCurrent ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (column == Index || column == ScaleNo)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Index:
        return row.index;
    case ConnectionName:
        return row.connectionName;
    case IPPort:
        return row.ipPort;
    case ScaleNo:
        return row.scaleNo;
    case IPAddress:
        return row.ipAddress;
    default:
        return {};
    }
}

QVariant ScaleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rows.size() ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= ColumnCount)
        return {};
    const QString title = m_titles.value(section);
    // Titles shorter than the column count fall back as well: with 3 titles given, sections 3 to 6
    // show their field names.
    return title.isEmpty() ? fieldNames().at(section) : title;
}
