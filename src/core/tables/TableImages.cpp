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
        // An unknown code page is caught once, here. Every later put() then only clears its field
        // and returns, and this first error is the one reported.
        if (!QStringEncoder(codePage.toLatin1().constData()).isValid())
            m_error = lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, codePage);
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    /// Encodes text into the size bytes at out (cleared first); row and column name a
    /// character the code page cannot hold.
    void put(quint8* out, int size, const QString& text, int row, QStringView column)
    {
        // Clearing first leaves the field all zero when the text is empty or when this or an
        // earlier field failed.
        std::memset(out, 0, size_t(size));
        if (!ok() || text.isEmpty())
            return;
        // This either fails on its own, and its error is kept as it is, or lists the characters
        // the code page cannot hold. Only the first listed character is reported.
        const auto missing = codec::unencodableChars(text, m_codePage);
        if (!missing) {
            m_error = missing.error();
            return;
        }
        if (!missing.value().isEmpty()) {
            const char32_t c = missing.value().first().character;
            // The code point is printed as at least four upper-case hex digits, zero-padded; for
            // example, U+20AC prints as 20AC.
            m_error = lang::UiText::format(
                lang::key::STR_PLUX_UNENCODABLE, row, column.toString(), QString::fromUcs4(&c, 1),
                u"%1"_s.arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper(), m_codePage);
            return;
        }
        (void)codec::strToFixedBytes(std::span<quint8>(out, size_t(size)), text, m_codePage);
    }

    // Records a failure found outside put(), such as a division price. Like put(), it keeps only
    // the first error.
    void fail(QString error)
    {
        if (ok())
            m_error = std::move(error);
    }

private:
    QString m_codePage;
    QString m_error;
};

/// The image of rows 1 to Table::ShownRows of table, recordSize bytes a record, zero-filled
/// before fill(fields, out, record, row) writes each record at out. The rows stop at the
/// first failure, which the result then carries.
template <typename Table, typename Fill>
codec::Result<QByteArray> buildImage(const Table& table, int recordSize, const QString& codePage, Fill fill)
{
    TextFields fields(codePage);
    // Zero-filled, so every byte a fill leaves unwritten, including the fields of an empty record,
    // is 0.
    QByteArray image(qsizetype(Table::ShownRows) * recordSize, '\0');
    // Testing fields.ok() in the loop condition stops at the first failing row. The rows after it
    // are never filled, and the caller gets only the error.
    for (int row = 1; row <= Table::ShownRows && fields.ok(); ++row) {
        // Row r's record starts at (r - 1) * recordSize; for example, clerk row 3 starts at byte 2
        // * 32 = 64.
        quint8* out = reinterpret_cast<quint8*>(image.data()) + qsizetype(row - 1) * recordSize;
        fill(fields, out, table[row], row);
    }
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
    return buildImage(clerks, ClerkRecordSize, codePage,
                      [](TextFields& fields, quint8* out, const ClerkRecord& clerk, int row) {
                          // The number byte is what marks a clerk as present. An unnamed clerk
                          // still has its password and purview written.
                          out[0] = clerk.name.isEmpty() ? 0 : quint8(row);
                          fields.put(out + 2, 10, clerk.name, row, u"Name");
                          fields.put(out + 12, 8, clerk.password, row, u"Password");
                          // Purview is split low byte first: 0x0180 puts 0x80 at byte 20 and 0x01
                          // at byte 21.
                          out[20] = quint8(clerk.purview & 0xFF);
                          out[21] = quint8(clerk.purview >> 8);
                      });
}

codec::Result<QByteArray> buildDeptImage(const DeptTable& departments, const QString& codePage)
{
    return buildImage(departments, DeptRecordSize, codePage,
                      [](TextFields& fields, quint8* out, const DeptRecord& dept, int row) {
                          // Unlike clerks and promoters, a department carries its row number even
                          // when it has no name.
                          out[0] = quint8(row);
                          if (dept.name.isEmpty())
                              return; // a department without a name goes without its reserved text
                          fields.put(out + 1, 10, dept.name, row, u"Name");
                          fields.put(out + 11, 5, dept.reserved, row, u"RESERVED");
                      });
}

codec::Result<QByteArray> buildDivisionImage(const DivisionTable& divisions, const QString& codePage)
{
    return buildImage(divisions, DivisionRecordSize, codePage,
                      [](TextFields& fields, quint8* out, const DivisionRecord& division, int row) {
                          if (division.name.isEmpty())
                              return; // sent as 64 zero bytes
                          // Rounds before the range test, so the upper bound applies to what is
                          // actually sent; for example, 12.345 (123450 ten-thousandths) becomes
                          // 1235 hundredths.
                          const qint64 hundredths = priceToHundredths(division.unitPrice);
                          // The upper bound is what the four big-endian bytes at offset 0 can
                          // hold. The first failure stops the rows after this division.
                          if (division.unitPrice < 0 || hundredths > qint64(0xFFFFFFFF)) {
                              fields.fail(u"Division %1: the price %2 cannot be sent"_s.arg(row).arg(
                                  priceToText(division.unitPrice)));
                              return;
                          }
                          codec::writeBigEndian32(out, quint32(hundredths));
                          fields.put(out + 4, 20, division.name, row, u"DeptName");
                          // Bytes 24 to 27 follow the 20-byte name: row number, fiscal item, flags
                          // and decimals. Reserve fills bytes 28 to 63.
                          out[24] = quint8(row);
                          out[25] = division.fiscalItem;
                          out[26] = division.flags;
                          out[27] = division.decimals;
                          fields.put(out + 28, 36, division.reserve, row, u"Reserve");
                      });
}

codec::Result<QByteArray> buildPromoterImage(const PromoterTable& promoters, const QString& codePage)
{
    return buildImage(promoters, PromoterRecordSize, codePage,
                      [](TextFields& fields, quint8* out, const PromoterRecord& promoter, int row) {
                          // A promoter's reserve text is written even when the number byte is 0
                          // for an unnamed promoter.
                          out[0] = promoter.name.isEmpty() ? 0 : quint8(row);
                          fields.put(out + 1, 10, promoter.name, row, u"BusinName");
                          fields.put(out + 11, 5, promoter.reserve, row, u"BusinReserve");
                      });
}

codec::Result<QByteArray> buildDefaultImage(const DefaultTable& entries, const QString& codePage)
{
    return buildImage(entries, DefaultRecordSize, codePage,
                      [](TextFields& fields, quint8* out, const DefaultRecord& entry, int row) {
                          if (entry.name.isEmpty()) {
                              out[20] = 0xFF; // marks the entry empty; its reserved text is not sent
                              return;
                          }
                          // The name fills bytes 0 to 19. Byte 20 stays 0 for a named entry, and
                          // the reserved text takes bytes 21 to 31.
                          fields.put(out, 20, entry.name, row, u"Name");
                          fields.put(out + 21, 11, entry.reserved, row, u"RESERVED");
                      });
}

codec::Result<QByteArray> buildTableImage(TableKind kind, const SettingsTables& tables,
                                          const QString& codePage)
{
    // Both default lists share one builder; only the table passed in differs.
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
    // Reached only for a value outside the enum's six kinds.
    return codec::Result<QByteArray>::failure(u"Unknown table"_s);
}

codec::Result<QString> writeTableImage(const QString& homeDir, TableKind kind, const QByteArray& image)
{
    // Data/ sits directly under homeDir. mkpath creates it and any missing parents, and also
    // succeeds when the folder already exists.
    const QString dataDir = QDir(homeDir).filePath(u"Data"_s);
    const QString path = QDir(dataDir).filePath(imageFileName(kind));
    if (!QDir().mkpath(dataDir))
        return codec::Result<QString>::failure(
            lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, dataDir, QString()));
    // The writer's own error is passed on unchanged.
    if (const codec::Result<void> written = plu::writeWholeFile(path, image); !written)
        return codec::Result<QString>::failure(written.error());
    // On success the caller gets the path it wrote, for example <home>/Data/Clerk.hex.
    return codec::Result<QString>::success(path);
}

} // namespace tables
