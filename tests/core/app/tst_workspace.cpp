// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/comm/ScaleList.h"
#include "core/plu/PluRecord.h"
#include "core/storage/Config.h"
#include "core/storage/IniFile.h"

#include <QTest>
#include <QThread>

#include <array>

using namespace Qt::StringLiterals;

using ConfigRows = QList<std::array<QString, 2>>; // COMMUNICATION key, value

// Registering LinkOverrides as a metatype lets it serve as a QTest data column and be read back
// with QFETCH in resolve().
Q_DECLARE_METATYPE(app::LinkOverrides)

/// The workspace over a real home (iap.ini and SQLite databases): the settings it reads,
/// the link it resolves for the next job, the choice of a scale from the scale list, and
/// the objects it owns.
class TestWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void ownsOneListAndOneWorker();
    void storedSettingsComeBack();
    void oldSerialIndexIsAdoptedOnce();
};

namespace {

/// Writes COMMUNICATION rows into the home's Config before a workspace opens it.
bool writeCommunication(const QString& homePath, const ConfigRows& rows)
{
    // Opens its own Workspace on the same home, so the databases exist before any rows go in; this
    // workspace is gone when the function returns, and the test's workspace then opens the home
    // afresh.
    app::Workspace setup(app::AppHome(homePath, app::AppHome::Source::Option), u"setup"_s);
    if (!setup.open())
        return false;
    app::Config config = setup.databases().config();
    // Rows are written in list order, and the first failed write ends the loop with false. An
    // empty list still opens the home, which is all the "new home" row needs.
    for (const auto& row : rows) {
        if (!config.writeConfigString(u"COMMUNICATION", row[0], row[1]))
            return false;
    }
    // Reaching here with no rows means only the open step ran; the expected values for that case
    // are the home's own defaults.
    return true;
}

} // namespace

void TestWorkspace::resolve_data()
{
    QTest::addColumn<ConfigRows>("rows");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<app::LinkOverrides>("overrides");
    QTest::addColumn<bool>("pickScale"); // choose the scale 127.0.0.42:5142, number 42
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("udpPort");
    QTest::addColumn<QString>("serialPort");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("timeout"); // a new database holds TIMEOUT 1000
    QTest::addColumn<int>("scaleNo");

    // An old COM index n above zero picks ports[n - 1] when no SERIALPORT is stored: COM 2 gives
    // /dev/ttyUSB0, and COM 3 points past this two-entry list and gives an empty port.
    const QStringList ports{u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s};
    // COM 0 selects the network link, and each of IP, PORT, TIMEOUT and SCALENO here differs from
    // the new-home defaults, so every one of them shows up in the result.
    const ConfigRows network{{u"COM"_s, u"0"_s},
                             {u"IP"_s, u"127.0.0.5"_s},
                             {u"PORT"_s, u"5101"_s},
                             {u"TIMEOUT"_s, u"700"_s},
                             {u"SCALENO"_s, u"4"_s}};
    // BAUDRATE holds an index rather than a rate: the rows expect 2 to give 38400 and 4 to give
    // 115200, and 9600 wherever no index is stored.
    const ConfigRows serial{{u"COM"_s, u"1"_s},
                            {u"SERIALPORT"_s, u"/dev/serial/by-id/usb-B-port0"_s},
                            {u"BAUDRATE"_s, u"2"_s},
                            {u"TIMEOUT"_s, u"900"_s}};
    // With no override set, everything comes from Config, the scale list and the serial port list.
    app::LinkOverrides none;
    // A UDP host and port on the command line switch the link to UDP. The timeout and scale number
    // set here replace the stored ones, while the stored serial fields still come through
    // unchanged.
    app::LinkOverrides udpOption;
    udpOption.udpHost = u"127.0.0.9"_s;
    udpOption.udpPort = 6000;
    udpOption.timeoutMs = 50;
    udpOption.scaleNo = 8;
    // A serial device on the command line switches the link to serial. The stored timeout and
    // scale number are kept because this override leaves them unset.
    app::LinkOverrides serialOption;
    serialOption.serialDevice = u"/dev/pts/7"_s;
    serialOption.baudRate = 115200;

    QTest::newRow("new home") << ConfigRows() << ports << none << false << true << u"192.168.2.100"_s << 5100
                              << QString() << 9600 << 1000 << 1;
    QTest::newRow("network") << network << ports << none << false << true << u"127.0.0.5"_s << 5101
                             << QString() << 9600 << 700 << 4;
    QTest::newRow("network, empty address, port not a number")
        << ConfigRows{{u"COM"_s, u"0"_s}, {u"IP"_s, u" "_s}, {u"PORT"_s, u"x"_s}} << ports << none << false
        << true << u"192.168.2.100"_s << 5100 << QString() << 9600 << 1000 << 1;
    // The stored by-id path is absent from the ports list, yet it is returned as it stands rather
    // than being replaced by a listed port.
    QTest::newRow("serial port by path, not plugged in")
        << serial << ports << none << false << false << u"192.168.2.100"_s << 5100
        << u"/dev/serial/by-id/usb-B-port0"_s << 38400 << 900 << 1;
    QTest::newRow("serial, old index only")
        << ConfigRows{{u"COM"_s, u"2"_s}, {u"BAUDRATE"_s, u"4"_s}} << ports << none << false << false
        << u"192.168.2.100"_s << 5100 << u"/dev/ttyUSB0"_s << 115200 << 1000 << 1;
    // COM 3 would need a third port, so the serial port is empty and the speed stays 9600.
    QTest::newRow("serial, old index past the end")
        << ConfigRows{{u"COM"_s, u"3"_s}} << ports << none << false << false << u"192.168.2.100"_s << 5100
        << QString() << 9600 << 1000 << 1;
    // Choosing a scale replaces the host, port and scale number with its own, while the TIMEOUT of
    // 700 still comes from Config.
    QTest::newRow("scale chosen from the list") << network << ports << none << true << true << u"127.0.0.42"_s
                                                << 5142 << QString() << 9600 << 700 << 42;
    QTest::newRow("command line network over a serial home")
        << serial << ports << udpOption << false << true << u"127.0.0.9"_s << 6000
        << u"/dev/serial/by-id/usb-B-port0"_s << 38400 << 50 << 8;
    QTest::newRow("command line serial over a network home")
        << network << ports << serialOption << false << false << u"127.0.0.5"_s << 5101 << u"/dev/pts/7"_s
        << 115200 << 700 << 4;
    // With no ports listed, COM 2 cannot be turned into a path, so only the override's /dev/pts/7
    // gives the device.
    QTest::newRow("command line serial over an old index")
        << ConfigRows{{u"COM"_s, u"2"_s}} << QStringList() << serialOption << false << false
        << u"192.168.2.100"_s << 5100 << u"/dev/pts/7"_s << 115200 << 1000 << 1;
}

void TestWorkspace::resolve()
{
    QFETCH(ConfigRows, rows);
    QFETCH(QStringList, ports);
    QFETCH(app::LinkOverrides, overrides);
    QFETCH(bool, pickScale);
    testsupport::TestHome home;
    QVERIFY(writeCommunication(home.path(), rows));
    // COMM_SETTLE_MS goes into iap.ini after the Config rows and before the test's workspace opens
    // the home; the final check of this test reads it back as settleMs.
    app::IniFile ini(home.filePath(u"iap.ini"_s));
    QVERIFY(ini.load());
    ini.setValue(u"SYSTEM", u"COMM_SETTLE_MS", u"7"_s);
    QVERIFY(ini.save());

    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"test.workspace"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    // Both the port list and the overrides are in place before resolve() is called.
    workspace.setSerialPorts(ports);
    workspace.setOverrides(overrides);
    if (pickScale) {
        // This ScaleList uses the workspace's main connection, so the rows it adds are the ones
        // that chooseScale() and the later current() call see.
        comm::ScaleList list(workspace.databases().mainConnection());
        comm::ScaleRow other;
        other.connectionName = u"Other"_s;
        other.scaleNo = 41;
        other.ipAddress = u"127.0.0.41"_s;
        // Making another row current first means chooseScale() has to move the current mark, and
        // the check after it shows that it did.
        QVERIFY(list.setCurrent(list.add(other)));
        comm::ScaleRow chosen;
        chosen.connectionName = u"Chosen"_s;
        chosen.scaleNo = 42;
        chosen.ipAddress = u"127.0.0.42"_s;
        // The port is stored as text, "5142", and comes back as the number 5142 in udpPort.
        chosen.ipPort = u"5142"_s;
        chosen.index = list.add(chosen);
        const codec::Result<void> chose = workspace.chooseScale(chosen);
        QVERIFY2(chose, qPrintable(chose.error()));
        QCOMPARE(list.current()->index, chosen.index);
    }

    const comm::LinkSettings link = workspace.resolve();
    QTEST(link.useUdp, "udp");
    QTEST(link.udpHost, "host");
    // The port is cast so that it compares against the int column.
    QTEST(int(link.udpPort), "udpPort");
    QTEST(link.serialPort, "serialPort");
    QTEST(link.maxBaudRate, "speed");
    QTEST(link.timeoutMs, "timeout");
    QTEST(link.scaleNo, "scaleNo");
    QCOMPARE(link.settleMs, 7); // the pauses of iap.ini
}

void TestWorkspace::ownsOneListAndOneWorker()
{
    testsupport::TestHome home;
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"test.owns"_s);
    QVERIFY2(workspace.open(), qPrintable(workspace.errorString()));
    // worker() hands out a reference; taking it twice must give the same object, so the workspace
    // holds a single worker.
    comm::CommThread& worker = workspace.worker();
    QCOMPARE(&workspace.worker(), &worker);
    QCOMPARE(worker.thread(), QThread::currentThread()); // its front-end lives on the main thread
    // The worker is idle right after open(), before any job is started.
    QVERIFY(!worker.isBusy());
    QCOMPARE(worker.homePath(), home.path());
    // A name set through pluTable() is still there on the next call, so the table is held by the
    // workspace and not rebuilt on each call.
    workspace.pluTable()[1].setName(u"kept"_s);
    QCOMPARE(workspace.pluTable()[1].name(), u"kept"_s);
}

void TestWorkspace::storedSettingsComeBack()
{
    testsupport::TestHome home;
    {
        app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"test.store"_s);
        QVERIFY(workspace.open());
        // A new home starts with scale 1, matching the default scale number that resolve() gives.
        QCOMPARE(workspace.settings().scale_NO, 1);
        workspace.settings().scale_NO = 12;
        workspace.settings().comm_IP = u"127.0.0.12"_s;
        // storeSettings() writes the edited settings to the home; without it, the second workspace
        // would read back the old values.
        const codec::Result<void> stored = workspace.storeSettings();
        QVERIFY2(stored, qPrintable(stored.error()));
    }
    app::Workspace again(app::AppHome(home.path(), app::AppHome::Source::Option), u"test.store"_s);
    QVERIFY(again.open());
    QCOMPARE(again.settings().scale_NO, 12);
    // comm_IP from the stored settings becomes the UDP host of the resolved link.
    QCOMPARE(again.resolve().udpHost, u"127.0.0.12"_s);
}

void TestWorkspace::oldSerialIndexIsAdoptedOnce()
{
    testsupport::TestHome home;
    QVERIFY(writeCommunication(home.path(), {{u"COM"_s, u"2"_s}}));
    app::Workspace workspace(app::AppHome(home.path(), app::AppHome::Source::Option), u"test.adopt"_s);
    QVERIFY(workspace.open());
    workspace.setSerialPorts({u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s});
    // The first call turns COM 2 into a path, ports[1] = /dev/ttyUSB0, stores it in settings and
    // reports true.
    QVERIFY(workspace.adoptOldSerialIndex());
    QCOMPARE(workspace.settings().serialPort, u"/dev/ttyUSB0"_s);
    // With a path now saved, there is nothing left to adopt, so a second call reports false.
    QVERIFY(!workspace.adoptOldSerialIndex());
    // Another adapter plugged in later does not move the saved port.
    workspace.setSerialPorts({u"/dev/ttyACM0"_s, u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s});
    // In the new list, index 1 would be /dev/ttyS0, but the saved path wins over any index.
    QCOMPARE(workspace.resolve().serialPort, u"/dev/ttyUSB0"_s);
    // The adopted path is also written to Config, not only held in memory.
    QCOMPARE(workspace.databases().config().readConfigString(u"COMMUNICATION", u"SERIALPORT", {}),
             u"/dev/ttyUSB0"_s);
}

// A QCoreApplication without GUI is created, since the workspace owns a worker whose front-end
// object needs an application and its thread.
QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
