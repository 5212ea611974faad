// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/GridRect.h"
#include "core/plu/PluRecord.h"
#include "core/plu/commands/ColumnCodes.h"

#include <QString>
#include <QStringView>

namespace plu {

/// The block a clipboard text fills: rows = its CR LF pairs; cols = its TABs divided by rows
/// (integer division) when there are rows, else its TABs.
struct PasteShape
{
    int rows = 0;
    int cols = 0;

    friend bool operator==(const PasteShape&, const PasteShape&) = default;
};

/// Counts the shape of a GridClipText. Every TAB counts, a leading one too, since a copied
/// block whose first cell is empty begins with one.
PasteShape countPasteShape(QStringView text);

/// Where a paste goes.
enum class PasteTarget
{
    Nothing,   ///< the text has no rows or no columns
    Selection, ///< the selection has the text's shape
    FromCell,  ///< the selection is one cell: the block starts there
    AskShape,  ///< shapes differ: ask STR_GOON_PASTE; on OK paste the block at the top-left
};

/// The decision and the block (rows by cols from the selection's top-left corner).
struct PastePlan
{
    PasteTarget target = PasteTarget::Nothing;
    GridRect block;
};

/// Decides where a text of shape goes for selection.
PastePlan planPaste(PasteShape shape, const GridRect& selection);

/// What pasteText did.
struct PasteOutcome
{
    int cellsStored = 0;
    /// A cell's text did not convert: the paste stopped there; cells stored before it keep
    /// their new values. errorText is InputErrorInfo, or for a number above the largest of
    /// its field the message typing shows (tooLargeMessage).
    bool failed = false;
    QString errorText;
};

/// What became of one pasted cell.
enum class PastedCell
{
    Stored,
    /// Not a number of the field's kind, or a negative one: InputErrorInfo.
    BadFormat,
    /// A number above the largest its field holds (maxValue): the too-large message.
    TooLarge,
};

/// Stores one pasted cell text into the field of code. An article number, stock or small
/// number that is not one is BadFormat; one above maxValue() of its field (the limit typing
/// checks) is TooLarge. Prices are the text read as a decimal number times 100, rounded, 0
/// when not a number.
PastedCell storePastedText(PluRecord& record, FieldCode code, QStringView cell);

/// pasteText: writes text into block, row by row, each row's cells in column order: a cell is
/// the text up to the next TAB, consumed with its TAB; after a row's last column the next
/// two characters (CR LF) are skipped. Rows after lastRow (the grid's last row) are not
/// written; columns without a field are consumed and not stored.
PasteOutcome pasteText(PluTable& table, const ColumnCodes& codes, const GridRect& block, QStringView text,
                       int lastRow);

} // namespace plu
