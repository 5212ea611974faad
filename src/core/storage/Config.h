// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTime>

namespace app {

/// Typed access to the Config table (CType, CKey, CValue) of the main database: one row
/// per setting, the value always stored as text. Group and key compare without regard
/// to letter case. A missing row or a value that does not convert reads as the caller's
/// default. Each thread uses its own connection name.
class Config
{
public:
    /// Works on the open database connection called connectionName.
    explicit Config(QString connectionName);

    QString readConfigString(QStringView group, QStringView key, const QString& defaultValue) const;
    /// Decimal, or hexadecimal when the text is at least three characters long and
    /// begins with "0x" or "0X" ("0x1F" reads 31; "1F", "0x" and "" read the default).
    int readConfigInt(QStringView group, QStringView key, int defaultValue) const;
    /// Whether readConfigInt, with the default as 0 or 1, is not 0.
    bool readConfigBool(QStringView group, QStringView key, bool defaultValue) const;
    /// Converted with the system locale (the C locale is tried as well).
    double readConfigFloat(QStringView group, QStringView key, double defaultValue) const;
    /// Converted with the system locale's short and long time formats, or as HH:mm[:ss].
    QTime readConfigTime(QStringView group, QStringView key, const QTime& defaultValue) const;

    /// Edits the value of the matching row, or appends one row when there is none.
    bool writeConfigString(QStringView group, QStringView key, const QString& value);
    bool writeConfigInt(QStringView group, QStringView key, int value);
    bool writeConfigBool(QStringView group, QStringView key, bool value);

    QString connectionName() const { return m_connectionName; }
    /// Why the last call failed at the database (a failed read also returns the default).
    QString errorString() const { return m_error; }

private:
    /// The stored text, or a null string when there is no row.
    QString storedValue(QStringView group, QStringView key) const;

    QString m_connectionName;
    mutable QString m_error;
};

} // namespace app
