/*
 * Checks how AppHome::resolve picks the home folder and how DmMain opens what it finds there.
 * resolve takes, in order, the folder given as an option, then SCALEDESK_HOME, then a portable
 * folder but only when it holds iap.ini, and otherwise the per-user application data location,
 * which it seeds with iap.ini on first start only. DmMain then opens scales.db and Language.db in
 * that home, or the datafile the home names, and reports the file it cannot open. initTestCase
 * must run first, so that QStandardPaths points at its test locations and no SCALEDESK_HOME from
 * the caller's environment decides the home.
 */
#include "TestHome.h"
#include "app/AppHome.h"
#include "app/DmMain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using app::AppHome;

/// Finding the home folder and opening it through the data module.
class TestAppHome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choosesHomeInOrder();
    void seedsUserFolderOnlyOnFirstStart();
    void dataModuleOpensBothDatabases();
    void datafileWithFolderIsUsedAsIs();
    void unopenableDatabaseIsReported();

private:
    QTemporaryDir m_dir;
};

void TestAppHome::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("SCALEDESK_HOME");
}

void TestAppHome::choosesHomeInOrder()
{
    const QString portable = m_dir.filePath(u"portable"_s);
    QVERIFY(QDir().mkpath(portable));
    QFile ini(portable + u"/iap.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.close();

    // The option wins even though the portable folder has iap.ini.
    QCOMPARE(AppHome::resolve(u"/opt/shop"_s, portable).path(), u"/opt/shop"_s);
    QCOMPARE(AppHome::resolve(u"/opt/shop"_s, portable).source(), AppHome::Source::Option);

    // The environment beats the portable folder. It is unset again right after, so the later steps
    // and tests do not see it.
    qputenv("SCALEDESK_HOME", "/srv/scales");
    QCOMPARE(AppHome::resolve({}, portable).path(), u"/srv/scales"_s);
    QCOMPARE(AppHome::resolve({}, portable).source(), AppHome::Source::Environment);
    qunsetenv("SCALEDESK_HOME");

    QCOMPARE(AppHome::resolve({}, portable).path(), portable);
    QCOMPARE(AppHome::resolve({}, portable).source(), AppHome::Source::Portable);

    // A folder without iap.ini is not taken as portable, which leaves the user data location.
    const AppHome user = AppHome::resolve({}, m_dir.filePath(u"no-ini-here"_s));
    QCOMPARE(user.source(), AppHome::Source::UserData);
    QCOMPARE(user.path(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void TestAppHome::seedsUserFolderOnlyOnFirstStart()
{
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Removing the folder makes the next resolve a first start.
    QDir(userData).removeRecursively();

    const AppHome first = AppHome::resolve({}, {});
    QVERIFY(first.hasConfigFile());

    // The user's own edits survive; a lost iap.ini is reported at the next start, not replaced.
    QVERIFY(QFile::remove(first.iniPath()));
    const AppHome second = AppHome::resolve({}, {});
    QVERIFY(!second.hasConfigFile());
    // Cleared again so that the next run also begins with a first start.
    QDir(userData).removeRecursively();
}

void TestAppHome::dataModuleOpensBothDatabases()
{
    testsupport::TestHome home;
    app::DmMain dm(AppHome(home.path(), AppHome::Source::Option), u"test.dm"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    QVERIFY(QFile::exists(home.filePath(u"scales.db"_s)));
    QVERIFY(QFile::exists(home.filePath(u"Language.db"_s)));
    // curDbFile reports the path with native separators, so the expected path is converted the
    // same way.
    QCOMPARE(dm.curDbFile(), QDir::toNativeSeparators(home.filePath(u"scales.db"_s)));
    QCOMPARE(dm.flags().codepage, u"GBK"_s);
    QVERIFY(dm.config().WriteConfigInt(u"COMMUNICATION", u"SCALENO", 4));
    // The value written must be read back, not the default 1.
    QCOMPARE(dm.config().ReadConfigInt(u"COMMUNICATION", u"SCALENO", 1), 4);
}

void TestAppHome::datafileWithFolderIsUsedAsIs()
{
    const QString elsewhere = m_dir.filePath(u"shared/shop.db"_s);
    testsupport::TestHome home(elsewhere);
    app::DmMain dm(AppHome(home.path(), AppHome::Source::Option), u"test.dm2"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    QVERIFY(QFile::exists(elsewhere));
    // A datafile path that includes a folder is used as given, so no scales.db appears in the
    // home.
    QVERIFY(!QFile::exists(home.filePath(u"scales.db"_s)));
}

void TestAppHome::unopenableDatabaseIsReported()
{
    // The datafile names a folder: SQLite cannot open it, and the module says which file.
    const QString folder = m_dir.filePath(u"a-folder.db"_s);
    QVERIFY(QDir().mkpath(folder));
    testsupport::TestHome home(folder);
    app::DmMain dm(AppHome(home.path(), AppHome::Source::Option), u"test.dm3"_s);
    QVERIFY(!dm.open());
    QVERIFY2(dm.errorString().contains(u"a-folder.db"_s), qPrintable(dm.errorString()));
}

QTEST_GUILESS_MAIN(TestAppHome)
#include "tst_apphome.moc"
