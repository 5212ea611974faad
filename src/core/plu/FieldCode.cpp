#include "plu/FieldCode.h"

#include "codec/PackedNumber.h"

using namespace Qt::StringLiterals;

namespace plu {

QString fieldName(FieldCode code)
{
    switch (code) {
    case FieldCode::Barcode:
        return u"BARCODE"_s;
    case FieldCode::Name:
        return u"NAME"_s;
    case FieldCode::BatchNo:
        return u"BATCHNO"_s;
    case FieldCode::UnitPrice:
        return u"UNITPRICE"_s;
    case FieldCode::IncomingPrice:
        return u"INCOMINGPRICE"_s;
    case FieldCode::PStock:
        return u"PSTOCK"_s;
    case FieldCode::WarnStock:
        return u"WARNSTOCK"_s;
    case FieldCode::DeptNo:
        return u"DEPTNO"_s;
    case FieldCode::FisItem:
        return u"FISITEM"_s;
    case FieldCode::Flags:
        return u"FLAGS"_s;
    case FieldCode::Discount:
        return u"DISCOUNT"_s;
    case FieldCode::ExtraNumber:
        return u"ExtraNumber"_s;
    case FieldCode::ExtraCode:
        return u"ExtraCode"_s;
    case FieldCode::ImagePath:
        return u"IMAGEPATH"_s;
    case FieldCode::None:
        break;
    }
    return {};
}

namespace {

/// "%8.2f" of hundredths: the value with two decimals, right-aligned in 8 characters.
QString fixed2(quint32 hundredths)
{
    const QString digits = u"%1.%2"_s.arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return digits.rightJustified(8, QLatin1Char(' '));
}

QString price(quint32 value, CellFormat format)
{
    if (format.isDotHave)
        return fixed2(value);
    return QString::number(value).rightJustified(8, QLatin1Char(' '));
}

} // namespace

QString HideZeroInBlankRow(const QString& text, const PluRecord& record)
{
    if (!record.isBlank())
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"0" || trimmed == u"0.00" || trimmed == u"0.0")
        return {};
    return text;
}

QString GetCellValue(const PluRecord& record, FieldCode code, CellFormat format)
{
    QString text;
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
        return record.BATCHNO == 0 ? QString() : QString::number(record.BATCHNO);
    case FieldCode::UnitPrice:
        text = price(record.UNITPRICE, format);
        break;
    case FieldCode::IncomingPrice:
        text = price(record.INCOMINGPRICE, format);
        break;
    case FieldCode::PStock:
        text = codec::PackedToStr(record.PSTOCK);
        break;
    case FieldCode::WarnStock:
        text = codec::PackedToStr(record.WARNSTOCK);
        break;
    case FieldCode::DeptNo:
        text = QString::number(record.DEPTNO);
        break;
    case FieldCode::FisItem:
        text = QString::number(record.FISITEM);
        break;
    case FieldCode::Flags:
        text = QString::number(record.FLAGS);
        break;
    case FieldCode::ExtraNumber:
        text = QString::number(record.ExtraNumber);
        break;
    case FieldCode::Discount:
        text = fixed2(record.DISCOUNT);
        break;
    case FieldCode::None:
        return {};
    }
    return HideZeroInBlankRow(text, record);
}

} // namespace plu
