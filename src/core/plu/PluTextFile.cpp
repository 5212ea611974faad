// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluTextFile.h"

#include "core/codec/FixedText.h"
#include "core/codec/TextPad.h"
#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// The data columns of a line in file order; the last is the picture column.
constexpr std::array<PluField, 14> lineColumns = {
    PluField::Barcode,       PluField::BatchNo,   PluField::Name,   PluField::UnitPrice,
    PluField::IncomingPrice, PluField::WarnStock, PluField::DeptNo, PluField::Flags,
    PluField::FisItem,       PluField::Decimal,   PluField::PStock, PluField::DiscountType,
    PluField::Discount,      PluField::ImagePath,
};

// One title per data column of lineColumns except the picture column, which has none.
constexpr std::array<QStringView, 13> headerKeys = {
    u"HBarCode", u"HBatchNo", u"HMerName", u"HUnitPrice", u"HIncomePrice",  u"HWarnStock", u"HDeptNum",
    u"HFlags",   u"HFisItem", u"HDecimal", u"HPStock",    u"HDiscountType", u"HDiscount",
};

/// The text of one column: DISCOUNT is the stored integer here, not hundredths.
QString columnText(const PluRecord& record, PluField field)
{
    // Handled before fieldToText so the column holds the raw integer, which decode reads back with
    // readWhole.
    if (field == PluField::Discount)
        return QString::number(record.DISCOUNT);
    return fieldToText(record, field);
}

QString lineOf(const PluRecord& record)
{
    QString line;
    // Reserves 13 × 20 + 255 + 2 = 517 characters.
    line.reserve(PluTextFile::ColumnChars * 13 + PluTextFile::PictureChars + 2);
    for (PluField field : lineColumns) {
        const int width = field == PluField::ImagePath ? PluTextFile::PictureChars : PluTextFile::ColumnChars;
        // Each text is cut to its width before padding, so every line is exactly 13 × 20 + 255 =
        // 515 characters and a longer text loses its end.
        line += codec::padWithNul(QStringView(columnText(record, field)).left(width), width);
    }
    return line;
}

QStringView trimmedColumn(QStringView column)
{
    // NUL padding and whitespace go from both ends, so "  12" followed by NULs becomes "12"; an
    // all-blank column gives an empty view.
    qsizetype begin = 0;
    qsizetype end = column.size();
    const auto blank = [](QChar c) {
        return c == u'\0' || c.isSpace();
    };
    while (begin < end && blank(column[begin]))
        ++begin;
    while (end > begin && blank(column[end - 1]))
        --end;
    return column.sliced(begin, end - begin);
}

} // namespace

QStringList PluTextFile::extensions() const
{
    return {u"txt"_s};
}

codec::Result<QByteArray> PluTextFile::encode(std::span<const PluRecord> rows, const QString& codePage)
{
    // The code page name is passed as Latin-1 bytes; an unknown name makes a converter invalid.
    // The decoder only serves to detect replaced characters.
    QStringEncoder encoder(codePage.toLatin1().constData());
    QStringDecoder decoder(codePage.toLatin1().constData());
    if (!encoder.isValid() || !decoder.isValid())
        return codec::Result<QByteArray>::failure(
            lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, codePage));
    // The header is the 13 titles padded to 20 characters each, with no picture title, ended by
    // its own CR LF.
    QString header;
    for (QStringView key : headerKeys)
        header += codec::padWithNul(lang::UiText::textForKey(key), ColumnChars);
    QByteArray bytes = encoder.encode(header);
    bytes += "\r\n";
    int rowNumber = 0;
    for (const PluRecord& record : rows) {
        ++rowNumber;
        const QString line = lineOf(record);
        const QByteArray encoded = encoder.encode(line);
        // A round trip that differs means the encoder replaced something, so the search per column
        // below runs only for such lines.
        if (decoder.decode(encoded) != line) {
            // A character the code page lacks would be replaced: name it instead.
            for (PluField field : lineColumns) {
                const QString text = columnText(record, field);
                const auto missing = codec::unencodableChars(text, codePage);
                // An empty or failed result moves on to the next column; when no column names a
                // character, the line is written as encoded.
                if (missing && !missing.value().isEmpty()) {
                    const char32_t c = missing.value().first().character;
                    // The code point is shown as at least 4 upper-case hex digits, for example 233
                    // as "00E9".
                    return codec::Result<QByteArray>::failure(lang::UiText::format(
                        lang::key::STR_PLUX_UNENCODABLE, rowNumber, pluFieldName(field),
                        QString::fromUcs4(&c, 1),
                        QString::number(quint32(c), 16).toUpper().rightJustified(4, u'0'), codePage));
                }
            }
        }
        bytes += encoded;
        bytes += "\r\n";
    }
    return codec::Result<QByteArray>::success(std::move(bytes));
}

PluImport PluTextFile::decode(QByteArrayView bytes, const QString& codePage)
{
    PluImport result;
    QStringDecoder decoder(codePage.toLatin1().constData());
    if (!decoder.isValid()) {
        result.errors.append(lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, codePage));
        return result;
    }
    const QString text = decoder.decode(bytes);
    // Splits on LF only; a CR at a line's end is chopped below. A trailing LF leaves an empty last
    // piece, removed so it makes no row.
    QList<QStringView> lines = QStringView(text).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Starting at 1 skips the header, so line i becomes row i and result.rows index i - 1.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int row = int(i);
        // Stops at the first line past row 65535; the rows before it stay in the result.
        if (row > MaxPluCount) {
            result.errors.append(lang::UiText::format(lang::key::STR_PLUX_TOO_MANY_ROWS, MaxPluCount, row));
            break;
        }
        QStringView line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A default record: ExtraNumber and ExtraCode stay 0 and empty because the file has no
        // columns for them.
        PluRecord record;
        qsizetype offset = 0;
        for (PluField field : lineColumns) {
            const qsizetype width = field == PluField::ImagePath ? PictureChars : ColumnChars;
            // A short line gives a shortened column, and one that starts past the line's end is
            // empty, so missing columns read as empty values.
            const QStringView column = offset < line.size() ? line.mid(offset, width) : QStringView();
            offset += width;
            const QStringView value = trimmedColumn(column);
            ValueProblem problem;
            if (field == PluField::Discount) {
                // DISCOUNT is read as a whole number up to maxValue(Discount); a value that does
                // not read leaves it 0 and is reported.
                const auto read = readWhole(value, maxValue(field), ReadMode::Lenient);
                problem = read.problem;
                if (read.ok())
                    record.DISCOUNT = quint16(read.value);
            } else {
                problem = setFieldFromText(record, field, value, ReadMode::Lenient);
            }
            if (problem != ValueProblem::None)
                result.errors.append(describeProblem(row, pluFieldName(field), value, problem));
        }
        // The row is kept even when its columns had problems, so the row numbers in errors match
        // positions in result.rows.
        result.rows.append(record);
    }
    return result;
}

PluImport PluTextFile::read(const QString& path, const PluFileOptions& options) const
{
    QFile file(path);
    // A file that does not open gives no rows and one error naming the path and the reason.
    if (!file.open(QIODevice::ReadOnly)) {
        PluImport result;
        result.errors.append(lang::UiText::format(lang::key::STR_PLUX_FILE_READ, path, file.errorString()));
        return result;
    }
    return decode(file.readAll(), options.codePage);
}

codec::Result<void> PluTextFile::write(const QString& path, std::span<const PluRecord> rows,
                                       const PluFileOptions& options) const
{
    // The whole file is encoded first, so an unknown code page or a missing character returns
    // before writeWholeFile is called.
    const codec::Result<QByteArray> bytes = encode(rows, options.codePage);
    if (!bytes)
        return codec::Result<void>::failure(bytes.error());
    return writeWholeFile(path, bytes.value());
}

} // namespace plu
