// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/IniFile.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace app {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Trims, then removes one pair of matching quotes: `  "abc"  ` gives abc, while `"abc'` and a lone
// `"` stay unchanged.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{}

bool IniFile::load()
{
    // Cleared first so that a missing or unreadable file leaves no stale lines from an earlier
    // load.
    m_lines.clear();
    m_error.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // Drops this three-byte prefix before decoding so that it does not become part of the first
    // line and break a leading section header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    setContents(QString::fromUtf8(bytes));
    return true;
}

bool IniFile::save()
{
    m_error.clear();
    // QSaveFile writes to a temporary file and replaces the target only on commit(); a failed
    // write makes commit() fail, so only commit's result is checked.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    file.write(contents().toUtf8());
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

void IniFile::setContents(QStringView text)
{
    m_lines.clear();
    QString all = text.toString();
    // contents() ends every line with CRLF, so one trailing newline is dropped here; otherwise
    // each load and save would add a blank line. "a\r\nb\r\n" gives the lines a and b and saves
    // back unchanged.
    all.replace(u"\r\n"_s, u"\n"_s);
    if (all.endsWith(u'\n'))
        all.chop(1);
    // Empty text gives no lines rather than one blank line.
    if (all.isEmpty())
        return;
    const QStringList lines = all.split(u'\n');
    for (const QString& line : lines)
        m_lines.append(parseLine(line));
}

QString IniFile::contents() const
{
    QString out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += u"\r\n"_s;
    }
    return out;
}

// A trimmed line that starts with '[' is a section, named by the text up to the first ']' (or to
// the end when there is none): " [ Main ] ;x" gives "Main". Lines starting with ';' are comments.
// Other lines are keys when '=' appears after the first character.
IniFile::Line IniFile::parseLine(const QString& text)
{
    Line line{text, {}, {}, false};
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        line.isSection = true;
        return line;
    }
    if (trimmed.startsWith(u';'))
        return line;
    const qsizetype equals = text.indexOf(u'=');
    // A line starting with "=" has no key; for "  =x", the key trims to empty, so it is not a key
    // either.
    if (equals > 0)
        line.key = text.left(equals).trimmed();
    return line;
}

// With duplicate section names, only the first is ever found.
qsizetype IniFile::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isSection && sameName(m_lines[i].section, section))
            return i;
    }
    return -1;
}

// Index of the next section header, or m_lines.size() for the last section, so a section's keys
// lie between sectionLine and this index, excluding both.
qsizetype IniFile::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && !m_lines[i].isSection)
        ++i;
    return i;
}

qsizetype IniFile::findKey(QStringView section, QStringView key) const
{
    const qsizetype start = findSection(section);
    if (start < 0)
        return -1;
    const qsizetype end = sectionEnd(start);
    // The first matching key in the first matching section wins; later duplicates are never read.
    for (qsizetype i = start + 1; i < end; ++i) {
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].key, key))
            return i;
    }
    return -1;
}

QString IniFile::value(QStringView section, QStringView key, const QString& defaultValue) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    const QString& text = m_lines[i].text;
    // Everything after the first '=' is the value: "a=b=c" reads "b=c".
    return unquoted(text.mid(text.indexOf(u'=') + 1));
}

int IniFile::intValue(QStringView section, QStringView key, int defaultValue) const
{
    const QString text = value(section, key);
    bool ok = false;
    int number = 0;
    // Example: "0x10" reads 16; "0x" alone converts an empty string, fails and gives the default.
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive))
        number = static_cast<int>(text.mid(2).toUInt(&ok, 16));
    else
        number = text.toInt(&ok);
    return ok ? number : defaultValue;
}

bool IniFile::contains(QStringView section, QStringView key) const
{
    return findKey(section, key) >= 0;
}

void IniFile::setValue(QStringView section, QStringView key, const QString& value)
{
    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        // The key keeps its name as the file spells it; only the value changes.
        m_lines[existing].text = m_lines[existing].key + u'=' + value;
        return;
    }
    const QString text = key.toString() + u'=' + value;
    const qsizetype start = findSection(section);
    if (start < 0) {
        // A new section goes at the end of the file, without a blank line before it.
        m_lines.append(Line{u'[' + section.toString() + u']', {}, section.toString(), true});
        m_lines.append(Line{text, key.toString(), {}, false});
        return;
    }
    // Append after the section's last key, before any blank lines that separate it
    // from the next section.
    qsizetype insertAt = sectionEnd(start);
    // Example: lines [A], x=1, blank, [B]: sectionEnd is 3, the loop backs up to 2, and the new
    // key lands before the blank line.
    while (insertAt > start + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, Line{text, key.toString(), {}, false});
}

void IniFile::removeKey(QStringView section, QStringView key)
{
    const qsizetype i = findKey(section, key);
    // Removes only the first match; a duplicate key later in the section stays.
    if (i >= 0)
        m_lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.isSection)
            names << line.section;
    }
    return names;
}

// Keys of the first section with this name; comments, blank lines and lines without a key are
// skipped.
QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    const qsizetype start = findSection(section);
    if (start < 0)
        return names;
    const qsizetype end = sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        if (!m_lines[i].key.isEmpty())
            names << m_lines[i].key;
    }
    return names;
}

} // namespace app
