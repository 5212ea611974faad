// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluStore.h"

#include "core/codec/PackedNumber.h"
#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/storage/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// The columns written, in the order of the insert's placeholders.
const QString insertSql = uR"(INSERT INTO "PLU" ("SCALENO", "BARCODE", "NAME", "BATCHNO", "INCOMINGPRICE",
    "UNITPRICE", "WARNSTOCK", "DEPTNO", "FLAGS", "PSTOCK", "DISCOUNT", "DISCOUNTTYPE", "RESERVED", "DECIMAL",
    "FISITEM", "IMAGEPATH", "ExtraNumber", "ExtraCode") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,
    ?, ?))"_s;

// The price columns are floating-point; they are read as their text, so a price never passes
// through a double on this side (a double's own text may be "1e+05").
const QString selectSql = uR"(SELECT "BARCODE", "NAME", "BATCHNO", CAST("INCOMINGPRICE" AS TEXT),
    CAST("UNITPRICE" AS TEXT), "WARNSTOCK",
    "DEPTNO", "FLAGS", "PSTOCK", "DISCOUNT", "DISCOUNTTYPE", "DECIMAL", "FISITEM", "IMAGEPATH", "ExtraNumber",
    "ExtraCode" FROM "PLU" WHERE "SCALENO" = ? ORDER BY "BATCHNO", "ID")"_s;

// The same for SQLite in UTF-8, with each text column as its stored bytes: SQLite would
// otherwise convert every text value to UTF-16 in a buffer of its own, which cost more than
// the whole rest of the read. The bytes are decoded here.
const QString selectUtf8Sql = uR"(SELECT CAST("BARCODE" AS BLOB), CAST("NAME" AS BLOB), "BATCHNO",
    CAST(CAST("INCOMINGPRICE" AS TEXT) AS BLOB), CAST(CAST("UNITPRICE" AS TEXT) AS BLOB),
    CAST("WARNSTOCK" AS BLOB), "DEPTNO", "FLAGS", CAST("PSTOCK" AS BLOB), "DISCOUNT", "DISCOUNTTYPE",
    "DECIMAL", "FISITEM", CAST("IMAGEPATH" AS BLOB), "ExtraNumber", CAST("ExtraCode" AS BLOB)
    FROM "PLU" WHERE "SCALENO" = ? ORDER BY "BATCHNO", "ID")"_s;

/// Whether db is SQLite storing its text as UTF-8, so selectUtf8Sql can read it.
bool storesUtf8(const QSqlDatabase& db)
{
    if (app::Database::engineOf(db) != app::DbEngine::SQLite)
        return false;
    QSqlQuery encoding(db);
    return encoding.exec(u"PRAGMA encoding"_s) && encoding.next() &&
           encoding.value(0).toString() == u"UTF-8"_s;
}

/// Reads the text of text columns into one buffer reused from value to value, so the common
/// ASCII text costs no allocation.
class ColumnText
{
public:
    /// storedBytes: the select hands text columns over as their stored bytes (selectUtf8Sql).
    explicit ColumnText(bool storedBytes)
        : m_storedBytes(storedBytes)
    {}

    /// The text of value: stored bytes decoded as UTF-8, else the value as text (a BLOB as
    /// UTF-8, as Qt converts it), empty for NULL. Valid until the next call.
    QStringView read(const QVariant& value)
    {
        if (!m_storedBytes || value.typeId() != QMetaType::QByteArray) {
            m_text = value.toString();
            return m_text;
        }
        const QByteArray bytes = value.toByteArray();
        const auto ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        if (!ascii) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                               QStringConverter::Flag::ConvertInitialBom);
            m_text = decoder.decode(bytes);
            // SQLite's text keeps a byte order mark and replaces bytes that are no UTF-8 its
            // own way; a stored BLOB drops the mark: only the text select tells which applies.
            m_undecodable = m_undecodable || decoder.hasError() || bytes.startsWith("\xEF\xBB\xBF");
            return m_text;
        }
        // ASCII is its own UTF-16: widened into the buffer, which keeps its capacity.
        m_text.resize(bytes.size());
        std::transform(bytes.begin(), bytes.end(), m_text.data(),
                       [](char c) { return QChar(char16_t(uchar(c))); });
        return m_text;
    }

    /// Stored bytes were met that only the text select reads as before (see read()).
    bool metUndecodable() const { return m_undecodable; }

private:
    QString m_text;
    bool m_storedBytes = false;
    bool m_undecodable = false;
};

/// An integer column as the engine hands it over, when it does so as an integer.
std::optional<qlonglong> columnInteger(const QVariant& value)
{
    // SQLite gives 64-bit integers, PostgreSQL 32-bit ones for INTEGER: no text on the way.
    // value<T>() of the type held is a plain read, without the general conversion.
    if (value.typeId() == QMetaType::LongLong)
        return value.value<qlonglong>();
    if (value.typeId() == QMetaType::Int)
        return value.value<int>();
    return std::nullopt;
}

int columnInt(const QVariant& value)
{
    if (const auto number = columnInteger(value)) {
        return *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max()
                   ? int(*number)
                   : 0;
    }
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

PluStore::PluStore(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

bool PluStore::save(int scaleNo, std::span<const PluRecord> rows)
{
    m_error.clear();
    QSqlDatabase db = app::Database::connection(m_connectionName);
    app::Transaction transaction(db);
    if (!transaction.isActive()) {
        m_error = transaction.errorString();
        return false;
    }
    QSqlQuery query(db);
    if (!app::Database::exec(query, uR"(DELETE FROM "PLU" WHERE "SCALENO" = ?)"_s, {scaleNo})) {
        m_error = app::Database::errorText(query);
        return false;
    }
    if (!rows.empty()) {
        // One prepared insert, bound column by column for the whole list.
        std::array<QVariantList, 18> columns;
        for (auto& column : columns)
            column.reserve(qsizetype(rows.size()));
        for (const PluRecord& r : rows) {
            columns[0].append(scaleNo);
            columns[1].append(r.barcode());
            columns[2].append(r.name());
            columns[3].append(qint64(r.BATCHNO));
            // The exact decimal text; the floating-point column converts it itself.
            columns[4].append(hundredthsToText(r.INCOMINGPRICE));
            columns[5].append(hundredthsToText(r.UNITPRICE));
            columns[6].append(codec::packedToStr(r.WARNSTOCK));
            columns[7].append(int(r.DEPTNO));
            columns[8].append(int(r.FLAGS));
            columns[9].append(codec::packedToStr(r.PSTOCK));
            columns[10].append(int(r.DISCOUNT));
            columns[11].append(int(r.DISCOUNTTYPE));
            columns[12].append(QString()); // RESERVED: empty, as it always was
            columns[13].append(int(r.DECIMAL));
            columns[14].append(int(r.FISITEM));
            columns[15].append(r.IMAGEPATH);
            columns[16].append(int(r.ExtraNumber));
            columns[17].append(r.extraCode());
        }
        QSqlQuery insert(db);
        if (!insert.prepare(insertSql)) {
            m_error = app::Database::errorText(insert);
            return false;
        }
        for (const auto& column : columns)
            insert.addBindValue(column);
        if (!insert.execBatch()) {
            m_error = app::Database::errorText(insert);
            return false;
        }
    }
    if (!transaction.commit()) {
        m_error = transaction.errorString();
        return false;
    }
    return true;
}

std::optional<QList<PluRecord>> PluStore::load(int scaleNo)
{
    const QSqlDatabase db = app::Database::connection(m_connectionName);
    if (storesUtf8(db)) {
        bool undecodable = false;
        auto rows = readRows(db, selectUtf8Sql, scaleNo, &undecodable);
        if (!undecodable)
            return rows;
    }
    return readRows(db, selectSql, scaleNo, nullptr);
}

std::optional<QList<PluRecord>> PluStore::readRows(const QSqlDatabase& db, const QString& sql, int scaleNo,
                                                   bool* undecodable)
{
    m_error.clear();
    m_warnings.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!app::Database::exec(query, sql, {scaleNo})) {
        m_error = app::Database::errorText(query);
        return std::nullopt;
    }
    QList<PluRecord> rows;
    ColumnText column(undecodable != nullptr);
    // The row being read is already the last of rows: its 1-based number is rows.size().
    const auto check = [&](ValueProblem problem, QStringView name, QStringView text) {
        if (problem != ValueProblem::None)
            m_warnings.append(describeProblem(int(rows.size()), name, text, problem));
    };
    while (query.next()) {
        if (rows.size() >= MaxPluCount) {
            m_warnings.append(
                lang::UiText::format(lang::key::STR_PLUX_TOO_MANY_ROWS, MaxPluCount, MaxPluCount + 1));
            break;
        }
        PluRecord& r = rows.emplace_back();
        r.setBarcode(column.read(query.value(0)).trimmed());
        r.setName(column.read(query.value(1)));
        const qint64 batchNo = query.value(2).toLongLong();
        if (batchNo < 0 || batchNo > qint64(0xFFFFFFFF))
            check(ValueProblem::DoesNotFit, u"BATCHNO", QString::number(batchNo));
        else
            r.BATCHNO = quint32(batchNo);
        const QStringView incoming = column.read(query.value(3));
        const auto incomingPrice = readPrice(incoming, ReadMode::Lenient);
        check(incomingPrice.problem, u"INCOMINGPRICE", incoming);
        r.INCOMINGPRICE = incomingPrice.value;
        const QStringView unit = column.read(query.value(4));
        const auto unitPrice = readPrice(unit, ReadMode::Lenient);
        check(unitPrice.problem, u"UNITPRICE", unit);
        r.UNITPRICE = unitPrice.value;
        const QStringView warn = column.read(query.value(5));
        const auto warnStock = readStock(warn, ReadMode::Lenient);
        check(warnStock.problem, u"WARNSTOCK", warn);
        r.WARNSTOCK = warnStock.value;
        r.DEPTNO = quint8(columnInt(query.value(6)));
        r.FLAGS = quint8(columnInt(query.value(7)));
        const QStringView stock = column.read(query.value(8));
        const auto pStock = readStock(stock, ReadMode::Lenient);
        check(pStock.problem, u"PSTOCK", stock);
        r.PSTOCK = pStock.value;
        r.DISCOUNT = quint16(columnInt(query.value(9)));
        r.DISCOUNTTYPE = quint8(columnInt(query.value(10)));
        r.DECIMAL = quint8(columnInt(query.value(11)));
        r.FISITEM = quint8(columnInt(query.value(12)));
        r.IMAGEPATH = column.read(query.value(13)).toString();
        const QVariant extraNumber = query.value(14);
        const quint32 maxExtra = maxValue(PluField::ExtraNumber);
        if (const auto number = columnInteger(extraNumber)) {
            // What readWhole makes of the number's text, without the text.
            if (*number >= 0 && *number <= qlonglong(maxExtra))
                r.ExtraNumber = quint16(*number);
            else
                check(ValueProblem::DoesNotFit, u"ExtraNumber", QString::number(*number));
        } else {
            const QString extraText = extraNumber.toString();
            const auto extra = readWhole(extraText, maxExtra, ReadMode::Lenient);
            check(extra.problem, u"ExtraNumber", extraText);
            r.ExtraNumber = quint16(extra.value);
        }
        r.setExtraCode(column.read(query.value(15)));
    }
    if (undecodable)
        *undecodable = column.metUndecodable();
    return rows;
}

} // namespace plu
