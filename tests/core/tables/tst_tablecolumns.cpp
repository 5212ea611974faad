// SPDX-License-Identifier: GPL-3.0-or-later
#include "../lang/LangTestDb.h"
#include "core/lang/LanguageDb.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableColumns.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tables::SettingsColumn;
using tables::TableKind;
using tables::edit::FieldKind;

// Registers the column list with Qt's meta-type system so that iniColumns_data can hold it as a
// data column and iniColumns can fetch it.
Q_DECLARE_METATYPE(QList<SettingsColumn>)

/// The column description of each settings grid: from the language rows (clerks,
/// departments, default lists) or iap.ini (divisions, promoters).
class TestTableColumns : public QObject
{
    Q_OBJECT

private slots:
    void languageRows();
    void defaultListsShareTheirRows();
    void unknownCodeIsNone();
    void noRowsGiveTheDefaultLayout();
    void unknownLanguageIsAnError();
    void iniColumns_data();
    void iniColumns();
    void everyTableHasADefault();
};

// Each language row is keyed "form.grid.column", and its first extra value is a code. The test
// expects that code as the column number and, read per table, as the field kind (for the clerks, 3
// gives Password).
void TestTableColumns::languageRows()
{
    LangTestDb db;
    // Table order decides, from the row-number column on.
    db.addItem(u"FrmClerk.DGClerkData.ID"_s, u"收银员号"_s, u"Clerk No."_s, {}, {u"1"_s, u"01"_s, u"1"_s});
    db.addItem(u"FrmClerk.DGClerkData.Name"_s, u"收银员名称"_s, u"Name"_s, {}, {u"2"_s, u"02"_s, u"1"_s});
    db.addItem(u"FrmClerk.DGClerkData.Password"_s, u"密码"_s, u"Password"_s, {}, {u"3"_s, u"03"_s, u"1"_s});
    db.addItem(u"FrmClerk.DGClerkData.Purview"_s, u"权限"_s, u"Rights"_s, {}, {u"4"_s, u"04"_s, u"1"_s});
    // The form name differs (FrmClerkX), so this row must not join the clerk grid even though its
    // grid name and code match; the expected list has exactly four columns.
    db.addItem(u"FrmClerkX.DGClerkData.Other"_s, u"x"_s, u"x"_s, {}, {u"2"_s});
    lang::LanguageDb languages(db.connection());
    const codec::Result<QList<SettingsColumn>> found =
        tables::languageTableColumns(languages, TableKind::Clerk, u"002");
    // Success shows as an empty error string.
    QVERIFY(found.error().isEmpty());
    const QList<SettingsColumn> columns = found.value();
    const QList<SettingsColumn> expected{{u"Clerk No."_s, 1, FieldKind::Id},
                                         {u"Name"_s, 2, FieldKind::Name},
                                         {u"Password"_s, 3, FieldKind::Password},
                                         {u"Rights"_s, 4, FieldKind::Purview}};
    QCOMPARE(columns, expected);
    QCOMPARE(tables::languageTableColumns(languages, TableKind::Clerk, u"001").value().at(1).title,
             u"收银员名称"_s);
    // columnFields keeps only the field kind of each column, in column order.
    QCOMPARE(tables::columnFields(columns),
             (QList<FieldKind>{FieldKind::Id, FieldKind::Name, FieldKind::Password, FieldKind::Purview}));
}

// Both default lists take their columns from the FrmSettingDefault rows, and the department grid
// takes its columns only from the FrmDept rows, so the two never mix.
void TestTableColumns::defaultListsShareTheirRows()
{
    LangTestDb db;
    db.addItem(u"FrmSettingDefault.DGDeptData.ID"_s, u"编号"_s, u"No."_s, {}, {u"1"_s, u"01"_s, u"1"_s});
    db.addItem(u"FrmSettingDefault.DGDeptData.Name"_s, u"名称"_s, u"Name"_s, {}, {u"2"_s, u"02"_s, u"1"_s});
    db.addItem(u"FrmDept.DGDeptData.ID"_s, u"部门号"_s, u"Dept No."_s, {}, {u"1"_s, u"01"_s, u"1"_s});
    lang::LanguageDb languages(db.connection());
    // An empty IniFile is enough, because these three kinds are read from the language rows.
    const app::IniFile ini;
    for (TableKind kind : {TableKind::Default1, TableKind::Default2}) {
        const QList<SettingsColumn> columns = tables::tableColumns(kind, languages, u"002", ini).value();
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns[1], (SettingsColumn{u"Name"_s, 2, FieldKind::Name}));
    }
    // Only the single FrmDept row appears, so the result is one column.
    QCOMPARE(tables::tableColumns(TableKind::Dept, languages, u"002", ini).value(),
             (QList<SettingsColumn>{{u"Dept No."_s, 1, FieldKind::Id}}));
}

void TestTableColumns::unknownCodeIsNone()
{
    LangTestDb db;
    db.addItem(u"FrmDept.DGDeptData.ID"_s, u"部门号"_s, u"Dept No."_s, {}, {u"1"_s});
    // A code that is not a number ("x") still yields a column, but with field kind None.
    db.addItem(u"FrmDept.DGDeptData.Odd"_s, u"?"_s, u"Odd"_s, {}, {u"x"_s});
    db.addItem(u"FrmDept.DGDeptData.Price"_s, u"?"_s, u"Price"_s, {}, {u"3"_s});
    lang::LanguageDb languages(db.connection());
    const QList<SettingsColumn> columns =
        tables::languageTableColumns(languages, TableKind::Dept, u"002").value();
    // All three rows become columns, so no row is dropped for having an unusable code.
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[1].field, FieldKind::None);
    // A department has no price: the code means nothing there.
    QCOMPARE(columns[2], (SettingsColumn{u"Price"_s, 3, FieldKind::None}));
}

// With no rows at all, the built-in layout of the table is returned, not an empty list and not an
// error.
void TestTableColumns::noRowsGiveTheDefaultLayout()
{
    LangTestDb db;
    lang::LanguageDb languages(db.connection());
    QCOMPARE(tables::languageTableColumns(languages, TableKind::Clerk, u"002").value(),
             tables::defaultTableColumns(TableKind::Clerk));
}

// Unlike "002" with the same empty database in the test above, "009" fails, so the language itself
// is checked before any rows are read.
void TestTableColumns::unknownLanguageIsAnError()
{
    LangTestDb db;
    lang::LanguageDb languages(db.connection());
    const codec::Result<QList<SettingsColumn>> found =
        tables::languageTableColumns(languages, TableKind::Dept, u"009");
    QVERIFY(!found);
    QVERIFY(!found.error().isEmpty());
}

void TestTableColumns::iniColumns_data()
{
    // The kind is stored as an int because only the column list is registered as a meta-type in
    // this file.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QList<SettingsColumn>>("expected");
    // With attribute entries 1 to 5, the columns come from DEPTName1 to DEPTName5. DName gives the
    // title, and TypeFlag gives both the number and the field kind, so 7 becomes FiscalItem and 8
    // becomes Flags.
    QTest::newRow("divisions") << int(TableKind::Division)
                               << u"[DEPTATTRIBUTE]\nA=1\nB=2\nC=3\nD=4\nE=5\n"
                                  "[DEPTName1]\nDName=No.\nTypeFlag=1\n[DEPTName2]\nDName=Name\nTypeFlag=2\n"
                                  "[DEPTName3]\nDName=Price\nTypeFlag=3\n[DEPTName4]\nDName=Tax\nTypeFlag=7\n"
                                  "[DEPTName5]\nDName=Flags\nTypeFlag=8\n"_s
                               << QList<SettingsColumn>{{u"No."_s, 1, FieldKind::Id},
                                                        {u"Name"_s, 2, FieldKind::Name},
                                                        {u"Price"_s, 3, FieldKind::Price},
                                                        {u"Tax"_s, 7, FieldKind::FiscalItem},
                                                        {u"Flags"_s, 8, FieldKind::Flags}};
    // A missing section gives an untitled column of type 0.
    QTest::newRow("promoters, one section missing")
        << int(TableKind::Promoter) << u"[BUSINATTRIBUTE]\nA=1\nB=2\n[BUSINName1]\nBName=No.\nTypeFlag=1\n"_s
        << QList<SettingsColumn>{{u"No."_s, 1, FieldKind::Id}, {QString(), 0, FieldKind::None}};
    // A name section without the [BUSINATTRIBUTE] section is ignored, and the promoter defaults
    // come back.
    QTest::newRow("no attribute section") << int(TableKind::Promoter) << u"[BUSINName1]\nBName=No.\n"_s
                                          << tables::defaultTableColumns(TableKind::Promoter);
}

void TestTableColumns::iniColumns()
{
    QFETCH(int, kind);
    QFETCH(QString, ini);
    QFETCH(QList<SettingsColumn>, expected);
    app::IniFile file;
    // The ini text is parsed from memory, so no file is written.
    file.setContents(ini);
    // The int from the data row is cast back to the kind.
    QCOMPARE(tables::iniTableColumns(file, TableKind(kind)), expected);
}

void TestTableColumns::everyTableHasADefault()
{
    // Each of the six kinds is checked.
    for (TableKind kind : {TableKind::Clerk, TableKind::Dept, TableKind::Division, TableKind::Promoter,
                           TableKind::Default1, TableKind::Default2}) {
        const QList<SettingsColumn> columns = tables::defaultTableColumns(kind);
        // A default layout has at least two columns, and every column after the first carries a
        // field kind; the first column alone may be None.
        QVERIFY(columns.size() >= 2);
        for (qsizetype c = 1; c < columns.size(); ++c)
            QVERIFY(columns[c].field != FieldKind::None);
    }
}

// Builds a main on QCoreApplication; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestTableColumns)
#include "tst_tablecolumns.moc"
