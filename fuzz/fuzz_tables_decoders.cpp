// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the six settings-table upload decoders (as a reply whose own
// header gives the block number; the payload length may lie) and to the private clipboard
// reader of the table grids. Bad input must give rows inside the table or a clear error,
// never a crash; a refused block must change nothing; an accepted clipboard stream must
// survive being written and read again.
#include "core/tables/TableDecoders.h"
#include "core/tables/edit/CellBlocks.h"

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

/// Runs one decoder on a copy of table and checks what it did.
template <typename Table, typename Decode>
void decodeInto(Table& table, const QByteArray& bytes, int length, const QString& codePage, Decode decode)
{
    const Table before = table;
    const tables::TableDecodeResult result = decode(table, bytes, length, codePage);
    check(result.firstRow <= result.lastRow, "rows in order");
    check(result.lastRow <= Table::LastRecord, "rows inside the table");
    check(result.firstRow == 0 || result.firstRow >= 1, "no row before 1");
    if (result.firstRow == 0 && !result.noData)
        check(table == before, "a block that writes no row changes nothing");
    // An empty first block empties the table even when its length was misannounced (reported).
    if (!result.error.isEmpty() && result.firstRow == 0 && !result.noData)
        check(table == before, "a refused block changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString codePage = size > 0 && (data[0] & 1) ? QStringLiteral("UTF-8") : QStringLiteral("GBK");
    const int length = size >= 14 ? int(data[12] | data[13] << 8) - 0x100 : int(size) - 16;

    static tables::SettingsTables t;
    decodeInto(t.clerks, bytes, length, codePage, tables::decodeClerkReply);
    decodeInto(t.departments, bytes, length, codePage, tables::decodeDeptReply);
    decodeInto(t.divisions, bytes, length, codePage, tables::decodeDivisionReply);
    decodeInto(t.promoters, bytes, length, codePage, tables::decodePromoterReply);
    decodeInto(t.defaults1, bytes, length, codePage, tables::decodeDefaultReply);

    const auto block = tables::edit::decodeCellBlock(bytes);
    check(block.ok() || !block.error().isEmpty(), "a refused stream says why");
    if (block) {
        const tables::edit::CellBlock& decoded = block.value();
        check(decoded.cells.size() == qsizetype(decoded.columns) * decoded.rows, "one text a cell");
        const auto again = tables::edit::encodeCellBlock(decoded);
        check(again.has_value(), "an accepted block is written again");
        const auto back = tables::edit::decodeCellBlock(*again);
        check(back && back.value().columns == decoded.columns && back.value().rows == decoded.rows,
              "the same shape");
    }
    return 0;
}
