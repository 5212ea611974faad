// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluTableModel.h"

#include "core/plu/commands/GridRows.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

PluTableModel::PluTableModel(plu::PluTable& table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{}

void PluTableModel::setColumns(const QList<plu::PluColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

plu::FieldCode PluTableModel::fieldCode(int gridColumn) const
{
    if (gridColumn < 1 || gridColumn > m_columns.size())
        return plu::FieldCode::None;
    return m_columns[gridColumn - 1].code;
}

void PluTableModel::setPluNum(int pluNum)
{
    pluNum = std::clamp(pluNum, 0, plu::MaxPluCount);
    if (pluNum == m_pluNum)
        return;
    const bool dropped = pluNum < m_pluNum && plu::ClearRowsPastList(m_table, pluNum);
    beginResetModel();
    m_pluNum = pluNum;
    endResetModel();
    if (dropped)
        setModified(true);
}

void PluTableModel::setCellFormat(plu::CellFormat format)
{
    if (format.isDotHave == m_format.isDotHave)
        return;
    m_format = format;
    repaintAll();
}

void PluTableModel::setRightToLeft(bool rightToLeft)
{
    if (rightToLeft == m_rightToLeft)
        return;
    m_rightToLeft = rightToLeft;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
    emit rightToLeftChanged(rightToLeft);
}

void PluTableModel::recordsChanged(int firstGridRow, int lastGridRow)
{
    const int first = std::max(firstGridRow, 1) - 1;
    const int last = std::min(lastGridRow, m_pluNum) - 1;
    setModified(true);
    if (first > last || m_columns.isEmpty())
        return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void PluTableModel::reloadAll()
{
    setModified(true);
    repaintAll();
}

void PluTableModel::repaintAll()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void PluTableModel::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

QString PluTableModel::cellString(int gridColumn, int gridRow) const
{
    if (gridColumn >= 1 && gridColumn <= m_columns.size()) {
        if (gridRow == 0)
            return m_columns[gridColumn - 1].title;
        if (gridRow < plu::PluTableSize)
            return plu::GetCellValue(m_table[gridRow], m_columns[gridColumn - 1].code, m_format);
    }
    if (gridRow > 0)
        return QString::number(gridRow);
    return {};
}

int PluTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_pluNum;
}

int PluTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PluTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return {};
    const int gridRow = index.row() + 1;
    const int gridColumn = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return cellString(gridColumn, gridRow);
    case Qt::EditRole:
        return cellString(gridColumn, gridRow).trimmed();
    case Qt::TextAlignmentRole: {
        // Absolute: prices and stocks stay on the right in a right-to-left layout, and the
        // other cells move to the right there.
        const bool right = plu::isRightAligned(fieldCode(gridColumn)) || m_rightToLeft;
        return QVariant::fromValue(
            Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter));
    }
    case Qt::BackgroundRole:
        return QBrush(gridRow % 2 == 1 ? QColor(0xE8, 0xF1, 0xC0) : QColor(Qt::white));
    default:
        return {};
    }
}

QVariant PluTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
    } else {
        if (section >= m_pluNum)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(section + 1);
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags PluTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const plu::FieldCode code = fieldCode(index.column() + 1);
    if (code != plu::FieldCode::Flags && code != plu::FieldCode::ImagePath && code != plu::FieldCode::None)
        flags |= Qt::ItemIsEditable;
    return flags;
}
