// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/StartupFlags.h"
#include "core/storage/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using app::IniFile;

// Runs IniFile through lookups, in-place edits, a save and reload on disk, and the StartupFlags
// read from a SYSTEM section.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeWindowsProfiles_data();
    void readsLikeWindowsProfiles();
    void writingKeepsEverythingElse();
    void savesAndLoadsAtomically();
    void startupFlags_data();
    void startupFlags();
};

// CRLF text mixing a comment, a value with spaces around it, a quoted value, a hex value, a line
// with no '=' and a blank line; the lookup rows and the rewrite check both read from it.
static const auto sample = u"; comment line\r\n"
                           "[System]\r\n"
                           "DataFile = shop.db \r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Hex=0x1F\r\n"
                           "garbage line without equals\r\n"
                           "\r\n"
                           "[PluData]\r\n"
                           "POS=$0C\r\n"_s;

// Each row looks up one section and key in sample; "<default>" marks the rows where nothing should
// be found and the fallback argument comes back.
void TestIniFile::readsLikeWindowsProfiles_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // "DataFile = shop.db " comes back as "shop.db", so spaces around the value are dropped, while
    // the quoted row below keeps the spaces inside the quotes.
    QTest::newRow("exact names") << u"System"_s << u"DataFile"_s << u"shop.db"_s;
    QTest::newRow("names ignore case") << u"SYSTEM"_s << u"datafile"_s << u"shop.db"_s;
    QTest::newRow("enclosing quotes come off") << u"system"_s << u"quoted"_s << u"  spaced  "_s;
    QTest::newRow("dollar text stays text") << u"PLUDATA"_s << u"pos"_s << u"$0C"_s;
    QTest::newRow("missing key gives default") << u"System"_s << u"nothing"_s << u"<default>"_s;
    QTest::newRow("missing section gives default") << u"Nothing"_s << u"POS"_s << u"<default>"_s;
    // DataFile exists only under System, so a lookup never crosses into another section.
    QTest::newRow("key of another section is not found") << u"PluData"_s << u"DataFile"_s << u"<default>"_s;
}

void TestIniFile::readsLikeWindowsProfiles()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    IniFile ini;
    ini.setContents(sample);
    QCOMPARE(ini.value(section, key, u"<default>"_s), expected);
}

// After four edits and a no-op remove, the whole text is compared: only the DataFile line is
// rewritten, losing the spaces around '=', and every other line, the garbage line and the CRLF
// endings included, comes back as it was.
void TestIniFile::writingKeepsEverythingElse()
{
    IniFile ini;
    ini.setContents(sample);
    ini.setValue(u"SYSTEM", u"datafile", u"other.db"_s); // changed in place, the name as the file has it
    ini.setValue(u"system", u"New", u"1"_s);             // appended to its section, before the blank line
    ini.setValue(u"Fresh", u"Key", u"v"_s);              // a new section at the end
    // Removing a key the section does not have leaves the text unchanged.
    ini.removeKey(u"PluData", u"missing");
    QCOMPARE(ini.contents(), u"; comment line\r\n"
                             "[System]\r\n"
                             "DataFile=other.db\r\n"
                             "Quoted=\"  spaced  \"\r\n"
                             "Hex=0x1F\r\n"
                             "garbage line without equals\r\n"
                             "New=1\r\n"
                             "\r\n"
                             "[PluData]\r\n"
                             "POS=$0C\r\n"
                             "[Fresh]\r\n"
                             "Key=v\r\n"_s);
    // Sections and keys keep file order and the file's own spelling; the line without '=' is not
    // counted as a key.
    QCOMPARE(ini.sections(), (QStringList{u"System"_s, u"PluData"_s, u"Fresh"_s}));
    QCOMPARE(ini.keys(u"system"), (QStringList{u"DataFile"_s, u"Quoted"_s, u"Hex"_s, u"New"_s}));
    // "0x1F" parses as hex, giving 31; "other.db" is no number, so the default -7 comes back.
    QCOMPARE(ini.intValue(u"System", u"Hex", 0), 31);
    QCOMPARE(ini.intValue(u"System", u"datafile", -7), -7);
}

void TestIniFile::savesAndLoadsAtomically()
{
    // The directory and the files made in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keys.ini"_s);
    IniFile missing(path);
    QVERIFY(missing.load()); // a missing file reads as empty
    QVERIFY(missing.sections().isEmpty());

    IniFile ini(path);
    ini.setValue(u"KEY0312", u"UpCaption", u"苹果"_s);
    QVERIFY(ini.save());
    IniFile again(path);
    QVERIFY(again.load());
    // The Chinese value survives the write and the reread, and the names still match without
    // regard to case.
    QCOMPARE(again.value(u"key0312", u"upcaption"), u"苹果"_s);

    const QString folder = dir.filePath(u"folder.ini"_s);
    // A directory at the file's path cannot be read as a file, so load fails and leaves a message
    // in errorString.
    QVERIFY(QDir().mkpath(folder));
    IniFile unreadable(folder);
    QVERIFY(!unreadable.load());
    QVERIFY(!unreadable.errorString().isEmpty());
}

void TestIniFile::startupFlags_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("hidden");

    // Each row gives the SYSTEM lines and the menu names expected hidden; with no keys only N58
    // and mnuDefault are hidden, so the other four flags show when their keys are absent.
    QTest::newRow("missing keys: LangEditor and HAVE_DEFAULT default to 0")
        << u""_s << QStringList{u"N58"_s, u"mnuDefault"_s};
    QTest::newRow("every flag 0")
        << u"LangEditor=0\nREPORT_FORMS_MENU=0\nRECEIPT_REPORT_MENU=0\nHAVE_DEFAULT=0\n"
           "PURCHASE_REPORT=0\nLanguageMenuHave=0\n"_s
        << QStringList{u"N58"_s, u"B1"_s, u"R1"_s, u"mnuDefault"_s, u"MenuPReport"_s, u"mnuLanguage"_s};
    // "2", "-1" and the non-number "x" all count as not 0, so nothing is hidden.
    QTest::newRow("any value but 0 shows")
        << u"LangEditor=2\nHAVE_DEFAULT=-1\nPURCHASE_REPORT=x\n"_s << QStringList{};
}

void TestIniFile::startupFlags()
{
    QFETCH(QString, system);
    QFETCH(QStringList, hidden);
    IniFile ini;
    // The header is in capitals and the lines end in LF only, unlike the CRLF sample above.
    ini.setContents(u"[SYSTEM]\n"_s + system);
    const app::StartupFlags flags = app::StartupFlags::read(ini);
    QCOMPARE(flags.hiddenMenus(), hidden);
    // No row sets a data file or code page, so these two values come from StartupFlags itself.
    QCOMPARE(flags.datafile, u"scales.db"_s);
    QCOMPARE(flags.codepage, u"GBK"_s);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
