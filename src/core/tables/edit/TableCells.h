// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/commands/GridFill.h"
#include "core/tables/TableRecords.h"

#include <QString>
#include <QStringView>

namespace tables::edit {

/// What a grid column of a settings table shows. The language rows (or iap.ini) give each
/// column a type code; fieldKindOf() says what the code means for a table.
enum class FieldKind
{
    None, ///< a code the table does not know: nothing is shown or typed
    Id,   ///< the row's number as short text (DeptNum of a division)
    Name,
    Password,
    Purview,
    Reserve, ///< the promoter's reserve text
    Price,
    FiscalItem,
    Flags
};

/// The field a type code stands for: clerks 1 ID, 2 Name, 3 Password, 4 Purview; departments
/// and default lists 1 ID, 2 Name; divisions 1 DeptNum, 2 DeptName, 3 UintPrice, 7 FisItem,
/// 8 Flags; promoters 1 ID, 2 Name, 3 Reserve.
FieldKind fieldKindOf(TableKind table, int typeCode);

/// The state of the cell editor when a key arrives.
struct CellEditor
{
    bool open = false;
    QString text;
    bool someSelected = false; ///< some of the text is selected (typing replaces it)
    bool allSelected = false;  ///< the whole text is selected
};

/// What becomes of a typed key.
enum class KeyVerdict
{
    Accept,
    Reject,
    /// Rejected with the number-limit message: "输入的数据不能大于990000！" for a price,
    /// "输入的数据不能大于16777215！" for other numbers.
    RejectPriceLimit,
    RejectNumberLimit,
    /// Rejected, and the cell editor gives up its mouse capture (a full department-style name).
    RejectAndCancelMode,
};

/// The message a number-limit verdict shows (InputErrorInfo1 followed by "990000！" or
/// "16777215！"); empty for the other verdicts.
QString numberLimitMessage(KeyVerdict verdict);

/// The cell rules of one settings table, without widgets: what a cell shows, what typing
/// into it accepts, what an edited text stores, and the fill series. Row r is record r.
class TableCells
{
public:
    TableCells(TableKind kind, SettingsTables& tables);

    TableKind kind() const { return m_kind; }
    /// The tables the cells read and write.
    SettingsTables& tables() const { return m_tables; }
    /// The grid's data rows (1 to rowCount()).
    int rowCount() const;

    /// GetCellText: IDs and texts as stored; the purview in decimal, empty while the row's ID
    /// is empty and the purview is 0; the price with two decimals (more when it has more, so
    /// that editing never rounds it), empty while the name is empty and the price is not
    /// above 0; FisItem and Flags in decimal, empty while the name is empty and the value is 0.
    QString cellText(FieldKind field, int row) const;

    /// The stored value as text, numbers always in decimal (also 0): what undo keeps.
    QString storedText(FieldKind field, int row) const;
    /// Empties a cell: texts become empty, numbers 0.
    void clearCell(FieldKind field, int row);

    /// SetEditText: stores an edited text. IDs are cut at 255 characters; texts are stored
    /// as they are; numbers are read as decimal integers (an empty text is 0), prices as
    /// decimal text (an empty text changes nothing). A text that is not a number is refused.
    /// A number beyond its field (purview 65535, bytes 255, price 990000) changes nothing
    /// and returns false. After restoreMarker() the next purview or flags write-back is
    /// skipped once, so that an undo is not overwritten by the editor's stale text.
    bool setEditText(FieldKind field, int row, const QString& text);
    /// Stores a text as setEditText() does, without the skip after restoreMarker() (undo,
    /// paste and fill write through this).
    bool storeText(FieldKind field, int row, const QString& text);
    /// Marks that an undo or a dialog has just written the cells (SkipNextWriteBack).
    void restoreMarker() { m_skipNextWriteBack = true; }
    /// Forgets the mark: for a grid that closes its editor before it restores cells, where
    /// no stale text follows and the next write-back is the user's.
    void clearRestoreMarker() { m_skipNextWriteBack = false; }

    /// CheckCellValue and the key step of the grid: whether key may be typed into the cell.
    /// Name, password and reserve columns take every character their length rule allows;
    /// number columns only digits (and one '.' in the price column) within their limits.
    /// Backspace and Enter always pass.
    KeyVerdict checkKey(FieldKind field, int row, QChar key, const CellEditor& editor) const;

    /// The length cap of text columns while the editor is open (0: none): clerk, division
    /// and promoter names 10, department and default names 20, promoter reserves 5.
    int lengthCap(FieldKind field) const;

    /// FillColumnRange: writes text into rows top to bottom; an ID column counts upwards
    /// from the top cell's number (0 when it is not a number). Stops, returning false, at a
    /// value its field cannot hold (an ID beyond the table's numbers, a number beyond its
    /// field); the rows before keep their new values. Writes nothing, returning false, where
    /// checkFillStart() refuses text.
    bool fillColumn(FieldKind field, int top, int bottom, const QString& text);
    /// Whether a fill of a field's column may start from text, the top cell's stored text.
    /// A promoter ID column that is not a number cannot count: the fill stops there as the
    /// PLU grid's fill stops at an article number that is not a whole number (NotInteger,
    /// whose FillOutcome says STR_NOTINT_ERR; an empty cell is no number either). Every other
    /// column can start (None; other ID columns count from 0).
    plu::FillStop checkFillStart(FieldKind field, const QString& text) const;

private:
    QString* textField(FieldKind field, int row) const;
    bool storeNumber(FieldKind field, int row, const QString& text);

    TableKind m_kind;
    SettingsTables& m_tables;
    bool m_skipNextWriteBack = false;
};

/// The characters a clerk password may hold: '0' to '9', '%', '&', '(' and '.' (the keys the
/// password dialog lets through, besides Backspace and Enter).
bool isPasswordCharacter(QChar c);
/// A password of at most 8 such characters.
bool isValidPassword(QStringView password);
/// The longest clerk password.
inline constexpr int MaxPasswordChars = 8;

/// The largest number an ID column takes (clerks 32 while typing, as the scale's own
/// limit; departments 99; divisions 6; promoters 50; default entries 99).
int maxTypedId(TableKind table);

} // namespace tables::edit
