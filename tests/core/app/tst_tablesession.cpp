// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"
#include "TestHome.h"
#include "core/app/TableSession.h"
#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/storage/Database.h"
#include "core/tables/TableImages.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers TableKind with the meta-type system, so it can serve as a QTest data column and be
// read back from QSignalSpy arguments with value<TableKind>().
Q_DECLARE_METATYPE(tables::TableKind)

namespace {

/// Rows of every table, with the IDs a save gives the database tables (the row number).
tables::SettingsTables sampleTables()
{
    // Rows 1 to 100 of clerks, 1 to 99 of departments, and 1 to 70 of both default tables get
    // their row number as id. Divisions and promoters get only the rows set below.
    tables::SettingsTables t;
    for (int r = 1; r <= 100; ++r)
        t.clerks[r].id = QString::number(r);
    t.clerks[1] = {u"1"_s, u"Anna"_s, u"1234"_s, 0x0105};
    t.clerks[2] = {u"2"_s, u"张三"_s, u"9.%&("_s, 0xFFFF};
    for (int r = 1; r <= 99; ++r)
        t.departments[r].id = QString::number(r);
    t.departments[1] = {u"1"_s, u"水果"_s, u"ab"_s};
    t.departments[99] = {u"99"_s, u"last"_s, QString()};
    // Prices are held in PriceScale units, so 12345 * PriceScale / 100 stands for 123.45 and 125 *
    // PriceScale / 10 stands for 12.5.
    t.divisions[1] = {u"1"_s, u"蔬菜"_s, 12345 * tables::PriceScale / 100, 2, 5, 7, u"res"_s};
    t.divisions[6] = {u"6"_s, u"six"_s, 125 * tables::PriceScale / 10, 1, 0, 0, QString()};
    t.promoters[1] = {u"1"_s, u"Tom"_s, u"r1"_s};
    t.promoters[50] = {u"50"_s, u"Zed"_s, QString()};
    for (int r = 1; r <= 70; ++r) {
        t.defaults1[r].id = QString::number(r);
        t.defaults2[r].id = QString::number(r);
    }
    t.defaults1[1] = {u"1"_s, u"甲"_s, u"x"_s};
    t.defaults2[70] = {u"70"_s, u"end"_s, u"y"_s};
    return t;
}

/// Whether the table of kind is the same in a and b.
bool sameTable(tables::TableKind kind, const tables::SettingsTables& a, const tables::SettingsTables& b)
{
    switch (kind) {
    case tables::TableKind::Clerk:
        return a.clerks == b.clerks;
    case tables::TableKind::Dept:
        return a.departments == b.departments;
    case tables::TableKind::Division:
        return a.divisions == b.divisions;
    case tables::TableKind::Promoter:
        return a.promoters == b.promoters;
    case tables::TableKind::Default1:
        return a.defaults1 == b.defaults1;
    case tables::TableKind::Default2:
        return a.defaults2 == b.defaults2;
    }
    // Reached only for a value outside the six kinds.
    return false;
}

/// A reply as the dispatcher hands it: 16 header bytes (command in byte 2, block number in
/// bytes 4-5), then the payload.
QByteArray reply(quint8 command, int block, const QByteArray& payload)
{
    // The block number is little-endian: block 13 sets byte 4 to 13 and byte 5 to 0, and block 300
    // sets 0x2C and 0x01. The other header bytes stay zero.
    QByteArray bytes(16, '\0');
    bytes[2] = char(command);
    bytes[4] = char(block & 0xFF);
    bytes[5] = char(block >> 8);
    return bytes + payload;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing image compares unequal to a built
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

/// The session over a real home (iap.ini, SQLite or PostgreSQL): what it stores and reads
/// back per table, the images it writes and sends, and where uploaded blocks land.
class TestTableSession : public QObject
{
    Q_OBJECT

private slots:
    void saveAndLoad_data();
    void saveAndLoad();
    void failedSaveKeepsOldRows_data();
    void failedSaveKeepsOldRows();
    void unsendableNameIsNeitherStoredNorSent();
    void jobs_data();
    void jobs();
    void uploadedBlocksLandInTheWorkspace();
    void scalesKeepTheirOwnRows();
};

void TestTableSession::saveAndLoad_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<tables::TableKind>("kind");
    const std::pair<const char*, tables::TableKind> kinds[] = {
        {"clerk", tables::TableKind::Clerk},       {"dept", tables::TableKind::Dept},
        {"division", tables::TableKind::Division}, {"promoter", tables::TableKind::Promoter},
        {"default1", tables::TableKind::Default1}, {"default2", tables::TableKind::Default2}};
    for (const char* engine : {"sqlite", "postgresql"})
        for (const auto& [name, kind] : kinds)
            QTest::newRow(qPrintable(u"%1 %2"_s.arg(QLatin1StringView(engine), QLatin1StringView(name))))
                << QString::fromLatin1(engine) << kind;
}

void TestTableSession::saveAndLoad()
{
    QFETCH(QString, engine);
    QFETCH(tables::TableKind, kind);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QTemporaryDir dir;
    testsupport::TestHome home(testsupport::freshDatafile(engine, dir.path()));
    const tables::SettingsTables sample = sampleTables();
    {
        app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"save"_s);
        QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
        app::TableSession session(workspace);
        workspace.settingsTables() = sample;
        const codec::Result<void> saved = session.save(kind);
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
    }
    // The image of the rows, under Data/ of the home.
    const auto image = tables::buildTableImage(kind, sample, u"GBK"_s);
    QVERIFY(image.ok());
    QCOMPARE(readFile(QDir(home.path()).filePath(u"Data/"_s + tables::imageFileName(kind))), image.value());

    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"load"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    app::TableSession session(workspace);
    const codec::Result<void> loaded = session.load(kind);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    // Loading into a new workspace must give the same rows and raise no warnings.
    QVERIFY(sameTable(kind, workspace.settingsTables(), sample));
    QVERIFY(session.warnings().isEmpty());
}

// Each row names the database table for one kind and a column that the insert for that kind
// writes.
void TestTableSession::failedSaveKeepsOldRows_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<tables::TableKind>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    for (const char* engine : {"sqlite", "postgresql"}) {
        const QString e = QString::fromLatin1(engine);
        QTest::newRow(qPrintable(e + u" clerk"_s))
            << e << tables::TableKind::Clerk << u"Clerk"_s << u"Purview"_s;
        QTest::newRow(qPrintable(e + u" dept"_s))
            << e << tables::TableKind::Dept << u"DEPT"_s << u"RESERVED"_s;
        QTest::newRow(qPrintable(e + u" default2"_s))
            << e << tables::TableKind::Default2 << u"DEFAULT"_s << u"RESERVED"_s;
    }
}

void TestTableSession::failedSaveKeepsOldRows()
{
    QFETCH(QString, engine);
    QFETCH(tables::TableKind, kind);
    QFETCH(QString, table);
    QFETCH(QString, column);
    SCALEDESK_REQUIRE_ENGINE(engine);
    QTemporaryDir dir;
    testsupport::TestHome home(testsupport::freshDatafile(engine, dir.path()));
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"fail"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    app::TableSession session(workspace);
    const tables::SettingsTables sample = sampleTables();
    workspace.settingsTables() = sample;
    QVERIFY(session.save(kind).ok());
    const QByteArray oldImage =
        readFile(QDir(home.path()).filePath(u"Data/"_s + tables::imageFileName(kind)));

    // A column the insert needs is gone: the save fails after its delete.
    QSqlQuery query(app::Database::connection(workspace.databases().mainConnection()));
    const QString rename = uR"(ALTER TABLE "%1" RENAME COLUMN "%2" TO "%3")"_s;
    QVERIFY2(query.exec(rename.arg(table, column, u"Gone"_s)), qPrintable(app::Database::errorText(query)));
    // Saving empty tables would delete every stored row of the kind before the insert fails.
    workspace.settingsTables() = tables::SettingsTables();
    const codec::Result<void> saved = session.save(kind);
    QVERIFY(!saved.ok());
    QVERIFY(!saved.error().isEmpty());
    // Neither the rows nor the image changed.
    QCOMPARE(readFile(QDir(home.path()).filePath(u"Data/"_s + tables::imageFileName(kind))), oldImage);
    QVERIFY2(query.exec(rename.arg(table, u"Gone"_s, column)), qPrintable(app::Database::errorText(query)));
    // After the column is restored, the old rows load back, which shows the delete was undone
    // together with the failed insert.
    QVERIFY(session.load(kind).ok());
    QVERIFY(sameTable(kind, workspace.settingsTables(), sample));
}

void TestTableSession::unsendableNameIsNeitherStoredNorSent()
{
    testsupport::TestHome home;
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"unsendable"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    app::TableSession session(workspace);
    workspace.settingsTables() = sampleTables();
    QVERIFY(session.save(tables::TableKind::Clerk).ok());
    const QString imagePath = QDir(home.path()).filePath(u"Data/Clerk.hex"_s);
    const QByteArray oldImage = readFile(imagePath);

    // An Arabic letter has no place in GBK.
    workspace.settingsTables().clerks[5] = {u"5"_s, u"\u0628"_s, QString(), 0};
    const codec::Result<void> saved = session.save(tables::TableKind::Clerk);
    QVERIFY(!saved.ok());
    // The error names the offending row, 5.
    QVERIFY2(saved.error().contains(u"5"_s), qPrintable(saved.error()));
    // Building a download job encodes the same rows, so it fails with the same text and nothing
    // reaches the scale.
    const codec::Result<comm::TransferJob> job = session.downloadJob(tables::TableKind::Clerk);
    QVERIFY(!job.ok());
    QCOMPARE(job.error(), saved.error());
    // Neither the image file nor the stored rows changed: loading gives back the sample, without
    // clerk 5's new name.
    QCOMPARE(readFile(imagePath), oldImage);
    QVERIFY(session.load(tables::TableKind::Clerk).ok());
    QVERIFY(sameTable(tables::TableKind::Clerk, workspace.settingsTables(), sampleTables()));
}

// For each kind, the command byte that sends its table to the scale and the one that asks for it
// back.
void TestTableSession::jobs_data()
{
    QTest::addColumn<tables::TableKind>("kind");
    QTest::addColumn<int>("download");
    QTest::addColumn<int>("upload");
    QTest::newRow("clerk") << tables::TableKind::Clerk << 0x0E << 0x95;
    QTest::newRow("dept") << tables::TableKind::Dept << 0x0F << 0x83;
    QTest::newRow("division") << tables::TableKind::Division << 0x0D << 0x91;
    QTest::newRow("promoter") << tables::TableKind::Promoter << 0x10 << 0x96;
    QTest::newRow("default1") << tables::TableKind::Default1 << 0x40 << 0xB0;
    QTest::newRow("default2") << tables::TableKind::Default2 << 0x41 << 0xB1;
}

void TestTableSession::jobs()
{
    QFETCH(tables::TableKind, kind);
    QFETCH(int, download);
    QFETCH(int, upload);
    testsupport::TestHome home;
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"jobs"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    app::TableSession session(workspace);
    workspace.settingsTables() = sampleTables();

    // The image is built from the rows in memory, not read from a file.
    const codec::Result<comm::TransferJob> job = session.downloadJob(kind);
    QVERIFY(job.ok());
    QCOMPARE(job.value().kind, comm::JobKind::Download);
    QCOMPARE(job.value().tables.size(), 1);
    const comm::TableTransfer& sent = job.value().tables.first();
    QCOMPARE(int(sent.command), download);
    QCOMPARE(sent.firstAddress, 0xFF000001u);
    QVERIFY(sent.file.isEmpty());
    QCOMPARE(sent.image.value_or(QByteArray()),
             tables::buildTableImage(kind, sampleTables(), u"GBK"_s).value());
    QVERIFY(!sent.label.isEmpty());
    QVERIFY(!session.progressLabel(kind, true).isEmpty());

    // uploadJob returns the job directly rather than a Result, and it registers the kind's decoder
    // for the upload command on the worker's dispatcher.
    const comm::TransferJob read = session.uploadJob(kind);
    QCOMPARE(read.kind, comm::JobKind::Upload);
    QCOMPARE(read.tables.size(), 1);
    QCOMPARE(int(read.tables.first().command), upload);
    QCOMPARE(read.tables.first().firstAddress, 0x1000001u);
    // The upload's label is the session's progress label for the upload direction, which is what
    // false selects.
    QCOMPARE(read.tables.first().label, session.progressLabel(kind, false));
    QVERIFY(workspace.worker().dispatcher().hasDecoder(quint8(upload)));
}

void TestTableSession::uploadedBlocksLandInTheWorkspace()
{
    testsupport::TestHome home;
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"upload"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    comm::ReplyDispatcher& dispatcher = workspace.worker().dispatcher();
    const QByteArray image =
        tables::buildTableImage(tables::TableKind::Clerk, sampleTables(), u"GBK"_s).value();
    {
        app::TableSession session(workspace);
        // blockDecoded is emitted once for each accepted block, with the table kind as its first
        // argument.
        QSignalSpy blocks(&session, &app::TableSession::blockDecoded);
        (void)session.uploadJob(tables::TableKind::Clerk);
        // Feeds the image in 256-byte slices numbered from 1, as replies from the scale would
        // arrive. The loop runs while (block - 1) * 256 is below the size, so the count is the
        // size rounded up to whole blocks.
        for (int block = 1; block * 256 - 256 < image.size(); ++block) {
            const QByteArray payload = image.mid((block - 1) * 256, 256);
            dispatcher.dispatch(reply(0x95, block, payload), int(payload.size()));
        }
        // Thirteen blocks mean the clerk image is between 3073 and 3328 bytes long.
        QCOMPARE(blocks.size(), 13);
        QCOMPARE(blocks.first().at(0).value<tables::TableKind>(), tables::TableKind::Clerk);
        QVERIFY(session.uploadError().isEmpty());
        // The decoded blocks replace the workspace's clerk rows, including the password and the
        // full 0xFFFF purview.
        QCOMPARE(workspace.settingsTables().clerks[1].name, u"Anna"_s);
        QCOMPARE(workspace.settingsTables().clerks[2].password, u"9.%&("_s);
        QCOMPARE(int(workspace.settingsTables().clerks[2].purview), 0xFFFF);

        // A block number 0 is refused and kept as the upload's error; the rows stay.
        dispatcher.dispatch(reply(0x95, 0, QByteArray(256, '\x7F')), 256);
        QVERIFY(!session.uploadError().isEmpty());
        QCOMPARE(workspace.settingsTables().clerks[1].name, u"Anna"_s);
        // The next upload starts without an error.
        (void)session.uploadJob(tables::TableKind::Clerk);
        QVERIFY(session.uploadError().isEmpty());
    }
    // The session's end takes its decoders back.
    QVERIFY(!dispatcher.hasDecoder(0x95));
}

// Rows are stored per scale number. With scale 7 set through the overrides, loading Dept finds no
// name for row 1. Clearing the overrides returns to the scale the rows were saved under.
void TestTableSession::scalesKeepTheirOwnRows()
{
    testsupport::TestHome home;
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"scales"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    app::TableSession session(workspace);
    workspace.settingsTables() = sampleTables();
    QVERIFY(session.save(tables::TableKind::Dept).ok());

    app::LinkOverrides other;
    other.scaleNo = 7;
    workspace.setOverrides(other);
    QCOMPARE(workspace.scaleNo(), 7);
    QVERIFY(session.load(tables::TableKind::Dept).ok());
    QVERIFY(workspace.settingsTables().departments[1].name.isEmpty());
    workspace.setOverrides({});
    QVERIFY(session.load(tables::TableKind::Dept).ok());
    QCOMPARE(workspace.settingsTables().departments[1].name, u"水果"_s);
}

QTEST_GUILESS_MAIN(TestTableSession)
#include "tst_tablesession.moc"
