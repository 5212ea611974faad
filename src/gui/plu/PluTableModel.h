// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldCode.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluRecord.h"

#include <QAbstractTableModel>
#include <QList>

/// The PLU grid's model over a PluTable. Model row r shows PluTable record r + 1 (grid row
/// r + 1); model column c shows the field of column c (grid column c + 1). Texts are made
/// when a cell is painted, so a table of 65535 rows costs nothing to show. The model never
/// creates widgets and never shows messages: edits come through setData() only from the
/// grid's editor, which checks them first.
class PluTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// Light green of odd grid rows: red E8, green F1, blue C0.
    static constexpr unsigned OddRowColour = 0xE8F1C0;

    explicit PluTableModel(plu::PluTable& table, QObject* parent = nullptr);

    plu::PluTable& table() { return m_table; }
    const plu::PluTable& table() const { return m_table; }

    /// The visible columns in display order; resets the model.
    void setColumns(const QList<plu::PluColumn>& columns);
    const QList<plu::PluColumn>& columns() const { return m_columns; }
    /// The field code of grid column gridColumn (1-based); None outside the columns.
    plu::FieldCode fieldCode(int gridColumn) const;

    /// PluNum: the number of PLU rows offered (clamped to 0..MaxPluCount); resets the model.
    /// Rows past the new count leave the list: they are emptied (the list is then modified
    /// when one of them held something), so that nothing hidden comes back later.
    void setPluNum(int pluNum);
    int pluNum() const { return m_pluNum; }

    /// IsDotHave of the current language: prices with two decimals.
    void setCellFormat(plu::CellFormat format);
    plu::CellFormat cellFormat() const { return m_format; }

    /// RightToLeft of the current language: cells that are left-aligned become right-aligned.
    void setRightToLeft(bool rightToLeft);
    bool rightToLeft() const { return m_rightToLeft; }

    /// Core code wrote PluTable rows firstGridRow to lastGridRow (grid rows, inclusive)
    /// directly; the list is modified.
    void recordsChanged(int firstGridRow, int lastGridRow);
    /// The whole table was replaced; the list is modified.
    void reloadAll();

    /// Whether the list changed since it was last loaded or saved. Every change reported
    /// to the model sets it; the main window clears it after a load or a Save.
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    /// The text of a grid cell (GetCellString): the title in row 0, the row number in
    /// column 0, else the cell text of the column's field.
    QString cellString(int gridColumn, int gridRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// DisplayRole: the cell text; EditRole: the same text trimmed (what the editor starts
    /// with); TextAlignmentRole; BackgroundRole (odd grid rows light green, even white).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Horizontal: the column titles; vertical: the grid row numbers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Flags and picture cells are edited through dialogs, not in place.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// setRightToLeft() changed the flag: the view lays itself out again.
    void rightToLeftChanged(bool rightToLeft);
    /// The modified state changed (Save is offered while it is set).
    void modifiedChanged(bool modified);

private:
    /// Every cell is painted again (texts or alignment changed, not the list).
    void repaintAll();

    plu::PluTable& m_table;
    QList<plu::PluColumn> m_columns;
    int m_pluNum = 0;
    plu::CellFormat m_format;
    bool m_rightToLeft = false;
    bool m_modified = false;
};
