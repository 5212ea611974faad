// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/PluSheet.h"

#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/plu/exchange/NamedColumns.h"
#include "core/plu/exchange/XlsxWriter.h"

#include <QLocale>

#include <optional>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

/// The field a grid column's code stands for.
std::optional<PluField> fieldOf(FieldCode code)
{
    // Any code not listed, including None, ends up at nullopt. Both the writer and the reader then
    // skip that column entirely.
    switch (code) {
    case FieldCode::Barcode:
        return PluField::Barcode;
    case FieldCode::Name:
        return PluField::Name;
    case FieldCode::BatchNo:
        return PluField::BatchNo;
    case FieldCode::UnitPrice:
        return PluField::UnitPrice;
    case FieldCode::IncomingPrice:
        return PluField::IncomingPrice;
    case FieldCode::PStock:
        return PluField::PStock;
    case FieldCode::WarnStock:
        return PluField::WarnStock;
    case FieldCode::DeptNo:
        return PluField::DeptNo;
    case FieldCode::FisItem:
        return PluField::FisItem;
    case FieldCode::Flags:
        return PluField::Flags;
    case FieldCode::Discount:
        return PluField::Discount;
    case FieldCode::ExtraNumber:
        return PluField::ExtraNumber;
    case FieldCode::ExtraCode:
        return PluField::ExtraCode;
    case FieldCode::ImagePath:
        return PluField::ImagePath;
    case FieldCode::None:
        break;
    }
    return std::nullopt;
}

// These are the only fields written as plain text cells. Every other field goes through
// writeNumeric.
bool isTextField(PluField field)
{
    return field == PluField::Barcode || field == PluField::Name || field == PluField::ExtraCode ||
           field == PluField::ImagePath;
}

bool isPrice(PluField field)
{
    return field == PluField::UnitPrice || field == PluField::IncomingPrice;
}

/// The styles of a PLU sheet.
struct SheetStyles
{
    // Registers the three styles with the writer and keeps their ids. It is built once per sheet,
    // before any cell is written. The "@" number format makes BARCODE a text cell, so digits such
    // as a leading zero stay as typed.
    explicit SheetStyles(XlsxWriter& writer)
        : title(writer.addStyle({.fontName = {}, .fontColor = 0x0000FF, .numberFormat = {}, .bold = false}))
        , barcode(writer.addStyle({.fontName = {}, .fontColor = {}, .numberFormat = u"@"_s, .bold = false}))
        , name(writer.addStyle(
              {.fontName = u"Arabic Transparent"_s, .fontColor = {}, .numberFormat = {}, .bold = false}))
    {}

    int title;
    int barcode;
    int name;
};

/// Writes the title row: blue titles, each column as wide as its title plus 5.
void writeTitles(XlsxWriter& writer, const QStringList& titles, const SheetStyles& styles)
{
    // The title style is set on the whole of row 1 as well as on each title cell.
    writer.setRowStyle(1, styles.title);
    for (int i = 0; i < titles.size(); ++i) {
        writer.writeString(1, i + 1, titles[i], styles.title);
        // A title of "BARCODE" (7 characters) gives a column 12 characters wide.
        writer.setColumnWidth(i + 1, double(titles[i].size() + 5));
    }
}

/// Writes text as a number cell when a spreadsheet shows that number with the same text
/// (so it reads back unchanged), else as a text cell.
void writeNumeric(XlsxWriter& writer, int row, int column, const QString& text)
{
    // "12.5" parses to 12.5 and shows as "12.5", so it becomes a number cell. "007" parses to 7
    // but shows as "7", so it stays text; the same holds for "1e3", which shows as "1000". Text
    // that does not parse at all is also written as text.
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (ok && spreadsheetNumberText(value) == text)
        writer.writeNumber(row, column, value);
    else
        writer.writeString(row, column, text);
}

void writeField(XlsxWriter& writer, int row, int column, PluField field, const QString& text,
                const SheetStyles& styles)
{
    // BARCODE and NAME get their own styles, the other text fields the default style. Everything
    // else is tried as a number.
    if (field == PluField::Barcode)
        writer.writeString(row, column, text, styles.barcode);
    else if (field == PluField::Name)
        writer.writeString(row, column, text, styles.name);
    else if (isTextField(field))
        writer.writeString(row, column, text);
    else
        writeNumeric(writer, row, column, text);
}

// Column 3 titled "NAME" gives "C (NAME)"; an empty title gives just "C".
QString sheetColumnLabel(int column, const QString& title)
{
    const QString letters = columnLetters(column);
    return title.isEmpty() ? letters : u"%1 (%2)"_s.arg(letters, title);
}

} // namespace

bool writePluSheet(XlsxWriter& writer, std::span<const PluRecord> rows, const GridSheetLayout& layout)
{
    const SheetStyles styles(writer);
    QStringList titles;
    for (const PluColumn& column : layout.columns)
        titles.append(column.title);
    writeTitles(writer, titles, styles);
    // PLU index r goes to sheet row r + 2, below the title row. The loop stops at the first row
    // after the writer reports an error, and the result is then false.
    for (size_t r = 0; r < rows.size() && !writer.hasError(); ++r) {
        const PluRecord& record = rows[r];
        const int sheetRow = int(r) + 2;
        for (int c = 0; c < layout.columns.size(); ++c) {
            const std::optional<PluField> field = fieldOf(layout.columns[c].code);
            if (!field)
                continue;
            QString text = fieldToText(record, *field);
            // Without IsDotHave, prices skip fieldToText's decimal text and are written as the
            // stored integer. A UNITPRICE of 1250 is written as 1250.
            if (isPrice(*field) && !layout.isDotHave)
                text =
                    QString::number(*field == PluField::UnitPrice ? record.UNITPRICE : record.INCOMINGPRICE);
            writeField(writer, sheetRow, c + 1, *field, text, styles);
        }
    }
    return !writer.hasError();
}

PluImport readPluSheet(const SheetCells& cells, const GridSheetLayout& layout,
                       std::span<const PluRecord> base)
{
    PluImport result;
    // Rows are read until the first one whose column-1 cell trims to empty. A blank first cell
    // therefore ends the import, even when later rows hold data.
    for (int r = 1;; ++r) {
        const int sheetRow = r + 1;
        if (cells.text(sheetRow, 1).trimmed().isEmpty())
            break;
        // The count is checked after the empty-row test. A sheet with exactly MaxPluCount PLUs
        // passes; one more row records an error naming that sheet row and stops reading.
        if (r > MaxPluCount) {
            addError(result, lang::UiText::format(lang::key::STR_PLUX_TOO_MANY_ROWS, MaxPluCount, sheetRow));
            break;
        }
        // Starting from base keeps the values of fields that no column covers. FLAGS is always
        // reset, so it is 0 unless a FLAGS column supplies it.
        PluRecord record = size_t(r - 1) < base.size() ? base[size_t(r - 1)] : PluRecord();
        record.FLAGS = 0;
        for (int c = 0; c < layout.columns.size(); ++c) {
            const std::optional<PluField> field = fieldOf(layout.columns[c].code);
            if (!field)
                continue;
            // The cell text goes through fixedFieldText for its field and is then trimmed. That
            // same trimmed text is what an error message quotes.
            const QString text = fixedFieldText(*field, cells.text(sheetRow, c + 1)).trimmed();
            ValueProblem problem = ValueProblem::None;
            // A whole-unit price changes the record only when it reads without a problem. On
            // failure the base value stays and an error is added.
            if (isPrice(*field) && !layout.isDotHave) {
                const FieldRead<quint32> read = readWholeUnitPrice(text);
                problem = read.problem;
                if (read.ok())
                    (*field == PluField::UnitPrice ? record.UNITPRICE : record.INCOMINGPRICE) = read.value;
            } else {
                problem = setFieldFromText(record, *field, text, ReadMode::Strict);
            }
            // A bad cell adds an error, but the row is still appended and reading goes on, so one
            // pass reports every problem.
            if (problem != ValueProblem::None)
                addError(result, describeProblem(sheetRow, sheetColumnLabel(c + 1, layout.columns[c].title),
                                                 text, problem));
        }
        result.rows.append(record);
    }
    return result;
}

bool writeNamedPluSheet(XlsxWriter& writer, std::span<const PluRecord> rows)
{
    const SheetStyles styles(writer);
    writeTitles(writer, pluFieldNames(), styles);
    for (size_t r = 0; r < rows.size() && !writer.hasError(); ++r) {
        // Column f + 1 holds PluField(f), while the titles come from pluFieldNames().
        for (int f = 0; f < PluFieldCount; ++f) {
            const auto field = PluField(f);
            writeField(writer, int(r) + 2, f + 1, field, fieldToText(rows[r], field), styles);
        }
    }
    return !writer.hasError();
}

// Empty titles are skipped, so gaps between named columns are allowed. Any non-empty title that is
// not a field name rejects the sheet at once. An entirely empty row 1 gives false.
bool isNamedPluSheet(const SheetCells& cells)
{
    bool any = false;
    for (int c = 1; c <= cells.lastColumn(); ++c) {
        const QString title = cells.text(1, c).trimmed();
        if (title.isEmpty())
            continue;
        if (!pluFieldFromName(title))
            return false;
        any = true;
    }
    return any;
}

PluImport readNamedPluSheet(const SheetCells& cells)
{
    PluImport result;
    QStringList titles;
    // Titles are collected untrimmed, one per column up to lastColumn, blanks included. This makes
    // list index i stand for sheet column i + 1, which the label lambda and readRow rely on.
    for (int c = 1; c <= cells.lastColumn(); ++c)
        titles.append(cells.text(1, c));
    const NamedColumns columns(
        titles, 1, true,
        [&titles](int index) { return sheetColumnLabel(index + 1, titles.value(index).trimmed()); }, result);

    // Rows up to the last that holds a text; empty rows before it are empty PLUs.
    const int lastRow = cells.lastTextRow();
    // Sheet row 2 is PLU 1, so the error is raised at sheet row MaxPluCount + 2.
    for (int sheetRow = 2; sheetRow <= lastRow; ++sheetRow) {
        if (sheetRow - 1 > MaxPluCount) {
            addError(result, lang::UiText::format(lang::key::STR_PLUX_TOO_MANY_ROWS, MaxPluCount, sheetRow));
            break;
        }
        result.rows.append(
            columns.readRow([&](int index) { return cells.text(sheetRow, index + 1); }, sheetRow, result));
    }
    return result;
}

} // namespace plu::exchange
