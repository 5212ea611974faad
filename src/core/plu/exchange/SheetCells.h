// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace plu::exchange {

/// One cell of a worksheet as the file stores it.
struct SheetCell
{
    enum class Kind : quint8
    {
        Text,
        Number,
        Boolean,
        Error
    };

    Kind kind = Kind::Text;
    /// The cell's value as text: the string itself, a number in plain decimal notation
    /// (at most 15 significant digits, never an exponent: 12.5, 0.001, 1250), "TRUE" or
    /// "FALSE", or the error code ("#N/A").
    QString text;
    /// The value of a Number cell.
    double number = 0;

    friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

/// The cells of one worksheet, sparse. Rows and columns count from 1 as in the sheet's
/// own references (A1 is row 1, column 1).
class SheetCells
{
public:
    /// The largest row and column numbers a worksheet can have.
    static constexpr int MaxRows = 1'048'576;
    static constexpr int MaxColumns = 16'384;

    /// The cell at row and column, or nullptr when the sheet holds none there.
    const SheetCell* cell(int row, int column) const;
    /// The cell's text, empty for a missing cell.
    QString text(int row, int column) const;
    /// Stores a cell, replacing one at the same place; row and column count from 1.
    void set(int row, int column, SheetCell cell);

    /// The largest row and column number that holds a cell (0 for an empty sheet).
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    /// The largest row number that holds a cell with text (0 when none).
    int lastTextRow() const { return m_lastTextRow; }
    qsizetype cellCount() const { return m_cellCount; }

private:
    /// The cells of one row by column, in column order (files store them so; a cell out of
    /// order is inserted in place).
    using Row = std::vector<std::pair<int, SheetCell>>;

    std::vector<Row> m_rows; // index row - 1
    qsizetype m_cellCount = 0;
    int m_lastRow = 0;
    int m_lastColumn = 0;
    int m_lastTextRow = 0;
};

/// The letters of a column number: 1 is "A", 27 is "AA", 16384 is "XFD".
QString columnLetters(int column);

/// A cell reference split into row and column, both from 1.
struct CellReference
{
    int row = 0;
    int column = 0;
};

/// Reads a reference such as "B7" or "XFD1048576" (letters in either case, "$" signs
/// allowed before each part). Returns nothing when the text is not a reference or lies
/// outside the sheet's largest size.
std::optional<CellReference> parseCellReference(QStringView text);

/// A number in plain decimal notation as a spreadsheet shows a cell value: rounded to 15
/// significant digits, no exponent, no trailing zeros ("12.5", "1250", "0.001", "-3").
QString spreadsheetNumberText(double value);

} // namespace plu::exchange
