// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/PluFind.h"

#include "core/plu/PriceText.h"

namespace plu {

namespace {

/// Delphi's StrToIntDef(text, 0): a 32-bit integer, 0 when the text is not one.
qint64 integerOr0(QStringView text)
{
    bool ok = false;
    // toInt in base 10 fails on any non-digit text and on values outside int. Both give 0, the
    // same as the text "0".
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

bool matchesFind(const PluRecord& record, int item, QStringView value)
{
    // item is cast without a check. A value outside the enum falls through to the final false, and
    // findPluRow checks the range before calling.
    switch (FindField(item)) {
    case FindField::Barcode:
        return record.barcode() == value;
    case FindField::Name:
        return record.name() == value;
    case FindField::BatchNo: {
        const qint64 number = integerOr0(value);
        // An unreadable value matches BATCHNO 0. A negative value is refused before the quint32
        // cast, so it cannot wrap around into a match.
        return number >= 0 && quint32(number) == record.BATCHNO;
    }
    case FindField::UnitPrice:
        return findPriceValue(value) == qint64(record.UNITPRICE);
    case FindField::IncomingPrice:
        return findPriceValue(value) == qint64(record.INCOMINGPRICE);
    case FindField::WarnStock:
    case FindField::PStock: {
        const std::optional<codec::PackedNumber> stock = findStockValue(value);
        // Unlike the integer fields, an unreadable stock value matches no record.
        return stock && *stock == (FindField(item) == FindField::PStock ? record.PSTOCK : record.WARNSTOCK);
    }
    case FindField::DeptNo:
        return integerOr0(value) == record.DEPTNO;
    case FindField::FisItem:
        return integerOr0(value) == record.FISITEM;
    case FindField::Flags:
        return integerOr0(value) == record.FLAGS;
    }
    return false;
}

int findPluRow(const PluTable& table, int item, QStringView value, int lastRow)
{
    if (item < 0 || item >= FindFieldCount)
        return 0;
    // The whole table is searched from row 1. The first match decides the result: rows ascend, so
    // any later match would also lie past lastRow.
    for (int row = 1; row < PluTable::size(); ++row) {
        if (matchesFind(table[row], item, value))
            return row <= lastRow ? row : 0;
    }
    return 0;
}

} // namespace plu
