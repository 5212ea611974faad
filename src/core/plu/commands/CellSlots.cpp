#include "plu/commands/CellSlots.h"

#include "codec/PackedNumber.h"

#include <algorithm>

namespace plu {

namespace {

/// A field text cut to at most max characters.
QStringView cut(QStringView text, int max)
{
    return text.first(std::min<qsizetype>(text.size(), max));
}

/// ExtraCode holds 5 characters but the grid takes at most 4.
constexpr int ExtraCodeGridChars = 4;

quint32 integerOr0(QStringView text)
{
    return quint32(readInteger(text).value_or(0));
}

} // namespace

QString cellSlotText(const PluRecord& record, FieldCode code)
{
    switch (code) {
    case FieldCode::Barcode:
        return record.barcode();
    case FieldCode::Name:
        return record.name();
    case FieldCode::ExtraCode:
        return record.extraCode();
    case FieldCode::BatchNo:
        return QString::number(record.BATCHNO);
    case FieldCode::UnitPrice:
        return QString::number(record.UNITPRICE);
    case FieldCode::IncomingPrice:
        return QString::number(record.INCOMINGPRICE);
    case FieldCode::PStock:
        return codec::PackedToStr(record.PSTOCK);
    case FieldCode::WarnStock:
        return codec::PackedToStr(record.WARNSTOCK);
    case FieldCode::DeptNo:
        return QString::number(record.DEPTNO);
    case FieldCode::FisItem:
        return QString::number(record.FISITEM);
    case FieldCode::Flags:
        return QString::number(record.FLAGS);
    case FieldCode::Discount:
        return QString::number(record.DISCOUNT);
    case FieldCode::ExtraNumber:
        return QString::number(record.ExtraNumber);
    case FieldCode::ImagePath:
        return record.IMAGEPATH;
    case FieldCode::None:
        break;
    }
    return {};
}

void storeCellSlotText(PluRecord& record, FieldCode code, QStringView slot)
{
    const QString text = trimControl(slot);
    switch (code) {
    case FieldCode::Barcode:
        record.setBarcode(cut(text, BarcodeChars));
        break;
    case FieldCode::Name:
        record.setName(cut(text, NameChars));
        break;
    case FieldCode::ExtraCode:
        record.setExtraCode(cut(text, ExtraCodeGridChars));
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
        record.PSTOCK = codec::StrToPacked(text).valueOr({});
        break;
    case FieldCode::WarnStock:
        record.WARNSTOCK = codec::StrToPacked(text).valueOr({});
        break;
    case FieldCode::DeptNo:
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

CellSlots GetDelPluData(PluTable& table, const ColumnCodes& codes, GridRect rect, bool clear,
                        bool resetDecimal)
{
    CellSlots captured;
    rect.left = std::max(rect.left, 1);
    rect.top = std::max(rect.top, 1);
    rect.bottom = std::min(rect.bottom, PluTable::size() - 1);
    if (rect.isEmpty())
        return captured;
    captured.rect = rect;
    for (int column = rect.left; column <= rect.right; ++column) {
        const FieldCode code = codeAt(codes, column);
        captured.codes.append(code);
        for (int row = rect.top; row <= rect.bottom; ++row) {
            captured.cells.append(cellSlotText(table[row], code));
            if (clear)
                clearField(table[row], code);
        }
    }
    if (resetDecimal) {
        for (int row = rect.top; row <= rect.bottom; ++row)
            table[row].DECIMAL = 0;
    }
    return captured;
}

void ReturnDelPluData(PluTable& table, const CellSlots& captured)
{
    const GridRect& rect = captured.rect;
    qsizetype next = 0;
    for (int column = rect.left; column <= rect.right; ++column) {
        const FieldCode code = captured.codes.value(column - rect.left, FieldCode::None);
        for (int row = rect.top; row <= rect.bottom; ++row) {
            if (next >= captured.cells.size())
                return;
            storeCellSlotText(table[row], code, captured.cells[next++]);
        }
    }
}

} // namespace plu
