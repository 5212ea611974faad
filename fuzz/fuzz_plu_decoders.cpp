// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the PLU upload decoders (as a $82 reply of either table, and as
// the raw copies read at start) and to the PLU text-file reader. Bad input must give rows
// or a clear error, never a crash or a write outside the table; what the reader accepts
// must survive being written and read again.
#include "core/plu/PluDecoder.h"
#include "core/plu/PluTextFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString codePage = size > 0 && (data[0] & 1) ? QStringLiteral("UTF-8") : QStringLiteral("GBK");

    static auto table = std::make_unique<plu::PluTable>();
    // The input as a reply: its own header says block and table; the length may lie.
    const int length = size >= 14 ? int(data[12] | data[13] << 8) : int(size);
    const plu::DecodeResult reply = plu::decodePluReply(*table, bytes, length, codePage);
    check(reply.lastRow >= 0 && reply.lastRow < plu::PluTableSize, "reply rows inside the table");
    check(reply.firstRow <= reply.lastRow, "reply rows in order");

    const plu::DecodeResult data1 = plu::decodePluDataImage(*table, bytes, codePage);
    check(data1.lastRow <= int(size / 64), "one row a 64-byte record");
    const plu::DecodeResult stock = plu::decodePluStockImage(*table, bytes);
    check(stock.lastRow <= int(size / 8), "one row an 8-byte record");

    const plu::PluImport import = plu::PluTextFile::decode(bytes, codePage);
    check(import.rows.size() <= plu::MaxPluCount, "at most 65535 rows");
    if (import.ok()) {
        const auto written = plu::PluTextFile::encode(import.rows, codePage);
        if (written) {
            const plu::PluImport again = plu::PluTextFile::decode(written.value(), codePage);
            check(again.ok(), "a written file reads back");
            check(again.rows.size() == import.rows.size(), "the same number of rows");
        }
    }
    return 0;
}
