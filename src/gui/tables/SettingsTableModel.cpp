// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tables/SettingsTableModel.h"

#include "core/codec/TextPad.h"

#include <QColor>

#include <algorithm>

using tables::edit::CellBlock;
using tables::edit::FieldKind;
using tables::edit::GridRect;
using tables::edit::RangeTexts;

SettingsTableModel::SettingsTableModel(tables::edit::TableCells& cells, QList<tables::SettingsColumn> columns,
                                       QObject* parent)
    : QAbstractTableModel(parent)
    , m_cells(cells)
    , m_columns(std::move(columns))
{}

void SettingsTableModel::setColumns(QList<tables::SettingsColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

QList<FieldKind> SettingsTableModel::fields() const
{
    return tables::columnFields(m_columns);
}

FieldKind SettingsTableModel::field(int gridColumn) const
{
    // Entry 0 of the columns is the corner, so field columns run from 1 to size - 1; anything else
    // gives None. With four entries, grid columns 1 to 3 are valid.
    return gridColumn >= 1 && gridColumn < m_columns.size() ? m_columns[gridColumn].field : FieldKind::None;
}

int SettingsTableModel::gridColumnOf(FieldKind field) const
{
    for (int c = 1; c < m_columns.size(); ++c) {
        if (m_columns[c].field == field)
            return c;
    }
    // 0 means "not found", since 0 is never a field column.
    return 0;
}

void SettingsTableModel::reload()
{
    // An empty reset is enough: the cells hold the data, and views reread all of it.
    beginResetModel();
    endResetModel();
}

QStringList SettingsTableModel::rowTexts(int first, int last) const
{
    QStringList texts;
    // The texts are row by row, one for each field column, in column order; writeRows() depends on
    // this layout.
    for (int row = first; row <= last; ++row) {
        for (int c = 1; c < m_columns.size(); ++c)
            texts.append(m_cells.cellText(m_columns[c].field, row));
    }
    return texts;
}

void SettingsTableModel::writeRows(int first, int last, const std::function<void()>& write)
{
    // The range is clamped to the rows that exist. If nothing is left, the write still runs, but
    // no change signals are sent.
    first = std::max(first, 1);
    last = std::min(last, lastRow());
    if (first > last) {
        write();
        return;
    }
    const QStringList before = rowTexts(first, last);
    write();
    const QStringList after = rowTexts(first, last);
    const int columns = lastColumn();
    bool changed = false;
    // Only cells whose text really changed send dataChanged. With four columns and first = 3, text
    // i = 5 is model row 2 + 1 = 3, column 1.
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const QModelIndex cell = index(first - 1 + i / columns, i % columns);
        emit dataChanged(cell, cell);
        changed = true;
    }
    // edited is sent once per write, and only if some cell changed.
    if (changed)
        emit edited();
}

bool SettingsTableModel::setCellValue(FieldKind field, int row, const QString& text)
{
    bool stored = false;
    // storeText() is used here, while setData() goes through setEditText(), the path of the
    // in-place editor.
    writeRows(row, row, [&] { stored = m_cells.storeText(field, row, text); });
    return stored;
}

RangeTexts SettingsTableModel::captureRange(const GridRect& rect) const
{
    // saveRange() does not write when it does not clear.
    return tables::edit::saveRange(m_cells, fields(), rect, false);
}

RangeTexts SettingsTableModel::clearRange(const GridRect& rect)
{
    RangeTexts saved;
    // The texts are captured and cleared in one write, so that they can be given back to
    // restoreRange().
    writeRows(rect.top, rect.bottom, [&] { saved = tables::edit::saveRange(m_cells, fields(), rect, true); });
    return saved;
}

void SettingsTableModel::restoreRange(const RangeTexts& saved)
{
    writeRows(saved.rect.top, saved.rect.bottom,
              [&] { tables::edit::restoreRange(m_cells, fields(), saved); });
    // The grid closes its editor before an undo, so no stale editor text follows that the
    // restore mark would have to keep out: the next write-back is the user's.
    m_cells.clearRestoreMarker();
}

plu::FillOutcome SettingsTableModel::fill(const GridRect& rect)
{
    plu::FillOutcome outcome;
    writeRows(rect.top, rect.bottom, [&] {
        // The columns are clamped to the field columns. Each column is filled from its own top
        // cell; a column whose top value cannot start a fill stops the whole loop, and columns
        // filled before it keep their new values and still send their signals.
        for (int c = std::max(rect.left, 1); c <= std::min(rect.right, lastColumn()); ++c) {
            const FieldKind kind = field(c);
            if (kind == FieldKind::None)
                continue;
            // The top cell's value as stored (numbers also when 0) is the source.
            const QString top = m_cells.storedText(kind, rect.top);
            outcome.stop = m_cells.checkFillStart(kind, top);
            if (outcome.stop != plu::FillStop::None)
                break;
            m_cells.fillColumn(kind, rect.top, rect.bottom, top);
        }
    });
    return outcome;
}

CellBlock SettingsTableModel::copyBlock(const GridRect& rect) const
{
    return tables::edit::copyCells(m_cells, fields(), rect);
}

CellBlock SettingsTableModel::cutBlock(const GridRect& rect)
{
    // The block is copied before the range is cleared, so a cut gives back the old texts.
    const CellBlock block = copyBlock(rect);
    clearRange(rect);
    return block;
}

codec::Result<void> SettingsTableModel::pasteBlock(const CellBlock& block, const GridRect& target)
{
    codec::Result<void> pasted = codec::Result<void>::success();
    // The paste's own result is returned, but cells it changed before a failure still send their
    // signals.
    writeRows(target.top, target.bottom,
              [&] { pasted = tables::edit::pasteCells(m_cells, fields(), target, block); });
    return pasted;
}

int SettingsTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : lastRow();
}

int SettingsTableModel::columnCount(const QModelIndex& parent) const
{
    // The max() keeps the count from going negative when there are no field columns.
    return parent.isValid() ? 0 : std::max(lastColumn(), 0);
}

QVariant SettingsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return {};
    // The cells use 1-based rows, and field columns start at 1.
    const int row = index.row() + 1;
    const FieldKind kind = field(index.column() + 1);
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = m_cells.cellText(kind, row);
        // Only the display is masked; the edit role below gives the real text, so the editor opens
        // on the password itself.
        return kind == FieldKind::Password ? codec::passwordMask(text) : text;
    }
    case Qt::EditRole:
        return m_cells.cellText(kind, row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Rows are counted from 1 here, so model rows 0, 2, 4 and so on get the odd-row colour.
        if (row % 2 == 1)
            return QColor::fromRgb(OddRowTextColour);
        return {};
    default:
        return {};
    }
}

bool SettingsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the edit role on a valid index is written, and a column with no field is refused.
    if (role != Qt::EditRole || !index.isValid() || !checkIndex(index))
        return false;
    const int row = index.row() + 1;
    const FieldKind kind = field(index.column() + 1);
    if (kind == FieldKind::None)
        return false;
    bool stored = false;
    writeRows(row, row, [&] { stored = m_cells.setEditText(kind, row, value.toString()); });
    return stored;
}

QVariant SettingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < lastRow() ? QVariant(section + 1) : QVariant();
    return section >= 0 && section < lastColumn() ? QVariant(m_columns[section + 1].title) : QVariant();
}

Qt::ItemFlags SettingsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only columns that have a field can be edited; the others can still be selected.
    if (field(index.column() + 1) != FieldKind::None)
        result |= Qt::ItemIsEditable;
    return result;
}
