// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/ColumnCodes.h"

#include <algorithm>

namespace plu {

// Keeps the order of columns, so entry i belongs to grid column i + 1.
ColumnCodes codesOf(const QList<PluColumn>& columns)
{
    ColumnCodes codes;
    codes.reserve(columns.size());
    for (const PluColumn& column : columns)
        codes.append(column.code);
    return codes;
}

FieldCode codeAt(const ColumnCodes& codes, int gridColumn)
{
    // Column 0 and columns past the list give None, so callers can loop over a whole rect without
    // their own bounds checks.
    if (gridColumn < 1 || gridColumn > codes.size())
        return FieldCode::None;
    return codes[gridColumn - 1];
}

GridRect keptInTable(GridRect rect)
{
    // Only left, top and bottom are clamped; a right edge past the list is harmless because codeAt
    // returns None there. Rows run from 1 to size() - 1.
    rect.left = std::max(rect.left, 1);
    rect.top = std::max(rect.top, 1);
    rect.bottom = std::min(rect.bottom, PluTable::size() - 1);
    return rect;
}

bool storeGridText(PluRecord& record, FieldCode code, QStringView text)
{
    // Text shorter than max is passed whole; a 25-character name keeps its first 20.
    const auto cut = [text](int max) {
        return text.first(std::min<qsizetype>(text.size(), max));
    };
    switch (code) {
    case FieldCode::Barcode:
        record.setBarcode(cut(BarcodeChars));
        return true;
    case FieldCode::Name:
        record.setName(cut(NameChars));
        return true;
    case FieldCode::ExtraCode:
        record.setExtraCode(cut(ExtraCodeGridChars));
        return true;
    default:
        return false;
    }
}

void clearField(PluRecord& record, FieldCode code)
{
    switch (code) {
    case FieldCode::Barcode:
        record.BARCODE.fill(0);
        break;
    case FieldCode::Name:
        record.NAME.fill(0);
        break;
    case FieldCode::BatchNo:
        record.BATCHNO = 0;
        break;
    case FieldCode::UnitPrice:
        record.UNITPRICE = 0;
        break;
    case FieldCode::IncomingPrice:
        record.INCOMINGPRICE = 0;
        break;
    case FieldCode::PStock:
        record.PSTOCK = {};
        break;
    case FieldCode::WarnStock:
        record.WARNSTOCK = {};
        break;
    case FieldCode::DeptNo:
        record.DEPTNO = 0;
        break;
    case FieldCode::FisItem:
        record.FISITEM = 0;
        break;
    case FieldCode::Flags:
        record.FLAGS = 0;
        break;
    case FieldCode::Discount:
        record.DISCOUNT = 0;
        break;
    case FieldCode::ExtraNumber:
        record.ExtraNumber = 0;
        break;
    case FieldCode::ExtraCode:
        record.ExtraCode.fill(0);
        break;
    case FieldCode::ImagePath:
        record.IMAGEPATH.clear();
        break;
    case FieldCode::None:
        break;
    }
}

std::optional<qint64> readInteger(QStringView text)
{
    // QStringView::trimmed strips Unicode whitespace, which differs from the rule of trimControl.
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Base 10 rejects forms such as "0x10", and a value that overflows qint64 clears ok.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString trimControl(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The comparison is on UTF-16 code units, so control characters 0 to 31 and the space are
    // trimmed, but a non-breaking space is kept.
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    // When every character is trimmed, begin equals end and the result is empty.
    return text.sliced(begin, end - begin).toString();
}

} // namespace plu
