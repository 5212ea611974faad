// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/CellSlots.h"

#include "core/codec/PackedNumber.h"

namespace plu {

namespace {

// Empty or non-numeric text reads as 0, so restoring a slot never fails; the callers narrow the
// result to the width of their field.
quint32 integerOr0(QStringView text)
{
    return quint32(readInteger(text).value_or(0));
}

} // namespace

QString cellSlotText(const PluRecord& record, FieldCode code)
{
    // Hundredths and Packed are the forms that storeCellSlotText reads back, so a captured text
    // and its restore round-trip without losing the value.
    return fieldText(record, code, {PriceStyle::Hundredths, StockStyle::Packed});
}

void storeCellSlotText(PluRecord& record, FieldCode code, QStringView slot)
{
    // Characters up to and including the blank are stripped from both ends for every field except
    // IMAGEPATH, which reads slot itself.
    const QString text = trimControl(slot);
    switch (code) {
    case FieldCode::Barcode:
    case FieldCode::Name:
    case FieldCode::ExtraCode:
        storeGridText(record, code, text);
        break;
    case FieldCode::BatchNo:
        record.BATCHNO = integerOr0(text);
        break;
    case FieldCode::UnitPrice:
        record.UNITPRICE = integerOr0(text);
        break;
    case FieldCode::IncomingPrice:
        record.INCOMINGPRICE = integerOr0(text);
        break;
    case FieldCode::PStock:
        // A text that strToPacked cannot read leaves an empty PackedNumber rather than the old
        // stock.
        record.PSTOCK = codec::strToPacked(text).valueOr({});
        break;
    case FieldCode::WarnStock:
        record.WARNSTOCK = codec::strToPacked(text).valueOr({});
        break;
    case FieldCode::DeptNo:
        // A text captured from the same field fits its width; the cast keeps only the low bits of
        // anything larger, so "300" becomes 44 in a quint8.
        record.DEPTNO = quint8(integerOr0(text));
        break;
    case FieldCode::FisItem:
        record.FISITEM = quint8(integerOr0(text));
        break;
    case FieldCode::Flags:
        record.FLAGS = quint8(integerOr0(text));
        break;
    case FieldCode::Discount:
        record.DISCOUNT = quint16(integerOr0(text));
        break;
    case FieldCode::ExtraNumber:
        record.ExtraNumber = quint16(integerOr0(text));
        break;
    case FieldCode::ImagePath:
        // Kept whole (not trimmed): a picture name cleared by mistake comes back exactly.
        record.IMAGEPATH = slot.toString();
        break;
    case FieldCode::None:
        break;
    }
}

CellSlots getDelPluData(PluTable& table, const ColumnCodes& codes, GridRect rect, bool clear,
                        bool resetDecimal)
{
    CellSlots captured;
    // After clamping, a rect whose bottom lies above its top, or whose right lies left of its
    // left, is empty, and nothing is captured or cleared.
    rect = keptInTable(rect);
    if (rect.isEmpty())
        return captured;
    // The clamped rect is kept, so returnDelPluData writes to exactly the cells read here.
    captured.rect = rect;
    for (int column = rect.left; column <= rect.right; ++column) {
        const FieldCode code = codeAt(codes, column);
        captured.codes.append(code);
        for (int row = rect.top; row <= rect.bottom; ++row) {
            // The text is taken before the field is cleared, so an undo can bring back the old
            // value.
            captured.cells.append(cellSlotText(table[row], code));
            if (clear)
                clearField(table[row], code);
        }
    }
    // DECIMAL is not one of the captured fields, so returnDelPluData does not restore it.
    if (resetDecimal) {
        for (int row = rect.top; row <= rect.bottom; ++row)
            table[row].DECIMAL = 0;
    }
    return captured;
}

void returnDelPluData(PluTable& table, const CellSlots& captured)
{
    const GridRect& rect = captured.rect;
    // next walks cells in the same column-then-row order in which getDelPluData appended them.
    qsizetype next = 0;
    for (int column = rect.left; column <= rect.right; ++column) {
        // A column with no kept code gives None: its slots are consumed but write nothing.
        const FieldCode code = captured.codes.value(column - rect.left, FieldCode::None);
        for (int row = rect.top; row <= rect.bottom; ++row) {
            // Stops early when there are fewer slots than cells in rect.
            if (next >= captured.cells.size())
                return;
            storeCellSlotText(table[row], code, captured.cells[next++]);
        }
    }
}

} // namespace plu
