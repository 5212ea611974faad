// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/edit/PluEditRules.h"

#include "core/codec/FixedText.h"
#include "core/codec/PackedNumber.h"
#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/plu/PriceText.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace plu::edit {

namespace {

// The control characters that checkInputChar and checkKey let through or test for.
constexpr QChar Backspace = QChar(8);
constexpr QChar Enter = QChar(13);
constexpr QChar Tab = QChar(9);

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

/// A whole number (StrToInt): blanks around, an optional sign, digits only.
std::optional<qint64> readWhole(QStringView text)
{
    // Text longer than 12 characters is refused after trimming. " 42 " reads as 42, and "4.2"
    // reads as nothing.
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

/// CheckEditorMode: a key that breaks a length limit still goes in when typing replaces a
/// selection of the open editor; otherwise it is dropped (and outside the editor the dot
/// flag is cleared).
KeyVerdict refuse(EditState& state, const EditorState& editor)
{
    // An open editor with any selection takes the key, since the typed character replaces the
    // selected text.
    if (editor.open && (editor.hasSelection() || editor.wholeTextSelected()))
        return {};
    // Outside the editor, a refusal resets dotTyped, so the next typing starts with no point
    // recorded.
    if (!editor.open)
        state.dotTyped = false;
    return {KeyVerdict::Refuse, {}};
}

/// A value beyond limit: accepted only when the whole editor text is selected.
KeyVerdict tooLarge(const EditorState& editor, const QString& limit)
{
    // This exception is narrower than refuse's: only a fully selected text lets a too-large value
    // through.
    if (editor.open && editor.wholeTextSelected())
        return {};
    return {KeyVerdict::TooLarge, limit};
}

bool isPriceOrStock(FieldCode code)
{
    // This depends on FieldCode's declaration order: it covers every code declared from UnitPrice
    // to WarnStock.
    return code >= FieldCode::UnitPrice && code <= FieldCode::WarnStock;
}

/// Columns that hold whole numbers although their filter lets "." through.
bool isWholeNumber(FieldCode code)
{
    return code == FieldCode::DeptNo || code == FieldCode::FisItem || code == FieldCode::Flags ||
           code == FieldCode::ExtraNumber;
}

/// Applies a length rule: a refusal is remembered, the later rules still run (a value
/// that is too large is reported even when its length already keeps the key out).
void lengthRule(bool broken, bool& refused, EditState& state, const EditorState& editor)
{
    // refuse may still accept the key when the editor has a selection; refused then stays false.
    if (broken && !refuse(state, editor).accepted())
        refused = true;
}

KeyVerdict verdict(bool refused)
{
    return refused ? KeyVerdict{KeyVerdict::Refuse, {}} : KeyVerdict{};
}

/// Codes 4 to 7: decimals, integer digits and the 999999 limit.
KeyVerdict checkDecimalNumber(FieldCode code, const PluRecord& record, QChar key, const QString& cur,
                              EditState& state, const EditorState& editor)
{
    const bool price = code == FieldCode::UnitPrice || code == FieldCode::IncomingPrice;
    // dotTyped is set as soon as '.' is pressed, even if the key is refused later.
    if (key == u'.')
        state.dotTyped = true;
    // The number of decimals is the record's DECIMAL, or 2 for prices and 3 for stock when DECIMAL
    // is 0. For a price with DECIMAL 0, "12.34" plus '5' has 2 decimals already, so the key is
    // refused.
    const int d = record.DECIMAL != 0 ? record.DECIMAL : (price ? 2 : 3);
    const qsizetype dot = cur.indexOf(u'.');
    bool refused = false;
    lengthRule(dot >= 0 && cur.size() - (dot + 1) >= d && key != u'.', refused, state, editor);
    // With no point yet, the integer part stops at 6 characters: "123456" plus '7' is refused, but
    // '.' is still allowed.
    lengthRule(cur.size() >= 6 && !state.dotTyped && dot < 0 && key != u'.', refused, state, editor);
    const QString next = cur + key;
    const std::optional<qint64> value = readTypedAmount(next);
    // When the text with the key cannot be read as an amount, only the length rules decide.
    if (!value)
        return verdict(refused);
    // The limit is 999999 in the same scale that readTypedAmount uses.
    if (*value > 999999 * TypedAmountScale)
        return tooLarge(editor, u"999999!"_s);
    if (!price) {
        // For stock, the digits with the point removed may not exceed 99999. "123.45" gives 12345
        // and passes; "1000.00" gives 100000 and is too large.
        const std::optional<qint64> digits = readWhole(QString(next).remove(u'.'));
        if (digits && *digits > 99999)
            return tooLarge(editor, u"167772.15!"_s);
    }
    return verdict(refused);
}

} // namespace

QString KeyVerdict::message() const
{
    // The limit text, such as "999999!", is placed into the shared too-large message.
    return tooLargeMessage(limit);
}

QString KeyVerdict::caption()
{
    return lang::UiText::text(lang::key::STR_SYSTEM_ERR);
}

QChar checkInputChar(FieldCode code, QChar key)
{
    // Backspace and Enter pass for every column.
    if (key == Backspace || key == Enter)
        return key;
    bool ok = true;
    switch (code) {
    case FieldCode::Barcode:
        // The barcode takes only ASCII letters and digits. Only PStock, below, also takes '-'.
        ok = isDigit(key) || isAsciiLetter(key);
        break;
    case FieldCode::BatchNo:
        ok = isDigit(key);
        break;
    case FieldCode::UnitPrice:
    case FieldCode::IncomingPrice:
    case FieldCode::WarnStock:
    case FieldCode::DeptNo:
    case FieldCode::FisItem:
    case FieldCode::Flags:
    case FieldCode::Discount:
    case FieldCode::ExtraNumber:
        ok = isDigit(key) || key == u'.';
        break;
    case FieldCode::PStock:
        ok = isDigit(key) || key == u'.' || key == u'-';
        break;
    case FieldCode::Name:
    case FieldCode::ExtraCode:
    case FieldCode::ImagePath:
    // Text columns take any character. Their width is checked in checkValueLength.
    case FieldCode::None:
        break;
    }
    // QChar(0) signals a refused key, and checkKey tests for it.
    return ok ? key : QChar(0);
}

KeyVerdict checkValueLength(FieldCode code, const PluRecord& record, QChar key, EditState& state,
                            const EditorState& editor)
{
    // An open editor is judged by its trimmed text. Otherwise the text that storeEditedCell last
    // saved is used.
    const QString cur = editor.open ? editor.text.trimmed() : state.lastEditText;
    // A second point or a sign after the first character would make the text unreadable,
    // and an unreadable text is stored as 0.
    if (key == u'.' && (isPriceOrStock(code) || code == FieldCode::Discount || isWholeNumber(code))) {
        // Whole-number columns refuse '.' outright. The others refuse only a second point.
        if (isWholeNumber(code) || cur.contains(u'.'))
            return refuse(state, editor);
    }
    // '-' is allowed only as the first character of PStock.
    if (key == u'-' && code == FieldCode::PStock && !cur.isEmpty())
        return refuse(state, editor);

    bool refused = false;
    switch (code) {
    case FieldCode::Barcode:
    case FieldCode::Name: {
        const int width = code == FieldCode::Barcode ? BarcodeChars : NameChars;
        lengthRule(cur.size() >= width, refused, state, editor);
        // A full editor refuses the key, even though lengthRule would allow it, unless
        // hasSelection() is true.
        if (editor.open && editor.text.size() >= width && !editor.hasSelection())
            refused = true;
        return verdict(refused);
    }
    case FieldCode::BatchNo: {
        // The batch number takes at most 6 characters, and its value is then checked against
        // maxValue(BatchNo).
        lengthRule(cur.size() >= 6, refused, state, editor);
        const std::optional<qint64> value = readWhole(cur + key);
        if (value && *value > qint64(maxValue(PluField::BatchNo)))
            return tooLarge(editor, tooLargeLimit(PluField::BatchNo));
        return verdict(refused);
    }
    case FieldCode::UnitPrice:
    case FieldCode::IncomingPrice:
    case FieldCode::PStock:
    case FieldCode::WarnStock:
        return checkDecimalNumber(code, record, key, cur, state, editor);
    case FieldCode::DeptNo:
    case FieldCode::FisItem:
    case FieldCode::Flags: {
        // Flags allows 3 characters, DeptNo and FisItem 2. FisItem is too large above 9, the
        // others above 255.
        lengthRule(cur.size() >= (code == FieldCode::Flags ? 3 : 2), refused, state, editor);
        const std::optional<qint64> value = readWhole(cur + key);
        const qint64 limit = code == FieldCode::FisItem ? 9 : 255;
        if (value && *value > limit)
            return tooLarge(editor, code == FieldCode::FisItem ? u"10!"_s : u"255!"_s);
        return verdict(refused);
    }
    case FieldCode::Discount: {
        const std::optional<qint64> value = readTypedAmount(cur + key);
        // The limit is 9999 hundredths in readTypedAmount's scale. Discount has no length rule.
        if (value && *value > 9999 * TypedAmountScale / 100)
            return tooLarge(editor, u"99.99!"_s);
        return {};
    }
    case FieldCode::ExtraNumber: {
        // ExtraNumber refuses a key only once the text is longer than 20 characters.
        lengthRule(cur.size() > 20, refused, state, editor);
        const std::optional<qint64> value = readWhole(cur + key);
        if (value && *value > qint64(maxValue(PluField::ExtraNumber)))
            return tooLarge(editor, tooLargeLimit(PluField::ExtraNumber));
        return verdict(refused);
    }
    case FieldCode::ExtraCode:
        // The field keeps 4 typed characters.
        lengthRule(cur.size() >= ExtraCodeChars - 1, refused, state, editor);
        return verdict(refused);
    case FieldCode::ImagePath:
    case FieldCode::None:
        break;
    }
    return {};
}

KeyVerdict checkKey(FieldCode code, const PluRecord& record, QChar key, EditState& state,
                    const EditorState& editor)
{
    // Enter and Tab skip the character filter, which would refuse Tab in number columns.
    if (key != Enter && key != Tab) {
        key = checkInputChar(code, key);
        if (key.isNull())
            return {KeyVerdict::Refuse, {}};
    }
    // Only keys that add to the value go through the length check. Backspace, Enter and Tab skip
    // it.
    const bool limited =
        key == u'.' || isDigit(key) || isAsciiLetter(key) || (key == u'-' && code == FieldCode::PStock) ||
        // Every printable character counts against the width of a text field.
        ((code == FieldCode::Barcode || code == FieldCode::Name || code == FieldCode::ExtraCode) &&
         key.isPrint());
    if (limited) {
        const KeyVerdict verdict = checkValueLength(code, record, key, state, editor);
        if (!verdict.accepted())
            return verdict;
    }
    // An open ImagePath editor refuses every key, Backspace included.
    if (code == FieldCode::ImagePath && editor.open)
        return {KeyVerdict::Refuse, {}};
    return {};
}

QString StoreResult::duplicateMessage() const
{
    return lang::UiText::format(lang::key::STR_PLUNAME_REPEAT, otherBatchNo);
}

QString StoreResult::badFormatMessage()
{
    return lang::UiText::text(lang::key::InputErrorInfo);
}

StoreResult storeEditedCell(PluTable& table, int rowCount, int row, FieldCode code, const QString& value,
                            EditState& state, CellFormat format, bool editorClosed)
{
    // Row 0 and rows past the table store nothing.
    if (row < 1 || row >= PluTableSize)
        return {StoreResult::Skipped};
    // restoringCells holds for a single store: the first store after it is set is skipped, and the
    // flag is cleared.
    if (state.restoringCells) {
        state.restoringCells = false;
        return {StoreResult::Skipped};
    }
    PluRecord& record = table[row];
    // The number columns read hidden, not value. Barcode, Name, BatchNo and the Flags comparison
    // use value.
    const QString hidden = hideZeroInBlankRow(value, record);
    const QString trimmed = value.trimmed();
    StoreResult result;

    switch (code) {
    case FieldCode::Barcode:
        // The barcode is written untrimmed, exactly as typed.
        codec::strToFixedWide(record.BARCODE, value);
        break;
    case FieldCode::Name:
        // The name is written when the editor closes, so that a duplicate keeps the old name.
        if (editorClosed) {
            // A duplicate leaves the record unchanged. The other row's BATCHNO is returned for
            // duplicateMessage.
            const qint64 other = checkPluName(table, rowCount, row, value);
            if (other != -1) {
                state.lastEditText = trimmed;
                return {StoreResult::DuplicateName, other};
            }
            codec::strToFixedWide(record.NAME, value);
        }
        break;
    case FieldCode::BatchNo: {
        // An unreadable or empty text becomes 0 and is stored. A negative number or one above
        // maxValue gives BadFormat.
        const std::optional<qint64> number = readWhole(value);
        const qint64 batch = number.value_or(0);
        if (batch < 0 || batch > qint64(maxValue(PluField::BatchNo)))
            return {StoreResult::BadFormat};
        record.BATCHNO = quint32(batch);
        break;
    }
    case FieldCode::UnitPrice:
    case FieldCode::IncomingPrice: {
        const FieldRead<quint32> price = storedTypedPrice(hidden, format.isDotHave);
        if (!price.ok())
            return {StoreResult::BadFormat};
        // A DECIMAL of 0 becomes 2 on the first price stored, and 3 on the first stock below.
        // These match the defaults that checkDecimalNumber assumes.
        if (record.DECIMAL == 0)
            record.DECIMAL = 2;
        (code == FieldCode::UnitPrice ? record.UNITPRICE : record.INCOMINGPRICE) = price.value;
        break;
    }
    case FieldCode::PStock:
    case FieldCode::WarnStock: {
        const FieldRead<codec::PackedNumber> stock = storedTypedStock(hidden);
        if (!stock.ok())
            return {StoreResult::BadFormat};
        if (record.DECIMAL == 0)
            record.DECIMAL = 3;
        (code == FieldCode::PStock ? record.PSTOCK : record.WARNSTOCK) = stock.value;
        break;
    }
    case FieldCode::DeptNo:
    case FieldCode::FisItem:
    case FieldCode::ExtraNumber: {
        // When hidden differs from value, nothing is stored and lastEditText keeps its earlier
        // text.
        if (hidden != value)
            return {StoreResult::Skipped};
        const qint64 number = readWhole(value).value_or(0);
        const qint64 limit = maxValue(*pluFieldOf(code));
        if (number < 0 || number > limit)
            return {StoreResult::BadFormat};
        if (code == FieldCode::DeptNo)
            record.DEPTNO = quint8(number);
        else if (code == FieldCode::FisItem)
            record.FISITEM = quint8(number);
        else
            record.ExtraNumber = quint16(number);
        break;
    }
    case FieldCode::Flags: {
        // The Flags cell stores only what the flags dialog produced: the cell text must equal
        // flagsDialogResult after hideZeroInBlankRow.
        if (hideZeroInBlankRow(state.flagsDialogResult, record) != value)
            return {StoreResult::Skipped};
        const qint64 flags = readWhole(state.flagsDialogResult).value_or(0);
        if (flags < 0 || flags > 255)
            return {StoreResult::BadFormat};
        record.FLAGS = quint8(flags);
        break;
    }
    case FieldCode::Discount: {
        // Typed as an amount with two decimals, stored in hundredths.
        const FieldRead<quint32> discount = storedTypedPrice(hidden, true);
        // The discount must also stay within maxValue(PluField::Discount).
        if (!discount.ok() || discount.value > maxValue(PluField::Discount))
            return {StoreResult::BadFormat};
        record.DISCOUNT = quint16(discount.value);
        break;
    }
    case FieldCode::ExtraCode:
        // The field is zeroed first, so a shorter code leaves no old characters. Only the first
        // ExtraCodeChars - 1 slots are written, so the last slot stays 0.
        std::fill(record.ExtraCode.begin(), record.ExtraCode.end(), char16_t(0));
        codec::strToFixedWide(std::span<char16_t>(record.ExtraCode).first(ExtraCodeChars - 1), hidden);
        break;
    case FieldCode::ImagePath:
        // ImagePath is never stored here. While its editor is open, lastEditText is cleared.
        if (!editorClosed)
            state.lastEditText.clear();
        return {StoreResult::Skipped};
    case FieldCode::None:
        return {StoreResult::Skipped};
    }
    // This line is also reached by Name while its editor is open: lastEditText is updated even
    // though the name is not yet written.
    state.lastEditText = trimmed;
    return result;
}

qint64 checkPluName(const PluTable& table, int rowCount, int row, QStringView value)
{
    // The search runs from the last row down, includes row 0 and skips the edited row, so the
    // lowest duplicate wins. If "Tea" is in rows 2 and 5 and row 7 is edited, row 5's BATCHNO is
    // returned. Empty names never match.
    const int last = std::min(rowCount - 1, PluTableSize - 1);
    for (int r = last; r >= 0; --r) {
        if (r == row)
            continue;
        const PluRecord& record = table[r];
        if (record.NAME[0] != 0 && record.name() == value)
            return qint64(record.BATCHNO);
    }
    return -1;
}

QStringList setPluNameList(const PluTable& table, int rowCount, int currentRow, QStringView prefix)
{
    QStringList names;
    const QString lowerPrefix = prefix.toString().toLower();
    const int last = std::min(rowCount - 1, PluTableSize - 1);
    // The search starts at row 1 and stops after MaxNameListItems names, before the sort. The list
    // therefore holds the first matches by row, in alphabetical order.
    for (int r = 1; r <= last && names.size() < MaxNameListItems; ++r) {
        if (r == currentRow)
            continue;
        const PluRecord& record = table[r];
        if (record.NAME[0] == 0)
            continue;
        const QString name = record.name();
        // The prefix match ignores case, and an empty prefix matches every name.
        if (name.toLower().startsWith(lowerPrefix))
            names.append(name);
    }
    names.sort();
    return names;
}

void writeCompletedName(PluTable& table, int row, QStringView name)
{
    // Rows outside the table are ignored silently, and no duplicate check is made.
    if (row < 1 || row >= PluTableSize)
        return;
    codec::strToFixedWide(table[row].NAME, name);
}

EnterAction enterKey(int rowCount, int pluNum, int gridRow, int gridCol, int columnCount, FieldCode code)
{
    EnterAction action;
    // Enter on the last column, while the grid has fewer rows than pluNum, moves down one row. On
    // the grid's last row it also asks to grow the grid.
    if (rowCount < pluNum && gridCol == columnCount) {
        if (gridRow < rowCount - 1) {
            action.moveToRow = gridRow + 1;
        } else {
            action.growRows = true;
            action.moveToRow = gridRow + 1;
        }
    } else if (gridRow == pluNum && code == FieldCode::Flags) {
        action.overflowMessage = true;
    }
    return action;
}

QString pluCountOverflowMessage(int pluNum)
{
    // The message is the two UI texts with pluNum between them.
    return lang::UiText::text(lang::key::STR_PLUCOUNT_OVERFLOW_1) + QString::number(pluNum) +
           lang::UiText::text(lang::key::STR_PLUCOUNT_OVERFLOW_2);
}

} // namespace plu::edit
