// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/Config.h"

#include "core/storage/Database.h"

#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// Rows are matched like the text comparison of the original Access tables: without
// regard to letter case. The first row by ID wins when several match.
const QString selectValue =
    uR"(SELECT "ID", "CValue" FROM "Config" WHERE lower("CType") = lower(?) AND lower("CKey") = lower(?) ORDER BY "ID")"_s;

} // namespace

Config::Config(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

// Returns a null QString when the query fails (with m_error set) or no row matches, and a non-null
// string whenever a row exists, so callers can tell "no row" from "empty value".
QString Config::storedValue(QStringView group, QStringView key) const
{
    // Cleared first so errorString() describes only this call; m_error is mutable so that const
    // reads can still record a failure.
    m_error.clear();
    QSqlQuery query(Database::connection(m_connectionName));
    if (!Database::exec(query, selectValue, {group.toString(), key.toString()})) {
        m_error = Database::errorText(query);
        return {};
    }
    if (!query.next())
        return {};
    // Column 1 is CValue; column 0, the ID, is only needed by writeConfigString.
    QString value = query.value(1).toString();
    // A NULL CValue arrives as a null QString; making it empty keeps a stored row apart from a
    // missing one, so readConfigString returns "" instead of the default.
    if (value.isNull())
        value = u""_s;
    return value;
}

QString Config::readConfigString(QStringView group, QStringView key, const QString& defaultValue) const
{
    const QString value = storedValue(group, key);
    return value.isNull() ? defaultValue : value;
}

int Config::readConfigInt(QStringView group, QStringView key, int defaultValue) const
{
    const QString text = storedValue(group, key);
    bool ok = false;
    int value = 0;
    // Example: "0x1F" gives mid(2) = "1F", which reads 31. "0x" alone has only two characters, so
    // it goes to the decimal branch, fails and reads the default.
    if (text.size() >= 3 && text.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        // Hexadecimal settings are bit masks: 0xFFFFFFFF is -1 as a 32-bit integer.
        value = static_cast<int>(text.mid(2).toUInt(&ok, 16));
    } else {
        // The empty string from a missing row fails this conversion, so ok stays false and the
        // default is returned.
        value = text.toInt(&ok, 10);
    }
    return ok ? value : defaultValue;
}

bool Config::readConfigBool(QStringView group, QStringView key, bool defaultValue) const
{
    // A default of true becomes 1, so a missing row reads true; any nonzero number, including -1
    // from "0xFFFFFFFF", reads true.
    return readConfigInt(group, key, defaultValue ? 1 : 0) != 0;
}

double Config::readConfigFloat(QStringView group, QStringView key, double defaultValue) const
{
    const QString text = storedValue(group, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    QLocale system = QLocale::system();
    // Rejecting group separators stops "1.5" from being read as 15 under a locale that uses '.'
    // for grouping; the parse fails there and the C locale below reads 1.5.
    system.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = system.toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? value : defaultValue;
}

QTime Config::readConfigTime(QStringView group, QStringView key, const QTime& defaultValue) const
{
    const QString text = storedValue(group, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    const QLocale system = QLocale::system();
    // Tried in order, and the first valid parse wins. The fixed 24-hour forms come last; "7:05"
    // fails "H:mm:ss" and then reads 07:05 with "H:mm".
    for (const QString& format : {system.timeFormat(QLocale::ShortFormat),
                                  system.timeFormat(QLocale::LongFormat), u"H:mm:ss"_s, u"H:mm"_s}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    return defaultValue;
}

// Looks up the first matching row with the same case-insensitive select as the reads, then updates
// that row by ID or inserts a new row spelled as given.
bool Config::writeConfigString(QStringView group, QStringView key, const QString& value)
{
    m_error.clear();
    QSqlDatabase db = Database::connection(m_connectionName);
    QSqlQuery query(db);
    if (!Database::exec(query, selectValue, {group.toString(), key.toString()})) {
        m_error = Database::errorText(query);
        return false;
    }
    const bool found = query.next();
    // The ID is copied out before finish() discards the select's result.
    const QVariant id = found ? query.value(0) : QVariant();
    // Releases the select's results so the same QSqlQuery can be prepared again for the write.
    query.finish();
    const bool written =
        found
            ? Database::exec(query, uR"(UPDATE "Config" SET "CValue" = ? WHERE "ID" = ?)"_s, {value, id})
            : Database::exec(query, uR"(INSERT INTO "Config" ("CType", "CKey", "CValue") VALUES (?, ?, ?))"_s,
                             {group.toString(), key.toString(), value});
    if (!written)
        m_error = Database::errorText(query);
    return written;
}

bool Config::writeConfigInt(QStringView group, QStringView key, int value)
{
    return writeConfigString(group, key, QString::number(value));
}

bool Config::writeConfigBool(QStringView group, QStringView key, bool value)
{
    return writeConfigString(group, key, value ? u"1"_s : u"0"_s);
}

} // namespace app
