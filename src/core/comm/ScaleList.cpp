// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/ScaleList.h"

#include "core/lang/UiText.h"
#include "core/storage/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace comm {

namespace {

// Keeps the scale list in table CommuParaSet through the named database connection. Each public
// database call clears m_error and runs bound queries. On failure it leaves the driver text or a
// UiText message in m_error, so errorString() describes the last call. Every SELECT uses this
// column list, whose order readRow depends on. setCurrent runs its two updates in one transaction,
// and check tests uniqueness through exists.
const QString columns =
    uR"("Index", "ConnectionName", "IPPort", "ScaleNo", "IPAddress", "IsEnabled", "IsCurrent")"_s;

// Reads by position, so it only fits rows selected with the columns list above.
ScaleRow readRow(const QSqlQuery& query)
{
    ScaleRow row;
    row.index = query.value(0).toInt();
    row.connectionName = query.value(1).toString();
    row.ipPort = query.value(2).toString();
    row.scaleNo = query.value(3).toInt();
    row.ipAddress = query.value(4).toString();
    // The flags are stored as integers; any non-zero value counts as true.
    row.isEnabled = query.value(5).toInt() != 0;
    row.isCurrent = query.value(6).toInt() != 0;
    return row;
}

} // namespace

ScaleList::ScaleList(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

QList<ScaleRow> ScaleList::rows() const
{
    m_error.clear();
    QList<ScaleRow> result;
    QSqlQuery query(app::Database::connection(m_connectionName));
    if (!app::Database::exec(query, u"SELECT "_s + columns + uR"( FROM "CommuParaSet" ORDER BY "Index")"_s)) {
        m_error = app::Database::errorText(query);
        return result;
    }
    while (query.next())
        result.append(readRow(query));
    return result;
}

std::optional<ScaleRow> ScaleList::row(int index) const
{
    m_error.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    if (!app::Database::exec(query, u"SELECT "_s + columns + uR"( FROM "CommuParaSet" WHERE "Index" = ?)"_s,
                             {index})) {
        m_error = app::Database::errorText(query);
        return std::nullopt;
    }
    // No matching row is not an error: m_error stays empty, so an empty result with an empty
    // errorString() means the Index is unknown.
    if (!query.next())
        return std::nullopt;
    return readRow(query);
}

std::optional<ScaleRow> ScaleList::current() const
{
    m_error.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    if (!app::Database::exec(query,
                             u"SELECT "_s + columns +
                                 uR"( FROM "CommuParaSet" WHERE "IsCurrent" <> 0 ORDER BY "Index")"_s)) {
        m_error = app::Database::errorText(query);
        return std::nullopt;
    }
    // When several rows are marked current, the one with the lowest Index is returned.
    if (!query.next())
        return std::nullopt;
    return readRow(query);
}

int ScaleList::add(const ScaleRow& row)
{
    m_error.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    // A new row always starts with IsCurrent 0, and RETURNING yields the assigned Index as a
    // result row read by next() below.
    if (!app::Database::exec(
            query, uR"(INSERT INTO "CommuParaSet" ("ConnectionName", "IPPort", "ScaleNo", "IPAddress",
                                 "IsEnabled", "IsCurrent") VALUES (?, ?, ?, ?, ?, 0) RETURNING "Index")"_s,
            {row.connectionName, row.ipPort, row.scaleNo, row.ipAddress, row.isEnabled ? 1 : 0})) {
        m_error = app::Database::errorText(query);
        return -1;
    }
    // A statement that succeeded but produced no row is still reported as -1.
    if (!query.next()) {
        m_error = app::Database::errorText(query);
        return -1;
    }
    return query.value(0).toInt();
}

bool ScaleList::update(const ScaleRow& row)
{
    m_error.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    if (!app::Database::exec(
            query, uR"(UPDATE "CommuParaSet" SET "ConnectionName" = ?, "IPPort" = ?, "ScaleNo" = ?,
                                 "IPAddress" = ?, "IsEnabled" = ? WHERE "Index" = ?)"_s,
            {row.connectionName, row.ipPort, row.scaleNo, row.ipAddress, row.isEnabled ? 1 : 0, row.index})) {
        m_error = app::Database::errorText(query);
        return false;
    }
    // A successful UPDATE that matched no row becomes MsgNoSuchScale with the Index.
    if (query.numRowsAffected() < 1) {
        m_error = lang::UiText::format(MsgNoSuchScale, row.index);
        return false;
    }
    return true;
}

bool ScaleList::remove(int index)
{
    m_error.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    // Unlike update, a DELETE of an Index that does not exist still returns true.
    if (!app::Database::exec(query, uR"(DELETE FROM "CommuParaSet" WHERE "Index" = ?)"_s, {index})) {
        m_error = app::Database::errorText(query);
        return false;
    }
    return true;
}

bool ScaleList::toggleEnabled(int index)
{
    m_error.clear();
    QSqlQuery query(app::Database::connection(m_connectionName));
    // The flip happens in one statement with no read first; any non-zero value becomes 0, and 0
    // becomes 1.
    if (!app::Database::exec(
            query, uR"(UPDATE "CommuParaSet" SET "IsEnabled" = CASE WHEN "IsEnabled" <> 0 THEN 0 ELSE 1 END
                                 WHERE "Index" = ?)"_s,
            {index})) {
        m_error = app::Database::errorText(query);
        return false;
    }
    if (query.numRowsAffected() < 1) {
        m_error = lang::UiText::format(MsgNoSuchScale, index);
        return false;
    }
    return true;
}

bool ScaleList::setCurrent(int index)
{
    m_error.clear();
    QSqlDatabase db = app::Database::connection(m_connectionName);
    // Clearing every row and then setting one keeps at most one IsCurrent row; both updates share
    // this transaction.
    app::Transaction transaction(db);
    if (!transaction.isActive()) {
        m_error = transaction.errorString();
        return false;
    }
    QSqlQuery query(db);
    if (!app::Database::exec(query,
                             uR"(UPDATE "CommuParaSet" SET "IsCurrent" = 0 WHERE "IsCurrent" <> 0)"_s)) {
        m_error = app::Database::errorText(query);
        return false;
    }
    // The same query object is reused, so numRowsAffected below counts only this second update.
    if (!app::Database::exec(query, uR"(UPDATE "CommuParaSet" SET "IsCurrent" = 1 WHERE "Index" = ?)"_s,
                             {index})) {
        m_error = app::Database::errorText(query);
        return false;
    }
    if (query.numRowsAffected() < 1) {
        // Rolled back: the old current scale stays.
        m_error = lang::UiText::format(MsgNoSuchScale, index);
        return false;
    }
    if (!transaction.commit()) {
        m_error = transaction.errorString();
        return false;
    }
    return true;
}

// Reports a database failure through the return value and the presence of a row through found. It
// does not clear m_error; check clears it first.
bool ScaleList::exists(const QString& sql, const QVariant& value, int exceptIndex, bool* found) const
{
    QSqlQuery query(app::Database::connection(m_connectionName));
    // Binds value and then exceptIndex, in the order of the two placeholders each SQL text given
    // here uses.
    if (!app::Database::exec(query, sql, {value, exceptIndex})) {
        m_error = app::Database::errorText(query);
        return false;
    }
    *found = query.next();
    return true;
}

QString ScaleList::check(const ScaleInput& input) const
{
    m_error.clear();
    if (input.connectionName.isEmpty())
        return lang::UiText::text(MsgNoName);
    if (input.scaleNo.isEmpty())
        return lang::UiText::text(MsgNoScaleNo);
    // Blanks around the number are allowed: " 12 " gives 12, while "12a" gives
    // MsgScaleNoNotNumber.
    const std::optional<int> scaleNo = parseScaleNo(input.scaleNo);
    if (!scaleNo)
        return lang::UiText::text(MsgScaleNoNotNumber);
    if (input.ipAddress.isEmpty())
        return lang::UiText::text(MsgNoAddress);

    // A new row (-1) differs from every stored Index, so one query serves both cases.
    bool found = false;
    if (!exists(uR"(SELECT "Index" FROM "CommuParaSet" WHERE "IPAddress" = ? AND "Index" <> ?)"_s,
                input.ipAddress, input.index, &found))
        return m_error;
    if (found)
        return lang::UiText::text(MsgAddressUsed);
    // The parsed integer is bound rather than the typed text, so " 07" is checked as 7.
    if (!exists(uR"(SELECT "Index" FROM "CommuParaSet" WHERE "ScaleNo" = ? AND "Index" <> ?)"_s, *scaleNo,
                input.index, &found))
        return m_error;
    if (found)
        return lang::UiText::text(MsgScaleNoUsed);
    return {};
}

QString ScaleList::addressText(const std::array<int, 4>& fields)
{
    bool blank = true;
    // The address counts as blank only when all four fields are negative; one filled field makes
    // an address.
    for (int field : fields)
        blank = blank && field < 0;
    if (blank)
        return {};
    // Like the address control, a blank field of a partly filled address counts as 0.
    QStringList parts;
    for (int field : fields)
        parts << QString::number(qBound(0, field, 255));
    return parts.join(u'.');
}

std::array<int, 4> ScaleList::addressFields(QStringView address)
{
    std::array<int, 4> fields{-1, -1, -1, -1};
    const QList<QStringView> parts = address.split(u'.');
    // Parts past the fourth are ignored, so "1.2.3.4.5" gives {1, 2, 3, 4}; out-of-range or
    // unreadable parts stay -1.
    for (qsizetype i = 0; i < qMin<qsizetype>(parts.size(), 4); ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok, 10);
        if (ok && value >= 0 && value <= 255)
            fields[size_t(i)] = value;
    }
    return fields;
}

std::optional<int> ScaleList::parseScaleNo(const QString& text)
{
    bool ok = false;
    // toInt accepts a sign, so "-3" is read as -3 and passes the number check.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace comm
