// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluTableModel.h"

#include "core/plu/PluSamples.h"
#include "core/plu/actions/PluListRules.h"
#include "core/plu/commands/ColumnCodes.h"
#include "core/plu/commands/GridClipText.h"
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
    // A reset rather than dataChanged, because the number of columns and the field each column
    // shows may both change.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

plu::FieldCode PluTableModel::fieldCode(int gridColumn) const
{
    // Grid columns are 1-based and grid column 0 is the row-number column, so 0 and anything past
    // the last column give None; with 3 columns, fieldCode(3) reads m_columns[2].
    if (gridColumn < 1 || gridColumn > m_columns.size())
        return plu::FieldCode::None;
    return m_columns[gridColumn - 1].code;
}

void PluTableModel::setPluNum(int pluNum)
{
    pluNum = std::clamp(pluNum, 0, plu::MaxPluCount);
    if (pluNum == m_pluNum)
        return;
    // The && skips clearRowsPastList when the count grows or stays, so only a shrink empties rows;
    // its result (some dropped row held data) decides whether the list becomes modified.
    const bool dropped = pluNum < m_pluNum && plu::clearRowsPastList(m_table, pluNum);
    beginResetModel();
    m_pluNum = pluNum;
    endResetModel();
    if (dropped)
        setModified(true);
}

void PluTableModel::setCellFormat(plu::CellFormat format)
{
    // Only isDotHave is compared: when it matches the current format the call changes and repaints
    // nothing.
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
    // Without this guard an empty model would build index(-1, -1) for the bottom-right corner.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
    emit rightToLeftChanged(rightToLeft);
}

// Writers -----------------------------------------------------------------------------

void PluTableModel::writeRows(int firstGridRow, int lastGridRow, const std::function<void()>& write)
{
    // Grid rows are clamped to 1..m_pluNum, the rows the model shows; with m_pluNum 10, a call for
    // rows 0..15 snapshots rows 1..10.
    const int first = std::max(firstGridRow, 1);
    const int last = std::min(lastGridRow, m_pluNum);
    std::vector<plu::PluRecord> before;
    // With no columns, or no shown row in range, nothing is copied and no signal goes out, but
    // write() still runs.
    if (first <= last && !m_columns.isEmpty()) {
        // before[i] holds the record of grid row first + i, which reportChangedCells later
        // compares with m_table[first + i].
        const auto shown = m_table.plus(last).subspan(size_t(first - 1));
        before.assign(shown.begin(), shown.end());
    }
    write();
    if (!before.empty())
        reportChangedCells(first, before);
}

QList<PluTableModel::ColumnRun> PluTableModel::changedColumns(const plu::PluRecord& before,
                                                              const plu::PluRecord& after) const
{
    QList<ColumnRun> runs;
    if (before == after)
        return runs;
    int runStart = 0;
    const int columns = columnCount();
    // The loop runs one column past the last so that a run still open at the last column is
    // closed; with 5 columns and columns 2, 3 and 5 changed, the runs are {2,3} and {5,5}.
    for (int column = 1; column <= columns + 1; ++column) {
        const plu::FieldCode code = fieldCode(column);
        // Cells are compared by their shown text under m_format, so a field change that prints the
        // same text yields no run.
        const bool changed = column <= columns && plu::getCellValue(before, code, m_format) !=
                                                      plu::getCellValue(after, code, m_format);
        if (changed && runStart == 0)
            runStart = column;
        if (!changed && runStart != 0) {
            runs.append({runStart, column - 1});
            runStart = 0;
        }
    }
    return runs;
}

// A row's run that matches an open block in the row above extends it; with rows 4 and 5 both
// changing columns 2..3, one dataChanged covers model rows 3..4 and columns 1..2.
void PluTableModel::reportChangedCells(int first, const std::vector<plu::PluRecord>& before)
{
    // A run of changed columns goes out once for all the rows right below each other that
    // have the same run: a rectangle written whole is one signal.
    struct Block
    {
        ColumnRun columns;
        int top = 0;
    };
    QList<Block> open;
    const auto flush = [this](const Block& block, int bottom) {
        // Blocks hold 1-based grid rows and columns; the - 1 turns them into model indexes.
        emit dataChanged(index(block.top - 1, block.columns.left - 1),
                         index(bottom - 1, block.columns.right - 1));
    };
    const int end = first + int(before.size());
    // The extra pass at row == end has no runs, so every block still open is flushed ending at the
    // last row.
    for (int row = first; row <= end; ++row) {
        const QList<ColumnRun> runs =
            row < end ? changedColumns(before[size_t(row - first)], m_table[row]) : QList<ColumnRun>();
        QList<Block> next;
        for (const ColumnRun& run : runs) {
            const auto above = std::find_if(open.cbegin(), open.cend(),
                                            [&](const Block& block) { return block.columns == run; });
            // A run that continues a block keeps that block's top; a new run starts its block at
            // this row.
            next.append({run, above != open.cend() ? above->top : row});
        }
        for (const Block& block : std::as_const(open)) {
            // A block whose run does not appear in this row ends at the row above.
            if (!runs.contains(block.columns))
                flush(block, row - 1);
        }
        open.swap(next);
    }
}

plu::CellSlots PluTableModel::captureCells(const plu::GridRect& rect, bool clear, bool resetDecimal)
{
    plu::CellSlots captured;
    const auto capture = [&] {
        captured = plu::getDelPluData(m_table, plu::codesOf(m_columns), rect, clear, resetDecimal);
    };
    // Without clear or resetDecimal the table is only read: no snapshot, no signal and the
    // modified flag stays as it is.
    if (!clear && !resetDecimal) {
        capture();
        return captured;
    }
    writeRows(rect.top, rect.bottom, capture);
    setModified(true);
    return captured;
}

void PluTableModel::restoreCells(const plu::CellSlots& cells)
{
    writeRows(cells.rect.top, cells.rect.bottom, [&] { plu::returnDelPluData(m_table, cells); });
    setModified(true);
}

QString PluTableModel::cellsText(const plu::GridRect& rect, bool cut)
{
    QString text;
    const auto take = [&] {
        text = plu::getSelectedText(m_table, plu::codesOf(m_columns), rect, cut);
    };
    if (!cut) {
        take();
        return text;
    }
    // A cut empties the cells, so it runs inside writeRows and marks the list modified; a plain
    // copy above does neither.
    writeRows(rect.top, rect.bottom, take);
    setModified(true);
    return text;
}

plu::PasteOutcome PluTableModel::pasteText(const plu::GridRect& block, QStringView text)
{
    plu::PasteOutcome outcome;
    writeRows(block.top, block.bottom,
              [&] { outcome = plu::pasteText(m_table, plu::codesOf(m_columns), block, text, m_pluNum); });
    setModified(true);
    return outcome;
}

plu::FillOutcome PluTableModel::fill(const plu::GridRect& rect, plu::FieldCode currentCode)
{
    plu::FillOutcome outcome;
    writeRows(rect.top, rect.bottom,
              [&] { outcome = plu::fillSelection(m_table, plu::codesOf(m_columns), rect, currentCode); });
    setModified(true);
    return outcome;
}

bool PluTableModel::insertEmptyRow(int gridRow)
{
    bool inserted = false;
    // Insertion shifts every row below gridRow down, so the snapshot reaches m_pluNum for all
    // moved rows to be diffed; the list is modified only when a row was inserted.
    writeRows(gridRow, m_pluNum, [&] { inserted = plu::inserRow(m_table, gridRow, m_pluNum); });
    if (inserted)
        setModified(true);
    return inserted;
}

bool PluTableModel::deleteRows(int top, int bottom)
{
    bool deleted = false;
    // Deleting shifts the rows below up, so the diff covers top through m_pluNum, not only
    // top..bottom.
    writeRows(top, m_pluNum, [&] { deleted = plu::deleteRow(m_table, top, bottom, m_pluNum); });
    if (deleted)
        setModified(true);
    return deleted;
}

void PluTableModel::clearList()
{
    writeRows(1, m_pluNum, [&] { plu::newPluList(m_table); });
    setModified(true);
}

void PluTableModel::restoreRecord(int gridRow, const plu::PluRecord& record)
{
    // Grid row 0 and rows at or past PluTableSize are ignored, and so is a record equal to the
    // current one, which leaves the modified flag alone.
    if (gridRow < 1 || gridRow >= plu::PluTableSize || m_table[gridRow] == record)
        return;
    writeRows(gridRow, gridRow, [&] { m_table[gridRow] = record; });
    setModified(true);
}

void PluTableModel::writeCompletedName(int gridRow, QStringView name)
{
    writeRows(gridRow, gridRow, [&] { plu::edit::writeCompletedName(m_table, gridRow, name); });
    setModified(true);
}

plu::edit::FlagsProblem PluTableModel::applyFlagsDialog(int gridRow,
                                                        const plu::edit::FlagsDialogValues& values)
{
    plu::edit::FlagsProblem problem = plu::edit::FlagsProblem::None;
    writeRows(gridRow, gridRow,
              [&] { problem = plu::edit::applyFlagsDialog(m_table[gridRow], values, m_editState); });
    setModified(true);
    return problem;
}

bool PluTableModel::applyPicture(int gridRow, const plu::edit::PictureDecision& decision,
                                 const QString& chosenFile, bool replace)
{
    bool applied = false;
    writeRows(gridRow, gridRow,
              [&] { applied = plu::edit::applyPicture(m_table[gridRow], decision, chosenFile, replace); });
    if (applied)
        setModified(true);
    return applied;
}

void PluTableModel::applyTextFileRows(std::span<const plu::PluRecord> rows)
{
    // Whole-table writers diff rows 1..m_pluNum; rows past m_pluNum may change in the table but
    // send no signal.
    writeRows(1, m_pluNum, [&] { plu::actions::applyTextFileRows(m_table, rows); });
    setModified(true);
}

void PluTableModel::applySheetRows(std::span<const plu::PluRecord> rows)
{
    writeRows(1, m_pluNum, [&] { plu::actions::applySheetRows(m_table, rows); });
    setModified(true);
}

void PluTableModel::replaceRows(std::span<const plu::PluRecord> rows)
{
    writeRows(1, m_pluNum, [&] {
        m_table.clearAll();
        m_table.assign(rows);
    });
    setModified(true);
}

void PluTableModel::replaceTable(const plu::PluTable& table)
{
    writeRows(1, m_pluNum, [&] { m_table = table; });
    setModified(true);
}

int PluTableModel::rebuildSamples(int count)
{
    int used = 0;
    // The count of sample rows rebuildSamplePlus used is passed back to the caller.
    writeRows(1, m_pluNum, [&] { used = plu::rebuildSamplePlus(m_table, count); });
    setModified(true);
    return used;
}

void PluTableModel::recordsChanged(int firstGridRow, int lastGridRow)
{
    // Grid rows become model rows here; the list is marked modified even when no shown row is in
    // range.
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
    // Only a real change emits modifiedChanged, so listeners see each transition once.
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

QString PluTableModel::cellString(int gridColumn, int gridRow) const
{
    // A column outside 1..columns falls through to the row number; cell (0, 0) and any header
    // outside the columns give an empty string.
    if (gridColumn >= 1 && gridColumn <= m_columns.size()) {
        if (gridRow == 0)
            return m_columns[gridColumn - 1].title;
        // A valid column with a row at or past PluTableSize also falls through and shows the row
        // number.
        if (gridRow < plu::PluTableSize)
            return plu::getCellValue(m_table[gridRow], m_columns[gridColumn - 1].code, m_format);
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
    // Model indexes are 0-based and grid rows and columns 1-based, hence the + 1 on both.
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
        // Grid row 1 (model row 0) is odd, so the first row shown is light green.
        return QBrush(gridRow % 2 == 1 ? QColor(0xE8, 0xF1, 0xC0) : QColor(Qt::white));
    default:
        return {};
    }
}

bool PluTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // TypingRole also stores, for text typed while the editor is still open; only EditRole counts
    // as closing the editor.
    if ((role != Qt::EditRole && role != TypingRole) || !index.isValid() ||
        !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return false;
    const int row = index.row() + 1;
    const bool closing = role == Qt::EditRole;
    writeRows(row, row, [&] {
        // m_pluNum + 1 and the closing flag go to storeEditedCell; its result stays in m_lastStore
        // for the caller to read.
        m_lastStore = plu::edit::storeEditedCell(m_table, m_pluNum + 1, row, fieldCode(index.column() + 1),
                                                 value.toString(), m_editState, m_format, closing);
    });
    const bool refused = m_lastStore.kind == plu::edit::StoreResult::DuplicateName ||
                         m_lastStore.kind == plu::edit::StoreResult::BadFormat;
    // A closed editor counts as a change even when its text stored nothing new.
    if ((closing && !refused) || m_lastStore.kind == plu::edit::StoreResult::Stored)
        setModified(true);
    // A duplicate name or a bad format returns false, which tells the view the edit was refused.
    return !refused;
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
        // Vertical headers exist only for shown rows and read section + 1, the grid row number.
        if (section >= m_pluNum)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(section + 1);
    }
    // Any section in range, on either axis, is centred.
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
    // Flags, picture and out-of-range cells stay selectable but never editable in place.
    if (code != plu::FieldCode::Flags && code != plu::FieldCode::ImagePath && code != plu::FieldCode::None)
        flags |= Qt::ItemIsEditable;
    return flags;
}
