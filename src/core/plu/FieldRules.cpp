// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/FieldRules.h"

#include "core/lang/UiText.h"

#include <array>

namespace plu {

namespace {

// Indexed by int(PluField), so the order must stay that of the enum: pluFieldName reads by index
// and pluFieldFromName turns the found index back into a PluField.
constexpr std::array<QStringView, PluFieldCount> fieldNames = {
    u"BARCODE", u"BATCHNO",     u"NAME",      u"UNITPRICE", u"INCOMINGPRICE", u"WARNSTOCK",
    u"PSTOCK",  u"DEPTNO",      u"FISITEM",   u"FLAGS",     u"DISCOUNT",      u"DISCOUNTTYPE",
    u"DECIMAL", u"ExtraNumber", u"ExtraCode", u"IMAGEPATH",
};

/// The longest picture name: the width of its column in the PLU text file.
constexpr qsizetype MaxImagePathChars = 255;

/// Decimal digits as a number, or nothing when it exceeds max.
std::optional<quint64> digitsValue(QStringView digits, quint64 max)
{
    // The caller has already checked that every character is a digit. The test after each digit
    // stops as soon as max is passed, so "1000000" against 999999 fails at the seventh digit, and
    // with a 32-bit max the 64-bit value cannot overflow first.
    quint64 value = 0;
    for (QChar c : digits) {
        value = value * 10 + quint64(c.unicode() - u'0');
        if (value > max)
            return std::nullopt;
    }
    return value;
}

} // namespace

QString pluFieldName(PluField field)
{
    // No bounds check: field must be one of the 16 enumerators.
    return fieldNames[size_t(field)].toString();
}

std::optional<PluField> pluFieldFromName(QStringView name)
{
    // Linear search in column order; "barcode" and "Barcode" both give PluField::Barcode.
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        if (name.compare(fieldNames[i], Qt::CaseInsensitive) == 0)
            return PluField(i);
    }
    return std::nullopt;
}

QStringList pluFieldNames()
{
    QStringList names;
    for (QStringView name : fieldNames)
        names.append(name.toString());
    return names;
}

FieldRead<quint32> readWhole(QStringView text, quint32 max, ReadMode mode)
{
    // An empty or all-blank text is 0 with no problem in both modes. A minus sign before digits
    // ("-5") is DoesNotFit even when Lenient. A lone "-" or "-x" falls through to the digit check
    // as unreadable. A leading "+" is dropped, so "  +42 " with max 255 gives 42, while "+" alone
    // ends empty and is unreadable.
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(u'-') && text.size() > 1 && allDigits(text.mid(1)))
        return readProblem<quint32>(ValueProblem::DoesNotFit);
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty() || !allDigits(text))
        return unreadable<quint32>(mode);
    // A value above max is DoesNotFit in both modes; only a text that is not a number becomes 0
    // when Lenient.
    const auto value = digitsValue(text, max);
    if (!value)
        return readProblem<quint32>(ValueProblem::DoesNotFit);
    return {quint32(*value), ValueProblem::None};
}

quint32 maxValue(PluField field)
{
    // Text fields reach the break and give 0. setFieldFromText checks stocks with readStock rather
    // than this limit, but tooLargeLimit still names it.
    switch (field) {
    case PluField::UnitPrice:
    case PluField::IncomingPrice:
        return 0xFFFF'FFFFu;
    case PluField::BatchNo:
        return MaxBatchNo;
    case PluField::Discount:
        return MaxDiscount;
    case PluField::DiscountType:
        return DiscountPeriod;
    case PluField::DeptNo:
    case PluField::FisItem:
    case PluField::Flags:
    case PluField::Decimal:
        return 0xFF;
    case PluField::ExtraNumber:
        return MaxExtraNumber;
    case PluField::WarnStock:
    case PluField::PStock:
        return codec::PackedNumber::MaxMagnitude;
    case PluField::Barcode:
    case PluField::Name:
    case PluField::ExtraCode:
    case PluField::ImagePath:
        break;
    }
    return 0;
}

std::optional<PluField> pluFieldOf(FieldCode code)
{
    if (code == FieldCode::None)
        return std::nullopt;
    // fieldName gives the record's field name ("BARCODE", "ExtraNumber"), which matches a column
    // name without regard to case; an invalid code's empty name matches nothing.
    return pluFieldFromName(fieldName(code));
}

QString tooLargeMessage(QStringView limit)
{
    // The limit is appended directly, with no separator.
    return lang::UiText::text(lang::key::InputErrorInfo1) + limit.toString();
}

QString tooLargeLimit(PluField field)
{
    // ExtraNumber gives "65534!"; a text field gives "0!".
    return QString::number(maxValue(field)) + u'!';
}

QString tooLargeMessage(PluField field)
{
    return tooLargeMessage(tooLargeLimit(field));
}

QString fieldToText(const PluRecord& record, PluField field)
{
    // BATCHNO 0 comes out as "0"; leaving it empty is up to the caller.
    switch (field) {
    case PluField::Barcode:
        return record.barcode();
    case PluField::BatchNo:
        return QString::number(record.BATCHNO);
    case PluField::Name:
        return record.name();
    case PluField::UnitPrice:
        return hundredthsToText(record.UNITPRICE);
    case PluField::IncomingPrice:
        return hundredthsToText(record.INCOMINGPRICE);
    case PluField::WarnStock:
        return codec::packedToStr(record.WARNSTOCK);
    case PluField::PStock:
        return codec::packedToStr(record.PSTOCK);
    case PluField::DeptNo:
        return QString::number(record.DEPTNO);
    case PluField::FisItem:
        return QString::number(record.FISITEM);
    case PluField::Flags:
        return QString::number(record.FLAGS);
    case PluField::Discount:
        return hundredthsToText(record.DISCOUNT);
    case PluField::DiscountType:
        return QString::number(record.DISCOUNTTYPE);
    case PluField::Decimal:
        return QString::number(record.DECIMAL);
    case PluField::ExtraNumber:
        return QString::number(record.ExtraNumber);
    case PluField::ExtraCode:
        return record.extraCode();
    case PluField::ImagePath:
        return record.IMAGEPATH;
    }
    return {};
}

namespace {

ValueProblem setText(std::span<char16_t> field, QStringView text, PluRecord&)
{
    // The width is counted in UTF-16 units against the field's array size, and nothing is written
    // when the text is too long, so the record stays as it was.
    if (text.size() > qsizetype(field.size()))
        return ValueProblem::TooLong;
    PluRecord::setFieldText(field, text);
    return ValueProblem::None;
}

template <typename T> ValueProblem setWhole(T& target, QStringView text, PluField field, ReadMode mode)
{
    // The target is assigned only when the read succeeded. The value is bounded by maxValue(field)
    // before the cast to T, so the field's limit must fit in T.
    const auto read = readWhole(text, maxValue(field), mode);
    if (read.ok())
        target = T(read.value);
    return read.problem;
}

} // namespace

ValueProblem setFieldFromText(PluRecord& record, PluField field, QStringView text, ReadMode mode)
{
    switch (field) {
    case PluField::Barcode:
        // Only the barcode is trimmed before its width check; NAME and ExtraCode keep their blanks
        // and are measured with them.
        return setText(record.BARCODE, text.trimmed(), record);
    case PluField::Name:
        return setText(record.NAME, text, record);
    case PluField::ExtraCode:
        return setText(record.ExtraCode, text, record);
    case PluField::ImagePath:
        // Checked untrimmed against the 255-character limit, then stored as a QString.
        if (text.size() > MaxImagePathChars)
            return ValueProblem::TooLong;
        record.IMAGEPATH = text.toString();
        return ValueProblem::None;
    case PluField::UnitPrice:
    case PluField::IncomingPrice:
    case PluField::Discount: {
        const auto read = readPrice(text, mode);
        if (!read.ok())
            return read.problem;
        // The limit is checked before any assignment. For DISCOUNT it keeps the value within 16
        // bits, so the quint16 cast below loses nothing.
        if (read.value > maxValue(field))
            return ValueProblem::DoesNotFit;
        if (field == PluField::UnitPrice)
            record.UNITPRICE = read.value;
        else if (field == PluField::IncomingPrice)
            record.INCOMINGPRICE = read.value;
        else
            record.DISCOUNT = quint16(read.value);
        return ValueProblem::None;
    }
    case PluField::WarnStock:
    case PluField::PStock: {
        // Stocks rely on readStock for their range; the chosen field is assigned only on success.
        const auto read = readStock(text, mode);
        if (read.ok())
            (field == PluField::WarnStock ? record.WARNSTOCK : record.PSTOCK) = read.value;
        return read.problem;
    }
    case PluField::BatchNo:
        return setWhole(record.BATCHNO, text, field, mode);
    case PluField::DeptNo:
        return setWhole(record.DEPTNO, text, field, mode);
    case PluField::FisItem:
        return setWhole(record.FISITEM, text, field, mode);
    case PluField::Flags:
        return setWhole(record.FLAGS, text, field, mode);
    case PluField::DiscountType:
        return setWhole(record.DISCOUNTTYPE, text, field, mode);
    case PluField::Decimal:
        return setWhole(record.DECIMAL, text, field, mode);
    case PluField::ExtraNumber:
        return setWhole(record.ExtraNumber, text, field, mode);
    }
    return ValueProblem::None;
}

QString describeProblem(int row, QStringView column, QStringView text, ValueProblem kind)
{
    // None gives the empty string, so an empty result means there is nothing to report.
    switch (kind) {
    case ValueProblem::NotANumber:
        return lang::UiText::format(lang::key::STR_PLUX_NOT_NUMBER, row, column, text);
    case ValueProblem::DoesNotFit:
        return lang::UiText::format(lang::key::STR_PLUX_NOT_FIT, row, column, text);
    case ValueProblem::TooLong:
        return lang::UiText::format(lang::key::STR_PLUX_TOO_LONG, row, column, text);
    case ValueProblem::None:
        break;
    }
    return {};
}

} // namespace plu
