// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldCode.h"
#include "core/plu/GridRect.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluRecord.h"
#include "core/plu/commands/CellSlots.h"
#include "core/plu/commands/GridFill.h"
#include "core/plu/commands/GridPaste.h"
#include "core/plu/edit/FlagsEdit.h"
#include "core/plu/edit/PictureEdit.h"
#include "core/plu/edit/PluEditRules.h"
#include "core/plu/edit/PluEditState.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <span>
#include <vector>

/// The PLU grid's model over a PluTable, and the one way into that table while the grid
/// shows it.
///
/// Rows: model row r shows PluTable record r + 1, which is grid row r + 1 (the table's
/// record 0 is the title row, never a PLU). Only QModelIndex rows count from 0: every
/// other method here takes grid rows and GridRects, as the core's rules do. Model column c
/// shows the field of grid column c + 1.
///
/// Writing: a typed cell goes through setData(), which runs the core's store rule; every
/// other writer (the grid's commands, the name list, the flags and picture dialogs, the
/// PLU actions) calls one of the named methods below, each a core rule run over the table.
/// Each write emits dataChanged() for exactly the cells whose text changed (a row that
/// stops being blank shows its zeros, so one typed key may change several cells) and marks
/// the list modified. The model never creates widgets and never shows messages: a refused
/// value is returned for the caller to report. Texts are made when a cell is painted, so
/// a table of 65535 rows costs nothing to show.
class PluTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// Light green of odd grid rows: red E8, green F1, blue C0.
    static constexpr unsigned OddRowColour = 0xE8F1C0;

    /// setData() role of the open editor's text as it changes (Qt::EditRole is the text of
    /// an editor that has closed): stored at once, except a name, which is checked for
    /// duplicates and written only when the editor closes.
    static constexpr int TypingRole = Qt::UserRole + 1;

    explicit PluTableModel(plu::PluTable& table, QObject* parent = nullptr);

    /// The list shown, for reading; writes go through the methods below.
    const plu::PluTable& table() const { return m_table; }
    /// The record of grid row gridRow (1 to PluTableSize - 1).
    const plu::PluRecord& record(int gridRow) const { return m_table[gridRow]; }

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

    /// What the editing rules remember between keys (last stored text, a typed ".", the
    /// flags dialog's result); the store rule reads and updates it.
    plu::edit::EditState& editState() { return m_editState; }
    /// The outcome of the last setData(): a duplicate name or a text that is no value.
    const plu::edit::StoreResult& lastStore() const { return m_lastStore; }

    // Writers of the grid's commands ----------------------------------------------------

    /// Captures rect as the undo history keeps it; with clear its cells are emptied (and with
    /// resetDecimal the DECIMAL of its rows becomes 0).
    plu::CellSlots captureCells(const plu::GridRect& rect, bool clear, bool resetDecimal);
    /// Writes cells captured by captureCells() back (undo).
    void restoreCells(const plu::CellSlots& cells);
    /// The clipboard text of rect; cut empties its cells.
    QString cellsText(const plu::GridRect& rect, bool cut);
    /// Pastes a clipboard text into block (rows past PluNum are not written).
    plu::PasteOutcome pasteText(const plu::GridRect& block, QStringView text);
    /// Fills rect downwards from its top row; currentCode is the code of the grid's current
    /// column.
    plu::FillOutcome fill(const plu::GridRect& rect, plu::FieldCode currentCode);
    /// An empty record at gridRow; the records below move down and the last one leaves the
    /// list. False, changing nothing, outside the grid's rows.
    bool insertEmptyRow(int gridRow);
    /// Deletes grid rows top to bottom; the records below move up. False, changing nothing,
    /// when top is not a grid row or bottom is above it.
    bool deleteRows(int top, int bottom);
    /// New: every record is emptied.
    void clearList();

    // Writers of the grid's editor, name list and dialogs ---------------------------------

    /// Puts the record of gridRow back as it was (Escape in the open editor).
    void restoreRecord(int gridRow, const plu::PluRecord& record);
    /// The name chosen in the completion list becomes the NAME of gridRow.
    void writeCompletedName(int gridRow, QStringView name);
    /// OK of the flags dialog for gridRow: FLAGS, DECIMAL and the discount.
    plu::edit::FlagsProblem applyFlagsDialog(int gridRow, const plu::edit::FlagsDialogValues& values);
    /// The picture chosen for gridRow: copied into the picture folder as decided, then
    /// IMAGEPATH set. False when the copy failed (IMAGEPATH unchanged).
    bool applyPicture(int gridRow, const plu::edit::PictureDecision& decision, const QString& chosenFile,
                      bool replace);

    // Writers of the PLU actions -------------------------------------------------------

    /// Open: the rows of a PLU text file; every row after them is emptied.
    void applyTextFileRows(std::span<const plu::PluRecord> rows);
    /// Excel import: rows 1 to rows.size() are replaced, the rows after them kept.
    void applySheetRows(std::span<const plu::PluRecord> rows);
    /// Refresh: the rows of the database; every row after them is emptied.
    void replaceRows(std::span<const plu::PluRecord> rows);
    /// Upload: the scale's list replaces the whole table.
    void replaceTable(const plu::PluTable& table);
    /// F3: the sample PLUs, count of them (clamped as the core does); returns the count used.
    int rebuildSamples(int count);

    // Notifications from the table's owner ---------------------------------------------

    /// The owner filled PluTable rows firstGridRow to lastGridRow (inclusive) itself (a load
    /// before the grid shows them, a test); the list is modified. The grid's writers never
    /// need this.
    void recordsChanged(int firstGridRow, int lastGridRow);
    /// The owner replaced the whole table itself (the copies read at start); the list is
    /// modified.
    void reloadAll();

    /// Whether the list changed since it was last loaded or saved. Every write sets it; the
    /// main window clears it after a load or a Save.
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
    /// Stores value, an editor's text, into the cell's field by the core's store rule
    /// (Qt::EditRole: the editor closed; TypingRole: it is still open). False when the rule
    /// refuses it (lastStore() says why): the field keeps its value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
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
    /// Runs write, which may change records firstGridRow to lastGridRow (and rows past the
    /// grid), then emits dataChanged() for the cells whose text it changed.
    void writeRows(int firstGridRow, int lastGridRow, const std::function<void()>& write);
    /// Grid columns left to right (inclusive).
    struct ColumnRun
    {
        int left = 0;
        int right = 0;
        friend bool operator==(const ColumnRun&, const ColumnRun&) = default;
    };
    /// The runs of columns whose cell text differs between two versions of a record.
    QList<ColumnRun> changedColumns(const plu::PluRecord& before, const plu::PluRecord& after) const;
    /// Emits dataChanged() for the cells of grid rows first, first + 1, ... whose text
    /// differs from the records before.
    void reportChangedCells(int first, const std::vector<plu::PluRecord>& before);
    /// Every cell is painted again (texts or alignment changed, not the list).
    void repaintAll();

    plu::PluTable& m_table;
    QList<plu::PluColumn> m_columns;
    int m_pluNum = 0;
    plu::CellFormat m_format;
    bool m_rightToLeft = false;
    bool m_modified = false;
    plu::edit::EditState m_editState;
    plu::edit::StoreResult m_lastStore;
};
