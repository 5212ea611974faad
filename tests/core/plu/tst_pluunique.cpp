// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "core/plu/PluUnique.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using lang::UiText;

namespace {

// Builds a row holding only a barcode, a BATCHNO and the name n. Every other field keeps
// PluRecord's defaults.
plu::PluRecord plu_(const QString& barcode, quint32 batchNo)
{
    plu::PluRecord r;
    r.setBarcode(barcode);
    r.BATCHNO = batchNo;
    r.setName(u"n"_s);
    return r;
}

} // namespace

class TestPluUnique : public QObject
{
    Q_OBJECT

private slots:
    void report_data();
    void report();
    void ordering();
    void limitBelowOne();
    void keyOrderIsQtOrder();
    void file();
};

void TestPluUnique::report_data()
{
    // rows is the input to checkPluUnique, and lines is the exact report expected, in order.
    QTest::addColumn<QList<plu::PluRecord>>("rows");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("clean") << QList<plu::PluRecord>{plu_(u"1"_s, 1), plu_(u"2"_s, 2)} << QStringList();
    QTest::newRow("duplicate PLU") << QList<plu::PluRecord>{plu_(u"123"_s, 7), plu_(u"123"_s, 7)}
                                   << QStringList{
                                          UiText::format(lang::key::STR_CHECKPLU_BARCODEERR, 1, u"123"_s)};
    QList<plu::PluRecord> five;
    for (quint32 k = 1; k <= 5; ++k)
        five.append(plu_(u"123"_s, k));
    // Barcode 123 with BATCHNO 1 to 5 has five distinct values. The inner text carries the line
    // number 1, the key and the limit 4, and the outer text carries the count 5. Four values pass,
    // as the next row shows.
    QTest::newRow("five article numbers for one barcode")
        << five
        << QStringList{UiText::format(lang::key::STR_CHECKPLU_QTY,
                                      UiText::format(lang::key::STR_CHECKPLU_BARCODEERR1, 1, u"123"_s, 4),
                                      5)};
    QTest::newRow("four pass") << five.mid(0, 4) << QStringList();
    // An empty barcode with BATCHNO 0 is reported under the key 0.
    QTest::newRow("no barcode, no article number")
        << QList<plu::PluRecord>{plu_({}, 0)}
        << QStringList{UiText::format(lang::key::STR_CHECKPLU_PLUNO, u"0"_s)};
    QList<plu::PluRecord> article;
    for (int k = 1; k <= 5; ++k)
        article.append(plu_(QString::number(k), 9));
    // Five barcodes share BATCHNO 9, and the BATCHNO is written with ten digits, 0000000009.
    QTest::newRow("five barcodes for one article number")
        << article
        << QStringList{UiText::format(lang::key::STR_CHECKPLU_ERRCOUNT,
                                      UiText::format(lang::key::STR_CHECKPLU_PLUNO1, 1, u"0000000009"_s, 4),
                                      5)};
    QTest::newRow("keys differing in case are different")
        << QList<plu::PluRecord>{plu_(u"ab"_s, 3), plu_(u"AB"_s, 3)} << QStringList();
    // Thirteen zeros are exempt from the duplicate rule, so two such rows give no line.
    QTest::newRow("13 zeros exempt") << QList<plu::PluRecord>{plu_(u"0000000000000"_s, 0),
                                                              plu_(u"0000000000000"_s, 0)}
                                     << QStringList();
    QList<plu::PluRecord> letters;
    for (int k = 1; k <= 5; ++k)
        letters.append(plu_(u"A%1"_s.arg(k), 8));
    // Non-numeric keys all have the key value 0: one value only.
    QTest::newRow("non-numeric keys count once") << letters << QStringList();
}

void TestPluUnique::report()
{
    QFETCH(QList<plu::PluRecord>, rows);
    QFETCH(QStringList, lines);
    QCOMPARE(plu::checkPluUnique(rows), lines);
}

// Single rows, which take a shorter way, still count against any limit.
void TestPluUnique::limitBelowOne()
{
    const QList<plu::PluRecord> rows{plu_(u"5"_s, 0), plu_(u"6"_s, 7)};
    const QStringList lines{
        UiText::format(lang::key::STR_CHECKPLU_PLUNO, u"5"_s),
        UiText::format(lang::key::STR_CHECKPLU_QTY,
                       UiText::format(lang::key::STR_CHECKPLU_BARCODEERR1, 2, u"5"_s, 0), 1),
        UiText::format(lang::key::STR_CHECKPLU_QTY,
                       UiText::format(lang::key::STR_CHECKPLU_BARCODEERR1, 3, u"6"_s, 0), 1),
        UiText::format(lang::key::STR_CHECKPLU_ERRCOUNT,
                       UiText::format(lang::key::STR_CHECKPLU_PLUNO1, 4, u"0000000007"_s, 0), 1),
    };
    QCOMPARE(plu::checkPluUnique(rows, 0), lines);
}

// ASCII keys take a shorter comparison; the order is still QString::compare's, case-insensitive
// first, between ASCII and other keys alike.
void TestPluUnique::keyOrderIsQtOrder()
{
    // A mix of ASCII and non-ASCII keys, case pairs, punctuation, and ß next to SS and ss, to
    // compare checkPluUnique's key order with QString::compare.
    const QStringList keys = {u"b"_s, u"A"_s,  u"B"_s,  u"_"_s,  u"["_s,  u"ä"_s,  u"Ä"_s, u"Z1"_s,
                              u"z"_s, u"é"_s,  u"1"_s,  u"ab"_s, u"aB"_s, u"AB"_s, u"a"_s, u"~"_s,
                              u"ß"_s, u"SS"_s, u"ss"_s, u"@"_s,  u"`"_s,  u"{"_s,  u"Ω"_s, u"ω"_s};
    QList<plu::PluRecord> rows;
    for (const QString& key : keys)
        rows.append(plu_(key, 0)); // each key reports its missing article number, in key order
    QStringList sorted = keys;
    // The expected order compares case-insensitively first and uses the case-sensitive comparison
    // only to break ties. stable_sort keeps keys that compare equal in input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    QStringList expected;
    for (const QString& key : sorted)
        expected.append(UiText::format(lang::key::STR_CHECKPLU_PLUNO, key));
    QCOMPARE(plu::checkPluUnique(rows), expected);
}

void TestPluUnique::ordering()
{
    // Key order for rules 1 to 3 (a key's rule-2 line after its others), then rule 4;
    // every line counts for the numbering.
    QList<plu::PluRecord> rows = {plu_(u"b"_s, 1), plu_(u"b"_s, 1), plu_(u"A"_s, 0)};
    // Together with the two b/1 rows, b gets BATCHNO 1 to 5: five distinct values plus one
    // duplicate. A has BATCHNO 0, and the rows 101 to 105 all share BATCHNO 77.
    for (quint32 k = 2; k <= 5; ++k)
        rows.append(plu_(u"b"_s, k));
    for (int k = 1; k <= 5; ++k)
        rows.append(plu_(QString::number(100 + k), 77));
    const QStringList expected = {
        UiText::format(lang::key::STR_CHECKPLU_PLUNO, u"A"_s),
        UiText::format(lang::key::STR_CHECKPLU_BARCODEERR, 2, u"b"_s),
        UiText::format(lang::key::STR_CHECKPLU_QTY,
                       UiText::format(lang::key::STR_CHECKPLU_BARCODEERR1, 3, u"b"_s, 4), 5),
        UiText::format(lang::key::STR_CHECKPLU_ERRCOUNT,
                       UiText::format(lang::key::STR_CHECKPLU_PLUNO1, 4, u"0000000077"_s, 4), 5),
    };
    QCOMPARE(plu::checkPluUnique(rows), expected);
}

void TestPluUnique::file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"CheckPluUnique.txt"_s);
    // An older, longer file is written first, so the check shows that the new report replaces it
    // entirely, with none of the old tail left.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older report, longer than the new one\r\n\r\n\r\n");
    old.close();
    const QStringList lines = {u"1. 条码"_s, u"second"_s};
    QVERIFY(plu::writeCheckPluUnique(path, lines, u"GBK"_s).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each line is encoded in GBK and ends in CR LF, the last line included.
    QCOMPARE(QStringDecoder("GBK").decode(file.readAll()), u"1. 条码\r\nsecond\r\n"_s);
}

QTEST_GUILESS_MAIN(TestPluUnique)
#include "tst_pluunique.moc"
