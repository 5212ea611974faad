// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldCode.h"
#include "core/plu/PluRecord.h"
#include "core/plu/edit/PluEditState.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace plu::edit {

/// checkInputChar: the character filter of a column. Returns key when the column accepts it,
/// the zero character when not. Backspace and Enter pass everywhere; the apostrophe is
/// refused by every filtered column; codes without a filter pass every key.
QChar checkInputChar(FieldCode code, QChar key);

/// The outcome of a key's limit check.
struct KeyVerdict
{
    enum Kind
    {
        Accept,
        /// Dropped silently.
        Refuse,
        /// Dropped with the message InputErrorInfo1 followed by the limit (message()).
        TooLarge,
    };
    Kind kind = Accept;
    /// The limit named in the message, e.g. "999999!".
    QString limit;

    bool accepted() const { return kind == Accept; }
    /// The text of the too-large message: InputErrorInfo1 followed by limit.
    QString message() const;
    /// STR_SYSTEM_ERR: the caption of the too-large message.
    static QString caption();
};

/// checkValueLength: the length and value limits of columns 1 to 12 (and the field widths
/// of 13) for key typed into a cell of record. Cur is the open editor's text (trimmed), else
/// state.lastEditText; New is Cur followed by key. A key that breaks a length limit is
/// still accepted when the open editor has a selection (typing replaces it); a too-large
/// value is accepted only when the editor's whole text is selected. A refusal outside the
/// editor clears state.dotTyped; a "." typed into a price or stock cell sets it. A text
/// that does not read as a number passes.
KeyVerdict checkValueLength(FieldCode code, const PluRecord& record, QChar key, EditState& state,
                            const EditorState& editor);

/// Steps 3 to 5 of the key press pipeline for a key typed into a cell: the character filter
/// (not for Enter and Tab), the limits for ".", ASCII letters and digits, and no typing
/// into a picture cell's open editor.
KeyVerdict checkKey(FieldCode code, const PluRecord& record, QChar key, EditState& state,
                    const EditorState& editor);

/// What the store step did.
struct StoreResult
{
    enum Kind
    {
        /// The field was written (or nothing was due).
        Stored,
        /// Nothing written by rule (restoring cells, a zero on a blank row, a picture cell).
        Skipped,
        /// The name is already used by another row: message duplicateMessage(), keep the
        /// old name, reopen the editor.
        DuplicateName,
        /// The text could not be stored: message InputErrorInfo, the field keeps its value.
        BadFormat,
    };
    Kind kind = Stored;
    /// DuplicateName: the other row's BATCHNO.
    qint64 otherBatchNo = -1;

    /// STR_PLUNAME_REPEAT formatted with otherBatchNo.
    QString duplicateMessage() const;
    /// InputErrorInfo.
    static QString badFormatMessage();
};

/// storeEditedCell: stores value, the editor's text of grid row row in a column of
/// code, into table. editorClosed: the editor has just closed (the name is checked for
/// duplicates and written only then). rowCount is the grid's row count (PluNum + 1).
StoreResult storeEditedCell(PluTable& table, int rowCount, int row, FieldCode code, const QString& value,
                            EditState& state, CellFormat format, bool editorClosed);

/// checkPluName: the BATCHNO of the last grid row (below rowCount, row excluded) whose
/// NAME equals value exactly; -1 when none.
qint64 checkPluName(const PluTable& table, int rowCount, int row, QStringView value);

/// The largest number of names the completion list shows.
inline constexpr int MaxNameListItems = 5;

/// setPluNameList: the names of grid rows 1 to rowCount - 1 (currentRow excluded) that
/// begin with prefix without regard to case, in row order, at most MaxNameListItems; then
/// sorted as the list shows them.
QStringList setPluNameList(const PluTable& table, int rowCount, int currentRow, QStringView prefix);

/// Writes name (cut to the field) into the NAME of grid row row: the completion list's Enter.
void writeCompletedName(PluTable& table, int row, QStringView name);

/// Enter in the grid (step 1 of the key pipeline).
struct EnterAction
{
    /// Move to this grid row and to column 1 (0: stay).
    int moveToRow = 0;
    /// Grow the grid's row count by one.
    bool growRows = false;
    /// Show STR_PLUCOUNT_OVERFLOW_1 + PluNum + STR_PLUCOUNT_OVERFLOW_2.
    bool overflowMessage = false;
};
/// rowCount is the grid's row count (PluNum + 1), columnCount the number of data columns.
EnterAction enterKey(int rowCount, int pluNum, int gridRow, int gridCol, int columnCount, FieldCode code);
/// The PLU count overflow message for pluNum.
QString pluCountOverflowMessage(int pluNum);

} // namespace plu::edit
