// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluUnique.h"

#include "core/lang/UiText.h"
#include "core/plu/PluFile.h"

#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

struct RowKey
{
    QString key;
    quint64 keyValue = 0;
    quint32 batchNo = 0;
    /// An ASCII key in lower case (what the case-insensitive order compares); empty for a
    /// key with other characters, which Qt's comparison orders.
    std::string folded;
    bool ascii = false;
};

/// Fills folded for a key made of ASCII only.
void foldAscii(RowKey& k)
{
    k.ascii = std::all_of(k.key.begin(), k.key.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!k.ascii)
        return;
    k.folded.resize(size_t(k.key.size()));
    std::transform(k.key.begin(), k.key.end(), k.folded.begin(), [](QChar c) {
        const char16_t u = c.unicode();
        return char(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u);
    });
}

/// The report's key order: case-insensitive, then exact, as QString::compare orders them.
/// Two ASCII keys compare as their bytes, which is the same order without the per-character
/// case folding of the general comparison.
bool keyBefore(const RowKey& a, const RowKey& b)
{
    if (a.ascii && b.ascii) {
        if (const int folded = a.folded.compare(b.folded); folded != 0)
            return folded < 0;
    } else if (const int folded = QString::compare(a.key, b.key, Qt::CaseInsensitive); folded != 0) {
        return folded < 0;
    }
    return QString::compare(a.key, b.key, Qt::CaseSensitive) < 0;
}

/// An article number as the report shows it: ten digits with leading zeros. Ordering these
/// texts is ordering the numbers, so the sort below compares the numbers.
QString articleText(quint32 batchNo)
{
    return QString::number(batchNo).rightJustified(10, u'0');
}

/// The report: a "%d" at the start of a message is the line's number.
class Report
{
public:
    int nextNumber() const { return int(m_lines.size()) + 1; }
    void add(QString line) { m_lines.append(std::move(line)); }
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace

QStringList checkPluUnique(std::span<const PluRecord> rows, int maxCount)
{
    std::vector<RowKey> keys;
    keys.reserve(rows.size());
    for (const PluRecord& record : rows) {
        RowKey k;
        k.key = record.key();
        bool ok = false;
        k.keyValue = k.key.toULongLong(&ok);
        if (!ok)
            k.keyValue = 0;
        k.batchNo = record.BATCHNO;
        foldAscii(k);
        keys.push_back(std::move(k));
    }

    std::vector<size_t> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), size_t(0));
    // Case-insensitive order as the report shows it; exactly equal keys kept together.
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](size_t a, size_t b) { return keyBefore(keys[a], keys[b]); });

    Report report;
    const QString exemptKey = u"0000000000000"_s;
    for (size_t i = 0; i < byKey.size();) {
        size_t j = i;
        while (j < byKey.size() && keys[byKey[j]].key == keys[byKey[i]].key)
            ++j;
        const QString& key = keys[byKey[i]].key;
        if (key != exemptKey) {
            // The article numbers of the key's rows; a key of one row (the common case) has
            // one and needs no set.
            const bool single = j - i == 1;
            QSet<quint32> seen;
            for (size_t n = i; n < j; ++n) {
                const RowKey& k = keys[byKey[n]];
                if (!single) {
                    if (seen.contains(k.batchNo))
                        report.add(lang::UiText::format(lang::key::STR_CHECKPLU_BARCODEERR,
                                                        report.nextNumber(), key));
                    seen.insert(k.batchNo);
                }
                if (k.batchNo == 0)
                    report.add(lang::UiText::format(lang::key::STR_CHECKPLU_PLUNO, key));
            }
            const int articles = single ? 1 : int(seen.size());
            if (articles > maxCount) {
                const QString head = lang::UiText::format(lang::key::STR_CHECKPLU_BARCODEERR1,
                                                          report.nextNumber(), key, maxCount);
                report.add(lang::UiText::format(lang::key::STR_CHECKPLU_QTY, head, articles));
            }
        }
        i = j;
    }

    std::vector<size_t> byArticle(keys.size());
    std::iota(byArticle.begin(), byArticle.end(), size_t(0));
    std::stable_sort(byArticle.begin(), byArticle.end(),
                     [&](size_t a, size_t b) { return keys[a].batchNo < keys[b].batchNo; });
    for (size_t i = 0; i < byArticle.size();) {
        size_t j = i;
        while (j < byArticle.size() && keys[byArticle[j]].batchNo == keys[byArticle[i]].batchNo)
            ++j;
        // One row has one key value: only a limit below 1 could be exceeded.
        if (keys[byArticle[i]].batchNo != 0 && (j - i > 1 || maxCount < 1)) {
            QSet<quint64> values;
            for (size_t n = i; n < j; ++n)
                values.insert(keys[byArticle[n]].keyValue);
            if (values.size() > maxCount) {
                const QString head = lang::UiText::format(lang::key::STR_CHECKPLU_PLUNO1, report.nextNumber(),
                                                          articleText(keys[byArticle[i]].batchNo), maxCount);
                report.add(lang::UiText::format(lang::key::STR_CHECKPLU_ERRCOUNT, head, int(values.size())));
            }
        }
        i = j;
    }
    return report.lines();
}

codec::Result<void> writeCheckPluUnique(const QString& path, const QStringList& lines,
                                        const QString& codePage)
{
    QStringEncoder encoder(codePage.toLatin1().constData());
    if (!encoder.isValid())
        return codec::Result<void>::failure(lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, codePage));
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    return writeWholeFile(path, bytes);
}

} // namespace plu
