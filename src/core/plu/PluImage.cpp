#include "codec/FixedText.h"
#include "lang/UiText.h"
#include "plu/PluImage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

void putBig32(quint8* out, quint32 value)
{
    out[0] = quint8(value >> 24);
    out[1] = quint8(value >> 16);
    out[2] = quint8(value >> 8);
    out[3] = quint8(value);
}

void putBig16(quint8* out, quint16 value)
{
    out[0] = quint8(value >> 8);
    out[1] = quint8(value);
}

/// ExtraNumber 0 (not set) goes to the scale as FFFF.
quint16 wireExtraNumber(quint16 value)
{
    return value == 0 ? 0xFFFF : value;
}

/// The low byte of each character of a fixed field.
template <size_t N> void lowBytes(const std::array<char16_t, N>& field, quint8* out)
{
    for (size_t i = 0; i < N; ++i)
        out[i] = quint8(field[i] & 0xFF);
}

bool isAscii(std::span<const char16_t> text)
{
    for (char16_t c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

QString characterText(char32_t c)
{
    return u"%1"_s.arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
}

/// Encodes names into the 20-byte field. ASCII names (the code pages the scale uses all
/// keep ASCII as it is) are copied directly; others go through the encoder, whole when the
/// result fits, else character by character so the cut falls on a boundary.
class NameEncoder
{
public:
    explicit NameEncoder(const QString& codePage)
        : m_codePage(codePage)
        , m_encoder(codePage.toLatin1().constData())
    {}

    bool isValid() const { return m_encoder.isValid(); }

    void encode(const PluRecord& record, quint8* out)
    {
        std::memset(out, 0, NameBytes);
        const std::span<const char16_t> name(record.NAME);
        if (isAscii(name)) {
            for (size_t i = 0; i < name.size() && name[i] != 0; ++i)
                out[i] = quint8(name[i]);
            return;
        }
        const QString text = record.name();
        const QByteArray bytes = m_encoder.encode(text);
        if (bytes.size() <= NameBytes) {
            std::memcpy(out, bytes.constData(), size_t(bytes.size()));
            return;
        }
        (void)codec::StrToFixedBytes(std::span<quint8>(out, NameBytes), text, m_codePage);
    }

private:
    QString m_codePage;
    QStringEncoder m_encoder;
};

void encodeDataRecord(const PluRecord& record, quint8* out, NameEncoder& names)
{
    putBig32(out + 0, record.UNITPRICE);
    putBig32(out + 4, record.INCOMINGPRICE);
    putBig32(out + 8, record.WARNSTOCK.raw());
    quint16 discount = record.DISCOUNT & MaxDiscount;
    if (record.DISCOUNTTYPE == DiscountRate)
        discount |= DiscountRateBit;
    putBig16(out + 12, discount);
    names.encode(record, out + 14);
    if (record.BARCODE[0] != 0) {
        lowBytes(record.BARCODE, out + 34);
    } else {
        std::memset(out + 34, 0, BarcodeChars);
        const QByteArray digits = QByteArray::number(record.BATCHNO);
        std::memcpy(out + 34, digits.constData(), size_t(std::min<qsizetype>(digits.size(), BarcodeChars)));
    }
    BatchNoToBcd(record.BATCHNO, out + 50);
    out[53] = record.DEPTNO;
    out[54] = record.FISITEM;
    out[55] = record.FLAGS;
    out[56] = 3;
    lowBytes(record.ExtraCode, out + 57);
    putBig16(out + 62, wireExtraNumber(record.ExtraNumber));
}

void addIssue(QList<DownloadIssue>& list, int row, PluField field, QString text)
{
    list.append({row, field, std::move(text)});
}

} // namespace

void BatchNoToBcd(quint32 batchNo, quint8* out)
{
    quint8 digits[6];
    for (int i = 5; i >= 0; --i) {
        digits[i] = quint8(batchNo % 10);
        batchNo /= 10;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = quint8(digits[2 * i] << 4 | digits[2 * i + 1]);
}

DownloadCheck CheckDownloadRows(std::span<const PluRecord> rows, const QString& codePage)
{
    DownloadCheck check;
    QStringEncoder encoder(codePage.toLatin1().constData());
    QStringDecoder decoder(codePage.toLatin1().constData());
    if (!encoder.isValid() || !decoder.isValid()) {
        addIssue(check.errors, 0, PluField::Name, lang::UiText::format(u"STR_PLUX_BAD_CODEPAGE", codePage));
        return check;
    }
    int row = 0;
    for (const PluRecord& record : rows) {
        ++row;
        if (!isAscii(record.NAME)) {
            const QString name = record.name();
            const QByteArray bytes = encoder.encode(name);
            if (decoder.decode(bytes) != name) {
                const auto missing = codec::UnencodableChars(name, codePage);
                for (const auto& c : missing.valueOr({}))
                    addIssue(check.errors, row, PluField::Name,
                             lang::UiText::format(u"STR_PLUX_UNENCODABLE", row, u"NAME"_s,
                                                  QString::fromUcs4(&c.character, 1),
                                                  characterText(c.character), codePage));
            } else if (bytes.size() > NameBytes) {
                quint8 cut[NameBytes] = {};
                const auto written = codec::StrToFixedBytes(cut, name, codePage);
                const QString kept =
                    codec::BytesToStr(QByteArrayView(cut, written.valueOr(0)), codePage).valueOr({});
                addIssue(check.warnings, row, PluField::Name,
                         lang::UiText::format(u"STR_PLUX_NAME_CUT", row, u"NAME"_s, name, NameBytes, kept));
            }
        }
        const auto wideChars = [&](std::span<const char16_t> field, PluField which) {
            for (char16_t c : field) {
                if (c > 0xFF)
                    addIssue(check.errors, row, which,
                             lang::UiText::format(u"STR_PLUX_UNENCODABLE", row, pluFieldName(which),
                                                  QString(QChar(c)), characterText(c), u"ISO-8859-1"_s));
            }
        };
        wideChars(record.BARCODE, PluField::Barcode);
        wideChars(record.ExtraCode, PluField::ExtraCode);
        const auto range = [&](quint32 value, PluField which) {
            if (value > maxValue(which))
                addIssue(check.errors, row, which,
                         describeProblem(row, pluFieldName(which), QString::number(value),
                                         ValueProblem::DoesNotFit));
        };
        range(record.BATCHNO, PluField::BatchNo);
        range(record.DISCOUNT, PluField::Discount);
        range(record.DISCOUNTTYPE, PluField::DiscountType);
    }
    return check;
}

codec::Result<QByteArray> BuildPluDataImage(std::span<const PluRecord> rows, const QString& codePage)
{
    NameEncoder names(codePage);
    if (!names.isValid())
        return codec::Result<QByteArray>::failure(lang::UiText::format(u"STR_PLUX_BAD_CODEPAGE", codePage));
    QByteArray image(qsizetype(rows.size()) * PluDataRecordSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<quint8*>(image.data());
    for (const PluRecord& record : rows) {
        encodeDataRecord(record, out, names);
        out += PluDataRecordSize;
    }
    return codec::Result<QByteArray>::success(std::move(image));
}

QByteArray BuildPluStockImage(std::span<const PluRecord> rows)
{
    QByteArray image(qsizetype(rows.size()) * PluStockRecordSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<quint8*>(image.data());
    for (const PluRecord& record : rows) {
        putBig32(out, record.PSTOCK.raw());
        out[4] = 0;
        out[5] = 0;
        putBig16(out + 6, wireExtraNumber(record.ExtraNumber));
        out += PluStockRecordSize;
    }
    return image;
}

} // namespace plu
