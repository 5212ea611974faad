// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/GridRect.h"
#include "core/plu/PluRecord.h"
#include "core/plu/commands/ColumnCodes.h"

#include <QString>

namespace plu {

/// How a fill ended.
enum class FillStop
{
    None,       ///< every column filled
    BelowOne,   ///< an article number below 1: this and the later columns left as they are
    NotInteger, ///< an article number that is not a whole number: STR_NOTINT_ERR
    InputError, ///< another value did not convert: InputErrorInfo
    TooLarge,   ///< a value above the largest of its field (maxValue): the too-large message
};

/// How fillSelection ended and what to tell the user.
struct FillOutcome
{
    FillStop stop = FillStop::None;
    /// The code of the column where the fill stopped; None when it did not.
    FieldCode code = FieldCode::None;

    /// The message to show, empty when none: STR_NOTINT_ERR, InputErrorInfo, or for TooLarge
    /// the message typing shows for the column's field ("输入的数据不能大于999999!").
    QString message() const;
    /// STR_SYSTEM_MSG for NotInteger, STR_SYSTEM_ERR for the others.
    QString caption() const;
    /// Whether the message is shown as information (NotInteger) rather than as an error.
    bool isInformation() const { return stop == FillStop::NotInteger; }
};

/// getFillValue: the value a fill copies from record: texts as they are; BATCHNO, the prices
/// and the stocks (the raw PackedNumber bits) as the stored integer in decimal; the small
/// numbers in decimal; empty for IMAGEPATH, which is not filled.
QString getFillValue(const PluRecord& record, FieldCode code);

/// fillCells: writes value into the field of code in rows top to bottom (inclusive). Texts
/// are zero-filled and written (BARCODE at most 16, NAME 20, ExtraCode 4 characters). An
/// article number counts upwards from value: rows get n, n + 1, ...; with n below 1 nothing
/// is written (BelowOne). Other numbers are copied as they are. A number above the largest
/// of its field, or counting that would pass the largest article number, writes nothing
/// (TooLarge).
FillStop fillCells(PluTable& table, FieldCode code, int top, int bottom, const QString& value);

/// FillAct: for each column of rect from left to right, fills rows rect.top to rect.bottom
/// with the value of row rect.top, stopping at the first column that stops. When
/// currentCode (the code of the grid's current column) is FLAGS and rect spans more than one
/// row, every row below the top row also gets the top row's DISCOUNT and DISCOUNTTYPE.
FillOutcome fillSelection(PluTable& table, const ColumnCodes& codes, const GridRect& rect,
                          FieldCode currentCode);

} // namespace plu
