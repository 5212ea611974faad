// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace plu::exchange {

/// One record of a CSV file and the line of the file it starts on (from 1).
struct CsvRecord
{
    QStringList fields;
    int line = 0;

    friend bool operator==(const CsvRecord&, const CsvRecord&) = default;
};

/// Bounds that keep a hostile file from exhausting memory.
struct CsvLimits
{
    qint64 maxBytes = qint64(256) * 1024 * 1024;
    int maxRecords = 1'048'576;
    int maxFields = 16'384;
};

/// Reads comma-separated values as RFC 4180 describes them, in UTF-8: records end with
/// CR LF, LF or a lone CR; a field in double quotes may hold commas, line breaks and
/// quotes written twice (""); a UTF-8 byte-order mark at the start is skipped; the line
/// break after the last record is optional. A quote inside an unquoted field, text after
/// a closing quote, a quote left open at the end, bytes that are not UTF-8 and sizes
/// beyond the limits are errors that name the line.
class CsvReader
{
public:
    static codec::Result<QList<CsvRecord>> parse(QByteArrayView bytes, const CsvLimits& limits = {});
    /// Reads and parses the file at path; errors name the file.
    static codec::Result<QList<CsvRecord>> readFile(const QString& path, const CsvLimits& limits = {});
};

/// Writes comma-separated values as RFC 4180 describes them: UTF-8 without a byte-order
/// mark, CR LF after every record, a field in double quotes (its quotes doubled) when it
/// holds a comma, a quote, a line break or blanks at either end.
class CsvWriter
{
public:
    /// One field as it appears in the file.
    static QString quoteField(const QString& field);
    /// The file's bytes.
    static QByteArray encode(const QList<QStringList>& records);
};

} // namespace plu::exchange
