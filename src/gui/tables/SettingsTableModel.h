// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableColumns.h"
#include "core/tables/edit/CellBlocks.h"
#include "core/tables/edit/TableCells.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>

/// The model of one settings grid (clerks, departments, divisions, promoters, default lists)
/// over the core's cell rules (tables::edit::TableCells), driven by the table's column
/// description.
///
/// Coordinates: the methods here take grid rows and columns as the core does. Grid row 0
/// (the titles) is the horizontal header; grid rows 1..N are model rows 0..N-1. Grid
/// column 0 (the row numbers, titled by columns()[0]) is the vertical header; grid column c
/// (from 1) is model column c - 1 and shows the field of columns()[c].
///
/// Writing: a typed cell goes through setData(), which runs the core's write-back; every
/// other writer (undo, clear, fill, cut, paste, a dialog's result) is one of the named
/// methods below. Each write emits dataChanged() for exactly the cells whose text changed
/// (a name typed on an empty row may make its price or flags show) and then edited().
class SettingsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// Text colour of odd grid rows: red 50, green 50, blue 150.
    static constexpr unsigned OddRowTextColour = 0x323296;

    /// A model over cells showing columns (entry 0: the row-number column).
    SettingsTableModel(tables::edit::TableCells& cells, QList<tables::SettingsColumn> columns,
                       QObject* parent = nullptr);

    tables::edit::TableCells& cells() const { return m_cells; }
    tables::TableKind kind() const { return m_cells.kind(); }

    /// The column description (entry 0: the row-number column).
    const QList<tables::SettingsColumn>& columns() const { return m_columns; }
    /// Replaces the column description; resets the model.
    void setColumns(QList<tables::SettingsColumn> columns);
    /// The field of every grid column, index for index with columns().
    QList<tables::edit::FieldKind> fields() const;
    /// The field of grid column gridColumn (None for column 0 and outside the columns).
    tables::edit::FieldKind field(int gridColumn) const;
    /// The first grid column (from 1) showing field; 0 when none does.
    int gridColumnOf(tables::edit::FieldKind field) const;
    /// The last data column and row of the grid.
    int lastColumn() const { return int(m_columns.size()) - 1; }
    int lastRow() const { return m_cells.rowCount(); }
    /// The title of the row-number column (the grid's top-left cell).
    QString cornerTitle() const { return m_columns.isEmpty() ? QString() : m_columns.front().title; }

    /// The records changed under the model (a load, an upload): every cell is shown again.
    void reload();

    // Named writers (grid coordinates) ---------------------------------------------------

    /// A dialog's result for a cell (password, purview, division flags): stored by the core's
    /// rule. False, changing nothing, when the rule refuses the text.
    bool setCellValue(tables::edit::FieldKind field, int row, const QString& text);
    /// The texts of rect as undo keeps them, the cells unchanged.
    tables::edit::RangeTexts captureRange(const tables::edit::GridRect& rect) const;
    /// The texts of rect as undo keeps them; the cells are emptied.
    tables::edit::RangeTexts clearRange(const tables::edit::GridRect& rect);
    /// Writes texts kept by captureRange() or clearRange() back (undo).
    void restoreRange(const tables::edit::RangeTexts& saved);
    /// Fills each column of rect downwards from its top cell (ID columns count upwards); a
    /// value that stops a column keeps the rows before it. A top cell a column cannot start
    /// from (TableCells::checkFillStart) ends the whole fill with that stop, whose message
    /// the PLU grid's fill shows too; the columns before keep their new values.
    plu::FillOutcome fill(const tables::edit::GridRect& rect);
    /// The cells of rect as shown (passwords in clear), for the clipboard.
    tables::edit::CellBlock copyBlock(const tables::edit::GridRect& rect) const;
    /// As copyBlock(), then the cells of rect are emptied.
    tables::edit::CellBlock cutBlock(const tables::edit::GridRect& rect);
    /// Pastes block into target after checking every cell against its column; when one is
    /// refused nothing is written and the failure says why.
    codec::Result<void> pasteBlock(const tables::edit::CellBlock& block,
                                   const tables::edit::GridRect& target);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// DisplayRole: the cell text, a password as '*' characters; EditRole: the cell text the
    /// editor starts with; TextAlignmentRole: right; ForegroundRole: odd grid rows
    /// OddRowTextColour.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Stores an editor's text (Qt::EditRole) by the core's write-back. False when the rule
    /// refuses it: the field keeps its value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// Horizontal: the column titles; vertical: the grid row numbers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Cells of a known field are editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// Some cell of the table was written (the window's modified state).
    void edited();

private:
    /// Runs write, which may change grid rows first to last, then emits dataChanged() for
    /// every cell of those rows whose text changed.
    void writeRows(int first, int last, const std::function<void()>& write);
    QStringList rowTexts(int first, int last) const;

    tables::edit::TableCells& m_cells;
    QList<tables::SettingsColumn> m_columns;
};
