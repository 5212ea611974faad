#include "plu/commands/GridClipText.h"

#include "codec/PackedNumber.h"
#include "plu/FieldRules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace plu {

QString clipCellText(const PluRecord& record, FieldCode code)
{
    switch (code) {
    case FieldCode::Barcode:
        return record.barcode();
    case FieldCode::Name:
        return record.name();
    case FieldCode::ExtraCode:
        return record.extraCode();
    case FieldCode::ImagePath:
        return record.IMAGEPATH;
    case FieldCode::BatchNo:
        return QString::number(record.BATCHNO);
    case FieldCode::UnitPrice:
        return HundredthsToText(record.UNITPRICE);
    case FieldCode::IncomingPrice:
        return HundredthsToText(record.INCOMINGPRICE);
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
    case FieldCode::None:
        break;
    }
    return {};
}

QString GetSelectedText(PluTable& table, const ColumnCodes& codes, GridRect rect, bool cut)
{
    rect.left = std::max(rect.left, 1);
    rect.top = std::max(rect.top, 1);
    rect.bottom = std::min(rect.bottom, PluTable::size() - 1);
    QString text;
    if (rect.isEmpty())
        return text;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        PluRecord& record = table[row];
        for (int column = rect.left; column <= rect.right; ++column) {
            const FieldCode code = codeAt(codes, column);
            text += clipCellText(record, code);
            text += u'\t';
            if (cut)
                clearField(record, code);
        }
        text += u"\r\n"_s;
    }
    return text;
}

} // namespace plu
