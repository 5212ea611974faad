#include "plu/commands/GridPaste.h"

#include "codec/PackedNumber.h"
#include "lang/UiText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// A whole number of 0 to max, or nothing.
std::optional<quint32> readField(QStringView text, quint32 max)
{
    const std::optional<qint64> value = readInteger(text);
    if (!value || *value < 0 || *value > qint64(max))
        return std::nullopt;
    return quint32(*value);
}

/// Digits with an optional sign and at most one decimal point: StrToPacked itself takes any
/// character, so a text is checked first.
bool isDecimalNumber(QStringView text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == u'.' && !point)
            point = true;
        else if (text[i].isDigit() && text[i].unicode() < 0x80)
            digit = true;
        else
            return false;
    }
    return digit;
}

quint32 readPastePrice(QStringView text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double hundredths = std::round(value * 100.0);
    if (hundredths < 0 || hundredths > double(std::numeric_limits<quint32>::max()))
        return 0;
    return quint32(hundredths);
}

} // namespace

PasteShape countPasteShape(QStringView text)
{
    PasteShape shape;
    shape.rows = int(std::min<qsizetype>(text.count(u"\r\n"), std::numeric_limits<int>::max()));
    const qsizetype tabs = text.count(u'\t');
    shape.cols =
        int(std::min<qsizetype>(shape.rows > 0 ? tabs / shape.rows : tabs, std::numeric_limits<int>::max()));
    return shape;
}

PastePlan planPaste(PasteShape shape, const GridRect& selection)
{
    PastePlan plan;
    if (shape.rows <= 0 || shape.cols <= 0 || selection.isEmpty())
        return plan;
    plan.block = GridRect{selection.left, selection.top, selection.left + shape.cols - 1,
                          selection.top + shape.rows - 1};
    if (selection.rowCount() == shape.rows && selection.columnCount() == shape.cols)
        plan.target = PasteTarget::Selection;
    else if (selection.isSingleCell())
        plan.target = PasteTarget::FromCell;
    else
        plan.target = PasteTarget::AskShape;
    return plan;
}

bool storePastedText(PluRecord& record, FieldCode code, QStringView cell)
{
    auto store = [&](auto& field, quint32 max) {
        const std::optional<quint32> value = readField(cell, max);
        if (!value)
            return false;
        field = std::remove_reference_t<decltype(field)>(*value);
        return true;
    };
    switch (code) {
    case FieldCode::Barcode:
    case FieldCode::Name:
    case FieldCode::ExtraCode:
        return storeGridText(record, code, cell);
    case FieldCode::ImagePath:
        record.IMAGEPATH = cell.toString();
        return true;
    case FieldCode::BatchNo:
        return store(record.BATCHNO, std::numeric_limits<quint32>::max());
    case FieldCode::UnitPrice:
        record.UNITPRICE = readPastePrice(cell);
        return true;
    case FieldCode::IncomingPrice:
        record.INCOMINGPRICE = readPastePrice(cell);
        return true;
    case FieldCode::PStock:
    case FieldCode::WarnStock: {
        const QStringView trimmed = cell.trimmed();
        if (!isDecimalNumber(trimmed))
            return false;
        const codec::Result<codec::PackedNumber> packed = codec::StrToPacked(trimmed);
        if (!packed)
            return false;
        (code == FieldCode::PStock ? record.PSTOCK : record.WARNSTOCK) = packed.value();
        return true;
    }
    case FieldCode::DeptNo:
        return store(record.DEPTNO, 0xFF);
    case FieldCode::FisItem:
        return store(record.FISITEM, 0xFF);
    case FieldCode::Flags:
        return store(record.FLAGS, 0xFF);
    case FieldCode::Discount:
        return store(record.DISCOUNT, 0xFFFF);
    case FieldCode::ExtraNumber:
        return store(record.ExtraNumber, 0xFFFF);
    case FieldCode::None:
        return true;
    }
    return true;
}

PasteOutcome PasteText(PluTable& table, const ColumnCodes& codes, const GridRect& block, QStringView text,
                       int lastRow)
{
    PasteOutcome outcome;
    const int bottom = std::min({block.bottom, lastRow, PluTable::size() - 1});
    qsizetype pos = 0;
    for (int row = block.top; row <= bottom; ++row) {
        if (row < 1)
            continue;
        for (int column = block.left; column <= block.right; ++column) {
            QStringView cell;
            const qsizetype tab = text.indexOf(u'\t', pos);
            if (tab >= 0) {
                cell = text.sliced(pos, tab - pos);
                pos = tab + 1;
            }
            const FieldCode code = codeAt(codes, column);
            if (!storePastedText(table[row], code, cell)) {
                outcome.failed = true;
                outcome.errorText = lang::UiText::text(u"InputErrorInfo");
                return outcome;
            }
            if (code != FieldCode::None)
                ++outcome.cellsStored;
        }
        pos = std::min(pos + 2, text.size());
    }
    return outcome;
}

} // namespace plu
