// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluStore.h"

#include "core/codec/PackedNumber.h"
#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/storage/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <limits>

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

/// The text of a price column as the price rule reads it.
QString columnText(const QVariant& value)
{
    if (value.isNull())
        return {};
    return value.toString();
}

int columnInt(const QVariant& value)
{
    // SQLite hands integer columns over as integers: no text on the way for them.
    if (value.typeId() == QMetaType::LongLong) {
        const qlonglong number = value.toLongLong();
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
                   ? int(number)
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
    m_error.clear();
    m_warnings.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    query.setForwardOnly(true);
    if (!app::Database::exec(query, selectSql, {scaleNo})) {
        m_error = app::Database::errorText(query);
        return std::nullopt;
    }
    QList<PluRecord> rows;
    const auto check = [&](ValueProblem problem, QStringView column, const QString& text) {
        if (problem != ValueProblem::None)
            m_warnings.append(describeProblem(int(rows.size()) + 1, column, text, problem));
    };
    while (query.next()) {
        if (rows.size() >= MaxPluCount) {
            m_warnings.append(
                lang::UiText::format(lang::key::STR_PLUX_TOO_MANY_ROWS, MaxPluCount, MaxPluCount + 1));
            break;
        }
        PluRecord r;
        r.setBarcode(query.value(0).toString().trimmed());
        r.setName(query.value(1).toString());
        const qint64 batchNo = query.value(2).toLongLong();
        if (batchNo < 0 || batchNo > qint64(0xFFFFFFFF))
            check(ValueProblem::DoesNotFit, u"BATCHNO", QString::number(batchNo));
        else
            r.BATCHNO = quint32(batchNo);
        const QString incoming = columnText(query.value(3));
        const auto incomingPrice = readPrice(incoming, ReadMode::Lenient);
        check(incomingPrice.problem, u"INCOMINGPRICE", incoming);
        r.INCOMINGPRICE = incomingPrice.value;
        const QString unit = columnText(query.value(4));
        const auto unitPrice = readPrice(unit, ReadMode::Lenient);
        check(unitPrice.problem, u"UNITPRICE", unit);
        r.UNITPRICE = unitPrice.value;
        const QString warn = query.value(5).toString();
        const auto warnStock = readStock(warn, ReadMode::Lenient);
        check(warnStock.problem, u"WARNSTOCK", warn);
        r.WARNSTOCK = warnStock.value;
        r.DEPTNO = quint8(columnInt(query.value(6)));
        r.FLAGS = quint8(columnInt(query.value(7)));
        const QString stock = query.value(8).toString();
        const auto pStock = readStock(stock, ReadMode::Lenient);
        check(pStock.problem, u"PSTOCK", stock);
        r.PSTOCK = pStock.value;
        r.DISCOUNT = quint16(columnInt(query.value(9)));
        r.DISCOUNTTYPE = quint8(columnInt(query.value(10)));
        r.DECIMAL = quint8(columnInt(query.value(11)));
        r.FISITEM = quint8(columnInt(query.value(12)));
        r.IMAGEPATH = query.value(13).toString();
        const QString extraNumber = query.value(14).toString();
        const auto extra = readWhole(extraNumber, maxValue(PluField::ExtraNumber), ReadMode::Lenient);
        check(extra.problem, u"ExtraNumber", extraNumber);
        r.ExtraNumber = quint16(extra.value);
        r.setExtraCode(query.value(15).toString());
        rows.append(std::move(r));
    }
    return rows;
}

} // namespace plu
