// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the PLU exchange readers: as an .xlsx workbook (zip package,
// relationships, shared strings, worksheet cells, then both PLU sheet layouts) and as a
// CSV file (records, then PLU rows). Bad input must give an error text, never a crash,
// and what the CSV reader accepts must be written back to the same rows.
#include "core/plu/PluRecord.h"
#include "core/plu/exchange/Csv.h"
#include "core/plu/exchange/PluCsv.h"
#include "core/plu/exchange/PluSheet.h"
#include "core/plu/exchange/XlsxReader.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

void checkImport(const plu::PluImport& import)
{
    check(import.rows.size() <= plu::MaxPluCount, "no more rows than a PLU table holds");
    for (const QString& error : import.errors)
        check(!error.isEmpty(), "every error has a text");
}

plu::exchange::GridSheetLayout everyFieldCode()
{
    plu::exchange::GridSheetLayout layout;
    for (int code = plu::FirstFieldCode; code <= plu::LastFieldCode; ++code)
        layout.columns.append({QString(), plu::FieldCode(code)});
    return layout;
}

void workbook(QByteArrayView bytes)
{
    plu::exchange::XlsxLimits limits;
    limits.maxEntryBytes = 8 * 1024 * 1024;
    limits.maxCells = 100'000;
    const auto cells = plu::exchange::XlsxReader::parseFirstSheet(bytes, limits);
    if (!cells) {
        check(!cells.error().isEmpty(), "a refused workbook says why");
        return;
    }
    const plu::exchange::SheetCells& sheet = cells.value();
    check(sheet.cellCount() <= limits.maxCells, "cell limit kept");
    check(sheet.lastRow() <= limits.maxRows && sheet.lastColumn() <= limits.maxColumns, "sheet size kept");
    if (plu::exchange::isNamedPluSheet(sheet))
        checkImport(plu::exchange::readNamedPluSheet(sheet));
    plu::exchange::GridSheetLayout layout = everyFieldCode();
    checkImport(plu::exchange::readPluSheet(sheet, layout));
    layout.isDotHave = false;
    checkImport(plu::exchange::readPluSheet(sheet, layout));
}

void csv(QByteArrayView bytes)
{
    const auto records = plu::exchange::CsvReader::parse(bytes);
    if (!records)
        check(!records.error().isEmpty(), "a refused CSV file says why");

    const plu::PluImport import = plu::exchange::PluCsv::decode(bytes);
    checkImport(import);
    if (!import.ok())
        return;
    // Accepted rows are written and read back unchanged.
    const plu::PluImport again = plu::exchange::PluCsv::decode(plu::exchange::PluCsv::encode(import.rows));
    check(again.ok(), "written rows read back");
    check(again.rows.size() == import.rows.size(), "as many rows come back");
    for (qsizetype i = 0; i < again.rows.size(); ++i)
        check(again.rows[i] == import.rows[i], "CSV round trip keeps every field");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    workbook(bytes);
    csv(bytes);
    return 0;
}
