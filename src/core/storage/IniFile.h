// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

/// An ini file with the semantics of Windows profile files: section and key names
/// compare without regard to letter case, values are plain text, and writing keeps
/// the order of the file, its comments and every line it does not understand.
/// Used for iap.ini, ErrMsg.ini and keypad files.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(QString path);

    /// Reads the file; a missing file reads as empty. Returns false, with errorString(),
    /// only when the file exists but cannot be read.
    bool load();
    /// Writes the file atomically (a half-written file never replaces the old one).
    bool save();
    /// Parses text as the contents of an ini file.
    void setContents(QStringView text);
    /// The contents as they would be saved.
    QString contents() const;

    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    /// The value of key in section, blanks around it removed and one pair of enclosing
    /// quotes taken off, or defaultValue when the section or key is missing.
    QString value(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    /// The value read as a decimal integer (a leading "0x" reads as hexadecimal), or
    /// defaultValue when missing or not a number.
    int intValue(QStringView section, QStringView key, int defaultValue) const;
    bool contains(QStringView section, QStringView key) const;
    /// Changes the key's line in place, or appends the key to its section, or appends
    /// the section to the file.
    void setValue(QStringView section, QStringView key, const QString& value);
    /// Removes a key; removing a missing key does nothing.
    void removeKey(QStringView section, QStringView key);

    /// Section names in file order, as written.
    QStringList sections() const;
    /// Key names of a section in file order, as written.
    QStringList keys(QStringView section) const;

private:
    struct Line
    {
        QString text;    ///< The line as read or written.
        QString key;     ///< Key name for "key=value" lines, empty otherwise.
        QString section; ///< Section name for "[section]" lines.
        bool isSection = false;
    };

    qsizetype findSection(QStringView section) const;
    qsizetype findKey(QStringView section, QStringView key) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;
    static Line parseLine(const QString& text);

    QString m_path;
    QString m_error;
    QList<Line> m_lines;
};

} // namespace app
