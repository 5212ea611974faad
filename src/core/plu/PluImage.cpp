// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluImage.h"

#include "core/codec/BigEndianBytes.h"
#include "core/codec/FixedText.h"
#include "core/lang/UiText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// ExtraNumber 0 (not set) goes to the scale as FFFF.
quint16 wireExtraNumber(quint16 value)
{
    return value == 0 ? 0xFFFF : value;
}

/// A rate of 1 to 10 carries bit 15, so that the scale does not take it for a period
/// discount; every other DISCOUNT (no discount at all among them) goes as it is stored.
quint16 discountWord(const PluRecord& record)
{
    const quint16 discount = record.DISCOUNT & MaxDiscount;
    const bool rate = record.DISCOUNTTYPE == DiscountRate && discount >= 1 && discount <= MaxDiscountRate;
    return rate ? quint16(discount | DiscountRateBit) : discount;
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

/// Encodes names into the 20-byte field. ASCII characters (the code pages the scale uses all
/// keep ASCII as it is) are copied directly; the bytes of every other character are learned
/// once from the encoder and kept, because a converter call per name costs far more than the
/// rest of the record. A name made of such characters gets exactly the bytes the encoder gives
/// for the whole name, which is the characters' bytes one after another in a code page that
/// keeps no state between characters; a code page that does (ISO-2022, HZ, UTF-7: the encoding
/// of a character twice differs from its encoding repeated) and names that need more than 20
/// bytes or hold surrogates go to the encoder as a whole, as do names the fast path cannot take.
class NameEncoder
{
public:
    explicit NameEncoder(const QString& codePage)
        : m_codePage(codePage)
        , m_encoder(codePage.toLatin1().constData())
        , m_probe(codePage.toLatin1().constData())
    {}

    bool isValid() const { return m_encoder.isValid() && m_probe.isValid(); }

    void encode(const PluRecord& record, quint8* out)
    {
        if (!encodeKnown(record, out))
            encodeWhole(record, out);
    }

private:
    /// The bytes of one character: Unknown until learned, Slow when the character must go
    /// with its name to the encoder.
    struct CharBytes
    {
        static constexpr quint8 Unknown = 0xFF;
        static constexpr quint8 Slow = 0xFE;
        quint8 size = Unknown;
        std::array<quint8, 4> bytes{};
    };
    using Page = std::array<CharBytes, 256>;

    /// The name from the characters' known bytes; false (out untouched) when it cannot.
    bool encodeKnown(const PluRecord& record, quint8* out)
    {
        constexpr size_t Width = NameBytes;
        quint8 buffer[Width];
        size_t used = 0;
        for (char16_t c : record.NAME) {
            if (c == 0)
                break;
            if (c < 0x80) {
                if (used == Width)
                    return false;
                buffer[used++] = quint8(c);
                continue;
            }
            const CharBytes& known = bytesOf(c);
            if (known.size == CharBytes::Slow || used + known.size > Width)
                return false;
            std::memcpy(buffer + used, known.bytes.data(), known.size);
            used += known.size;
        }
        std::memcpy(out, buffer, used);
        std::memset(out + used, 0, Width - used);
        return true;
    }

    const CharBytes& bytesOf(char16_t c)
    {
        static const CharBytes slow{CharBytes::Slow, {}};
        if (!m_stateless || QChar::isSurrogate(c))
            return slow;
        auto& page = m_pages[c >> 8];
        if (!page)
            page = std::make_unique<Page>();
        CharBytes& entry = (*page)[c & 0xFF];
        if (entry.size == CharBytes::Unknown)
            learn(c, entry);
        return m_stateless ? entry : slow;
    }

    void learn(char16_t c, CharBytes& entry)
    {
        entry.size = CharBytes::Slow;
        const QChar ch(c);
        const QByteArray one = m_probe.encode(QStringView(&ch, 1));
        const QChar pair[2] = {ch, ch};
        const QByteArray two = m_probe.encode(QStringView(pair, 2));
        if (two != one + one) {
            m_stateless = false;
            return;
        }
        if (one.size() > qsizetype(entry.bytes.size()))
            return;
        std::memcpy(entry.bytes.data(), one.constData(), size_t(one.size()));
        entry.size = quint8(one.size());
    }

    /// The whole name through the encoder, cut at a character boundary when it is too long.
    void encodeWhole(const PluRecord& record, quint8* out)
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
        (void)codec::strToFixedBytes(std::span<quint8>(out, NameBytes), text, m_codePage);
    }

    QString m_codePage;
    QStringEncoder m_encoder;
    QStringEncoder m_probe; ///< learns single characters; m_encoder sees only whole names
    bool m_stateless = true;
    std::array<std::unique_ptr<Page>, 256> m_pages;
};

void encodeDataRecord(const PluRecord& record, quint8* out, NameEncoder& names)
{
    codec::writeBigEndian32(out + 0, record.UNITPRICE);
    codec::writeBigEndian32(out + 4, record.INCOMINGPRICE);
    codec::writeBigEndian32(out + 8, record.WARNSTOCK.raw());
    codec::writeBigEndian16(out + 12, discountWord(record));
    names.encode(record, out + 14);
    if (record.BARCODE[0] != 0) {
        lowBytes(record.BARCODE, out + 34);
    } else {
        std::memset(out + 34, 0, BarcodeChars);
        const QByteArray digits = QByteArray::number(record.BATCHNO);
        std::memcpy(out + 34, digits.constData(), size_t(std::min<qsizetype>(digits.size(), BarcodeChars)));
    }
    batchNoToBcd(record.BATCHNO, out + 50);
    out[53] = record.DEPTNO;
    out[54] = record.FISITEM;
    out[55] = record.FLAGS;
    out[56] = 3;
    lowBytes(record.ExtraCode, out + 57);
    codec::writeBigEndian16(out + 62, wireExtraNumber(record.ExtraNumber));
}

void addIssue(QList<DownloadIssue>& list, int row, PluField field, QString text)
{
    list.append({row, field, std::move(text)});
}

} // namespace

void batchNoToBcd(quint32 batchNo, quint8* out)
{
    // Two digits a byte, the lowest six digits of the number.
    static constexpr auto packed = [] {
        std::array<quint8, 100> table{};
        for (int i = 0; i < 100; ++i)
            table[size_t(i)] = quint8((i / 10) << 4 | (i % 10));
        return table;
    }();
    out[2] = packed[batchNo % 100];
    batchNo /= 100;
    out[1] = packed[batchNo % 100];
    batchNo /= 100;
    out[0] = packed[batchNo % 100];
}

DownloadCheck checkDownloadRows(std::span<const PluRecord> rows, const QString& codePage)
{
    DownloadCheck check;
    QStringEncoder encoder(codePage.toLatin1().constData());
    QStringDecoder decoder(codePage.toLatin1().constData());
    if (!encoder.isValid() || !decoder.isValid()) {
        addIssue(check.errors, 0, PluField::Name,
                 lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, codePage));
        return check;
    }
    // Buffers reused from name to name: the conversions are the calls encode() and decode()
    // make, without three allocations a name.
    std::vector<char> bytes;
    std::vector<QChar> decoded;
    int row = 0;
    for (const PluRecord& record : rows) {
        ++row;
        if (!isAscii(record.NAME)) {
            const auto end = std::find(record.NAME.begin(), record.NAME.end(), u'\0');
            const QStringView nameView(record.NAME.data(), qsizetype(end - record.NAME.begin()));
            bytes.resize(size_t(encoder.requiredSpace(nameView.size())));
            const QByteArrayView encoded(bytes.data(), encoder.appendToBuffer(bytes.data(), nameView));
            decoded.resize(size_t(decoder.requiredSpace(encoded.size())));
            const QStringView back(decoded.data(), decoder.appendToBuffer(decoded.data(), encoded));
            if (back != nameView) {
                const auto missing = codec::unencodableChars(nameView.toString(), codePage);
                for (const auto& c : missing.valueOr({}))
                    addIssue(check.errors, row, PluField::Name,
                             lang::UiText::format(lang::key::STR_PLUX_UNENCODABLE, row, u"NAME"_s,
                                                  QString::fromUcs4(&c.character, 1),
                                                  characterText(c.character), codePage));
            } else if (encoded.size() > NameBytes) {
                const QString name = nameView.toString();
                quint8 cut[NameBytes] = {};
                const auto written = codec::strToFixedBytes(cut, name, codePage);
                const QString kept =
                    codec::bytesToStr(QByteArrayView(cut, written.valueOr(0)), codePage).valueOr({});
                addIssue(check.warnings, row, PluField::Name,
                         lang::UiText::format(lang::key::STR_PLUX_NAME_CUT, row, u"NAME"_s, name, NameBytes,
                                              kept));
            }
        }
        const auto wideChars = [&](std::span<const char16_t> field, PluField which) {
            for (char16_t c : field) {
                if (c > 0xFF)
                    addIssue(check.errors, row, which,
                             lang::UiText::format(lang::key::STR_PLUX_UNENCODABLE, row, pluFieldName(which),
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

struct PluDataImageBuilder::State
{
    explicit State(const QString& page)
        : codePage(page)
        , names(page)
    {}
    QString codePage;
    NameEncoder names;
    QByteArray image;
};

PluDataImageBuilder::PluDataImageBuilder(const QString& codePage)
    : m_state(std::make_unique<State>(codePage))
{}

PluDataImageBuilder::~PluDataImageBuilder() = default;

bool PluDataImageBuilder::isValid() const
{
    return m_state->names.isValid();
}

QString PluDataImageBuilder::error() const
{
    return isValid() ? QString() : lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, m_state->codePage);
}

void PluDataImageBuilder::append(std::span<const PluRecord> rows)
{
    if (!isValid() || rows.empty())
        return;
    QByteArray& image = m_state->image;
    const qsizetype start = image.size();
    const qsizetype size = start + qsizetype(rows.size()) * PluDataRecordSize;
    if (image.capacity() < size)
        image.reserve(std::max(size, 2 * image.capacity()));
    image.resize(size);
    auto* out = reinterpret_cast<quint8*>(image.data()) + start;
    for (const PluRecord& record : rows) {
        encodeDataRecord(record, out, m_state->names);
        out += PluDataRecordSize;
    }
}

QByteArray PluDataImageBuilder::take()
{
    return std::exchange(m_state->image, QByteArray());
}

codec::Result<QByteArray> buildPluDataImage(std::span<const PluRecord> rows, const QString& codePage)
{
    PluDataImageBuilder builder(codePage);
    if (!builder.isValid())
        return codec::Result<QByteArray>::failure(builder.error());
    builder.append(rows);
    return codec::Result<QByteArray>::success(builder.take());
}

QByteArray buildPluStockImage(std::span<const PluRecord> rows)
{
    QByteArray image(qsizetype(rows.size()) * PluStockRecordSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<quint8*>(image.data());
    for (const PluRecord& record : rows) {
        codec::writeBigEndian32(out, record.PSTOCK.raw());
        out[4] = 0;
        out[5] = 0;
        codec::writeBigEndian16(out + 6, wireExtraNumber(record.ExtraNumber));
        out += PluStockRecordSize;
    }
    return image;
}

} // namespace plu
