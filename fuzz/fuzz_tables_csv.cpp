// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the CSV reader of the settings tables, as each of the six tables
// (the first byte picks the table). Bad input must give an error text that names the row,
// never a crash; a refused file must leave the tables as they were; what is accepted must
// be written and read back to the same rows.
#include "core/tables/TableCsv.h"

#include <QByteArray>
#include <QString>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = tables::TableKind(data[0] % 6);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString codePage = QStringLiteral("GBK");

    tables::SettingsTables current;
    current.clerks[100].name = QStringLiteral("hidden");
    const QByteArray before = tables::encodeTableCsv(kind, current);
    const tables::TableCsvImport import = tables::decodeTableCsv(kind, bytes, current, codePage);
    if (!import.ok()) {
        for (const QString& error : import.errors)
            check(!error.isEmpty(), "every error has a text");
        check(tables::encodeTableCsv(kind, import.tables) == before, "a refused file changes nothing");
        return 0;
    }
    check(import.tables.clerks[100].name == current.clerks[100].name,
          "records the grid does not show are kept");
    const QByteArray written = tables::encodeTableCsv(kind, import.tables);
    const tables::TableCsvImport again = tables::decodeTableCsv(kind, written, current, codePage);
    check(again.ok(), "what was accepted is accepted again");
    check(tables::encodeTableCsv(kind, again.tables) == written, "written and read back to the same rows");
    return 0;
}
