// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/storage/AppHome.h"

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
    void findsInstalledDataBesideTheProgram();
    void installedProgramNeverReadsTheSourceTree();
    void seedsFromReadOnlyInstallation();
    void dataModuleOpensBothDatabases();
    void datafileWithFolderIsUsedAsIs();
    void unopenableDatabaseIsReported();

private:
    QTemporaryDir m_dir;
};

void TestAppHome::initTestCase()
{
    // Test mode points QStandardPaths writable locations at separate test folders, so the
    // user-data fallback and the folder removals below never touch the real user folder.
    QStandardPaths::setTestModeEnabled(true);
    // A home set in the environment would take priority over the portable and user-data choices,
    // so it is cleared before any test resolves a home.
    qunsetenv("SCALEDESK_HOME");
}

void TestAppHome::choosesHomeInOrder()
{
    // A folder counts as portable only when it holds an iap.ini. The empty file is enough, as the
    // missing-ini case at the end of this test shows.
    const QString portable = m_dir.filePath(u"portable"_s);
    QVERIFY(QDir().mkpath(portable));
    QFile ini(portable + u"/iap.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.close();

    // An explicit option comes first and wins even though the portable folder is valid.
    QCOMPARE(AppHome::resolve(u"/opt/shop"_s, portable).path(), u"/opt/shop"_s);
    QCOMPARE(AppHome::resolve(u"/opt/shop"_s, portable).source(), AppHome::Source::Option);

    // With no option, the environment variable is checked next and beats the portable folder.
    qputenv("SCALEDESK_HOME", "/srv/scales");
    QCOMPARE(AppHome::resolve({}, portable).path(), u"/srv/scales"_s);
    QCOMPARE(AppHome::resolve({}, portable).source(), AppHome::Source::Environment);
    // Unset again, or it would keep winning over the portable folder in the next checks.
    qunsetenv("SCALEDESK_HOME");

    QCOMPARE(AppHome::resolve({}, portable).path(), portable);
    QCOMPARE(AppHome::resolve({}, portable).source(), AppHome::Source::Portable);

    // A folder without iap.ini is not portable, so resolution falls through to Qt's
    // AppDataLocation.
    const AppHome user = AppHome::resolve({}, m_dir.filePath(u"no-ini-here"_s));
    QCOMPARE(user.source(), AppHome::Source::UserData);
    QCOMPARE(user.path(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void TestAppHome::seedsUserFolderOnlyOnFirstStart()
{
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Removing the user folder makes the next resolve a first start, which seeds it with an
    // iap.ini.
    QDir(userData).removeRecursively();

    // Empty option and portable arguments, with the environment unset, leave the user folder as
    // the only choice.
    const AppHome first = AppHome::resolve({}, {});
    QVERIFY(first.hasConfigFile());

    // The user's own edits survive; a lost iap.ini is reported at the next start, not replaced.
    QVERIFY(QFile::remove(first.iniPath()));
    const AppHome second = AppHome::resolve({}, {});
    QVERIFY(!second.hasConfigFile());
    // Removed again so a later run starts from a first start too.
    QDir(userData).removeRecursively();
}

/// An installation tree under root: bin/ and share/scaledesk/ with an iap.ini and ErrMsg.ini.
static QString makeInstallation(const QString& root)
{
    // Any failure returns an empty string, which the callers check with QVERIFY. Each file holds
    // only a "[SYSTEM]" header line.
    const QString data = root + u"/share/scaledesk"_s;
    if (!QDir().mkpath(root + u"/bin"_s) || !QDir().mkpath(data))
        return {};
    for (const QString& name : {u"iap.ini"_s, u"ErrMsg.ini"_s}) {
        QFile file(data + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("[SYSTEM]\n") < 0)
            return {};
    }
    return data;
}

void TestAppHome::findsInstalledDataBesideTheProgram()
{
    // Moved as a whole, the installation still finds its data next to bin/.
    const QByteArray dataEnvironment = qgetenv("SCALEDESK_DATA_DIR");
    qunsetenv("SCALEDESK_DATA_DIR");
    const QString data = makeInstallation(m_dir.filePath(u"moved/usr"_s));
    QVERIFY(!data.isEmpty());
    // The data folder is derived from the program folder's parent: moved/usr/bin gives
    // moved/usr/share/scaledesk.
    QCOMPARE(AppHome::installedDataDir(m_dir.filePath(u"moved/usr/bin"_s)), data);
    // SCALEDESK_DATA_DIR wins over the installation.
    qputenv("SCALEDESK_DATA_DIR", "/srv/defaults");
    QCOMPARE(AppHome::installedDataDir(m_dir.filePath(u"moved/usr/bin"_s)), u"/srv/defaults"_s);
    qputenv("SCALEDESK_DATA_DIR", dataEnvironment);
}

void TestAppHome::installedProgramNeverReadsTheSourceTree()
{
    // An installation that lacks its data names the missing folder rather than falling
    // back on the source tree of the build that made it.
    const QByteArray dataEnvironment = qgetenv("SCALEDESK_DATA_DIR");
    qunsetenv("SCALEDESK_DATA_DIR");
    const QString bin = m_dir.filePath(u"broken/usr/bin"_s);
    QVERIFY(QDir().mkpath(bin));
    // The derived path is returned even though nothing exists there, so seeding can name the
    // folder it looked in.
    const QString dataDir = AppHome::installedDataDir(bin);
    QCOMPARE(dataDir, m_dir.filePath(u"broken/usr/share/scaledesk"_s));
    // Seeding from the missing folder fails, and the error text must contain that path.
    const auto seeded = AppHome::seed(m_dir.filePath(u"broken-home"_s), dataDir);
    QVERIFY(!seeded);
    QVERIFY2(seeded.error().contains(dataDir), qPrintable(seeded.error()));
    qputenv("SCALEDESK_DATA_DIR", dataEnvironment);
}

void TestAppHome::seedsFromReadOnlyInstallation()
{
    // The installation belongs to root and is read-only; the user's home gets files the
    // user may change, and nothing is written into the installation.
    const QString data = makeInstallation(m_dir.filePath(u"readonly/usr"_s));
    QVERIFY(!data.isEmpty());
    // Files get read bits only. The folder also gets execute bits, so it can be listed and entered
    // but no entry can be created in it.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto readOnlyFolder =
        readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QString& name : {u"iap.ini"_s, u"ErrMsg.ini"_s})
        QVERIFY(QFile::setPermissions(data + u'/' + name, readOnly));
    QVERIFY(QFile::setPermissions(data, readOnlyFolder));

    const QString home = m_dir.filePath(u"readonly-home"_s);
    const auto seeded = AppHome::seed(home, data);
    QVERIFY2(seeded.ok(), qPrintable(seeded.error()));
    for (const QString& name : {u"iap.ini"_s, u"ErrMsg.ini"_s}) {
        const QString copy = home + u'/' + name;
        // Each copy must be writable by its owner even though the source was read-only, so the
        // read-only mode is not carried over to the copy.
        QVERIFY2(QFile::permissions(copy).testFlag(QFileDevice::WriteOwner), qPrintable(copy));
        QFile file(copy);
        QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(copy));
    }
    // Exactly the two seeded files remain, proving nothing was written into the installation.
    QCOMPARE(QDir(data).entryList(QDir::Files).size(), 2);
    // Owner write is restored so QTemporaryDir can delete the tree when the test object is
    // destroyed.
    QVERIFY(QFile::setPermissions(data, readOnlyFolder | QFileDevice::WriteOwner));
}

void TestAppHome::dataModuleOpensBothDatabases()
{
    testsupport::TestHome home;
    // The connection name test.dm keeps this module's databases apart from the other tests'
    // connections.
    app::HomeDatabases dm(AppHome(home.path(), AppHome::Source::Option), u"test.dm"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    QVERIFY(QFile::exists(home.filePath(u"scales.db"_s)));
    QVERIFY(QFile::exists(home.filePath(u"Language.db"_s)));
    // curDbFile reports the path with native separators, so the expected path is converted the
    // same way.
    QCOMPARE(dm.curDbFile(), QDir::toNativeSeparators(home.filePath(u"scales.db"_s)));
    QCOMPARE(dm.flags().codepage, u"GBK"_s);
    // A write and read of SCALENO shows the Config of the opened database accepts edits.
    QVERIFY(dm.config().writeConfigInt(u"COMMUNICATION", u"SCALENO", 4));
    QCOMPARE(dm.config().readConfigInt(u"COMMUNICATION", u"SCALENO", 1), 4);
}

void TestAppHome::datafileWithFolderIsUsedAsIs()
{
    const QString elsewhere = m_dir.filePath(u"shared/shop.db"_s);
    // The datafile here names a path in another folder.
    testsupport::TestHome home(elsewhere);
    app::HomeDatabases dm(AppHome(home.path(), AppHome::Source::Option), u"test.dm2"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    QVERIFY(QFile::exists(elsewhere));
    // With that path, nothing is created in the home folder.
    QVERIFY(!QFile::exists(home.filePath(u"scales.db"_s)));
}

void TestAppHome::unopenableDatabaseIsReported()
{
    // The datafile names a folder: SQLite cannot open it, and the module says which file.
    const QString folder = m_dir.filePath(u"a-folder.db"_s);
    // A directory named like a database file, which the module cannot open.
    QVERIFY(QDir().mkpath(folder));
    testsupport::TestHome home(folder);
    app::HomeDatabases dm(AppHome(home.path(), AppHome::Source::Option), u"test.dm3"_s);
    QVERIFY(!dm.open());
    QVERIFY2(dm.errorString().contains(u"a-folder.db"_s), qPrintable(dm.errorString()));
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestAppHome)
#include "tst_apphome.moc"
