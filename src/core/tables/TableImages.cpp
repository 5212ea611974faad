// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableImages.h"

#include "core/codec/BigEndianBytes.h"
#include "core/codec/FixedText.h"
#include "core/lang/UiText.h"
#include "core/plu/PluFile.h"
#include "core/tables/TableDescriptions.h"

#include <QDir>
#include <QStringEncoder>

#include <cstring>
#include <span>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

/// Writes the text fields of one image and keeps the first failure.
class TextFields
{
public:
    explicit TextFields(const QString& codePage)
        : m_codePage(codePage)
    {
        if (!QStringEncoder(codePage.toLatin1().constData()).isValid())
            m_error = lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, codePage);
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    /// Encodes text into the size bytes at out (cleared first); row and column name a
    /// character the code page cannot hold.
    void put(quint8* out, int size, const QString& text, int row, QStringView column)
    {
        std::memset(out, 0, size_t(size));
        if (!ok() || text.isEmpty())
            return;
        const auto missing = codec::unencodableChars(text, m_codePage);
        if (!missing) {
            m_error = missing.error();
            return;
        }
        if (!missing.value().isEmpty()) {
            const char32_t c = missing.value().first().character;
            m_error = lang::UiText::format(
                lang::key::STR_PLUX_UNENCODABLE, row, column.toString(), QString::fromUcs4(&c, 1),
                u"%1"_s.arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper(), m_codePage);
            return;
        }
        (void)codec::strToFixedBytes(std::span<quint8>(out, size_t(size)), text, m_codePage);
    }

    void fail(QString error)
    {
        if (ok())
            m_error = std::move(error);
    }

private:
    QString m_codePage;
    QString m_error;
};

/// An image of rows 1 to rows records of recordSize bytes, zero-filled.
QByteArray zeroImage(int rows, int recordSize)
{
    return QByteArray(qsizetype(rows) * recordSize, '\0');
}

quint8* recordAt(QByteArray& image, int row, int recordSize)
{
    return reinterpret_cast<quint8*>(image.data()) + qsizetype(row - 1) * recordSize;
}

codec::Result<QByteArray> finish(const TextFields& fields, QByteArray image)
{
    if (!fields.ok())
        return codec::Result<QByteArray>::failure(fields.error());
    return codec::Result<QByteArray>::success(std::move(image));
}

} // namespace

QString imageFileName(TableKind kind)
{
    return describe(kind).imageFileName.toString();
}

codec::Result<QByteArray> buildClerkImage(const ClerkTable& clerks, const QString& codePage)
{
    TextFields fields(codePage);
    QByteArray image = zeroImage(ClerkTable::ShownRows, ClerkRecordSize);
    for (int row = 1; row <= ClerkTable::ShownRows; ++row) {
        const ClerkRecord& clerk = clerks[row];
        quint8* out = recordAt(image, row, ClerkRecordSize);
        out[0] = clerk.name.isEmpty() ? 0 : quint8(row);
        fields.put(out + 2, 10, clerk.name, row, u"Name");
        fields.put(out + 12, 8, clerk.password, row, u"Password");
        out[20] = quint8(clerk.purview & 0xFF);
        out[21] = quint8(clerk.purview >> 8);
    }
    return finish(fields, image);
}

codec::Result<QByteArray> buildDeptImage(const DeptTable& departments, const QString& codePage)
{
    TextFields fields(codePage);
    QByteArray image = zeroImage(DeptTable::ShownRows, DeptRecordSize);
    for (int row = 1; row <= DeptTable::ShownRows; ++row) {
        const DeptRecord& dept = departments[row];
        quint8* out = recordAt(image, row, DeptRecordSize);
        out[0] = quint8(row);
        if (dept.name.isEmpty())
            continue; // a department without a name goes without its reserved text
        fields.put(out + 1, 10, dept.name, row, u"Name");
        fields.put(out + 11, 5, dept.reserved, row, u"RESERVED");
    }
    return finish(fields, image);
}

codec::Result<QByteArray> buildDivisionImage(const DivisionTable& divisions, const QString& codePage)
{
    TextFields fields(codePage);
    QByteArray image = zeroImage(DivisionTable::ShownRows, DivisionRecordSize);
    for (int row = 1; row <= DivisionTable::ShownRows; ++row) {
        const DivisionRecord& division = divisions[row];
        if (division.name.isEmpty())
            continue; // sent as 64 zero bytes
        quint8* out = recordAt(image, row, DivisionRecordSize);
        const qint64 hundredths = priceToHundredths(division.unitPrice);
        if (division.unitPrice < 0 || hundredths > qint64(0xFFFFFFFF)) {
            fields.fail(
                u"Division %1: the price %2 cannot be sent"_s.arg(row).arg(priceToText(division.unitPrice)));
            break;
        }
        codec::writeBigEndian32(out, quint32(hundredths));
        fields.put(out + 4, 20, division.name, row, u"DeptName");
        out[24] = quint8(row);
        out[25] = division.fiscalItem;
        out[26] = division.flags;
        out[27] = division.decimals;
        fields.put(out + 28, 36, division.reserve, row, u"Reserve");
    }
    return finish(fields, image);
}

codec::Result<QByteArray> buildPromoterImage(const PromoterTable& promoters, const QString& codePage)
{
    TextFields fields(codePage);
    QByteArray image = zeroImage(PromoterTable::ShownRows, PromoterRecordSize);
    for (int row = 1; row <= PromoterTable::ShownRows; ++row) {
        const PromoterRecord& promoter = promoters[row];
        quint8* out = recordAt(image, row, PromoterRecordSize);
        out[0] = promoter.name.isEmpty() ? 0 : quint8(row);
        fields.put(out + 1, 10, promoter.name, row, u"BusinName");
        fields.put(out + 11, 5, promoter.reserve, row, u"BusinReserve");
    }
    return finish(fields, image);
}

codec::Result<QByteArray> buildDefaultImage(const DefaultTable& entries, const QString& codePage)
{
    TextFields fields(codePage);
    QByteArray image = zeroImage(DefaultTable::ShownRows, DefaultRecordSize);
    for (int row = 1; row <= DefaultTable::ShownRows; ++row) {
        const DefaultRecord& entry = entries[row];
        quint8* out = recordAt(image, row, DefaultRecordSize);
        if (entry.name.isEmpty()) {
            out[20] = 0xFF; // marks the entry empty; its reserved text is not sent
            continue;
        }
        fields.put(out, 20, entry.name, row, u"Name");
        fields.put(out + 21, 11, entry.reserved, row, u"RESERVED");
    }
    return finish(fields, image);
}

codec::Result<QByteArray> buildTableImage(TableKind kind, const SettingsTables& tables,
                                          const QString& codePage)
{
    switch (kind) {
    case TableKind::Clerk:
        return buildClerkImage(tables.clerks, codePage);
    case TableKind::Dept:
        return buildDeptImage(tables.departments, codePage);
    case TableKind::Division:
        return buildDivisionImage(tables.divisions, codePage);
    case TableKind::Promoter:
        return buildPromoterImage(tables.promoters, codePage);
    case TableKind::Default1:
        return buildDefaultImage(tables.defaults1, codePage);
    case TableKind::Default2:
        return buildDefaultImage(tables.defaults2, codePage);
    }
    return codec::Result<QByteArray>::failure(u"Unknown table"_s);
}

codec::Result<QString> writeTableImage(const QString& homeDir, TableKind kind, const QByteArray& image)
{
    const QString dataDir = QDir(homeDir).filePath(u"Data"_s);
    const QString path = QDir(dataDir).filePath(imageFileName(kind));
    if (!QDir().mkpath(dataDir))
        return codec::Result<QString>::failure(
            lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, dataDir, QString()));
    if (const codec::Result<void> written = plu::writeWholeFile(path, image); !written)
        return codec::Result<QString>::failure(written.error());
    return codec::Result<QString>::success(path);
}

} // namespace tables
