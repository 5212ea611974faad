// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableCsv.h"

#include "core/codec/FixedText.h"
#include "core/lang/UiText.h"
#include "core/plu/exchange/Csv.h"
#include "core/tables/TableDescriptions.h"
#include "core/tables/edit/TableCells.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

using plu::exchange::CsvReader;
using plu::exchange::CsvRecord;
using plu::exchange::CsvWriter;

/// The most problems an import lists; a file with more is refused all the same.
constexpr int MaxListedErrors = 100;
/// The largest file read: a table of 99 rows takes a few kilobytes.
constexpr qint64 MaxFileBytes = qint64(4) * 1024 * 1024;

/// What a column holds and how its text is checked.
enum class ColumnKind
{
    Text,     ///< a text of byteWidth bytes in the code page
    Id,       ///< DeptNum: empty or a number up to the grid's highest ID
    Password, ///< up to 8 password characters; never quoted in a message
    Price,    ///< decimal text up to 990000
    Integer,  ///< digits only, up to maxValue
};

/// One column of a table's CSV form: its title, its check, and the record field it reads
/// and writes (as text; numbers in decimal).
struct Column
{
    QString title;
    ColumnKind kind = ColumnKind::Text;
    int byteWidth = 0; ///< Text: the field's bytes in the image
    int maxValue = 0;  ///< Integer: the highest value
    // get renders the field of grid row row as text, and set writes text into it. decodeTableCsv
    // calls set only after checkValue has accepted the text, so the setters parse without checking
    // again.
    std::function<QString(const SettingsTables&, int row)> get;
    std::function<void(SettingsTables&, int row, const QString&)> set;
};

/// A text column over the QString member field of the record type of table.
template <typename TableOf, typename Member>
Column textColumn(QString title, int byteWidth, TableOf table, Member member,
                  ColumnKind kind = ColumnKind::Text)
{
    // table is an accessor that returns one table of SettingsTables by reference, and member is a
    // pointer to a QString field of its record. Both are copied into the lambdas, so the Column
    // stays usable after this call returns.
    Column column;
    column.title = std::move(title);
    column.kind = kind;
    column.byteWidth = byteWidth;
    column.get = [table, member](const SettingsTables& t, int row) {
        return (table(t)[row]).*member;
    };
    column.set = [table, member](SettingsTables& t, int row, const QString& text) {
        (table(t)[row]).*member = text;
    };
    return column;
}

/// A number column over the integer member field; the text is checked before set.
template <typename TableOf, typename Member>
Column integerColumn(QString title, int maxValue, TableOf table, Member member)
{
    Column column;
    column.title = std::move(title);
    column.kind = ColumnKind::Integer;
    column.maxValue = maxValue;
    column.get = [table, member](const SettingsTables& t, int row) {
        return QString::number((table(t)[row]).*member);
    };
    // Value is the field's own integer type, for example the type of ClerkRecord::purview. Empty
    // text stores 0. checkValue allows at most 9 digits and maxValue, so toInt cannot overflow and
    // the value fits the field.
    column.set = [table, member](SettingsTables& t, int row, const QString& text) {
        using Value = std::remove_reference_t<decltype((table(t)[row]).*member)>;
        (table(t)[row]).*member = Value(text.isEmpty() ? 0 : text.toInt());
    };
    return column;
}

// Builds a fresh list on each call, in file order after No. tableCsvColumns, encodeTableCsv and
// decodeTableCsv all rely on this order, and decodeTableCsv's columnAt holds indexes into this
// list.
QList<Column> columnsOf(TableKind kind)
{
    // Accessors of each table, usable on const and non-const tables alike.
    const auto clerks = [](auto& t) -> auto&
    {
        return t.clerks;
    };
    const auto departments = [](auto& t) -> auto&
    {
        return t.departments;
    };
    const auto divisions = [](auto& t) -> auto&
    {
        return t.divisions;
    };
    const auto promoters = [](auto& t) -> auto&
    {
        return t.promoters;
    };
    const auto defaults1 = [](auto& t) -> auto&
    {
        return t.defaults1;
    };
    const auto defaults2 = [](auto& t) -> auto&
    {
        return t.defaults2;
    };

    switch (kind) {
    case TableKind::Clerk:
        return {textColumn(u"Name"_s, 10, clerks, &ClerkRecord::name),
                textColumn(u"Password"_s, 8, clerks, &ClerkRecord::password, ColumnKind::Password),
                integerColumn(u"Purview"_s, 0xFFFF, clerks, &ClerkRecord::purview)};
    case TableKind::Dept:
        return {textColumn(u"Name"_s, 10, departments, &DeptRecord::name),
                textColumn(u"Reserved"_s, 5, departments, &DeptRecord::reserved)};
    case TableKind::Division: {
        // Price has no helper because unitPrice is a qint64 in price units, converted to and from
        // decimal text by priceToText and priceFromText.
        Column price;
        price.title = u"Price"_s;
        price.kind = ColumnKind::Price;
        price.get = [](const SettingsTables& t, int row) {
            return priceToText(t.divisions[row].unitPrice);
        };
        price.set = [](SettingsTables& t, int row, const QString& text) {
            // value_or(0) is only a fallback, because checkValue has already made sure
            // priceFromText accepts the text.
            t.divisions[row].unitPrice = text.isEmpty() ? 0 : priceFromText(text).value_or(0);
        };
        // DeptNum is a text field checked as ColumnKind::Id. Its byteWidth of 0 is never read,
        // because the Id check does not look at byteWidth.
        return {textColumn(u"DeptNum"_s, 0, divisions, &DivisionRecord::number, ColumnKind::Id),
                textColumn(u"Name"_s, 20, divisions, &DivisionRecord::name),
                price,
                integerColumn(u"Decimal"_s, 0xFF, divisions, &DivisionRecord::decimals),
                integerColumn(u"Flags"_s, 0xFF, divisions, &DivisionRecord::flags),
                integerColumn(u"FisItem"_s, 0xFF, divisions, &DivisionRecord::fiscalItem),
                textColumn(u"Reserve"_s, 36, divisions, &DivisionRecord::reserve)};
    }
    case TableKind::Promoter:
        return {textColumn(u"Name"_s, 10, promoters, &PromoterRecord::name),
                textColumn(u"Reserve"_s, 5, promoters, &PromoterRecord::reserve)};
    case TableKind::Default1:
        return {textColumn(u"Name"_s, 20, defaults1, &DefaultRecord::name),
                textColumn(u"Reserved"_s, 11, defaults1, &DefaultRecord::reserved)};
    case TableKind::Default2:
        return {textColumn(u"Name"_s, 20, defaults2, &DefaultRecord::name),
                textColumn(u"Reserved"_s, 11, defaults2, &DefaultRecord::reserved)};
    }
    // Every listed kind returns inside the switch; this is reached only for a value outside the
    // enum.
    return {};
}

/// Empties grid row row of kind's table (the record's ID becomes the row number, as a save
/// stores it).
void resetRow(TableKind kind, SettingsTables& t, int row)
{
    // The ID is the row number in decimal, so row 7 gets "7".
    const QString id = QString::number(row);
    switch (kind) {
    case TableKind::Clerk:
        t.clerks[row] = ClerkRecord{id, {}, {}, 0};
        break;
    case TableKind::Dept:
        t.departments[row] = DeptRecord{id, {}, {}};
        break;
    case TableKind::Division:
        // A division gets its default record instead. Its number field is the DeptNum column,
        // which the file fills.
        t.divisions[row] = DivisionRecord{};
        break;
    case TableKind::Promoter:
        t.promoters[row] = PromoterRecord{id, {}, {}};
        break;
    case TableKind::Default1:
        t.defaults1[row] = DefaultRecord{id, {}, {}};
        break;
    case TableKind::Default2:
        t.defaults2[row] = DefaultRecord{id, {}, {}};
        break;
    }
}

// An empty text counts as digits. Callers that must refuse empty text check for it themselves.
bool isDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

/// Collects the problems of one import, up to MaxListedErrors.
class Problems
{
public:
    explicit Problems(QStringList& errors)
        : m_errors(errors)
    {}
    // The first 100 problems are kept. The 101st adds a single "more errors" line, and later ones
    // are dropped, so the list never grows past 101 entries. The file is refused either way.
    void add(const QString& error)
    {
        if (m_errors.size() < MaxListedErrors)
            m_errors.append(error);
        else if (m_errors.size() == MaxListedErrors)
            m_errors.append(lang::UiText::text(lang::key::STR_PLUX_MORE_ERRORS));
    }

private:
    QStringList& m_errors;
};

/// The problem with text in column of file row row, or nothing when it is fine.
std::optional<QString> checkValue(const Column& column, const QString& text, int row, const QString& codePage)
{
    using lang::UiText;
    namespace key = lang::key;
    switch (column.kind) {
    // Up to 9 digits keeps toInt within int (999999999 is below 2^31). The ceiling is the highest
    // ID the division grid accepts when typed.
    case ColumnKind::Id: {
        if (text.isEmpty())
            return std::nullopt;
        if (!isDigits(text))
            return UiText::format(key::STR_PLUX_NOT_NUMBER, row, column.title, text);
        if (text.size() > 9 || text.toInt() > edit::maxTypedId(TableKind::Division))
            return UiText::format(key::STR_PLUX_NOT_FIT, row, column.title, text);
        return std::nullopt;
    }
    case ColumnKind::Password:
        // The message gives the character limit rather than the text, so a password never shows up
        // in an error.
        if (!edit::isValidPassword(text))
            return UiText::format(key::STR_TABLECSV_BAD_PASSWORD, row, column.title, edit::MaxPasswordChars);
        return std::nullopt;
    // An empty field passes, because isDigits("") is true and toInt gives 0; set then stores 0.
    case ColumnKind::Integer:
        if (!isDigits(text))
            return UiText::format(key::STR_PLUX_NOT_NUMBER, row, column.title, text);
        if (text.size() > 9 || text.toInt() > column.maxValue)
            return UiText::format(key::STR_PLUX_NOT_FIT, row, column.title, text);
        return std::nullopt;
    // Example "12.5": point is 2, the left part "12" and the right part "5" are digits, and the
    // text goes on to priceFromText. "." alone is refused here. "12." passes this shape check, and
    // priceFromText has the final say.
    case ColumnKind::Price: {
        if (text.isEmpty())
            return std::nullopt;
        // Digits and one '.', as the grid's price column takes them.
        const qsizetype point = text.indexOf(u'.');
        if (!isDigits(QStringView(text).left(point < 0 ? text.size() : point)) ||
            (point >= 0 && !isDigits(QStringView(text).mid(point + 1))) || text == u"."_s)
            return UiText::format(key::STR_PLUX_NOT_NUMBER, row, column.title, text);
        const std::optional<qint64> price = priceFromText(text);
        if (!price)
            return UiText::format(key::STR_PLUX_NOT_NUMBER, row, column.title, text);
        if (*price > MaxDivisionPrice)
            return UiText::format(key::STR_PLUX_NOT_FIT, row, column.title, text);
        return std::nullopt;
    }
    case ColumnKind::Text: {
        if (text.isEmpty())
            return std::nullopt;
        // A failed lookup, for example an unknown code page, returns that error as it is.
        // Otherwise only the first unencodable character is reported, with its code point as four
        // or more upper-case hex digits, so é gives "00E9".
        const auto missing = codec::unencodableChars(text, codePage);
        if (!missing)
            return missing.error();
        if (!missing.value().isEmpty()) {
            const char32_t c = missing.value().first().character;
            return UiText::format(key::STR_PLUX_UNENCODABLE, row, column.title, QString::fromUcs4(&c, 1),
                                  u"%1"_s.arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper(), codePage);
        }
        // The width is checked on the encoded bytes and not on the characters, because the field
        // in the image is byteWidth bytes. An encoded NUL byte is refused as well.
        QStringEncoder encoder(codePage.toLatin1().constData());
        const QByteArray bytes = encoder.encode(text);
        if (bytes.size() > column.byteWidth || bytes.contains('\0'))
            return UiText::format(key::STR_PLUX_TOO_LONG, row, column.title, text);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

// No always comes first; a clerk table gives No, Name, Password, Purview.
QStringList tableCsvColumns(TableKind kind)
{
    QStringList titles{u"No"_s};
    for (const Column& column : columnsOf(kind))
        titles.append(column.title);
    return titles;
}

// Writes the title row, then one record for each grid row from 1 to shownRows, each starting with
// its row number. Empty records are written too, so a full export always has shownRows + 1
// records.
QByteArray encodeTableCsv(TableKind kind, const SettingsTables& tables)
{
    const QList<Column> columns = columnsOf(kind);
    QList<QStringList> records{tableCsvColumns(kind)};
    for (int row = 1; row <= describe(kind).shownRows; ++row) {
        QStringList fields{QString::number(row)};
        for (const Column& column : columns)
            fields.append(column.get(tables, row));
        records.append(fields);
    }
    return CsvWriter::encode(records);
}

// Works on a copy of current. The grid rows are emptied only once the titles are accepted, and any
// error puts current back, so a refused file never changes the returned tables.
TableCsvImport decodeTableCsv(TableKind kind, QByteArrayView bytes, const SettingsTables& current,
                              const QString& codePage, const QString& fileName)
{
    using lang::UiText;
    namespace key = lang::key;
    TableCsvImport result;
    result.tables = current;
    Problems problems(result.errors);
    const int shownRows = describe(kind).shownRows;

    plu::exchange::CsvLimits limits;
    limits.maxBytes = MaxFileBytes;
    // A 99-row table allows 412 records, which leaves room for blank lines while a much longer
    // file fails in the parser.
    limits.maxRecords = shownRows * 4 + 16; // ample for blank lines; a huge file is refused
    limits.maxFields = 64;
    const auto parsed = CsvReader::parse(bytes, limits);
    if (!parsed) {
        problems.add(UiText::format(key::STR_PLUX_FILE_READ, fileName, parsed.error()));
        return result;
    }
    const QList<CsvRecord>& records = parsed.value();
    if (records.isEmpty()) {
        problems.add(UiText::text(key::STR_PLUX_NO_TITLES));
        return result;
    }

    // Map the titles to the table's columns; -1 is the row number.
    const QList<Column> columns = columnsOf(kind);
    const QStringList& titles = records.first().fields;
    // Each file column maps to -2 (not mapped), -1 (the No column) or an index into columns. Title
    // problems name file row 1, and an empty title is named by its 1-based position.
    QList<int> columnAt(titles.size(), -2);
    int numberIndex = -1;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString title = titles[i].trimmed();
        const QString label = title.isEmpty() ? QString::number(i + 1) : title;
        if (title.isEmpty()) {
            problems.add(UiText::format(key::STR_PLUX_EMPTY_COLUMN, 1, label));
            continue;
        }
        int found = -2;
        if (title.compare(u"No"_s, Qt::CaseInsensitive) == 0)
            found = -1;
        for (qsizetype c = 0; c < columns.size() && found == -2; ++c)
            if (title.compare(columns[c].title, Qt::CaseInsensitive) == 0)
                found = int(c);
        if (found == -2) {
            problems.add(UiText::format(key::STR_TABLECSV_UNKNOWN_COLUMN, 1, label, title,
                                        tableCsvColumns(kind).join(u", "_s)));
            continue;
        }
        // Searching columnAt also catches a second No column, because -1 is already stored for the
        // first one.
        if (columnAt.contains(found)) {
            problems.add(UiText::format(key::STR_PLUX_REPEATED_COLUMN, 1, label, title));
            continue;
        }
        columnAt[i] = found;
        if (found == -1)
            numberIndex = int(i);
    }
    // A missing No is reported only when the titles had no other problem.
    if (numberIndex < 0 && result.errors.isEmpty())
        problems.add(UiText::text(key::STR_TABLECSV_NO_ROW_COLUMN));
    // Any title problem refuses the file before a single grid row is emptied.
    if (!result.errors.isEmpty())
        return result;

    // Every grid row is emptied first, so a row the file leaves out comes back empty. seen is
    // indexed by row number, and index 0 stays unused.
    for (int row = 1; row <= shownRows; ++row)
        resetRow(kind, result.tables, row);
    QList<bool> seen(shownRows + 1, false);
    for (qsizetype i = 1; i < records.size(); ++i) {
        const int fileRow = int(i) + 1;
        const QStringList& fields = records[i].fields;
        // Records whose fields are all empty, such as blank lines or lines of bare commas, are
        // skipped and claim no row number.
        if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); }))
            continue;
        bool extra = false;
        // A record may be longer than the title row only when the extra fields are empty.
        for (qsizetype f = titles.size(); f < fields.size(); ++f)
            extra = extra || !fields[f].isEmpty();
        if (extra) {
            problems.add(UiText::format(key::STR_PLUX_EXTRA_FIELDS, fileRow));
            continue;
        }
        // value() gives an empty string when the record is too short. Text that is not digits, is
        // empty or has more than 9 digits becomes -1, so " 12 " reads as 12 and "x" reads as -1.
        const QString numberText = fields.value(numberIndex).trimmed();
        const int number =
            isDigits(numberText) && !numberText.isEmpty() && numberText.size() <= 9 ? numberText.toInt() : -1;
        if (number < 1 || number > shownRows) {
            problems.add(UiText::format(key::STR_TABLECSV_ROW_OUTSIDE, fileRow, numberText, shownRows));
            continue;
        }
        if (seen[number]) {
            problems.add(UiText::format(key::STR_TABLECSV_ROW_TWICE, fileRow, number));
            continue;
        }
        // The number is marked before the fields are checked, so a later record with the same
        // number is reported even when this one has bad values.
        seen[number] = true;
        bool rowOk = true;
        // Missing fields read as empty text. A bad field does not stop the loop, so every bad
        // value in a row is listed. The fields already set do not matter, because any error brings
        // back current.
        for (qsizetype f = 0; f < titles.size(); ++f) {
            const int c = columnAt[f];
            if (c < 0)
                continue;
            const QString text = fields.value(f);
            if (const auto problem = checkValue(columns[c], text, fileRow, codePage)) {
                problems.add(*problem);
                rowOk = false;
                continue;
            }
            columns[c].set(result.tables, number, text);
        }
        // Counts only the rows whose every field was accepted.
        if (rowOk)
            ++result.rowCount;
    }
    if (!result.errors.isEmpty())
        result.tables = current;
    return result;
}

codec::Result<void> writeTableCsv(const QString& path, TableKind kind, const SettingsTables& tables)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit(). If open, write
    // or commit fails, the file at path is left as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeTableCsv(kind, tables)) < 0 || !file.commit())
        return codec::Result<void>::failure(
            lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, path, file.errorString()));
    return codec::Result<void>::success();
}

TableCsvImport readTableCsv(const QString& path, TableKind kind, const SettingsTables& current,
                            const QString& codePage)
{
    QFile file(path);
    // The size is checked before readAll, so a file over 4 MiB is never loaded. It is reported as
    // one error, with current kept.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes) {
        TableCsvImport result;
        result.tables = current;
        const QString why = file.isOpen() ? u"larger than %1 bytes"_s.arg(MaxFileBytes) : file.errorString();
        result.errors.append(lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, why));
        return result;
    }
    return decodeTableCsv(kind, file.readAll(), current, codePage, path);
}

} // namespace tables
