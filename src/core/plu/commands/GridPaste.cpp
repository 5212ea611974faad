// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/GridPaste.h"

#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/plu/PriceText.h"

#include <algorithm>
#include <limits>

namespace plu {

namespace {

/// Stores a whole number of 0 to the largest value of field.
template <typename Field> PastedCell storeWhole(Field& target, PluField field, QStringView text)
{
    // A text readInteger cannot read and a negative number both give BadFormat, so a negative
    // value is never converted into the field's type.
    const std::optional<qint64> value = readInteger(text);
    if (!value || *value < 0)
        return PastedCell::BadFormat;
    // The limit is compared as qint64, so a field limit of up to 32 bits is not narrowed. For a
    // field whose limit is 255, "255" is stored and "300" gives TooLarge.
    if (*value > qint64(maxValue(field)))
        return PastedCell::TooLarge;
    // The value lies between 0 and maxValue(field) at this point, so the conversion to Field keeps
    // it exactly.
    target = Field(*value);
    return PastedCell::Stored;
}

} // namespace

PasteShape countPasteShape(QStringView text)
{
    PasteShape shape;
    // Rows are the CR LF pairs, clamped to int. For "a\tb\t\r\nc\td\t\r\n" there are 2 rows and 4
    // TABs, so 2 columns.
    shape.rows = int(std::min<qsizetype>(text.count(u"\r\n"), std::numeric_limits<int>::max()));
    const qsizetype tabs = text.count(u'\t');
    // With no CR LF the column count is every TAB: "a\tb\t" gives 0 rows and 2 columns, and
    // planPaste then returns Nothing because there are no rows.
    shape.cols =
        int(std::min<qsizetype>(shape.rows > 0 ? tabs / shape.rows : tabs, std::numeric_limits<int>::max()));
    return shape;
}

PastePlan planPaste(PasteShape shape, const GridRect& selection)
{
    PastePlan plan;
    // An empty shape or an empty selection returns the default plan, Nothing with an empty block.
    if (shape.rows <= 0 || shape.cols <= 0 || selection.isEmpty())
        return plan;
    // The block is inclusive and anchored at the selection's top-left. A selection starting at
    // left 3, top 5 with a 2-row, 4-column shape gives right 6 and bottom 6.
    plan.block = GridRect{selection.left, selection.top, selection.left + shape.cols - 1,
                          selection.top + shape.rows - 1};
    // The exact-shape test comes first, so a single selected cell with a one-cell text is
    // Selection rather than FromCell.
    if (selection.rowCount() == shape.rows && selection.columnCount() == shape.cols)
        plan.target = PasteTarget::Selection;
    else if (selection.isSingleCell())
        plan.target = PasteTarget::FromCell;
    else
        plan.target = PasteTarget::AskShape;
    return plan;
}

PastedCell storePastedText(PluRecord& record, FieldCode code, QStringView cell)
{
    switch (code) {
    case FieldCode::Barcode:
    case FieldCode::Name:
    case FieldCode::ExtraCode:
        // storeGridText reports no failure, so text columns always count as Stored.
        storeGridText(record, code, cell);
        return PastedCell::Stored;
    case FieldCode::ImagePath:
        record.IMAGEPATH = cell.toString();
        return PastedCell::Stored;
    case FieldCode::BatchNo:
        return storeWhole(record.BATCHNO, PluField::BatchNo, cell);
    case FieldCode::UnitPrice:
        // Prices cannot fail: readPastedPrice's result is stored as it is.
        record.UNITPRICE = readPastedPrice(cell);
        return PastedCell::Stored;
    case FieldCode::IncomingPrice:
        record.INCOMINGPRICE = readPastedPrice(cell);
        return PastedCell::Stored;
    case FieldCode::PStock:
    case FieldCode::WarnStock: {
        // Only stock can fail here. The ternary picks PStock or WarnStock as the target field.
        const FieldRead<codec::PackedNumber> stock = readPastedStock(cell);
        if (!stock.ok())
            return PastedCell::BadFormat;
        (code == FieldCode::PStock ? record.PSTOCK : record.WARNSTOCK) = stock.value;
        return PastedCell::Stored;
    }
    case FieldCode::DeptNo:
        return storeWhole(record.DEPTNO, PluField::DeptNo, cell);
    case FieldCode::FisItem:
        return storeWhole(record.FISITEM, PluField::FisItem, cell);
    case FieldCode::Flags:
        return storeWhole(record.FLAGS, PluField::Flags, cell);
    case FieldCode::Discount:
        return storeWhole(record.DISCOUNT, PluField::Discount, cell);
    case FieldCode::ExtraNumber:
        return storeWhole(record.ExtraNumber, PluField::ExtraNumber, cell);
    // None is handled like any unhandled code: nothing is stored and Stored is returned, so
    // pasteText consumes the cell without an error.
    case FieldCode::None:
        break;
    }
    return PastedCell::Stored;
}

PasteOutcome pasteText(PluTable& table, const ColumnCodes& codes, const GridRect& block, QStringView text,
                       int lastRow)
{
    PasteOutcome outcome;
    // Rows are clipped to the block, to lastRow and to the table's last index. Text for rows past
    // bottom is never read.
    const int bottom = std::min({block.bottom, lastRow, PluTable::size() - 1});
    qsizetype pos = 0;
    for (int row = block.top; row <= bottom; ++row) {
        // Row 0 is never written. Its turn consumes no text, so the text that reaches row 0 goes
        // to the next row instead.
        if (row < 1)
            continue;
        for (int column = block.left; column <= block.right; ++column) {
            QStringView cell;
            // When no TAB follows, the cell stays an empty view and pos does not move, so every
            // later cell of the text is empty.
            const qsizetype tab = text.indexOf(u'\t', pos);
            if (tab >= 0) {
                cell = text.sliced(pos, tab - pos);
                pos = tab + 1;
            }
            const FieldCode code = codeAt(codes, column);
            const PastedCell stored = storePastedText(table[row], code, cell);
            // The first failure ends the paste. Cells stored before it keep their new values.
            if (stored != PastedCell::Stored) {
                outcome.failed = true;
                outcome.errorText = stored == PastedCell::TooLarge
                                        ? tooLargeMessage(*pluFieldOf(code))
                                        : lang::UiText::text(lang::key::InputErrorInfo);
                return outcome;
            }
            // Columns without a field still consume their text but are not counted.
            if (code != FieldCode::None)
                ++outcome.cellsStored;
        }
        // This skips the CR LF after each row. For "a\tb\t\r\n", pos is 4 after the second TAB and
        // 6 after the skip, which is the start of the next row. The clamp keeps sliced inside the
        // text.
        pos = std::min(pos + 2, text.size());
    }
    return outcome;
}

} // namespace plu
