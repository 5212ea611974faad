#include "plu/commands/GridFill.h"

#include <algorithm>
#include <limits>

namespace plu {

namespace {

constexpr int ExtraCodeGridChars = 4;

template <typename Field>
bool fillNumber(PluTable& table, Field PluRecord::*field, int top, int bottom, const QString& value,
                qint64 max)
{
    const std::optional<qint64> number = readInteger(value);
    if (!number || *number < 0 || *number > max)
        return false;
    for (int row = top; row <= bottom; ++row)
        table[row].*field = Field(*number);
    return true;
}

} // namespace

QString GetFillValue(const PluRecord& record, FieldCode code)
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
        return QString::number(record.PSTOCK.raw());
    case FieldCode::WarnStock:
        return QString::number(record.WARNSTOCK.raw());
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
    case FieldCode::None:
        break;
    }
    return {};
}

FillStop FillCells(PluTable& table, FieldCode code, int top, int bottom, const QString& value)
{
    top = std::max(top, 1);
    bottom = std::min(bottom, PluTable::size() - 1);
    const qint64 max32 = std::numeric_limits<quint32>::max();
    switch (code) {
    case FieldCode::Barcode:
    case FieldCode::Name:
    case FieldCode::ExtraCode: {
        for (int row = top; row <= bottom; ++row) {
            PluRecord& record = table[row];
            if (code == FieldCode::Barcode)
                record.setBarcode(QStringView(value).first(std::min<qsizetype>(value.size(), BarcodeChars)));
            else if (code == FieldCode::Name)
                record.setName(QStringView(value).first(std::min<qsizetype>(value.size(), NameChars)));
            else
                record.setExtraCode(
                    QStringView(value).first(std::min<qsizetype>(value.size(), ExtraCodeGridChars)));
        }
        return FillStop::None;
    }
    case FieldCode::BatchNo: {
        const std::optional<qint64> first = readInteger(value);
        if (!first || *first > max32)
            return FillStop::NotInteger;
        if (*first < 1)
            return FillStop::BelowOne;
        // Counting stops at the largest article number the field holds instead of wrapping.
        qint64 next = *first;
        for (int row = top; row <= bottom; ++row) {
            table[row].BATCHNO = quint32(std::min(next, max32));
            ++next;
        }
        return FillStop::None;
    }
    case FieldCode::UnitPrice:
        return fillNumber(table, &PluRecord::UNITPRICE, top, bottom, value, max32) ? FillStop::None
                                                                                   : FillStop::InputError;
    case FieldCode::IncomingPrice:
        return fillNumber(table, &PluRecord::INCOMINGPRICE, top, bottom, value, max32) ? FillStop::None
                                                                                       : FillStop::InputError;
    case FieldCode::PStock:
    case FieldCode::WarnStock: {
        const std::optional<qint64> raw = readInteger(value);
        if (!raw || *raw < 0 || *raw > max32)
            return FillStop::InputError;
        for (int row = top; row <= bottom; ++row)
            (code == FieldCode::PStock ? table[row].PSTOCK : table[row].WARNSTOCK) =
                codec::PackedNumber::fromRaw(quint32(*raw));
        return FillStop::None;
    }
    case FieldCode::DeptNo:
        return fillNumber(table, &PluRecord::DEPTNO, top, bottom, value, 0xFF) ? FillStop::None
                                                                               : FillStop::InputError;
    case FieldCode::FisItem:
        return fillNumber(table, &PluRecord::FISITEM, top, bottom, value, 0xFF) ? FillStop::None
                                                                                : FillStop::InputError;
    case FieldCode::Flags:
        return fillNumber(table, &PluRecord::FLAGS, top, bottom, value, 0xFF) ? FillStop::None
                                                                              : FillStop::InputError;
    case FieldCode::Discount:
        return fillNumber(table, &PluRecord::DISCOUNT, top, bottom, value, 0xFFFF) ? FillStop::None
                                                                                   : FillStop::InputError;
    case FieldCode::ExtraNumber:
        return fillNumber(table, &PluRecord::ExtraNumber, top, bottom, value, 0xFFFF) ? FillStop::None
                                                                                      : FillStop::InputError;
    case FieldCode::ImagePath:
    case FieldCode::None:
        break;
    }
    return FillStop::None;
}

FillStop FillSelection(PluTable& table, const ColumnCodes& codes, const GridRect& rect, FieldCode currentCode)
{
    if (rect.isEmpty() || rect.top < 1 || rect.top >= PluTable::size())
        return FillStop::None;
    for (int column = std::max(rect.left, 1); column <= rect.right; ++column) {
        const FieldCode code = codeAt(codes, column);
        const FillStop stop =
            FillCells(table, code, rect.top, rect.bottom, GetFillValue(table[rect.top], code));
        if (stop != FillStop::None)
            return stop;
        if (currentCode == FieldCode::Flags && rect.rowCount() > 1) {
            const PluRecord& first = table[rect.top];
            for (int row = rect.top + 1; row <= std::min(rect.bottom, PluTable::size() - 1); ++row) {
                table[row].DISCOUNT = first.DISCOUNT;
                table[row].DISCOUNTTYPE = first.DISCOUNTTYPE;
            }
        }
    }
    return FillStop::None;
}

} // namespace plu
