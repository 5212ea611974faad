// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/edit/TableCells.h"

#include "core/plu/FieldRules.h"

#include <algorithm>
#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace tables::edit {

namespace {

// Id texts are cut to this many characters by storeText().
constexpr qsizetype MaxIdChars = 255;
constexpr int MaxPurview = 0xFFFF;
constexpr int MaxByte = 0xFF;
constexpr int PriceIntegerDigits = 6;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// A text of digits only, read as a number; nothing for anything else or beyond 9 digits.
std::optional<qint64> digitsValue(QStringView text)
{
    // At most 9 digits are read, so the value stays under 1,000,000,000 and cannot overflow.
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

/// A price as text with at least two decimals: "12.50", "12.345", "0.00".
QString priceCellText(qint64 tenThousandths)
{
    // Pads whatever priceToText gives to two decimals: "12" becomes "12.00", "12.5" becomes
    // "12.50", and "12.345" stays as it is.
    QString text = priceToText(tenThousandths);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text + u".00"_s;
    while (text.size() - point - 1 < 2)
        text += u'0';
    return text;
}

} // namespace

FieldKind fieldKindOf(TableKind table, int typeCode)
{
    using enum FieldKind;
    // The field of each type code, the code being the index; other codes mean no field.
    static constexpr std::array<FieldKind, 5> ClerkCodes{None, Id, Name, Password, Purview};
    // Codes 4 to 6 and anything past 8 give no field for a division: code 3 is Price, code 7 is
    // FiscalItem, code 9 is None.
    static constexpr std::array<FieldKind, 9> DivisionCodes{None, Id,   Name,       Price, None,
                                                            None, None, FiscalItem, Flags};
    static constexpr std::array<FieldKind, 4> PromoterCodes{None, Id, Name, Reserve};
    static constexpr std::array<FieldKind, 3> ListCodes{None, Id, Name};
    // An empty span is left for any table value not listed below, so the bounds check further down
    // then returns None.
    std::span<const FieldKind> codes;
    switch (table) {
    case TableKind::Clerk:
        codes = ClerkCodes;
        break;
    case TableKind::Division:
        codes = DivisionCodes;
        break;
    case TableKind::Promoter:
        codes = PromoterCodes;
        break;
    case TableKind::Dept:
    case TableKind::Default1:
    case TableKind::Default2:
        codes = ListCodes;
        break;
    }
    return typeCode >= 0 && size_t(typeCode) < codes.size() ? codes[size_t(typeCode)] : None;
}

bool isPasswordCharacter(QChar c)
{
    return isDigit(c) || c == u'%' || c == u'&' || c == u'(' || c == u'.';
}

bool isValidPassword(QStringView password)
{
    // An empty password counts as valid.
    return password.size() <= MaxPasswordChars &&
           std::all_of(password.begin(), password.end(), isPasswordCharacter);
}

int maxTypedId(TableKind table)
{
    switch (table) {
    case TableKind::Clerk:
        return 32;
    case TableKind::Division:
        return DivisionTable::ShownRows;
    case TableKind::Promoter:
        return PromoterTable::ShownRows;
    case TableKind::Dept:
    case TableKind::Default1:
    case TableKind::Default2:
        return 99;
    }
    return 0;
}

TableCells::TableCells(TableKind kind, SettingsTables& tables)
    : m_kind(kind)
    , m_tables(tables)
{}

int TableCells::rowCount() const
{
    switch (m_kind) {
    case TableKind::Clerk:
        return ClerkTable::ShownRows;
    case TableKind::Dept:
        return DeptTable::ShownRows;
    case TableKind::Division:
        return DivisionTable::ShownRows;
    case TableKind::Promoter:
        return PromoterTable::ShownRows;
    case TableKind::Default1:
    case TableKind::Default2:
        return DefaultTable::ShownRows;
    }
    return 0;
}

// Returns a pointer into the shared tables for the text-held fields only (Id, Name, Password,
// Reserve); the numeric fields and rows outside 1 to rowCount() give nullptr. Callers fall back to
// the numeric paths on nullptr.
QString* TableCells::textField(FieldKind field, int row) const
{
    if (row < 1 || row > rowCount())
        return nullptr;
    const bool id = field == FieldKind::Id;
    const bool name = field == FieldKind::Name;
    switch (m_kind) {
    case TableKind::Clerk: {
        ClerkRecord& r = m_tables.clerks[row];
        return id ? &r.id : name ? &r.name : field == FieldKind::Password ? &r.password : nullptr;
    }
    case TableKind::Dept: {
        DeptRecord& r = m_tables.departments[row];
        return id ? &r.id : name ? &r.name : nullptr;
    }
    case TableKind::Division: {
        DivisionRecord& r = m_tables.divisions[row];
        // A division keeps its ID cell in the number field.
        return id ? &r.number : name ? &r.name : nullptr;
    }
    case TableKind::Promoter: {
        PromoterRecord& r = m_tables.promoters[row];
        return id ? &r.id : name ? &r.name : field == FieldKind::Reserve ? &r.reserve : nullptr;
    }
    case TableKind::Default1:
    case TableKind::Default2: {
        DefaultRecord& r = (m_kind == TableKind::Default1 ? m_tables.defaults1 : m_tables.defaults2)[row];
        return id ? &r.id : name ? &r.name : nullptr;
    }
    }
    return nullptr;
}

QString TableCells::cellText(FieldKind field, int row) const
{
    if (const QString* text = textField(field, row))
        return *text;
    if (row < 1 || row > rowCount())
        return {};
    if (m_kind == TableKind::Clerk && field == FieldKind::Purview) {
        const ClerkRecord& clerk = m_tables.clerks[row];
        // A clerk row with no ID and purview 0 shows as blank instead of "0".
        return clerk.id.isEmpty() && clerk.purview == 0 ? QString() : QString::number(clerk.purview);
    }
    if (m_kind != TableKind::Division)
        return {};
    const DivisionRecord& division = m_tables.divisions[row];
    const bool unnamed = division.name.isEmpty();
    switch (field) {
    case FieldKind::Price:
        // For an unnamed division, a zero or negative price, a zero fiscal item and zero flags all
        // show blank. A named division shows "0.00" and "0".
        return unnamed && division.unitPrice <= 0 ? QString() : priceCellText(division.unitPrice);
    case FieldKind::FiscalItem:
        return unnamed && division.fiscalItem == 0 ? QString() : QString::number(division.fiscalItem);
    case FieldKind::Flags:
        return unnamed && division.flags == 0 ? QString() : QString::number(division.flags);
    default:
        return {};
    }
}

// Unlike cellText(), numbers are always written out ("0" included) and the price is left as
// priceToText gives it, so saveRange keeps texts that write back to the same values.
QString TableCells::storedText(FieldKind field, int row) const
{
    if (const QString* text = textField(field, row))
        return *text;
    if (row < 1 || row > rowCount())
        return {};
    if (m_kind == TableKind::Clerk && field == FieldKind::Purview)
        return QString::number(m_tables.clerks[row].purview);
    if (m_kind != TableKind::Division)
        return {};
    const DivisionRecord& division = m_tables.divisions[row];
    switch (field) {
    case FieldKind::Price:
        return priceToText(division.unitPrice);
    case FieldKind::FiscalItem:
        return QString::number(division.fiscalItem);
    case FieldKind::Flags:
        return QString::number(division.flags);
    default:
        return {};
    }
}

void TableCells::clearCell(FieldKind field, int row)
{
    if (QString* text = textField(field, row)) {
        text->clear();
        return;
    }
    if (row < 1 || row > rowCount())
        return;
    if (m_kind == TableKind::Clerk && field == FieldKind::Purview)
        m_tables.clerks[row].purview = 0;
    if (m_kind != TableKind::Division)
        return;
    DivisionRecord& division = m_tables.divisions[row];
    if (field == FieldKind::Price)
        division.unitPrice = 0;
    else if (field == FieldKind::FiscalItem)
        division.fiscalItem = 0;
    else if (field == FieldKind::Flags)
        division.flags = 0;
}

bool TableCells::storeNumber(FieldKind field, int row, const QString& text)
{
    const std::optional<qint64> number = digitsValue(text);
    // Price is let through even though "12.50" is not all digits; priceFromText decides below. An
    // empty text becomes 0.
    if (!number && !text.trimmed().isEmpty() && field != FieldKind::Price)
        return false; // a text that is not a number is refused, never stored as 0
    const qint64 value = number.value_or(0);
    switch (field) {
    case FieldKind::Purview:
        if (m_kind != TableKind::Clerk || value > MaxPurview)
            return false;
        // An empty text sets purview to 0, while an empty flags text below keeps the old value.
        m_tables.clerks[row].purview = quint16(value);
        return true;
    case FieldKind::FiscalItem:
    case FieldKind::Flags: {
        if (m_kind != TableKind::Division || value > MaxByte)
            return false;
        if (field == FieldKind::Flags && text.trimmed().isEmpty())
            return true; // an empty flags text changes nothing
        DivisionRecord& division = m_tables.divisions[row];
        (field == FieldKind::Flags ? division.flags : division.fiscalItem) = quint8(value);
        return true;
    }
    case FieldKind::Price: {
        if (m_kind != TableKind::Division)
            return false;
        const auto price = priceFromText(text);
        if (!price)
            return text.trimmed().isEmpty(); // an empty text changes nothing
        if (*price > MaxDivisionPrice)
            return false;
        m_tables.divisions[row].unitPrice = *price;
        return true;
    }
    default:
        return false;
    }
}

bool TableCells::setEditText(FieldKind field, int row, const QString& text)
{
    if (row < 1 || row > rowCount() || field == FieldKind::None)
        return false;
    if (field == FieldKind::Purview || field == FieldKind::Flags) {
        // The flag skips exactly one Purview or Flags write-back, reporting success without
        // storing anything, and is cleared as it is used.
        if (m_skipNextWriteBack) {
            m_skipNextWriteBack = false;
            return true;
        }
    }
    return storeText(field, row, text);
}

bool TableCells::storeText(FieldKind field, int row, const QString& text)
{
    if (row < 1 || row > rowCount() || field == FieldKind::None)
        return false;
    if (QString* stored = textField(field, row)) {
        *stored = field == FieldKind::Id ? text.left(MaxIdChars) : text;
        return true;
    }
    return storeNumber(field, row, text);
}

int TableCells::lengthCap(FieldKind field) const
{
    // Dept and default-list names take 20 characters and others 10; a result of 0 means no cap.
    if (field == FieldKind::Name)
        return m_kind == TableKind::Dept || m_kind == TableKind::Default1 || m_kind == TableKind::Default2
                   ? 20
                   : 10;
    if (field == FieldKind::Reserve && m_kind == TableKind::Promoter)
        return 5;
    return 0;
}

KeyVerdict TableCells::checkKey(FieldKind field, int row, QChar key, const CellEditor& editor) const
{
    // Backspace (8) and CR (13) are always accepted, whatever the row or field.
    if (key == QChar(8) || key == QChar(13))
        return KeyVerdict::Accept;
    if (row < 1 || row > rowCount())
        return KeyVerdict::Reject;
    // AcceptIfSelected: typing replaces a selection, or fills an empty editor.
    const bool replaces = editor.open && (editor.someSelected || editor.text.isEmpty());
    const auto unlessSelected = [&](bool reject) {
        return reject && !replaces ? KeyVerdict::Reject : KeyVerdict::Accept;
    };
    // CheckNumberLimit: a value above the limit passes only when it replaces the whole text.
    const auto numberLimit = [&](KeyVerdict message) {
        return editor.open && (editor.allSelected || editor.text.isEmpty()) ? KeyVerdict::Accept : message;
    };
    const QString stored = cellText(field, row);
    const QString typed = editor.text + key;

    switch (field) {
    case FieldKind::None:
        return KeyVerdict::Reject;
    case FieldKind::Id: {
        if (!isDigit(key))
            return KeyVerdict::Reject;
        if (m_kind == TableKind::Division) {
            // Division IDs accept only the digits 0 to 6, and only as the first character or as a
            // replacement, so at most one digit is typed.
            if (key > u'6')
                return KeyVerdict::Reject;
            return unlessSelected(!editor.text.isEmpty());
        }
        const qint64 value = digitsValue(typed).value_or(0);
        // For a Dept, "99" is accepted but "99" followed by "1" (991) is refused. A 0 typed after
        // existing text (making "00") is refused, but a lone "0" in an empty editor passes.
        return unlessSelected(value > maxTypedId(m_kind) || (value == 0 && !editor.text.isEmpty()));
    }
    case FieldKind::Name: {
        if (m_kind == TableKind::Clerk)
            return unlessSelected(stored.size() >= 20 || (editor.open && editor.text.size() >= 10));
        // Non-clerk names stop at 20 typed characters with a verdict that also cancels the edit
        // mode.
        if (editor.open && editor.text.size() >= 20 && !replaces)
            return KeyVerdict::RejectAndCancelMode;
        return unlessSelected(stored.size() >= 20);
    }
    case FieldKind::Password:
        return unlessSelected(stored.size() >= MaxPasswordChars);
    case FieldKind::Reserve:
        return unlessSelected(stored.size() >= 10 || (editor.open && editor.text.size() >= lengthCap(field)));
    case FieldKind::Purview: {
        if (!isDigit(key))
            return KeyVerdict::Reject;
        const ClerkRecord& clerk = m_tables.clerks[row];
        // Purview cannot be typed into a clerk row that has no ID, name or password.
        if (clerk.id.isEmpty() && clerk.name.isEmpty() && clerk.password.isEmpty())
            return KeyVerdict::Reject;
        // Typing "6553" and then "6" gives 65536, above MaxPurview, and is refused unless it
        // replaces the selection.
        return unlessSelected(digitsValue(typed).value_or(MaxPurview + 1) > MaxPurview);
    }
    case FieldKind::FiscalItem:
    case FieldKind::Flags:
        if (!isDigit(key))
            return KeyVerdict::Reject;
        return unlessSelected(digitsValue(typed).value_or(MaxByte + 1) > MaxByte);
    case FieldKind::Price: {
        if (!isDigit(key) && key != u'.')
            return KeyVerdict::Reject;
        const qsizetype point = editor.text.indexOf(u'.');
        // A second point is refused unless it replaces a selection.
        if (key == u'.')
            return point < 0 ? KeyVerdict::Accept : unlessSelected(true);
        // A record with decimals 0 is treated as 2. With "12.34" in the editor, a fifth digit
        // finds 2 decimals already present and is refused.
        const int decimals = m_tables.divisions[row].decimals == 0 ? 2 : m_tables.divisions[row].decimals;
        if (point >= 0 && editor.text.size() - point - 1 >= decimals &&
            unlessSelected(true) == KeyVerdict::Reject)
            return KeyVerdict::Reject;
        // The integer part holds at most 6 digits when no point has been typed yet.
        if (point < 0 && editor.text.size() >= PriceIntegerDigits &&
            unlessSelected(true) == KeyVerdict::Reject)
            return KeyVerdict::Reject;
        // The typed price is checked against MaxDivisionPrice as a whole, after the digit-count
        // checks.
        if (priceFromText(typed).value_or(0) > MaxDivisionPrice)
            return numberLimit(KeyVerdict::RejectPriceLimit);
        return KeyVerdict::Accept;
    }
    }
    return KeyVerdict::Reject;
}

bool TableCells::fillColumn(FieldKind field, int top, int bottom, const QString& text)
{
    if (checkFillStart(field, text) != plu::FillStop::None)
        return false;
    // The row range is clamped to the table, so an out-of-range top or bottom just narrows the
    // fill.
    top = std::max(top, 1);
    bottom = std::min(bottom, rowCount());
    if (field != FieldKind::Id) {
        for (int row = top; row <= bottom; ++row) {
            // Stops at the first refused row and returns false; rows already written stay written.
            if (!storeText(field, row, text))
                return false;
        }
        return true;
    }
    // IDs count upward from the start text. "5" over rows 3 to 6 writes "5", "6", "7" and "8". A
    // non-number start counts from 0, except for promoters, which checkFillStart refuses.
    qint64 number = digitsValue(text).value_or(0);
    for (int row = top; row <= bottom; ++row, ++number) {
        // Passing maxTypedId ends the fill with false, leaving the earlier rows filled.
        if (number > maxTypedId(m_kind))
            return false;
        storeText(field, row, QString::number(number));
    }
    return true;
}

plu::FillStop TableCells::checkFillStart(FieldKind field, const QString& text) const
{
    // Only a promoter ID fill demands a number to start from; every other fill is allowed to
    // begin.
    if (field == FieldKind::Id && m_kind == TableKind::Promoter && !digitsValue(text))
        return plu::FillStop::NotInteger;
    return plu::FillStop::None;
}

QString numberLimitMessage(KeyVerdict verdict)
{
    // Each limit verdict gets its own message text; all other verdicts give an empty text.
    switch (verdict) {
    case KeyVerdict::RejectPriceLimit:
        return plu::tooLargeMessage(u"990000！");
    case KeyVerdict::RejectNumberLimit:
        return plu::tooLargeMessage(u"16777215！");
    default:
        return {};
    }
}

} // namespace tables::edit
