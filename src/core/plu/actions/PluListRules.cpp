// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/actions/PluListRules.h"

#include "core/comm/Protocol.h"
#include "core/lang/UiText.h"
#include "core/plu/PluDownload.h"
#include "core/plu/exchange/XlsxReader.h"
#include "core/storage/IniFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace plu::actions {

// At most MaxPluCount records are copied into rows 1 to count, and each row keeps the table's
// ExtraNumber and ExtraCode. Rows from count + 1 to size() - 1 are then cleared. For example,
// three records replace rows 1 to 3 and empty every later row.
void applyTextFileRows(PluTable& table, std::span<const PluRecord> rows)
{
    const int count = int(qMin<size_t>(rows.size(), size_t(MaxPluCount)));
    for (int r = 1; r <= count; ++r) {
        PluRecord record = rows[size_t(r - 1)];
        record.ExtraNumber = table[r].ExtraNumber;
        record.ExtraCode = table[r].ExtraCode;
        table[r] = record;
    }
    table.clearRows(count + 1, PluTable::size() - 1);
}

// Unlike the text file path, whole records are copied, Extra fields included, and rows past count
// keep their contents.
void applySheetRows(PluTable& table, std::span<const PluRecord> rows)
{
    const int count = int(qMin<size_t>(rows.size(), size_t(MaxPluCount)));
    for (int r = 1; r <= count; ++r)
        table[r] = rows[size_t(r - 1)];
}

// The larger of the two counts, bounded to 0..MaxPluCount: gridRows 10 and recordCount 25 give 25,
// and a negative pair gives 0.
int gridRowsFor(int gridRows, int recordCount)
{
    return qBound(0, qMax(gridRows, recordCount), MaxPluCount);
}

PluImport readPluWorkbook(const QString& path, const exchange::GridSheetLayout& layout,
                          std::span<const PluRecord> base)
{
    const auto cells = exchange::XlsxReader::readFirstSheet(path);
    // A sheet that cannot be read gives an import holding only the read error.
    if (!cells) {
        PluImport failed;
        failed.errors.append(lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, cells.error()));
        return failed;
    }
    // The named sheet form is checked first; only other sheets use layout and base.
    if (exchange::isNamedPluSheet(cells.value()))
        return exchange::readNamedPluSheet(cells.value());
    return exchange::readPluSheet(cells.value(), layout, base);
}

// A negative maxLines shows no lines. The "more errors" line is added only when lines were
// dropped: 5 lines with maxLines 3 show 3 lines, the marker, then the footer.
QString reportText(const QStringList& lines, int maxLines, const QString& footer)
{
    QStringList shown = lines.mid(0, qMax(0, maxLines));
    if (lines.size() > shown.size())
        shown.append(lang::UiText::text(lang::key::STR_PLUX_MORE_ERRORS));
    if (!footer.isEmpty())
        shown.append(footer);
    return shown.join(u'\n');
}

quint32 addressValue(const QString& addr)
{
    // An unparsable address also gives 0.
    return comm::parseListValue(addr).value_or(0);
}

// Each key of section DATA becomes one table. A bad ADDR or POS adds a message when errors is
// given, and that table is still added with 0 in place of the failed value. POS defaults to "0",
// and FILE is looked up case-insensitively in the home's Data folder.
comm::TransferJob iniTableDownloadJob(const app::IniFile& ini, const QString& homeDir, QStringList* errors)
{
    QList<comm::TableTransfer> tables;
    const QString dataDir = QDir(homeDir).filePath(u"Data"_s);
    const QStringList names = ini.keys(u"DATA");
    for (const QString& name : names) {
        const QString file = ini.value(name, u"FILE");
        const codec::Result<quint32> address = comm::readIniAddress(ini, name, u"ADDR");
        if (!address && errors)
            errors->append(address.error());
        const QString pos = ini.value(name, u"POS", u"0"_s);
        const std::optional<quint32> command = comm::parseListValue(pos);
        if (!command && errors)
            errors->append(u"'%1' is not a valid integer value"_s.arg(pos));
        tables.append(
            comm::TableTransfer::downloadFile(quint8(command.value_or(0)), address.valueOr(0), name,
                                              file.isEmpty() ? QString() : findFileNoCase(dataDir, file)));
    }
    return comm::TransferJob::download(tables);
}

} // namespace plu::actions
