// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangTestDb.h"
#include "TestHome.h"
#include "UntranslatedText.h"
#include "core/app/HomeDatabases.h"
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using lang::ShippedItem;
using lang::ShippedLanguages;
using lang::UiText;

namespace {

/// The placeholders of a text as the formatter reads them, in order.
QStringList placeholders(const QString& text)
{
    // The pattern matches "%%" as its own token, or else a % with optional - or 0 flags, an
    // optional width and .precision, and length letters, ending in one of the conversion letters
    // d, i, u, f, F or s. For example, "port %d of %5.2f%%" yields %d, %5.2f and %%. It is static,
    // so it is compiled once.
    static const QRegularExpression pattern(u"%%|%[-0]*[0-9]*(?:\\.[0-9]+)?[lhLqjzt]*[diufFs]"_s);
    QStringList found;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured());
    return found;
}

const ShippedLanguages& shipped()
{
    // The load runs once per test process, and all tests share the result. A failure aborts the
    // program, since no test can run without the shipped data.
    static const ShippedLanguages instance = [] {
        const codec::Result<ShippedLanguages> loaded = ShippedLanguages::load();
        if (!loaded)
            qFatal("the shipped languages do not load: %s", qUtf8Printable(loaded.error()));
        return loaded.value();
    }();
    return instance;
}

const ShippedItem* findItem(const QString& itemCode)
{
    // This is a linear search for the first item with exactly this code; it returns nullptr when
    // none exists. The pointer refers into the static instance, so it stays valid for the rest of
    // the process.
    for (const ShippedItem& item : shipped().items()) {
        if (item.itemCode == itemCode)
            return &item;
    }
    return nullptr;
}

int count(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    // The query must run and yield a row; otherwise the program stops. The first column of that
    // first row is returned as an int.
    if (!app::Database::exec(query, sql, values) || !query.next())
        qFatal("%s failed", qUtf8Printable(sql));
    return query.value(0).toInt();
}

} // namespace

/// The shipped languages: the text files compiled into the program, and how a new or an
/// existing Language.db receives them.
class TestShippedLanguages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void tsvParsing_data();
    void tsvParsing();
    void tsvErrors_data();
    void tsvErrors();

    void twoLanguagesEnabledWithDecimals();
    void everyKeyInBothLanguages();
    void samePlaceholdersInSameOrder();
    void formRowsHaveEveryLanguage();
    void chineseTextsAreChinese();
    void pluGridRows();
    void settingsGridRows_data();
    void settingsGridRows();

    void newHomeFollowsLocale_data();
    void newHomeFollowsLocale();
    void applyIsIdempotent();
    void changedDataAddsOnlyMissingRows();
    void updateReplacesOnlyTextsShippedBefore_data();
    void updateReplacesOnlyTextsShippedBefore();
    void supersededTextsDifferFromTheShippedOnes();
    void missingLanguageColumnIsAdded();
    void dataModuleFillsNewHome();

private:
    static ShippedLanguages loaded();
};

void TestShippedLanguages::cleanup()
{
    UiText::resetToDefaults();
    // dataModuleFillsNewHome sets a Chinese default locale, so each test puts back the system
    // locale.
    QLocale::setDefault(QLocale::system());
}

void TestShippedLanguages::tsvParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("records");

    QTest::newRow("plain") << u"a\tb\nx\ty\n"_s << QStringList{u"a"_s, u"b"_s}
                           << QList<QStringList>{{u"x"_s, u"y"_s}};
    QTest::newRow("comments and blank lines")
        << u"# c\n\na\tb\n# d\nx\ty\n\n"_s << QStringList{u"a"_s, u"b"_s}
        << QList<QStringList>{{u"x"_s, u"y"_s}};
    QTest::newRow("CRLF lines") << u"a\tb\r\nx\ty\r\n"_s << QStringList{u"a"_s, u"b"_s}
                                << QList<QStringList>{{u"x"_s, u"y"_s}};
    QTest::newRow("escapes") << u"a\tb\nk\tone\\r\\ntwo\\tthree\\\\four\n"_s << QStringList{u"a"_s, u"b"_s}
                             << QList<QStringList>{{u"k"_s, u"one\r\ntwo\tthree\\four"_s}};
    QTest::newRow("missing fields at the end are empty")
        << u"a\tb\tc\nx\n"_s << QStringList{u"a"_s, u"b"_s, u"c"_s}
        << QList<QStringList>{{u"x"_s, u""_s, u""_s}};
    QTest::newRow("blanks kept") << u"a\tb\nk\t text \n"_s << QStringList{u"a"_s, u"b"_s}
                                 << QList<QStringList>{{u"k"_s, u" text "_s}};
}

void TestShippedLanguages::tsvParsing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, records);
    const codec::Result<lang::TsvTable> table = lang::TsvTable::parse(text, u"test.tsv"_s);
    QVERIFY2(table.ok(), qPrintable(table.error()));
    QCOMPARE(table.value().header, header);
    QCOMPARE(table.value().records, records);
}

void TestShippedLanguages::tsvErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no header") << u"# only a comment\n"_s << u"test.tsv: no header line"_s;
    QTest::newRow("unknown escape") << u"a\tb\nk\tbad\\x\n"_s << u"test.tsv:2: unknown escape"_s;
    // A backslash at the very end of a field counts as an unknown escape.
    QTest::newRow("backslash at the end") << u"a\tb\nk\tbad\\\n"_s << u"test.tsv:2: unknown escape"_s;
    QTest::newRow("too many fields") << u"a\tb\n\nk\tv\textra\n"_s << u"test.tsv:3: 3 fields"_s;
}

void TestShippedLanguages::tsvErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const auto parsed = lang::TsvTable::parse(text, u"test.tsv"_s);
    QVERIFY(!parsed);
    QVERIFY2(parsed.error().startsWith(message), qPrintable(parsed.error()));
}

// Exactly two languages are shipped. Both are enabled, use decimals and read left to right, and
// none is default, because apply chooses the default from the locale.
void TestShippedLanguages::twoLanguagesEnabledWithDecimals()
{
    const QList<lang::LanguageEntry>& languages = shipped().languages();
    QCOMPARE(languages.size(), 2);
    QCOMPARE(languages[0].code, u"001"_s);
    QCOMPARE(languages[0].title, u"简体中文"_s);
    QCOMPARE(languages[1].code, u"002"_s);
    QCOMPARE(languages[1].title, u"English"_s);
    for (const lang::LanguageEntry& language : languages) {
        QVERIFY(language.isEnable);
        QVERIFY(language.isDotHave);
        QVERIFY(!language.rightToLeft);
        QVERIFY(!language.isDefault);
    }
    // The checksum is stored in the database by apply, and the tests below change it to force an
    // update.
    QVERIFY(!shipped().checksum().isEmpty());
}

void TestShippedLanguages::everyKeyInBothLanguages()
{
    const QStringList keys = UiText::keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The interface texts come first, in load order.
        const ShippedItem& item = shipped().items().at(i);
        QCOMPARE(item.itemCode, u"Const."_s + keys[i]);
        // Simplified Chinese is the built-in default, or the Chinese text of an English one.
        if (item.texts.value(u"001"_s) != UiText::defaultText(keys[i]))
            QVERIFY2(testsupport::isUntranslated(UiText::defaultText(keys[i])), qPrintable(keys[i]));
        QVERIFY2(!item.texts.value(u"002"_s).isEmpty(), qPrintable(keys[i]));
    }
    QCOMPARE(findItem(u"Const.STR_SYSTEM_MSG"_s)->texts.value(u"001"_s), u"系统提示"_s);
    QCOMPARE(UiText::defaultText(u"STR_ERASE_OK"), u"Data Erase Success!"_s);
    QCOMPARE(findItem(u"Const.STR_ERASE_OK"_s)->texts.value(u"001"_s), u"数据清除成功！"_s);
    QCOMPARE(findItem(u"Const.STR_SYSTEM_MSG"_s)->texts.value(u"002"_s), u"System Message"_s);
    QCOMPARE(findItem(u"Const.STR_SYSTEM_ERR"_s)->texts.value(u"002"_s), u"System Error!"_s);
}

void TestShippedLanguages::samePlaceholdersInSameOrder()
{
    int withPlaceholders = 0;
    for (const QString& key : UiText::keys()) {
        const ShippedItem* item = findItem(u"Const."_s + key);
        QVERIFY(item);
        // Both lists include %% tokens. They must match in order, so the same arguments fill both
        // languages correctly.
        const QStringList chinese = placeholders(item->texts.value(u"001"_s));
        const QStringList english = placeholders(item->texts.value(u"002"_s));
        QVERIFY2(chinese == english,
                 qPrintable(key + u": "_s + chinese.join(u' ') + u" / "_s + english.join(u' ')));
        if (!chinese.isEmpty())
            ++withPlaceholders;
    }
    // At least twelve keys must have placeholders, so the comparison is not passing on texts
    // without any.
    QVERIFY(withPlaceholders >= 12);
    // The texts that the program joins to others keep their separating blanks.
    QVERIFY(findItem(u"Const.STR_UPLOADING"_s)->texts.value(u"002"_s).endsWith(u' '));
    QCOMPARE(findItem(u"Const.STR_SORT_ERR1"_s)->texts.value(u"002"_s).back(), u'\r');
    QCOMPARE(findItem(u"Const.STR_SORT_ERR2"_s)->texts.value(u"002"_s).front(), u'\r');
    QVERIFY(findItem(u"Const.STR_DEVICE_CONNECT_FAIL"_s)->texts.value(u"002"_s).contains(u"\r\n"_s));
}

void TestShippedLanguages::formRowsHaveEveryLanguage()
{
    const QSet<QString> grids{u"FrmMain.DGPluData."_s, u"FrmClerk.DGClerkData."_s, u"FrmDept.DGDeptData."_s,
                              u"FrmSettingDefault.DGDeptData."_s, u"setcom_Form.RzDBGrid1."_s};
    // A window's caption (P), a group box's title (P.C), a control's caption, hint or list
    // item (P.C.Caption, P.C.Hint, P.C.Item<i>), or a grid column (P.G.F).
    static const QRegularExpression controlRow(u"^\\w+(\\.\\w+(\\.(Caption|Hint|Item\\d+))?)?$"_s);
    int windowRows = 0;
    for (const ShippedItem& item : shipped().items()) {
        if (item.itemCode.startsWith(u"Const."_s))
            continue;
        ++windowRows;
        QVERIFY2(!item.texts.value(u"001"_s).isEmpty(), qPrintable(item.itemCode));
        QVERIFY2(!item.texts.value(u"002"_s).isEmpty(), qPrintable(item.itemCode));
        // Every window row carries all five values, even where they are empty.
        QCOMPARE(item.values.size(), 5);
        const bool gridRow = std::any_of(grids.cbegin(), grids.cend(),
                                         [&](const QString& g) { return item.itemCode.startsWith(g); });
        QVERIFY2(gridRow || controlRow.match(item.itemCode).hasMatch(), qPrintable(item.itemCode));
    }
    // More than fifty window rows are required, so the loop does not pass on an almost empty list.
    QVERIFY(windowRows > 50);
    QCOMPARE(findItem(u"FrmMain"_s)->texts.value(u"001"_s), u"收银秤管理软件"_s);
    QCOMPARE(findItem(u"FrmMain.mnuLanguage.Caption"_s)->texts.value(u"001"_s), u"语言(&L)"_s);
    QCOMPARE(findItem(u"FrmMain.NClearAct.Caption"_s)->texts.value(u"001"_s), u"清除所选内容"_s);
    QCOMPARE(findItem(u"FrmMain.NClearAct.Caption"_s)->texts.value(u"002"_s), u"Clear &Selection"_s);
}

void TestShippedLanguages::chineseTextsAreChinese()
{
    QStringList english;
    for (const ShippedItem& item : shipped().items()) {
        // Every item whose Chinese text still reads as untranslated is collected, so the failure
        // message lists all of them at once.
        if (testsupport::isUntranslated(item.texts.value(u"001"_s)))
            english.append(item.itemCode + u": "_s + item.texts.value(u"001"_s));
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

void TestShippedLanguages::pluGridRows()
{
    QMap<int, const ShippedItem*> byCode;
    QSet<QString> positions;
    for (const ShippedItem& item : shipped().items()) {
        if (!item.itemCode.startsWith(u"FrmMain.DGPluData."_s))
            continue;
        bool ok = false;
        // For these rows, values[0] is Value1, the column code. It must be an integer and unique.
        const int code = item.values[0].toInt(&ok);
        QVERIFY2(ok && !byCode.contains(code), qPrintable(item.itemCode));
        byCode.insert(code, &item);
        // values[1] is Value2, the display position: exactly two digits and unique, so sorting it
        // as text gives the numeric order.
        QVERIFY2(QRegularExpression(u"^[0-9]{2}$"_s).match(item.values[1]).hasMatch(),
                 qPrintable(item.itemCode));
        QVERIFY2(!positions.contains(item.values[1]), qPrintable(item.itemCode));
        positions.insert(item.values[1]);
    }
    // The codes must run 1 to 14 without gaps. Codes up to 11 have Value3 "1" (visible), and codes
    // 12 to 14 have "0".
    QCOMPARE(byCode.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        QCOMPARE(it.value()->values[2], it.key() <= 11 ? u"1"_s : u"0"_s);
    // The shipped Chinese captions of the grid equal the UiText PluTitle defaults. Code 1 pairs
    // with PluTitle0 and code 6 with PluTitle10, so code and title number do not line up.
    QCOMPARE(byCode[1]->texts.value(u"001"_s), UiText::defaultText(u"PluTitle0"));
    QCOMPARE(byCode[2]->texts.value(u"001"_s), UiText::defaultText(u"PluTitle1"));
    QCOMPARE(byCode[4]->texts.value(u"002"_s), u"Unit Price"_s);
    QCOMPARE(byCode[6]->texts.value(u"001"_s), UiText::defaultText(u"PluTitle10"));

    // Through the database: eleven visible columns in the default order.
    LangTestDb db;
    const auto applied = shipped().apply(db.db(), QLocale::c());
    QVERIFY2(applied.ok(), qPrintable(applied.error()));
    lang::LanguageDb lookups(db.connection());
    QList<int> order;
    for (const lang::LangRow& row : lookups.visibleGridColumns(u"FrmMain.DGPluData", u"002"))
        order.append(row.value(1).toInt());
    // Eleven visible columns come back sorted by position. Code 6 comes after 10, so the shipped
    // positions do not follow the codes.
    QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 6, 11}));
}

// Value1 holds the type number, and these are the numbers each grid lists in table order.
void TestShippedLanguages::settingsGridRows_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QList<int>>("types");
    QTest::newRow("clerks") << u"FrmClerk.DGClerkData"_s << QList<int>{1, 2, 3, 4};
    QTest::newRow("departments") << u"FrmDept.DGDeptData"_s << QList<int>{1, 2};
    QTest::newRow("default values") << u"FrmSettingDefault.DGDeptData"_s << QList<int>{1, 2};
}

void TestShippedLanguages::settingsGridRows()
{
    QFETCH(QString, grid);
    QFETCH(QList<int>, types);
    LangTestDb db;
    const auto applied = shipped().apply(db.db(), QLocale::c());
    QVERIFY2(applied.ok(), qPrintable(applied.error()));
    lang::LanguageDb lookups(db.connection());
    for (const QString& language : {u"001"_s, u"002"_s}) {
        // The added dot limits the prefix to that grid's own rows. Both settings forms have a grid
        // named DGDeptData and are kept apart by their form part.
        const QList<lang::LangRow> rows = lookups.rowsStartingWith(grid + u'.', language);
        QList<int> found;
        for (const lang::LangRow& row : rows) {
            found.append(row.value(1).toInt());
            QVERIFY(!row.text.isEmpty());
        }
        QCOMPARE(found, types);
    }
}

// Any Chinese locale, simplified or traditional, gives 001. Every other locale, including the C
// locale, gives 002.
void TestShippedLanguages::newHomeFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("simplified Chinese") << QLocale(QLocale::Chinese, QLocale::China) << u"001"_s;
    QTest::newRow("traditional Chinese") << QLocale(QLocale::Chinese, QLocale::Taiwan) << u"001"_s;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << u"002"_s;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"002"_s;
    QTest::newRow("C") << QLocale::c() << u"002"_s;
}

void TestShippedLanguages::newHomeFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, code);
    QCOMPARE(ShippedLanguages::defaultCodeFor(locale), code);
    LangTestDb db;
    const auto applied = shipped().apply(db.db(), locale);
    QVERIFY2(applied.ok(), qPrintable(applied.error()));
    // On a new database, apply writes both menu rows, and only the code chosen for the locale has
    // IsDefault 1.
    const QMap<QString, int> defaults = db.defaults();
    QCOMPARE(defaults.size(), 2);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        QCOMPARE(it.value(), it.key() == code ? 1 : 0);

    // Language picks that row as the default and loads the matching texts, so the locale choice
    // reaches the interface.
    lang::Language language(db.connection());
    QVERIFY(language.init());
    QCOMPARE(language.code(), code);
    QVERIFY(language.readConstString());
    QCOMPARE(UiText::text(lang::key::STR_SYSTEM_MSG), code == u"001"_s ? u"系统提示"_s : u"System Message"_s);
}

void TestShippedLanguages::applyIsIdempotent()
{
    LangTestDb db;
    const auto applied = shipped().apply(db.db(), QLocale::c());
    QVERIFY2(applied.ok(), qPrintable(applied.error()));
    const int rows = count(db.db(), uR"(SELECT COUNT(*) FROM "languageItem")"_s);
    QCOMPARE(rows, int(shipped().items().size()));
    // The second apply passes a Chinese locale. Neither the row count nor the default changes, and
    // the checksum table still holds a single row.
    QVERIFY(shipped().apply(db.db(), QLocale(QLocale::Chinese)));
    QCOMPARE(count(db.db(), uR"(SELECT COUNT(*) FROM "languageItem")"_s), rows);
    // Not a new home any more: the locale no longer decides.
    QCOMPARE(db.defaults().value(u"002"_s), 1);
    QCOMPARE(count(db.db(), uR"(SELECT COUNT(*) FROM "ScaleDeskLanguageData")"_s), 1);
}

void TestShippedLanguages::changedDataAddsOnlyMissingRows()
{
    LangTestDb db;
    QVERIFY(shipped().apply(db.db(), QLocale::c()));
    // A maintainer's edits: a changed text, a deleted row, a row of their own, another default.
    db.exec(uR"(UPDATE "languageItem" SET "002" = ? WHERE "ItemCode" = ?)"_s,
            {u"Notice"_s, u"Const.STR_SYSTEM_MSG"_s});
    db.exec(uR"(DELETE FROM "languageItem" WHERE "ItemCode" = ?)"_s, {u"FrmMain.F1.Caption"_s});
    db.exec(uR"(DELETE FROM "languageMenu" WHERE "Code" = ?)"_s, {u"001"_s});
    db.addItem(u"FrmOwn.Label1.Caption"_s, u"自己"_s, u"Own"_s);
    // Unchanged shipped data: nothing happens.
    QVERIFY(shipped().apply(db.db(), QLocale::c()));
    // The checksum still matches, so apply does not bring back the deleted row.
    QCOMPARE(count(db.db(), uR"(SELECT COUNT(*) FROM "languageItem" WHERE "ItemCode" = ?)"_s,
                   {u"FrmMain.F1.Caption"_s}),
             0);

    // A newer program ships other data: only what is missing comes in.
    db.exec(uR"(UPDATE "ScaleDeskLanguageData" SET "Checksum" = ?)"_s, {u"older"_s});
    // The checksum now differs, so apply fills in what is missing. The deleted row and the deleted
    // 001 menu row return, while the edited 002 text and the maintainer's own row stay. The
    // Chinese locale does not move the default, because the home is not new.
    const auto applied = shipped().apply(db.db(), QLocale(QLocale::Chinese));
    QVERIFY2(applied.ok(), qPrintable(applied.error()));
    lang::LanguageDb lookups(db.connection());
    QCOMPARE(lookups.readLangItem(u"Const.STR_SYSTEM_MSG", u"002", {}), u"Notice"_s);
    QCOMPARE(lookups.readLangItem(u"FrmMain.F1.Caption", u"002", {}), u"&File"_s);
    QCOMPARE(lookups.readLangItem(u"FrmOwn.Label1.Caption", u"002", {}), u"Own"_s);
    // The edited row is not added a second time.
    QCOMPARE(count(db.db(), uR"(SELECT COUNT(*) FROM "languageItem" WHERE "ItemCode" = ?)"_s,
                   {u"Const.STR_SYSTEM_MSG"_s}),
             1);
    QCOMPARE(db.defaults(), (QMap<QString, int>{{u"001"_s, 0}, {u"002"_s, 1}}));
    // The comparison yields 1 only when the stored checksum equals the shipped one, so apply must
    // store the new checksum. The shipped checksum is turned into text with fromLatin1 before it
    // is compared.
    QCOMPARE(count(db.db(), uR"(SELECT "Checksum" = ? FROM "ScaleDeskLanguageData")"_s,
                   {QString::fromLatin1(shipped().checksum())}),
             1);
}

// Each row puts one cell into a state an older home could be in and expects what apply leaves
// there. A text shipped before is replaced with the current one, as is a NULL or empty help file.
// A text the user edited or chose stays, and a cell the user emptied stays empty.
void TestShippedLanguages::updateReplacesOnlyTextsShippedBefore_data()
{
    QTest::addColumn<bool>("menu"); // languageMenu, else languageItem
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("before"); // a null QVariant: NULL
    QTest::addColumn<QString>("after");
    // A QVariant of type QString with no value binds as SQL NULL.
    const QVariant null(QMetaType(QMetaType::QString));
    QTest::newRow("English caption shipped before")
        << false << u"FrmMain.F1.Caption"_s << u"001"_s << QVariant(u"&File"_s) << u"文件(&F)"_s;
    QTest::newRow("hidden label shipped before")
        << false << u"FrmMain.lblFileNameCheck.Caption"_s << u"001"_s
        << QVariant(u"The Image File Is Exist,Do you replace it?"_s) << u"已有同名的图片文件，是否替换？"_s;
    QTest::newRow("English default shipped before")
        << false << u"Const.STR_ERASE_OK"_s << u"001"_s << QVariant(u"Data Erase Success!"_s)
        << u"数据清除成功！"_s;
    QTest::newRow("caption the user edited")
        << false << u"FrmMain.N9.Caption"_s << u"001"_s << QVariant(u"编辑菜单"_s) << u"编辑菜单"_s;
    QTest::newRow("caption the user emptied")
        << false << u"FrmMain.N9.Caption"_s << u"001"_s << null << QString();
    QTest::newRow("English caption the user edited")
        << false << u"FrmMain.F1.Caption"_s << u"002"_s << QVariant(u"Fi&les"_s) << u"Fi&les"_s;
    QTest::newRow("no help file") << true << u"001"_s << u"HelpFile"_s << null << u"help/scaledesk-zh.html"_s;
    QTest::newRow("empty help file") << true << u"002"_s << u"HelpFile"_s << QVariant(QString(u""_s))
                                     << u"help/scaledesk-en.html"_s;
    QTest::newRow("help file the user chose")
        << true << u"002"_s << u"HelpFile"_s << QVariant(u"shop-guide.html"_s) << u"shop-guide.html"_s;
}

void TestShippedLanguages::updateReplacesOnlyTextsShippedBefore()
{
    QFETCH(bool, menu);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QVariant, before);
    QFETCH(QString, after);
    LangTestDb db;
    QVERIFY(shipped().apply(db.db(), QLocale::c()));
    // A home made by an older ScaleDesk: its cell as that one left it (or as the user edited it).
    const QString update = menu ? uR"(UPDATE "languageMenu" SET "%1" = ? WHERE "Code" = ?)"_s
                                : uR"(UPDATE "languageItem" SET "%1" = ? WHERE "ItemCode" = ?)"_s;
    // The column name goes into the statement through arg, while the new value and the key are
    // bound.
    db.exec(update.arg(column), {before, key});
    // A checksum that differs from the shipped one makes the next apply treat the home as one from
    // an older program.
    db.exec(uR"(UPDATE "ScaleDeskLanguageData" SET "Checksum" = ?)"_s, {u"older"_s});

    const auto applied = shipped().apply(db.db(), QLocale::c());
    QVERIFY2(applied.ok(), qPrintable(applied.error()));
    QSqlQuery query(db.db());
    const QString select = menu ? uR"(SELECT "%1" FROM "languageMenu" WHERE "Code" = ?)"_s
                                : uR"(SELECT "%1" FROM "languageItem" WHERE "ItemCode" = ?)"_s;
    QVERIFY(app::Database::exec(query, select.arg(column), {key}));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), after);
    // The key must match exactly one row.
    QVERIFY(!query.next());
    // The other language's cell of the row is left alone.
    if (!menu) {
        // Only the cell under test may change; the other language's cell must still hold the
        // shipped text.
        const QString other = column == u"001"_s ? u"002"_s : u"001"_s;
        QVERIFY(app::Database::exec(query, select.arg(other), {key}));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), findItem(key)->texts.value(other));
    }
}

void TestShippedLanguages::supersededTextsDifferFromTheShippedOnes()
{
    // More than fifty superseded texts are required, so the loop checks a real list.
    QVERIFY(shipped().superseded().size() > 50);
    for (const lang::SupersededText& old : shipped().superseded()) {
        if (old.table == lang::SupersededText::Table::LanguageItem) {
            const ShippedItem* item = findItem(old.key);
            QVERIFY2(item, qPrintable(old.key));
            // Each old languageItem text must name a shipped row and differ from that row's
            // current text in the same column. Superseded languageMenu entries are not checked
            // here.
            QVERIFY2(item->texts.value(old.column) != old.text, qPrintable(old.key));
        }
    }
}

void TestShippedLanguages::missingLanguageColumnIsAdded()
{
    // A language database made elsewhere, with only the column 001.
    QTemporaryDir dir;
    app::DatabaseLocation location;
    location.filePath = dir.filePath(u"Language.db"_s);
    const QString connection = u"test.old"_s;
    QVERIFY(app::Database::open(connection, location).ok());
    {
        QSqlDatabase db = app::Database::connection(connection);
        QSqlQuery query(db);
        // The tables are built by hand with only the 001 language column, and one 001 menu row is
        // marked default.
        QVERIFY(
            query.exec(uR"(CREATE TABLE "languageMenu" ("Code" VARCHAR(3) NOT NULL PRIMARY KEY, "Title" TEXT,
            "IsEnable" INTEGER NOT NULL DEFAULT 0, "IsDefault" INTEGER NOT NULL DEFAULT 0,
            "IsDotHave" INTEGER NOT NULL DEFAULT 0, "RightToLeft" INTEGER NOT NULL DEFAULT 0, "HelpFile" TEXT))"_s));
        QVERIFY(query.exec(uR"(CREATE TABLE "languageItem" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT,
            "ItemCode" TEXT NOT NULL, "001" TEXT, "Value1" TEXT, "Value2" TEXT, "Value3" TEXT, "Value4" TEXT,
            "Value5" TEXT))"_s));
        QVERIFY(query.exec(uR"(CREATE TABLE "ScaleDeskLanguageData" ("Checksum" TEXT NOT NULL))"_s));
        QVERIFY(app::Database::exec(query,
                                    uR"(INSERT INTO "languageMenu" ("Code", "Title", "IsEnable", "IsDefault")
                                              VALUES (?, ?, ?, ?))"_s,
                                    {u"001"_s, u"中文"_s, 1, 1}));
        // apply must add the 002 column and fill it. The 001 menu row keeps its own title and its
        // default flag, and the 002 row is appended with IsDefault 0.
        const auto applied = shipped().apply(db, QLocale::c());
        QVERIFY2(applied.ok(), qPrintable(applied.error()));
        lang::LanguageDb lookups(connection);
        QVERIFY(lookups.hasLanguage(u"002"));
        QCOMPARE(lookups.readLangItem(u"Const.STR_SYSTEM_ERR", u"002", {}), u"System Error!"_s);
        QCOMPARE(lookups.readLangItem(u"Const.STR_SYSTEM_ERR", u"001", {}), u"系统错误！"_s);
        QVERIFY(query.exec(uR"(SELECT "Code", "Title", "IsDefault" FROM "languageMenu" ORDER BY rowid)"_s));
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toString(), u"中文"_s);
        QCOMPARE(query.value(2).toInt(), 1);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), u"002"_s);
        QCOMPARE(query.value(2).toInt(), 0);
        // lookups is reset inside the block, and db and query go out of scope with it, all before
        // the connection is closed below.
        lookups.reset();
    }
    app::Database::close(connection);
}

void TestShippedLanguages::dataModuleFillsNewHome()
{
    // The locale is set before the home is created, so a new home starts in Chinese. cleanup puts
    // back the system locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    testsupport::TestHome home;
    app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"fill"_s);
    // open fills the new language database with every shipped item: the total count equals the
    // shipped count, and the Const rows equal the number of UiText keys.
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    QVERIFY(dm.language().init());
    QCOMPARE(dm.language().code(), u"001"_s);
    QCOMPARE(dm.language().menuEntries().size(), 2);
    QCOMPARE(dm.language().readLangItem(u"FrmMain.DGPluData.BARCODE", {}), u"商品条码"_s);
    const QSqlDatabase db = app::Database::connection(dm.languageConnection());
    QCOMPARE(count(db, uR"(SELECT COUNT(*) FROM "languageItem")"_s), int(shipped().items().size()));
    // In the LIKE pattern, % stands for any text after the "Const." prefix.
    QCOMPARE(count(db, uR"(SELECT COUNT(*) FROM "languageItem" WHERE "ItemCode" LIKE ?)"_s, {u"Const.%"_s}),
             int(UiText::keys().size()));
}

QTEST_GUILESS_MAIN(TestShippedLanguages)
#include "tst_shippedlanguages.moc"
