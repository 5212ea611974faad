// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/edit/CellBlocks.h"

#include "core/codec/TextPad.h"

using namespace Qt::StringLiterals;

namespace tables::edit {

namespace {

constexpr int MaxBlockSide = 255;
constexpr int CellBytes = CellBlockChars * 2;

FieldKind columnField(const QList<FieldKind>& columns, int column)
{
    // Index 0 is the row-number column, so it maps to None, as does any index past the list.
    return column >= 1 && column < columns.size() ? columns[column] : FieldKind::None;
}

/// Blanks and control characters taken off both ends.
QString trimCell(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Every code unit up to and including the blank (0 to 32) counts as trimmable, so TAB, CR and
    // LF go too.
    while (start < end && text[start].unicode() <= u' ')
        ++start;
    while (end > start && text[end - 1].unicode() <= u' ')
        --end;
    return text.sliced(start, end - start).toString();
}

/// Empty, or digits only (an ID cell).
bool isNumberText(QStringView text)
{
    // An empty text passes the loop untouched and counts as a number.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

// Builds the block row by row, each row left to right, matching the CellBlock layout. Columns
// outside the column list read as FieldKind::None, so whatever cellText() returns for None fills
// them.
CellBlock copyCells(const TableCells& cells, const QList<FieldKind>& columns, const GridRect& rect)
{
    CellBlock block;
    block.columns = rect.columnCount();
    block.rows = rect.rowCount();
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column)
            block.cells.append(cells.cellText(columnField(columns, column), row));
    }
    return block;
}

std::optional<QByteArray> encodeCellBlock(const CellBlock& block)
{
    // Each count must fit the single byte it is written into, and the cell list must fill the
    // rectangle exactly; anything else yields no bytes.
    if (block.columns < 1 || block.rows < 1 || block.columns > MaxBlockSide || block.rows > MaxBlockSide ||
        block.cells.size() != qsizetype(block.columns) * block.rows)
        return std::nullopt;
    QByteArray bytes;
    // Two count bytes plus 40 bytes per cell; a block of 2 columns and 3 rows takes 2 + 6 * 40 =
    // 242 bytes.
    bytes.reserve(2 + block.cells.size() * CellBytes);
    bytes.append(char(block.columns));
    bytes.append(char(block.rows));
    for (const QString& cell : block.cells) {
        // Longer texts are cut to CellBlockChars first, so every cell takes exactly CellBytes
        // bytes and decodeCellBlock can step through them at a fixed stride.
        const QString padded = codec::padRightSpaces(QStringView(cell).left(CellBlockChars), CellBlockChars);
        for (QChar c : padded) {
            // Low byte first, then high byte, giving little-endian UTF-16.
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    }
    return bytes;
}

codec::Result<CellBlock> decodeCellBlock(QByteArrayView bytes)
{
    if (bytes.size() < 2)
        return codec::Result<CellBlock>::failure(u"The copied cells hold no column and row counts"_s);
    CellBlock block;
    // Read through quint8 so that counts above 127 do not come out negative.
    block.columns = quint8(bytes[0]);
    block.rows = quint8(bytes[1]);
    // The length must match exactly: 3 columns and 2 rows need 2 + 6 * 40 = 242 bytes, and 241 or
    // 243 are refused.
    const qsizetype expected = 2 + qsizetype(block.columns) * block.rows * CellBytes;
    if (block.columns == 0 || block.rows == 0 || bytes.size() != expected) {
        return codec::Result<CellBlock>::failure(
            u"The copied cells are garbled: %1 columns and %2 rows need %3 bytes, the clipboard holds %4"_s
                .arg(block.columns)
                .arg(block.rows)
                .arg(expected)
                .arg(bytes.size()));
    }
    // The size check above guarantees a whole number of cells, so each step reads a full
    // 20-character cell.
    for (qsizetype at = 2; at < bytes.size(); at += CellBytes) {
        QString cell(CellBlockChars, Qt::Uninitialized);
        for (qsizetype i = 0; i < CellBlockChars; ++i)
            cell[i] = QChar(char16_t(quint8(bytes[at + 2 * i]) | quint8(bytes[at + 2 * i + 1]) << 8));
        // Trimming removes the padding encodeCellBlock added, along with any blanks the text
        // itself had at its ends.
        block.cells.append(trimCell(cell));
    }
    return codec::Result<CellBlock>::success(block);
}

QString cellBlockText(const CellBlock& block, const QList<bool>& passwordColumns)
{
    QString text;
    for (int row = 0; row < block.rows; ++row) {
        for (int column = 0; column < block.columns; ++column) {
            // value() yields an empty text for a missing cell and false for a missing password
            // flag, so short lists do not fail.
            const QString& cell = block.cells.value(row * block.columns + column);
            text += passwordColumns.value(column) ? codec::passwordMask(cell) : cell;
            text += u'\t';
        }
        text += u"\r\n"_s;
    }
    return text;
}

std::optional<GridRect> pasteTarget(const CellBlock& block, const GridRect& selection, int lastColumn,
                                    int lastRow)
{
    if (block.columns < 1 || block.rows < 1 || selection.isEmpty())
        return std::nullopt;
    // A selection of the block's exact shape is used as it stands, with no range check against the
    // grid.
    if (selection.columnCount() == block.columns && selection.rowCount() == block.rows)
        return selection;
    if (!selection.isSingleCell())
        return std::nullopt;
    // From a single cell the block grows right and down. A block of 2 columns and 3 rows pasted at
    // column 4, row 5 covers columns 4 to 5 and rows 5 to 7, and it must end at or before
    // lastColumn and lastRow.
    const GridRect target{selection.left, selection.top, selection.left + block.columns - 1,
                          selection.top + block.rows - 1};
    if (target.left < 1 || target.top < 1 || target.right > lastColumn || target.bottom > lastRow)
        return std::nullopt;
    return target;
}

codec::Result<void> pasteCells(TableCells& cells, const QList<FieldKind>& columns, const GridRect& target,
                               const CellBlock& block)
{
    if (target.columnCount() != block.columns || target.rowCount() != block.rows ||
        block.cells.size() != qsizetype(block.columns) * block.rows)
        return codec::Result<void>::failure(u"The copied cells do not have the shape of the selection"_s);
    // Every cell is tried on a copy first, so that a refused cell leaves the table untouched.
    SettingsTables trial = cells.tables();
    // check writes into trial, not into the live tables, so storeText() can be used as the final
    // test without side effects.
    TableCells check(cells.kind(), trial);
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            const int row = target.top + r;
            const int column = target.left + c;
            const FieldKind field = columnField(columns, column);
            const QString& text = block.cells[r * block.columns + c];
            // A cap of 0 means the column has no length limit.
            const int cap = check.lengthCap(field);
            const bool tooLong = cap > 0 && text.size() > cap;
            const bool notNumber = field == FieldKind::Id && !isNumberText(text);
            const bool badPassword = field == FieldKind::Password && !isValidPassword(text);
            // Cells of columns without a field are skipped rather than refused.
            if (field != FieldKind::None &&
                (tooLong || notNumber || badPassword || !check.storeText(field, row, text))) {
                return codec::Result<void>::failure(
                    u"Row %1, column %2: \"%3\" does not fit the column"_s.arg(row).arg(column).arg(
                        field == FieldKind::Password ? codec::passwordMask(text) : text));
            }
        }
    }
    // Reached only after every cell was accepted; the whole trial state then replaces the live
    // tables in a single assignment.
    cells.tables() = trial;
    return codec::Result<void>::success();
}

RangeTexts saveRange(TableCells& cells, const QList<FieldKind>& columns, const GridRect& rect, bool clear)
{
    RangeTexts saved;
    saved.rect = rect;
    // Column by column, then row by row, which is the order restoreRange reads the texts back in.
    // storedText() keeps zeros as "0", so a restore writes the numbers back exactly.
    for (int column = rect.left; column <= rect.right; ++column) {
        const FieldKind field = columnField(columns, column);
        for (int row = rect.top; row <= rect.bottom; ++row) {
            saved.cells.append(cells.storedText(field, row));
            if (clear)
                cells.clearCell(field, row);
        }
    }
    return saved;
}

void restoreRange(TableCells& cells, const QList<FieldKind>& columns, const RangeTexts& saved)
{
    qsizetype i = 0;
    for (int column = saved.rect.left; column <= saved.rect.right; ++column) {
        const FieldKind field = columnField(columns, column);
        // The row loop's increment also runs on continue, so a skipped None column still advances
        // i and stays in step with what saveRange stored. The i bound stops early if fewer texts
        // were saved.
        for (int row = saved.rect.top; row <= saved.rect.bottom && i < saved.cells.size(); ++row, ++i) {
            if (field == FieldKind::None)
                continue;
            // Clearing first keeps a refused or empty stored text from leaving the old value
            // behind.
            cells.clearCell(field, row);
            cells.storeText(field, row, saved.cells[i]);
        }
    }
    cells.restoreMarker();
}

void DeleteHistory::push(RangeTexts entry)
{
    // The oldest entry is dropped once the history reaches MaxEntries, so it never exceeds 100
    // entries.
    if (m_entries.size() >= MaxEntries)
        m_entries.removeFirst();
    m_entries.append(std::move(entry));
}

std::optional<RangeTexts> DeleteHistory::takeForUndo(bool escape)
{
    // Escape leaves a single-cell entry in place; Ctrl+Z (escape false) takes the last entry
    // whatever its size.
    if (m_entries.isEmpty() || (escape && !m_entries.last().coversSeveralCells()))
        return std::nullopt;
    return m_entries.takeLast();
}

} // namespace tables::edit
