// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/PluCsv.h"

#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/plu/exchange/Csv.h"
#include "core/plu/exchange/NamedColumns.h"

namespace plu::exchange {

namespace {

// A record with no fields, or only empty ones, counts as empty; a blank line parses as one empty
// field.
bool isEmptyRecord(const CsvRecord& record)
{
    for (const QString& field : record.fields) {
        if (!field.isEmpty())
            return false;
    }
    return true;
}

} // namespace

// The first record holds the titles from pluFieldNames(). Each PLU then adds one field per
// PluField ordinal, from 0 to PluFieldCount - 1.
QByteArray PluCsv::encode(std::span<const PluRecord> rows)
{
    QList<QStringList> records;
    records.reserve(qsizetype(rows.size()) + 1);
    records.append(pluFieldNames());
    for (const PluRecord& record : rows) {
        QStringList fields;
        fields.reserve(PluFieldCount);
        for (int f = 0; f < PluFieldCount; ++f)
            fields.append(fieldToText(record, PluField(f)));
        records.append(fields);
    }
    return CsvWriter::encode(records);
}

PluImport PluCsv::decode(QByteArrayView bytes, const QString& fileName)
{
    PluImport result;
    CsvLimits limits;
    // This allows the title row, MaxPluCount data rows and one more. A file with too many PLUs
    // therefore reaches the row-count error below rather than the parser's record limit.
    limits.maxRecords = MaxPluCount + 2; // enough to see that there are too many
    const auto parsed = CsvReader::parse(bytes, limits);
    if (!parsed) {
        result.errors.append(lang::UiText::format(u"STR_PLUX_FILE_READ", fileName, parsed.error()));
        return result;
    }
    QList<CsvRecord> records = parsed.value();
    // Only trailing empty records are dropped; a blank line between data rows is still read as a
    // PLU row.
    while (!records.isEmpty() && isEmptyRecord(records.last()))
        records.removeLast();
    if (records.isEmpty()) {
        result.errors.append(lang::UiText::text(u"STR_PLUX_NO_TITLES"));
        return result;
    }

    const QStringList& titles = records.first().fields;
    // Messages name a column by its trimmed title, or by its 1-based position when the title is
    // blank.
    const auto label = [&titles](int index) {
        const QString title = titles.value(index).trimmed();
        return title.isEmpty() ? QString::number(index + 1) : title;
    };
    // The titles are row 1, and empty titles are errors here, unlike in a sheet that may skip
    // them.
    const NamedColumns columns(titles, 1, false, label, result);
    for (qsizetype i = 1; i < records.size(); ++i) {
        // row counts records, with the titles as 1. It is not a file line; records[i].line is not
        // used.
        const int row = int(i) + 1;
        // At most MaxPluCount data rows are read; the first row beyond them adds one error and
        // ends the loop.
        if (i > MaxPluCount) {
            addError(result, lang::UiText::format(u"STR_PLUX_TOO_MANY_ROWS", MaxPluCount, row));
            break;
        }
        const QStringList& fields = records[i].fields;
        // Fields past the titles belong to no column: most likely a text with a comma that
        // was not quoted, which would shift every field after it.
        for (qsizetype extra = titles.size(); extra < fields.size(); ++extra) {
            if (!fields[extra].isEmpty()) {
                addError(result, lang::UiText::format(u"STR_PLUX_EXTRA_FIELDS", row));
                break;
            }
        }
        // A missing field reads as empty through value(). The row is appended even when errors
        // were reported for it.
        result.rows.append(
            columns.readRow([&fields](int index) { return fields.value(index); }, row, result));
    }
    return result;
}

} // namespace plu::exchange
