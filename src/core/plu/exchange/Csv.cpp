// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/Csv.h"

#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

using Records = QList<CsvRecord>;

// Wraps an error text as a failed result of the record list; used by both parse() and readFile().
codec::Result<Records> fail(const QString& error)
{
    return codec::Result<Records>::failure(error);
}

/// The line (from 1) of the first byte sequence that is not UTF-8. Line feeds never occur
/// inside a UTF-8 sequence, so the lines can be checked one by one.
int firstBadUtf8Line(QByteArrayView bytes)
{
    int line = 1;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(bytes.sliced(start, end - start)); // decodes on conversion
        Q_UNUSED(decoded);
        if (decoder.hasError())
            return line;
        start = end + 1;
        ++line;
    }
    // This is reached only when no slice reports an error; it is one past the last line checked.
    return line;
}

} // namespace

codec::Result<QList<CsvRecord>> CsvReader::parse(QByteArrayView bytes, const CsvLimits& limits)
{
    // The limit is checked on the raw bytes before any decoding. The MiB in the message is rounded
    // down, so 256 MiB prints as 256.
    if (bytes.size() > limits.maxBytes)
        return fail(u"the file is larger than %1 MiB"_s.arg(limits.maxBytes / (1024 * 1024)));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // The whole text is decoded once. Only on failure is it scanned again line by line, to name
    // the line.
    if (decoder.hasError())
        return fail(u"line %1: the text is not UTF-8"_s.arg(firstBadUtf8Line(bytes)));

    Records records;
    CsvRecord record;
    QString field;
    bool inQuotes = false;
    bool afterQuote = false; // the field's closing quote has been read
    bool pending = false;    // something of the current record has been read
    // line counts physical lines, including breaks inside quoted fields. record.line is where a
    // record starts, and quoteLine is where the open quote began, so an unclosed-quote error
    // points there.
    int line = 1;
    int quoteLine = 1;
    record.line = 1;

    // Returns false instead of failing, because the lambda cannot return parse's result type; each
    // caller turns false into tooManyFields(). It also resets afterQuote so that the next field
    // starts fresh.
    const auto endField = [&]() -> bool {
        if (record.fields.size() >= limits.maxFields)
            return false;
        record.fields.append(field);
        field.clear();
        afterQuote = false;
        return true;
    };
    const auto tooManyFields = [&]() {
        return fail(u"line %1: a record has more than %2 fields"_s.arg(line).arg(limits.maxFields));
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // Inside quotes, "" becomes one quote character and consumes both. A single quote
                // closes the field.
                if (i + 1 < size && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                // A CR LF pair is counted once, at the LF; a lone CR counts by itself. Line breaks
                // stay in the field text.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= size || text[i + 1] != u'\n')))
                    ++line;
                field.append(c);
            }
            continue;
        }
        // A trailing comma leaves pending set, so "a," yields the fields ["a", ""].
        if (c == u',') {
            if (!endField())
                return tooManyFields();
            pending = true;
        } else if (c == u'\r' || c == u'\n') {
            if (!endField())
                return tooManyFields();
            if (records.size() >= limits.maxRecords)
                return fail(u"the file has more than %1 records"_s.arg(limits.maxRecords));
            records.append(std::move(record));
            record = CsvRecord();
            pending = false;
            // The LF of a CR LF pair is skipped, so the pair ends only one record.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            ++line;
            record.line = line;
        } else if (afterQuote) {
            return fail(u"line %1: text after the closing quote of a field"_s.arg(line));
        } else if (c == u'"') {
            // A quote opens a field only at its very start. Both ab"c and a blank before the quote
            // fail.
            if (!field.isEmpty())
                return fail(u"line %1: a quote inside a field that does not start with one"_s.arg(line));
            inQuotes = true;
            quoteLine = line;
            pending = true;
        } else {
            field.append(c);
            pending = true;
        }
    }
    if (inQuotes)
        return fail(u"line %1: a quoted field is not closed"_s.arg(quoteLine));
    // Text after the last line break becomes a final record. When the file ends with a break,
    // nothing is pending, so "a\r\n" yields one record, not two.
    if (pending || afterQuote) {
        if (!endField())
            return tooManyFields();
        if (records.size() >= limits.maxRecords)
            return fail(u"the file has more than %1 records"_s.arg(limits.maxRecords));
        records.append(std::move(record));
    }
    return codec::Result<Records>::success(std::move(records));
}

codec::Result<QList<CsvRecord>> CsvReader::readFile(const QString& path, const CsvLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"%1: %2"_s.arg(path, file.errorString()));
    // The size is taken from the file before reading, so an oversized file is never loaded;
    // parse() checks the limit again on the bytes.
    if (file.size() > limits.maxBytes)
        return fail(u"%1: the file is larger than %2 MiB"_s.arg(path).arg(limits.maxBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(u"%1: %2"_s.arg(path, file.errorString()));
    // Parser errors come back prefixed with the path.
    auto records = parse(bytes, limits);
    if (!records)
        return fail(u"%1: %2"_s.arg(path, records.error()));
    return records;
}

QString CsvWriter::quoteField(const QString& field)
{
    // An empty field needs no quotes and stays empty. A field with blanks at either end is quoted
    // even if it has no special characters.
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') ||
                             field.contains(u'\n') || field.startsWith(u' ') || field.endsWith(u' ');
    if (!needsQuotes)
        return field;
    QString quoted = field;
    // Example: say "hi" becomes "say ""hi""" once quoted.
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Every record, the last included, ends with CR LF. No records gives no bytes, and a record with
// no fields gives a bare CR LF, which parse() reads back as one empty field.
QByteArray CsvWriter::encode(const QList<QStringList>& records)
{
    QString text;
    for (const QStringList& record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (i > 0)
                text.append(u',');
            text.append(quoteField(record[i]));
        }
        text.append(u"\r\n"_s);
    }
    return text.toUtf8();
}

} // namespace plu::exchange
