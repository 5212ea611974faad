// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangTestDb.h"
#include "core/lang/ItemCode.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using lang::LanguageDb;
using lang::UiText;

/// Lookups in languageItem and the loading of the interface texts, on a real SQLite file.
class TestLanguageDb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemCodes();
    void readLangItem_data();
    void readLangItem();
    void unknownLanguageIsAClearError();
    void languageColumnsFollowTheTable();
    void rowsStartingWith();
    void visibleGridColumns();
    void fieldDisplays();
    void fieldDisplayWidthMustBeANumber_data();
    void fieldDisplayWidthMustBeANumber();

    void readConstStringOnEmptyTableKeepsDefaults();
    void readConstStringEmptyCellGivesEmptyText();
    void readConstStringSwitchAndBack();
    void readConstStringFailureChangesNothing();
    void translatedPlaceholders();

private:
    std::unique_ptr<LangTestDb> m_db;
};

void TestLanguageDb::init()
{
    // LanguageDb needs only the connection name, so each test builds its lookups on this fresh
    // database.
    m_db = std::make_unique<LangTestDb>();
}

void TestLanguageDb::cleanup()
{
    m_db.reset();
    // readConstString replaces the static UiText texts, so they are reset after every test.
    UiText::resetToDefaults();
}

void TestLanguageDb::itemCodes()
{
    using namespace lang::ItemCode;
    // The helpers join form, control and suffix with dots. The item index is written in plain
    // decimal with no padding, as in Item12, and the form part may itself contain dots.
    QCOMPARE(component(u"FrmMain", u"BtnOK"), u"FrmMain.BtnOK"_s);
    QCOMPARE(caption(u"FrmMain", u"BtnOK"), u"FrmMain.BtnOK.Caption"_s);
    QCOMPARE(hint(u"FrmMain", u"BtnOK"), u"FrmMain.BtnOK.Hint"_s);
    QCOMPARE(item(u"FrmFind", u"CBField", 0), u"FrmFind.CBField.Item0"_s);
    QCOMPARE(item(u"FrmFind", u"CBField", 12), u"FrmFind.CBField.Item12"_s);
    QCOMPARE(itemPrefix(u"FrmFind", u"CBField"), u"FrmFind.CBField.Item"_s);
    QCOMPARE(constant(u"STR_SYSTEM_MSG"), u"Const.STR_SYSTEM_MSG"_s);
    QCOMPARE(component(u"FrmMain.Frame1", u"Label1"), u"FrmMain.Frame1.Label1"_s);
}

// Only a missing row gives the default; an empty cell and a NULL cell both give empty text. For
// duplicate codes, the row inserted first wins. Codes are compared exactly and case-sensitively,
// with % and _ matching only themselves, and a quote in a code is plain data.
void TestLanguageDb::readLangItem_data()
{
    QTest::addColumn<QString>("itemCode");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text of the language") << u"Frm.Btn.Caption"_s << u"002"_s << u"OK"_s;
    QTest::newRow("another language") << u"Frm.Btn.Caption"_s << u"001"_s << u"确定"_s;
    QTest::newRow("empty cell gives empty text") << u"Frm.Empty.Caption"_s << u"002"_s << u""_s;
    QTest::newRow("null cell gives empty text") << u"Frm.Empty.Caption"_s << u"003"_s << u""_s;
    QTest::newRow("missing row gives the default") << u"Frm.None.Caption"_s << u"002"_s << u"<default>"_s;
    QTest::newRow("first row in table order wins") << u"Frm.Twice"_s << u"002"_s << u"first"_s;
    QTest::newRow("letter case counts") << u"frm.btn.caption"_s << u"002"_s << u"<default>"_s;
    QTest::newRow("apostrophe in a code is plain data") << u"Frm.O'Brien"_s << u"002"_s << u"quoted"_s;
    QTest::newRow("percent is no wildcard") << u"Frm.%"_s << u"002"_s << u"<default>"_s;
    QTest::newRow("underscore is no wildcard") << u"Frm.Bt_.Caption"_s << u"002"_s << u"<default>"_s;
    QTest::newRow("line breaks kept") << u"Frm.Lines"_s << u"002"_s << u"one\r\ntwo"_s;
}

void TestLanguageDb::readLangItem()
{
    QFETCH(QString, itemCode);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    m_db->addItem(u"Frm.Btn.Caption"_s, u"确定"_s, u"OK"_s, u"حسنا"_s);
    // QVariant() in addItem leaves the 003 cell NULL, while the 002 cell holds an empty string, so
    // the two "empty" rows test different things.
    m_db->addItem(u"Frm.Empty.Caption"_s, u"空"_s, u""_s, QVariant());
    m_db->addItem(u"Frm.Twice"_s, u"一"_s, u"first"_s);
    m_db->addItem(u"Frm.Twice"_s, u"二"_s, u"second"_s);
    m_db->addItem(u"Frm.O'Brien"_s, u"引号"_s, u"quoted"_s);
    m_db->addItem(u"Frm.Lines"_s, u"行"_s, u"one\r\ntwo"_s);

    LanguageDb db(m_db->connection());
    QCOMPARE(db.readLangItem(itemCode, language, u"<default>"_s), expected);
    // A missing row is not an error: hasError stays false in every row.
    QVERIFY2(!db.hasError(), qPrintable(db.errorString()));
    // The same statement serves the next lookup.
    QCOMPARE(db.readLangItem(itemCode, language, u"<default>"_s), expected);
}

// None of these are language columns: an unknown number, a string that tries to end the quoted
// identifier and append SQL, the empty string, and two columns that are not languages. For each,
// readLangItem returns the default and sets an error quoting the code. row and rowsStartingWith
// return nothing.
void TestLanguageDb::unknownLanguageIsAClearError()
{
    m_db->addItem(u"Frm.Btn.Caption"_s, u"确定"_s, u"OK"_s);
    LanguageDb db(m_db->connection());
    for (const QString& code : {u"999"_s, u"002\" FROM x; --"_s, u""_s, u"ItemCode"_s, u"Value1"_s}) {
        QCOMPARE(db.readLangItem(u"Frm.Btn.Caption", code, u"<default>"_s), u"<default>"_s);
        QVERIFY2(db.hasError(), qPrintable(code));
        if (!code.isEmpty())
            QVERIFY2(db.errorString().contains(u"\""_s + code + u"\""_s), qPrintable(db.errorString()));
        QVERIFY(!db.row(u"Frm.Btn.Caption", code));
        QVERIFY(db.rowsStartingWith(u"Frm.", code).isEmpty());
    }
    // The next good lookup clears the error.
    QCOMPARE(db.readLangItem(u"Frm.Btn.Caption", u"002", u"<default>"_s), u"OK"_s);
    QVERIFY(!db.hasError());
}

void TestLanguageDb::languageColumnsFollowTheTable()
{
    LanguageDb db(m_db->connection());
    // Only the three language columns are listed, in table order. ID and Value3 are columns but
    // not languages.
    QCOMPARE(db.languageColumns(), (QStringList{u"001"_s, u"002"_s, u"003"_s}));
    QVERIFY(db.hasLanguage(u"003"));
    QVERIFY(!db.hasLanguage(u"004"));
    QVERIFY(!db.hasLanguage(u"ID"));
    QVERIFY(!db.hasLanguage(u"Value3"));

    // A column added later (by the language editor) is found without a restart.
    m_db->exec(uR"(ALTER TABLE "languageItem" ADD COLUMN "004" TEXT)"_s);
    // The row is inserted through the same connection after db was built; only ItemCode and the
    // new column are set.
    m_db->exec(uR"(INSERT INTO "languageItem" ("ItemCode", "004") VALUES (?, ?))"_s, {u"Frm"_s, u"Vier"_s});
    QVERIFY(db.hasLanguage(u"004"));
    QCOMPARE(db.readLangItem(u"Frm", u"004", {}), u"Vier"_s);
}

// Of these rows, only Item1, Item0 and Item10 start with exactly "Frm.CB.Item". CBX, the
// lower-case row and the underscore row must be left out.
void TestLanguageDb::rowsStartingWith()
{
    m_db->addItem(u"Frm.CB.Item1"_s, u"一"_s, u"one"_s);
    m_db->addItem(u"Frm.Other.Item0"_s, u"别"_s, u"other"_s);
    m_db->addItem(u"Frm.CB.Item0"_s, u"零"_s, u"zero"_s);
    m_db->addItem(u"Frm.CB.Item10"_s, u"十"_s, QVariant());
    m_db->addItem(u"Frm.CBX.Item0"_s, u"叉"_s, u"x"_s);
    m_db->addItem(u"frm.cb.item2"_s, u"小写"_s, u"lower"_s);
    m_db->addItem(u"Frm_CB_Item3"_s, u"下划线"_s, u"underscores"_s);

    LanguageDb db(m_db->connection());
    // The result is in table order, so Item1 comes before Item0.
    const QList<lang::LangRow> rows = db.rowsStartingWith(u"Frm.CB.Item", u"002");
    QVERIFY(!db.hasError());
    QStringList texts;
    for (const lang::LangRow& row : rows)
        texts.append(row.text);
    // Table order, the null cell as an empty text; no case folding, no wildcards.
    QCOMPARE(texts, (QStringList{u"one"_s, u"zero"_s, u""_s}));
    QCOMPARE(rows[1].itemCode, u"Frm.CB.Item0"_s);
    // No code starts with a literal percent sign, so a % in the prefix yields nothing.
    QCOMPARE(db.rowsStartingWith(u"Frm.CB.Item%", u"002").size(), 0);
    QCOMPARE(db.rowsStartingWith(u"Nothing.", u"002").size(), 0);
}

void TestLanguageDb::visibleGridColumns()
{
    // The value lists fill Value1 to Value3. Value1 is read back with value(1), Value2 is a
    // two-digit position and Value3 says whether the column shows.
    m_db->addItem(u"FrmMain.DGPluData.NAME"_s, u"商品名称"_s, u"Name"_s, {}, {u"2"_s, u"02"_s, u"1"_s});
    m_db->addItem(u"FrmMain.DGPluData.IMAGEPATH"_s, u"图片"_s, u"Picture"_s, {}, {u"14"_s, u"03"_s, u"0"_s});
    m_db->addItem(u"FrmMain.DGPluData.BARCODE"_s, u"商品条码"_s, u"Barcode"_s, {}, {u"1"_s, u"01"_s, u"1"_s});
    m_db->addItem(u"FrmMain.DGPluData.UNITPRICE"_s, u"单价"_s, u"Unit Price"_s, {},
                  {u"4"_s, u"10"_s, u"1"_s});
    m_db->addItem(u"FrmMain.DGPluDataX.NAME"_s, u"别"_s, u"Other grid"_s, {}, {u"2"_s, u"00"_s, u"1"_s});

    LanguageDb db(m_db->connection());
    // The expected result follows from those values. IMAGEPATH has Value3 "0" and is dropped. The
    // rest are sorted by Value2 "01", "02", "10", giving Barcode, Name, Unit Price. The DGPluDataX
    // row is not matched even though its code begins with the grid name.
    const QList<lang::LangRow> columns = db.visibleGridColumns(u"FrmMain.DGPluData", u"002");
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[0].text, u"Barcode"_s);
    QCOMPARE(columns[0].value(1), u"1"_s);
    QCOMPARE(columns[1].text, u"Name"_s);
    QCOMPARE(columns[2].text, u"Unit Price"_s);
    QCOMPARE(columns[2].value(1), u"4"_s);
}

void TestLanguageDb::fieldDisplays()
{
    // The first two values are null, so Value3 carries visibility and Value4 carries width.
    m_db->addItem(u"FrmReport.Grid.PluNo"_s, u"商品号"_s, u"PLU No."_s, {}, {{}, {}, u"1"_s, u"8"_s});
    m_db->addItem(u"FrmReport.Grid.Amt"_s, u"金额"_s, u"Amount"_s, {}, {{}, {}, u"0"_s, u" 12 "_s});
    LanguageDb db(m_db->connection());
    // The list asks for three fields, and the result holds one entry per field in the same order.
    // Missing gets an entry with found false instead of being dropped.
    const QList<lang::FieldDisplay> displays =
        db.fieldDisplays(u"FrmReport.Grid", {u"PluNo"_s, u"Missing"_s, u"Amt"_s}, u"002");
    QVERIFY2(!db.hasError(), qPrintable(db.errorString()));
    QCOMPARE(displays.size(), 3);
    QVERIFY(displays[0].found);
    QCOMPARE(displays[0].label, u"PLU No."_s);
    QVERIFY(displays[0].visible);
    QCOMPARE(displays[0].width, 8);
    QVERIFY(!displays[1].found);
    QVERIFY(displays[2].found);
    QVERIFY(!displays[2].visible);
    // The width " 12 " has blanks around it and still reads as 12.
    QCOMPARE(displays[2].width, 12);
}

// Each of these widths is rejected as not a whole non-negative number.
void TestLanguageDb::fieldDisplayWidthMustBeANumber_data()
{
    QTest::addColumn<QString>("width");
    QTest::newRow("letters") << u"wide"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("decimal") << u"8.5"_s;
    QTest::newRow("negative") << u"-3"_s;
}

void TestLanguageDb::fieldDisplayWidthMustBeANumber()
{
    QFETCH(QString, width);
    m_db->addItem(u"FrmReport.Grid.PluNo"_s, u"商品号"_s, u"PLU No."_s, {}, {{}, {}, u"1"_s, u"8"_s});
    m_db->addItem(u"FrmReport.Grid.Amt"_s, u"金额"_s, u"Amount"_s, {}, {{}, {}, u"1"_s, width});
    LanguageDb db(m_db->connection());
    // One bad row empties the whole result, even though the PluNo row is good. The error names
    // both the row and the Value4 column.
    QVERIFY(db.fieldDisplays(u"FrmReport.Grid", {u"PluNo"_s, u"Amt"_s}, u"002").isEmpty());
    QVERIFY(db.hasError());
    QVERIFY2(db.errorString().contains(u"FrmReport.Grid.Amt"_s), qPrintable(db.errorString()));
    QVERIFY2(db.errorString().contains(u"Value4"_s), qPrintable(db.errorString()));
}

void TestLanguageDb::readConstStringOnEmptyTableKeepsDefaults()
{
    LanguageDb db(m_db->connection());
    // With no Const rows the load succeeds, and every key keeps its built-in text.
    const auto texts = lang::readConstString(db, u"002");
    QVERIFY2(texts.ok(), qPrintable(texts.error()));
    for (const QString& key : UiText::keys())
        QCOMPARE(UiText::textForKey(key), UiText::defaultText(key));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"Dudov收银秤管理软件"_s);
}

// An empty 002 cell and a NULL 002 cell both replace the built-in text with empty text. A key
// without a row, here STR_NODATA, keeps its default.
void TestLanguageDb::readConstStringEmptyCellGivesEmptyText()
{
    m_db->addItem(u"Const.STR_SYSTEM_MSG"_s, u"系统提示"_s, u""_s);
    m_db->addItem(u"Const.STR_SYSTEM_ERR"_s, u"系统错误！"_s, QVariant());
    m_db->addItem(u"Const.STR_OK"_s, u"通讯成功"_s, u"Link OK"_s);
    LanguageDb db(m_db->connection());
    const auto texts = lang::readConstString(db, u"002");
    QVERIFY2(texts.ok(), qPrintable(texts.error()));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_MSG), u""_s);
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_ERR), u""_s);
    QCOMPARE(UiText::text(lang::key::STR_OK), u"Link OK"_s);
    QCOMPARE(UiText::text(lang::key::STR_NODATA), UiText::defaultText(u"STR_NODATA"));
}

void TestLanguageDb::readConstStringSwitchAndBack()
{
    m_db->addItem(u"Const.STR_SYSTEM_TITLE"_s, u"Dudov收银秤管理软件"_s, u"Scale Manager"_s, u"مدير"_s);
    m_db->addItem(u"Const.PluTitle3"_s, u"单价"_s, u"Unit Price"_s, u"السعر"_s);
    LanguageDb db(m_db->connection());
    QVERIFY(lang::readConstString(db, u"002"));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"Scale Manager"_s);
    // title joins the prefix and the number into the key PluTitle3.
    QCOMPARE(UiText::title(u"PluTitle", 3), u"Unit Price"_s);
    QVERIFY(lang::readConstString(db, u"003"));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"مدير"_s);
    // Going back to 001 shows the 001 text again, so each load overwrites the texts of the
    // previous one.
    QVERIFY(lang::readConstString(db, u"001"));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"Dudov收银秤管理软件"_s);
    QCOMPARE(UiText::title(u"PluTitle", 3), u"单价"_s);
    QVERIFY(lang::readConstString(db, u"002"));
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"Scale Manager"_s);
}

void TestLanguageDb::readConstStringFailureChangesNothing()
{
    m_db->addItem(u"Const.STR_SYSTEM_TITLE"_s, u"Dudov收银秤管理软件"_s, u"Scale Manager"_s);
    LanguageDb db(m_db->connection());
    QVERIFY(lang::readConstString(db, u"002"));
    // "042" is not a column, so the load fails and quotes the code.
    const auto texts = lang::readConstString(db, u"042");
    QVERIFY(!texts);
    QVERIFY2(texts.error().contains(u"\"042\""_s), qPrintable(texts.error()));
    // The texts of the last good load stay, all of them.
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_TITLE), u"Scale Manager"_s);
    // STR_SYSTEM_MSG has no row at all, so it keeps its built-in text through both loads.
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_MSG), UiText::defaultText(u"STR_SYSTEM_MSG"));
}

void TestLanguageDb::translatedPlaceholders()
{
    m_db->addItem(u"Const.STR_FINDDEVICE"_s, u"在端口%d上发现设备"_s, u"Device found on port %d"_s,
                  u"Device found"_s);
    LanguageDb db(m_db->connection());
    QVERIFY(lang::readConstString(db, u"002"));
    // format fills the %d of the loaded text with 3.
    QCOMPARE(UiText::format(lang::key::STR_FINDDEVICE, 3), u"Device found on port 3"_s);
    QVERIFY(lang::readConstString(db, u"003"));
    // The 003 text has no placeholder, so the number is dropped and the text comes back unchanged.
    QCOMPARE(UiText::format(lang::key::STR_FINDDEVICE, 3), u"Device found"_s);
}

QTEST_GUILESS_MAIN(TestLanguageDb)
#include "tst_languagedb.moc"
