// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/SheetCells.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

// This is the comparator for lower_bound over a row's (column, cell) pairs, which set keeps sorted
// by column.
bool columnBefore(const std::pair<int, SheetCell>& entry, int column)
{
    return entry.first < column;
}

} // namespace

const SheetCell* SheetCells::cell(int row, int column) const
{
    // A row outside the stored range gives nullptr without growing anything. Within a row the
    // column is found by binary search.
    if (row < 1 || size_t(row) > m_rows.size())
        return nullptr;
    const Row& cells = m_rows[size_t(row - 1)];
    const auto it = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    return it != cells.end() && it->first == column ? &it->second : nullptr;
}

QString SheetCells::text(int row, int column) const
{
    const SheetCell* found = cell(row, column);
    return found ? found->text : QString();
}

void SheetCells::set(int row, int column, SheetCell cell)
{
    // A row or column below 1 is dropped silently.
    if (row < 1 || column < 1)
        return;
    // Only a cell with non-empty text moves lastTextRow. A cell with an empty text still counts
    // for lastRow and lastColumn below.
    if (!cell.text.isEmpty())
        m_lastTextRow = std::max(m_lastTextRow, row);
    // Growing the row list creates empty rows for every row number in between, so memory follows
    // the highest row number, not the number of cells.
    if (size_t(row) > m_rows.size())
        m_rows.resize(size_t(row));
    Row& cells = m_rows[size_t(row - 1)];
    // Cells arriving in column order take the cheap append path. Otherwise a binary search either
    // replaces the cell at that column or inserts it in place. cellCount grows only for a new
    // position, never for a replacement.
    if (cells.empty() || cells.back().first < column) {
        cells.emplace_back(column, std::move(cell));
        ++m_cellCount;
    } else {
        const auto it = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
        if (it != cells.end() && it->first == column) {
            it->second = std::move(cell);
        } else {
            cells.emplace(it, column, std::move(cell));
            ++m_cellCount;
        }
    }
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

QString columnLetters(int column)
{
    QString letters;
    // This is bijective base 26. Column 28: (28 − 1) % 26 = 1 gives "B", then (28 − 1) / 26 = 1
    // gives "A", so the result is "AB". A column of 0 or below gives empty text.
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

std::optional<CellReference> parseCellReference(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    qint64 column = 0;
    const qsizetype lettersStart = i;
    // At most 4 letters are read. If a fifth letter follows, it stops the digit loop and fails the
    // final end-of-text check. "XFD" is (24 × 26 + 6) × 26 + 4 = 16384.
    while (i < text.size() && i - lettersStart < 4) {
        const char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else
            break;
        ++i;
    }
    if (i == lettersStart)
        return std::nullopt;
    if (i < text.size() && text[i] == u'$')
        ++i;
    qint64 row = 0;
    const qsizetype digitsStart = i;
    // At most 8 digits are read, which keeps the row inside qint64 before the range check. A ninth
    // digit leaves text unread and the reference is rejected.
    while (i < text.size() && i - digitsStart < 8 && text[i] >= u'0' && text[i] <= u'9') {
        row = row * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i == digitsStart || i != text.size())
        return std::nullopt;
    // Zero ("A0") and anything beyond MaxRows or MaxColumns is refused, so only references inside
    // a real worksheet come back.
    if (row < 1 || row > SheetCells::MaxRows || column < 1 || column > SheetCells::MaxColumns)
        return std::nullopt;
    return CellReference{int(row), int(column)};
}

QString spreadsheetNumberText(double value)
{
    if (!std::isfinite(value))
        return u"#NUM!"_s;
    // Whole numbers, by far the most common, need no rounding.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Round to the 15 significant digits a spreadsheet shows, then write the shortest
    // plain decimal of that rounded value: 12.300000000000001 reads as 12.3.
    const QLocale c = QLocale::c();
    // Printing with 15 significant digits and parsing it back rounds the value as a spreadsheet
    // shows it. The 'f' shortest form then writes it without an exponent.
    const double shown = c.toDouble(c.toString(value, 'g', 15));
    QString text = c.toString(shown, 'f', QLocale::FloatingPointShortest);
    // This keeps a negative zero from ever showing as "-0".
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

} // namespace plu::exchange
