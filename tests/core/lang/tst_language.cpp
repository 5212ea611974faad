// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangTestDb.h"
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using lang::Language;

/// The current language: the menu's data, switching, the flags and the choice kept over
/// restarts.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets its own temporary language database, so rows added by one test never
    // reach another; cleanup destroys it before the next init builds one under the same default
    // connection name.
    void init() { m_db = std::make_unique<LangTestDb>(); }
    void cleanup()
    {
        // The database goes first, which closes its connection. UiText is then reset because its
        // texts are read through static functions, so texts loaded by readConstString in one test
        // would otherwise still be there in the next.
        m_db.reset();
        lang::UiText::resetToDefaults();
    }

    void menuItemNames_data();
    void menuItemNames();
    void initWithoutDefault();
    void initTakesDefaultAndFlags_data();
    void initTakesDefaultAndFlags();
    void initLastDefaultWins();
    void initIgnoresDisabledLanguages();
    void initRefusesDefaultWithoutColumn();
    void switchPersistsAndReadsFlags();
    void switchAndBack();
    void switchToUnknownCodeChangesNothing();
    void switchToCodeWithoutMenuRow();
    void fourCharacterCodeIsCut();
    void choiceSurvivesRestart();

private:
    std::unique_ptr<LangTestDb> m_db;
};

// The code is the part after the "mnuLang" prefix, cut to its last three characters when longer.
// For example, "mnuLang1002" gives "002". A name of only two characters comes back unchanged.
void TestLanguage::menuItemNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("three characters") << u"mnuLang002"_s << u"002"_s;
    QTest::newRow("four characters cut to the last three") << u"mnuLang1002"_s << u"002"_s;
    QTest::newRow("letters") << u"mnuLangENG"_s << u"ENG"_s;
    QTest::newRow("short name") << u"ab"_s << u"ab"_s;
}

void TestLanguage::menuItemNames()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(Language::codeFromMenuItemName(name), code);
    // The reverse direction is checked with the same code in every row: the prefix is prepended to
    // "002" with nothing cut.
    QCOMPARE(Language::menuItemName(u"002"), u"mnuLang002"_s);
}

// No row is marked default. init still succeeds and falls back to code 001, although the only menu
// row is 002. The flags and help file are not taken from that row, and the enabled row is still
// listed in the menu.
void TestLanguage::initWithoutDefault()
{
    m_db->addLanguage(u"002"_s, u"English"_s, true, false, true, true, u"x.chm"_s);
    Language language(m_db->connection());
    const auto initialised = language.init();
    QVERIFY2(initialised.ok(), qPrintable(initialised.error()));
    QCOMPARE(language.code(), u"001"_s);
    QVERIFY(!language.isDotHave());
    QVERIFY(!language.rightToLeft());
    QCOMPARE(language.helpFile(), u""_s);
    QCOMPARE(language.menuEntries().size(), 1);
}

// Each row makes a different language the default through addTestLanguages. The expected flags and
// help file are the ones LangTestDb gives that code; 001 has no help file.
void TestLanguage::initTakesDefaultAndFlags_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QString>("help");
    QTest::newRow("001") << u"001"_s << true << false << u""_s;
    QTest::newRow("002") << u"002"_s << true << false << u"help-en.chm"_s;
    QTest::newRow("003 without decimals, right to left") << u"003"_s << false << true << u"help-rtl.chm"_s;
}

void TestLanguage::initTakesDefaultAndFlags()
{
    QFETCH(QString, code);
    QFETCH(bool, dot);
    QFETCH(bool, rtl);
    QFETCH(QString, help);
    m_db->addTestLanguages(code);
    Language language(m_db->connection());
    const auto initialised = language.init();
    QVERIFY2(initialised.ok(), qPrintable(initialised.error()));
    QCOMPARE(language.code(), code);
    QCOMPARE(language.isDotHave(), dot);
    QCOMPARE(language.rightToLeft(), rtl);
    QCOMPARE(language.helpFile(), help);

    // The entries keep the order in which the rows were inserted (001, 002, 003), and isDefault is
    // true only on the chosen code.
    const QList<lang::LanguageEntry>& entries = language.menuEntries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].code, u"001"_s);
    QCOMPARE(entries[1].title, u"English"_s);
    QCOMPARE(entries[2].code, u"003"_s);
    QVERIFY(!entries[2].isDotHave);
    QVERIFY(entries[2].rightToLeft);
    for (const lang::LanguageEntry& entry : entries)
        QCOMPARE(entry.isDefault, entry.code == code);
}

// Two rows are marked default, 003 first and then 001. The expected code 001 shows that the later
// row in table order wins, and the false rightToLeft shows that the flags come from that same row.
void TestLanguage::initLastDefaultWins()
{
    m_db->addLanguage(u"003"_s, u"Right To Left"_s, true, true, false, true);
    m_db->addLanguage(u"001"_s, u"简体中文"_s, true, true, true, false);
    m_db->addLanguage(u"002"_s, u"English"_s, true, false, true, false);
    Language language(m_db->connection());
    QVERIFY(language.init());
    QCOMPARE(language.code(), u"001"_s);
    QVERIFY(!language.rightToLeft());
    // Table order is the order the rows were added.
    QCOMPARE(language.menuEntries().first().code, u"003"_s);
}

// The 003 row is default but disabled, so init ignores it. It ends on 001, the same code as with
// no default, and lists only the enabled row.
void TestLanguage::initIgnoresDisabledLanguages()
{
    m_db->addLanguage(u"001"_s, u"简体中文"_s, true, false, true, false);
    m_db->addLanguage(u"003"_s, u"Right To Left"_s, false, true, false, true);
    Language language(m_db->connection());
    QVERIFY(language.init());
    QCOMPARE(language.code(), u"001"_s);
    QVERIFY(!language.rightToLeft());
    QCOMPARE(language.menuEntries().size(), 1);
}

// The 009 row is enabled and default, but languageItem has no "009" column. init fails with an
// error quoting "009", yet leaves the language at 001 with its flags off and no help file. Both
// rows still appear in the menu.
void TestLanguage::initRefusesDefaultWithoutColumn()
{
    m_db->addLanguage(u"001"_s, u"简体中文"_s, true, false, true, false);
    m_db->addLanguage(u"009"_s, u"Nine"_s, true, true, false, true, u"nine.chm"_s);
    Language language(m_db->connection());
    const auto initialised = language.init();
    QVERIFY(!initialised);
    QVERIFY2(initialised.error().contains(u"\"009\""_s), qPrintable(initialised.error()));
    QCOMPARE(language.code(), u"001"_s);
    QVERIFY(!language.rightToLeft());
    QCOMPARE(language.helpFile(), u""_s);
    QCOMPARE(language.menuEntries().size(), 2);
}

// switchTo writes the choice back. Afterwards only the 003 row has IsDefault 1, the in-memory
// entries agree, and the flags and help file come from the 003 row.
void TestLanguage::switchPersistsAndReadsFlags()
{
    m_db->addTestLanguages(u"002"_s);
    Language language(m_db->connection());
    QVERIFY(language.init());
    const auto switched = language.switchTo(u"003");
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    QCOMPARE(language.code(), u"003"_s);
    QVERIFY(!language.isDotHave());
    QVERIFY(language.rightToLeft());
    QCOMPARE(language.helpFile(), u"help-rtl.chm"_s);
    QCOMPARE(m_db->defaults(), (QMap<QString, int>{{u"001"_s, 0}, {u"002"_s, 0}, {u"003"_s, 1}}));
    for (const lang::LanguageEntry& entry : language.menuEntries())
        QCOMPARE(entry.isDefault, entry.code == u"003"_s);
}

// The item row holds a text in each of the three columns. Each readConstString after a switch must
// therefore load the column of the current code into UiText.
void TestLanguage::switchAndBack()
{
    m_db->addTestLanguages(u"001"_s);
    m_db->addItem(u"Const.STR_SYSTEM_MSG"_s, u"系统提示"_s, u"System Message"_s, u"رسالة"_s);
    Language language(m_db->connection());
    QVERIFY(language.init());
    QVERIFY(language.readConstString());
    QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"系统提示"_s);
    QVERIFY(language.switchTo(u"002"));
    QVERIFY(language.readConstString());
    QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"System Message"_s);
    // readLangItem on Language takes no language argument; it reads the column of the current
    // code, here 002.
    QCOMPARE(language.readLangItem(u"Const.STR_SYSTEM_MSG", {}), u"System Message"_s);
    QVERIFY(language.switchTo(u"001"));
    QVERIFY(language.readConstString());
    QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"系统提示"_s);
    QCOMPARE(language.code(), u"001"_s);
    QVERIFY(language.isDotHave());
    QCOMPARE(m_db->defaults().value(u"001"_s), 1);
    QCOMPARE(m_db->defaults().value(u"002"_s), 0);
}

// These codes cover: 009, which has a menu row but no column; a code with a quote in it; ItemCode,
// a real column of languageItem that is not a language; and the empty string. Each must be refused
// without touching the in-memory language or any IsDefault cell.
void TestLanguage::switchToUnknownCodeChangesNothing()
{
    m_db->addTestLanguages(u"003"_s);
    m_db->addLanguage(u"009"_s, u"No column"_s, true, false, true, false);
    Language language(m_db->connection());
    QVERIFY(language.init());
    for (const QString& code : {u"009"_s, u"x'y"_s, u"ItemCode"_s, u""_s}) {
        const auto switched = language.switchTo(code);
        QVERIFY(!switched);
        QVERIFY2(switched.error().contains(u"Unknown language code"_s), qPrintable(switched.error()));
        QCOMPARE(language.code(), u"003"_s);
        QVERIFY(language.rightToLeft());
        QCOMPARE(m_db->defaults().value(u"003"_s), 1);
        QCOMPARE(m_db->defaults().value(u"009"_s), 0);
    }
}

void TestLanguage::switchToCodeWithoutMenuRow()
{
    // This single row has every flag on and a help file. Their being off after the switch shows
    // that nothing is carried over from the previous language.
    m_db->addLanguage(u"001"_s, u"简体中文"_s, true, true, true, true, u"zh.chm"_s);
    Language language(m_db->connection());
    QVERIFY(language.init());
    // 003 has a column but no languageMenu row: the flags are off and no row stays default.
    QVERIFY(language.switchTo(u"003"));
    QCOMPARE(language.code(), u"003"_s);
    QVERIFY(!language.isDotHave());
    QVERIFY(!language.rightToLeft());
    QCOMPARE(language.helpFile(), u""_s);
    // The only row, 001, loses IsDefault, and no row takes its place.
    QCOMPARE(m_db->defaults(), (QMap<QString, int>{{u"001"_s, 0}}));

    // A second Language on the same database acts like a restart. It finds no default row and
    // falls back to 001, so a choice without a menu row does not survive.
    Language restarted(m_db->connection());
    QVERIFY(restarted.init());
    QCOMPARE(restarted.code(), u"001"_s);
}

void TestLanguage::fourCharacterCodeIsCut()
{
    m_db->addTestLanguages(u"001"_s);
    // This four-character menu code keeps all four characters in its menu item name. Parsing the
    // name back cuts it to 002, so the click switches to 002 and marks that row default.
    m_db->addLanguage(u"1002"_s, u"Long code"_s, true, false, false, true);
    Language language(m_db->connection());
    QVERIFY(language.init());
    const lang::LanguageEntry entry = language.menuEntries().last();
    QCOMPARE(entry.code, u"1002"_s);
    const QString itemName = Language::menuItemName(entry.code);
    QCOMPARE(itemName, u"mnuLang1002"_s);
    QVERIFY(language.switchTo(Language::codeFromMenuItemName(itemName)));
    QCOMPARE(language.code(), u"002"_s);
    // The flags are those of the row 002, not of the clicked row.
    QVERIFY(language.isDotHave());
    QVERIFY(!language.rightToLeft());
    QCOMPARE(m_db->defaults().value(u"002"_s), 1);
    QCOMPARE(m_db->defaults().value(u"1002"_s), 0);
}

void TestLanguage::choiceSurvivesRestart()
{
    // The three blocks open HomeDatabases on the same home directory, each under its own
    // connection name. Each block ends before the next opens, so each acts as a separate program
    // start.
    testsupport::TestHome home;
    {
        app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"first"_s);
        QVERIFY2(dm.open(), qPrintable(dm.errorString()));
        // init reads the menu rows that open placed in the new home's language database.
        QVERIFY(dm.language().init());
        // The test environment runs in the C locale: a new home starts in English.
        QCOMPARE(dm.language().code(), u"002"_s);
        const auto switched = dm.language().switchTo(u"001");
        QVERIFY2(switched.ok(), qPrintable(switched.error()));
    }
    {
        app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"second"_s);
        QVERIFY2(dm.open(), qPrintable(dm.errorString()));
        QVERIFY(dm.language().init());
        // The second start must find 001 as the first start saved it, together with its texts. It
        // then switches back, so the third start checks that a second change is kept too.
        QCOMPARE(dm.language().code(), u"001"_s);
        QVERIFY(dm.language().isDotHave());
        QVERIFY(dm.language().readConstString());
        QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"系统提示"_s);
        QVERIFY(dm.language().switchTo(u"002"));
    }
    {
        app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"third"_s);
        QVERIFY2(dm.open(), qPrintable(dm.errorString()));
        QVERIFY(dm.language().init());
        QCOMPARE(dm.language().code(), u"002"_s);
        QVERIFY(dm.language().readConstString());
        QCOMPARE(lang::UiText::text(lang::key::STR_SYSTEM_MSG), u"System Message"_s);
    }
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
