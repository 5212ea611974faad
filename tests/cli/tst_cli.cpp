#include "TestHome.h"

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

private:
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    static Run cli(const QStringList& arguments);
};

TestCli::Run TestCli::cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(SCALEDESK_CLI_PATH), arguments);
    if (!process.waitForFinished(60000))
        qFatal("scaledesk-cli did not finish");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCli::missingIniFailsWithMessage()
{
    QTemporaryDir empty;
    const Run run = cli({u"--home"_s, empty.path(), u"config"_s, u"get"_s, u"A"_s, u"B"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"配置文件丢失，程序无法正常运行！"_s), qPrintable(run.err));
    QVERIFY(QDir(empty.path()).isEmpty());
}

void TestCli::initPreparesAHome()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(u"shop"_s);
    const Run run = cli({u"--home"_s, home, u"init"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(home + u"/iap.ini"_s));
    QVERIFY(QFile::exists(home + u"/scales.db"_s));
    QVERIFY(QFile::exists(home + u"/Language.db"_s));

    const Run where = cli({u"--home"_s, home, u"home"_s});
    QCOMPARE(where.status, 0);
    QVERIFY2(where.out.contains(u"database: "_s + home + u"/scales.db"_s), qPrintable(where.out));
}

void TestCli::configGetAndSet()
{
    testsupport::TestHome home;
    const QStringList at{u"--home"_s, home.path(), u"config"_s};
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

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
