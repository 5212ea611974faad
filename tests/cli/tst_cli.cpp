// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/lang/Language.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

/// scaledesk-cli as a user runs it: a real process, real files.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void missingIniFailsWithMessage();
    void initPreparesAHome();
    void configGetAndSet();
    void usageErrors_data();
    void usageErrors();
    void messagesFollowTheLanguage_data();
    void messagesFollowTheLanguage();
    void languageOptionErrors_data();
    void languageOptionErrors();

private:
    // The exit status and both output streams of one finished process, decoded as UTF-8.
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    static Run cli(const QStringList& arguments);
    /// Makes code the home's current language, as the language menu does.
    static void setHomeLanguage(const QString& homePath, const QString& code);
};

TestCli::Run TestCli::cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(SCALEDESK_CLI_PATH), arguments);
    // A process still running after 60 seconds stops the whole test run through qFatal, not just
    // this case.
    if (!process.waitForFinished(60000))
        qFatal("scaledesk-cli did not finish");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCli::missingIniFailsWithMessage()
{
    QTemporaryDir empty;
    // A home without iap.ini must fail with status 1 and the missing-configuration message. It
    // must also leave the folder empty, so nothing may be created on the way to the error.
    const Run run = cli({u"--home"_s, empty.path(), u"config"_s, u"get"_s, u"A"_s, u"B"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"配置文件丢失，程序无法正常运行！"_s), qPrintable(run.err));
    QVERIFY(QDir(empty.path()).isEmpty());
}

void TestCli::initPreparesAHome()
{
    QTemporaryDir dir;
    // The home folder does not exist yet, so init must create the folder as well as its files.
    const QString home = dir.filePath(u"shop"_s);
    const Run run = cli({u"--home"_s, home, u"init"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(home + u"/iap.ini"_s));
    QVERIFY(QFile::exists(home + u"/scales.db"_s));
    QVERIFY(QFile::exists(home + u"/Language.db"_s));

    // The home command must then report the database inside that same home.
    const Run where = cli({u"--home"_s, home, u"home"_s});
    QCOMPARE(where.status, 0);
    QVERIFY2(where.out.contains(u"database: "_s + home + u"/scales.db"_s), qPrintable(where.out));
}

void TestCli::configGetAndSet()
{
    testsupport::TestHome home;
    const QStringList at{u"--home"_s, home.path(), u"config"_s};
    // A fourth argument to get is printed when the key has no value; without it, the same key
    // gives status 3. After a set, a get with a lowercase section and key still finds the value,
    // so lookups ignore case.
    QCOMPARE(cli(at + QStringList{u"get"_s, u"COMMUNICATION"_s, u"IP"_s, u"none"_s}).out, u"none\n"_s);
    QCOMPARE(cli(at + QStringList{u"get"_s, u"COMMUNICATION"_s, u"IP"_s}).status, 3);
    QCOMPARE(cli(at + QStringList{u"set"_s, u"COMMUNICATION"_s, u"IP"_s, u"10.0.0.9"_s}).status, 0);
    const Run got = cli(at + QStringList{u"get"_s, u"communication"_s, u"ip"_s});
    QCOMPARE(got.status, 0);
    QCOMPARE(got.out, u"10.0.0.9\n"_s);
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Parse errors give status 2; asking for help is not an error and gives 0.
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << 2;
    QTest::newRow("unknown option") << QStringList{u"--frob"_s, u"home"_s} << 2;
    QTest::newRow("--home without value") << QStringList{u"--home"_s} << 2;
    QTest::newRow("help") << QStringList{u"--help"_s} << 0;
    QTest::newRow("help of a command") << QStringList{u"help"_s, u"config"_s} << 0;
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QCOMPARE(cli(arguments).status, status);
}

void TestCli::setHomeLanguage(const QString& homePath, const QString& code)
{
    // The home's databases are opened in the test process and the language is switched there, so
    // the change is stored in the home for the runs that follow.
    app::HomeDatabases dm(app::AppHome(homePath, app::AppHome::Source::Option), u"setup"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    const auto switched = dm.language().switchTo(code);
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
}

void TestCli::messagesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("homeLanguage");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedWithout"); // a later run without --lang
    // The expected text is the PLU count line that each language prints. "001" and "002" are the
    // codes the rows label Chinese and English.
    const QString chinese = u"单品数量: 0"_s;
    const QString english = u"Number of PLUs: 0"_s;
    QTest::newRow("Chinese home") << u"001"_s << QString() << chinese << chinese;
    QTest::newRow("English home") << u"002"_s << QString() << english << english;
    // These two rows show that --lang wins over the home's language, and the expectedWithout
    // column shows that the home keeps its own language afterwards.
    QTest::newRow("English home, --lang 001") << u"002"_s << u"001"_s << chinese << english;
    QTest::newRow("Chinese home, --lang 002") << u"001"_s << u"002"_s << english << chinese;
}

void TestCli::messagesFollowTheLanguage()
{
    QFETCH(QString, homeLanguage);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QFETCH(QString, expectedWithout);
    testsupport::TestHome home;
    setHomeLanguage(home.path(), homeLanguage);
    const QStringList command{u"plu"_s, u"download"_s, u"--dry-run"_s};
    QStringList arguments{u"--home"_s, home.path()};
    if (!option.isEmpty())
        arguments << u"--lang"_s << option;
    const Run run = cli(arguments + command);
    QVERIFY2(run.out.contains(expected), qPrintable(run.out + run.err));
    // --lang lasts one run: the home keeps its language.
    const Run later = cli(QStringList{u"--home"_s, home.path()} + command);
    QVERIFY2(later.out.contains(expectedWithout), qPrintable(later.out + later.err));
}

void TestCli::languageOptionErrors_data()
{
    QTest::addColumn<bool>("withHome");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Without iap.ini no home language can be read, so the --lang value alone picks the language
    // of the error.
    QTest::newRow("missing iap.ini, in English")
        << false << u"002"_s << 1 << u"The configuration file is missing; the program cannot run properly!"_s;
    QTest::newRow("missing iap.ini, in Chinese")
        << false << u"001"_s << 1 << u"配置文件丢失，程序无法正常运行！"_s;
    // A value that is not a code is a usage error (status 2). A well-formed code that the home has
    // no language for fails while running (status 1).
    QTest::newRow("not a language code") << true << u"english"_s << 2 << u"--lang wants a language code"_s;
    QTest::newRow("a language the home lacks") << true << u"009"_s << 1 << u"no language \"009\""_s;
}

void TestCli::languageOptionErrors()
{
    QFETCH(bool, withHome);
    QFETCH(QString, option);
    QFETCH(int, status);
    QFETCH(QString, message);
    testsupport::TestHome home;
    QTemporaryDir empty;
    // Every row runs the same config get with a default, so only the home and the --lang value
    // decide the outcome.
    const Run run = cli({u"--home"_s, withHome ? home.path() : empty.path(), u"--lang"_s, option, u"config"_s,
                         u"get"_s, u"A"_s, u"B"_s, u"none"_s});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
