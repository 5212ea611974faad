// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/edit/TableCells.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tables::TableKind;
using tables::edit::CellEditor;
using tables::edit::FieldKind;
using tables::edit::KeyVerdict;

// Registered so these types can be QTest data columns.
Q_DECLARE_METATYPE(TableKind)
Q_DECLARE_METATYPE(FieldKind)
Q_DECLARE_METATYPE(KeyVerdict)
Q_DECLARE_METATYPE(CellEditor)

namespace {

// Rows chosen for the limits below: clerk 2 has a 20-character name and an 8-character password,
// department 2 a 20-character name, promoter 1 a 10-character reserve, division 1 a price of
// 120500 shown as "12.05", and division 2 no number or name.
tables::SettingsTables sample()
{
    tables::SettingsTables t;
    t.clerks[1] = {u"1"_s, u"Anna"_s, u"1234"_s, 5};
    t.clerks[2] = {u"3"_s, u"ABCDEFGHIJKLMNOPQRST"_s, u"12345678"_s, 0};
    t.departments[1] = {u"1"_s, u"Fruit"_s, u"AB"_s};
    t.departments[2] = {u"2"_s, u"ABCDEFGHIJKLMNOPQRST"_s, QString()};
    t.divisions[1] = {u"1"_s, u"Meat"_s, 120500, 0, 3, 7, QString()};
    t.divisions[2] = {QString(), QString(), 0, 3, 0, 0, QString()};
    t.promoters[1] = {u"1"_s, u"Ann"_s, u"ABCDEFGHIJ"_s};
    return t;
}

// A default CellEditor, which the key checks treat as no editor open.
CellEditor closedEditor()
{
    return {};
}

// An open editor holding text, with the someSelected and allSelected flags in that order.
CellEditor editor(const QString& text, bool someSelected = false, bool allSelected = false)
{
    return {true, text, someSelected, allSelected};
}

} // namespace

// Checks the per-table cell rules: which keys an editor takes, what a cell shows, what an edited
// text stores and how a column fill counts.
class TestTableCells : public QObject
{
    Q_OBJECT

private slots:
    void fieldKinds();
    void keys_data();
    void keys();
    void display_data();
    void display();
    void writeBack_data();
    void writeBack();
    void skipAfterRestore();
    void fillSeries();
    void fillStopsAtLimit();
    void fillStart_data();
    void fillStart();
};

// Column numbers are per table: division column 3 is Price but column 4 has no rule and gives
// None, as does department column 3.
void TestTableCells::fieldKinds()
{
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Clerk, 3), FieldKind::Password);
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Division, 3), FieldKind::Price);
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Division, 8), FieldKind::Flags);
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Division, 4), FieldKind::None);
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Promoter, 3), FieldKind::Reserve);
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Dept, 3), FieldKind::None);
    QCOMPARE(tables::edit::fieldKindOf(TableKind::Default2, 2), FieldKind::Name);
}

void TestTableCells::keys_data()
{
    QTest::addColumn<TableKind>("table");
    QTest::addColumn<FieldKind>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<CellEditor>("state");
    QTest::addColumn<KeyVerdict>("verdict");
    // Wraps newRow so each case fits one call.
    const auto add = [](const char* tag, TableKind t, FieldKind f, int row, QChar key, CellEditor e,
                        KeyVerdict v) {
        QTest::newRow(tag) << t << f << row << key << e << v;
    };
    using enum KeyVerdict;
    // Clerk IDs: digits up to 32; a second 0 is refused; typing over a selection passes.
    add("clerk id 0 into empty", TableKind::Clerk, FieldKind::Id, 5, u'0', editor({}), Accept);
    add("clerk id 00", TableKind::Clerk, FieldKind::Id, 5, u'0', editor(u"0"_s), Reject);
    // "3" then "3" would be 33, above 32.
    add("clerk id 33", TableKind::Clerk, FieldKind::Id, 5, u'3', editor(u"3"_s), Reject);
    // With all the text selected the key replaces it, so the result is just "3".
    add("clerk id 33 selected", TableKind::Clerk, FieldKind::Id, 5, u'3', editor(u"3"_s, true, true), Accept);
    add("clerk id 32", TableKind::Clerk, FieldKind::Id, 5, u'2', editor(u"3"_s), Accept);
    add("clerk id letter", TableKind::Clerk, FieldKind::Id, 5, u'a', editor({}), Reject);
    add("clerk id percent", TableKind::Clerk, FieldKind::Id, 5, u'%', editor({}), Reject);
    // QChar(8) is backspace, taken even though it adds no digit.
    add("clerk id backspace", TableKind::Clerk, FieldKind::Id, 5, QChar(8), editor(u"3"_s), Accept);
    // Clerk names: 10 in the editor, 20 stored.
    add("clerk name letter", TableKind::Clerk, FieldKind::Name, 1, u'x', editor(u"Anna"_s), Accept);
    add("clerk name apostrophe", TableKind::Clerk, FieldKind::Name, 1, u'\'', editor(u"Anna"_s), Accept);
    // An editor already holding 10 characters refuses an 11th.
    add("clerk name 11th", TableKind::Clerk, FieldKind::Name, 1, u'x', editor(u"ABCDEFGHIJ"_s), Reject);
    // Clerk 2's stored name is already 20 characters, so a key is refused even though the editor
    // holds one.
    add("clerk name stored 20", TableKind::Clerk, FieldKind::Name, 2, u'x', editor(u"A"_s), Reject);
    // Purview: digits to 65535, nothing on an empty row.
    add("purview digit", TableKind::Clerk, FieldKind::Purview, 1, u'5', editor(u"6553"_s), Accept);
    add("purview above", TableKind::Clerk, FieldKind::Purview, 1, u'6', editor(u"6554"_s), Reject);
    add("purview dot", TableKind::Clerk, FieldKind::Purview, 1, u'.', editor(u"1"_s), Reject);
    // Row 9 has no clerk, so its purview takes nothing.
    add("purview empty row", TableKind::Clerk, FieldKind::Purview, 9, u'1', editor({}), Reject);
    // Clerk 2's stored password is 8 characters: a key into an empty editor passes, but one with
    // text already in it is refused.
    add("password stored 8", TableKind::Clerk, FieldKind::Password, 2, u'1', editor({}), Accept);
    add("password stored 8 typed", TableKind::Clerk, FieldKind::Password, 2, u'1', editor(u"1"_s), Reject);
    // Departments and default lists.
    add("dept id 99", TableKind::Dept, FieldKind::Id, 1, u'9', editor(u"9"_s), Accept);
    // "10" then "0" is 100, above 99.
    add("dept id 100", TableKind::Dept, FieldKind::Id, 1, u'0', editor(u"10"_s), Reject);
    // A department name is refused at its 21st character with RejectAndCancelMode rather than
    // Reject, while an 11th character, refused for clerks, passes here.
    add("dept name 21st", TableKind::Dept, FieldKind::Name, 1, u'x', editor(u"ABCDEFGHIJKLMNOPQRST"_s),
        RejectAndCancelMode);
    add("dept name 11th", TableKind::Dept, FieldKind::Name, 1, u'x', editor(u"ABCDEFGHIJ"_s), Accept);
    // A default-list ID refuses a second 0 as clerk IDs do.
    add("default id 0 on text", TableKind::Default1, FieldKind::Id, 1, u'0', editor(u"0"_s), Reject);
    // Divisions.
    add("division number 6", TableKind::Division, FieldKind::Id, 1, u'6', editor({}), Accept);
    add("division number 7", TableKind::Division, FieldKind::Id, 1, u'7', editor({}), Reject);
    add("division number second digit", TableKind::Division, FieldKind::Id, 1, u'1', editor(u"1"_s), Reject);
    // Fiscal item numbers stop at 255.
    add("fis item 255", TableKind::Division, FieldKind::FiscalItem, 1, u'5', editor(u"25"_s), Accept);
    add("fis item 256", TableKind::Division, FieldKind::FiscalItem, 1, u'6', editor(u"25"_s), Reject);
    add("flags ampersand", TableKind::Division, FieldKind::Flags, 1, u'&', editor({}), Reject);
    // Prices take one dot; row 1 takes two decimals, row 2 a third.
    add("price dot", TableKind::Division, FieldKind::Price, 1, u'.', editor(u"12"_s), Accept);
    add("price second dot", TableKind::Division, FieldKind::Price, 1, u'.', editor(u"12.5"_s), Reject);
    add("price second decimal", TableKind::Division, FieldKind::Price, 1, u'5', editor(u"12.0"_s), Accept);
    add("price third decimal", TableKind::Division, FieldKind::Price, 1, u'5', editor(u"12.05"_s), Reject);
    add("price third decimal allowed", TableKind::Division, FieldKind::Price, 2, u'5', editor(u"12.05"_s),
        Accept);
    // "990000" plus 0 would be a seventh integer digit and gets a plain Reject, while "990000."
    // plus 1 reads as 990000.1, over the price limit, and gets RejectPriceLimit.
    add("price 7 digits", TableKind::Division, FieldKind::Price, 1, u'0', editor(u"990000"_s), Reject);
    add("price above limit", TableKind::Division, FieldKind::Price, 1, u'1', editor(u"990000."_s),
        RejectPriceLimit);
    // 'e' is refused, so no exponent form gets in.
    add("price letter", TableKind::Division, FieldKind::Price, 1, u'e', editor(u"1"_s), Reject);
    // Promoters.
    add("promoter id 50", TableKind::Promoter, FieldKind::Id, 1, u'0', editor(u"5"_s), Accept);
    add("promoter id 51", TableKind::Promoter, FieldKind::Id, 1, u'1', editor(u"5"_s), Reject);
    add("promoter reserve stored 10", TableKind::Promoter, FieldKind::Reserve, 1, u'x', editor(u"A"_s),
        Reject);
    // A column with no rule takes no keys, while a closed editor refuses none.
    add("unknown column", TableKind::Dept, FieldKind::None, 1, u'1', editor({}), Reject);
    add("closed editor", TableKind::Clerk, FieldKind::Id, 5, u'1', closedEditor(), Accept);
}

void TestTableCells::keys()
{
    QFETCH(TableKind, table);
    QFETCH(FieldKind, field);
    QFETCH(int, row);
    QFETCH(QChar, key);
    QFETCH(CellEditor, state);
    QFETCH(KeyVerdict, verdict);
    tables::SettingsTables t = sample();
    const tables::edit::TableCells cells(table, t);
    // checkKey weighs the key against both the row's stored record and the editor state.
    QCOMPARE(cells.checkKey(field, row, key, state), verdict);
}

void TestTableCells::display_data()
{
    QTest::addColumn<TableKind>("table");
    QTest::addColumn<FieldKind>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // Purview 0 shows as "0" for clerk 2, which has an ID, but as empty on row 9, which has no
    // clerk.
    QTest::newRow("purview") << TableKind::Clerk << FieldKind::Purview << 1 << u"5"_s;
    QTest::newRow("purview 0 with id") << TableKind::Clerk << FieldKind::Purview << 2 << u"0"_s;
    QTest::newRow("purview 0 without id") << TableKind::Clerk << FieldKind::Purview << 9 << QString();
    QTest::newRow("password") << TableKind::Clerk << FieldKind::Password << 1 << u"1234"_s;
    // 120500 ten-thousandths shows as "12.05".
    QTest::newRow("price") << TableKind::Division << FieldKind::Price << 1 << u"12.05"_s;
    // Division 2 has no name, so its price and flags of 0 show as empty.
    QTest::newRow("price unnamed 0") << TableKind::Division << FieldKind::Price << 2 << QString();
    QTest::newRow("flags") << TableKind::Division << FieldKind::Flags << 1 << u"3"_s;
    QTest::newRow("flags unnamed 0") << TableKind::Division << FieldKind::Flags << 2 << QString();
    QTest::newRow("fis item") << TableKind::Division << FieldKind::FiscalItem << 1 << u"7"_s;
    QTest::newRow("division number") << TableKind::Division << FieldKind::Id << 1 << u"1"_s;
    QTest::newRow("dept name") << TableKind::Dept << FieldKind::Name << 1 << u"Fruit"_s;
    // Row 100 lies outside the table and shows empty.
    QTest::newRow("row outside") << TableKind::Dept << FieldKind::Name << 100 << QString();
}

void TestTableCells::display()
{
    QFETCH(TableKind, table);
    QFETCH(FieldKind, field);
    QFETCH(int, row);
    QFETCH(QString, text);
    tables::SettingsTables t = sample();
    QCOMPARE(tables::edit::TableCells(table, t).cellText(field, row), text);
}

void TestTableCells::writeBack_data()
{
    QTest::addColumn<TableKind>("table");
    QTest::addColumn<FieldKind>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("shown");
    // Every row writes to row 1 and reads it back; a refused text leaves the old value shown.
    QTest::newRow("purview") << TableKind::Clerk << FieldKind::Purview << u"300"_s << true << u"300"_s;
    // An empty purview stores 0.
    QTest::newRow("purview empty is 0")
        << TableKind::Clerk << FieldKind::Purview << QString() << true << u"0"_s;
    // 65536 is one past the 16-bit range.
    QTest::newRow("purview beyond 16 bits")
        << TableKind::Clerk << FieldKind::Purview << u"65536"_s << false << u"5"_s;
    QTest::newRow("purview not a number")
        << TableKind::Clerk << FieldKind::Purview << u"5%"_s << false << u"5"_s;
    // 300 characters of ID are cut to 255.
    QTest::newRow("id cut at 255") << TableKind::Clerk << FieldKind::Id << QString(300, u'7') << true
                                   << QString(255, u'7');
    // Names are stored with their spaces.
    QTest::newRow("name as it is") << TableKind::Clerk << FieldKind::Name << u" a b "_s << true << u" a b "_s;
    QTest::newRow("price") << TableKind::Division << FieldKind::Price << u"12.345"_s << true << u"12.345"_s;
    // An empty price or flags text is accepted but keeps the old value.
    QTest::newRow("price empty keeps")
        << TableKind::Division << FieldKind::Price << QString() << true << u"12.05"_s;
    // 990000.01 is over the price limit.
    QTest::newRow("price above") << TableKind::Division << FieldKind::Price << u"990000.01"_s << false
                                 << u"12.05"_s;
    QTest::newRow("price garbage") << TableKind::Division << FieldKind::Price << u"1,2,3"_s << false
                                   << u"12.05"_s;
    // 300 does not fit the 8-bit flags.
    QTest::newRow("flags 300 refused")
        << TableKind::Division << FieldKind::Flags << u"300"_s << false << u"3"_s;
    QTest::newRow("flags empty keeps")
        << TableKind::Division << FieldKind::Flags << QString() << true << u"3"_s;
    QTest::newRow("fis item") << TableKind::Division << FieldKind::FiscalItem << u"255"_s << true << u"255"_s;
    // A lone dot is no fiscal item number.
    QTest::newRow("fis item dot") << TableKind::Division << FieldKind::FiscalItem << u"."_s << false
                                  << u"7"_s;
}

void TestTableCells::writeBack()
{
    QFETCH(TableKind, table);
    QFETCH(FieldKind, field);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(QString, shown);
    tables::SettingsTables t = sample();
    tables::edit::TableCells cells(table, t);
    // The return value tells whether the text was taken.
    QCOMPARE(cells.setEditText(field, 1, text), stored);
    QCOMPARE(cells.cellText(field, 1), shown);
}

// Only one write is skipped after restoreMarker; the same write a second time goes through.
void TestTableCells::skipAfterRestore()
{
    tables::SettingsTables t = sample();
    tables::edit::TableCells cells(TableKind::Clerk, t);
    cells.restoreMarker();
    QVERIFY(cells.setEditText(FieldKind::Purview, 1, u"9"_s)); // the stale editor text is skipped once
    QCOMPARE(t.clerks[1].purview, quint16(5));
    QVERIFY(cells.setEditText(FieldKind::Purview, 1, u"9"_s));
    QCOMPARE(t.clerks[1].purview, quint16(9));
}

// fillColumn takes the field, first row, last row and top text: an ID counts up, so rows 3 to 6
// get 7, 8, 9 and 10, and a name is copied unchanged.
void TestTableCells::fillSeries()
{
    tables::SettingsTables t;
    tables::edit::TableCells cells(TableKind::Dept, t);
    QVERIFY(cells.fillColumn(FieldKind::Id, 3, 6, u"7"_s));
    QCOMPARE(t.departments[3].id, u"7"_s);
    QCOMPARE(t.departments[6].id, u"10"_s);
    QVERIFY(cells.fillColumn(FieldKind::Name, 1, 2, u"same"_s));
    QCOMPARE(t.departments[2].name, u"same"_s);
    // A top cell that is not a number counts from 0.
    QVERIFY(cells.fillColumn(FieldKind::Id, 1, 2, u"x"_s));
    // "x" counts as 0, so row 2 gets 1.
    QCOMPARE(t.departments[2].id, u"1"_s);
}

// Division numbers stop at 6: starting at 4, rows 1 to 3 get 4, 5 and 6, row 4 would need 7, so
// the fill returns false and keeps the rows already written.
void TestTableCells::fillStopsAtLimit()
{
    tables::SettingsTables t;
    tables::edit::TableCells cells(TableKind::Division, t);
    QVERIFY(!cells.fillColumn(FieldKind::Id, 1, 6, u"4"_s));
    QCOMPARE(t.divisions[3].number, u"6"_s);
    QCOMPARE(t.divisions[4].number, QString());
    t.divisions[1].name = u"n"_s;
    // 300 mod 256 is 44; the fill refuses instead, so row 1's flags stay 0.
    QVERIFY(!cells.fillColumn(FieldKind::Flags, 1, 2, u"300"_s)); // never wrapped to 44
    QCOMPARE(t.divisions[1].flags, quint8(0));
}

// TableKind and FieldKind travel as ints and are cast back in fillStart.
void TestTableCells::fillStart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QString>("row2");
    const int promoters = int(TableKind::Promoter);
    const int id = int(FieldKind::Id);
    // Promoter IDs of letters or empty cannot start a count, so the fill stops before writing; a
    // number counts up and a name is copied.
    QTest::newRow("promoter ID letters") << promoters << id << u"x"_s << false << QString();
    QTest::newRow("promoter ID empty") << promoters << id << QString() << false << QString();
    QTest::newRow("promoter ID number") << promoters << id << u"4"_s << true << u"5"_s;
    QTest::newRow("promoter name") << promoters << int(FieldKind::Name) << u"x"_s << true << u"x"_s;
    // Other tables count from 0.
    QTest::newRow("department ID letters") << int(TableKind::Dept) << id << u"x"_s << true << u"1"_s;
}

void TestTableCells::fillStart()
{
    QFETCH(int, kind);
    QFETCH(int, field);
    QFETCH(QString, top);
    QFETCH(bool, counts);
    QFETCH(QString, row2);
    tables::SettingsTables t;
    tables::edit::TableCells cells(TableKind(kind), t);
    // A promoter ID that cannot count stops the fill as an article number that is no whole
    // number stops the PLU grid's fill.
    QCOMPARE(cells.checkFillStart(FieldKind(field), top),
             counts ? plu::FillStop::None : plu::FillStop::NotInteger);
    // A fill that cannot start writes nothing.
    QCOMPARE(cells.fillColumn(FieldKind(field), 1, 2, top), counts);
    // Row 2 shows what the fill wrote, or nothing when it did not run.
    QCOMPARE(cells.cellText(FieldKind(field), 2), row2);
}

QTEST_GUILESS_MAIN(TestTableCells)
#include "tst_tablecells.moc"
