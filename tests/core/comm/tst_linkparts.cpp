// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/CommSettings.h"
#include "core/comm/Frame.h"
#include "core/comm/LinkSettings.h"
#include "core/comm/Protocol.h"
#include "core/comm/ReplyDispatcher.h"
#include "core/comm/SerialPorts.h"
#include "core/storage/IniFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace comm;

/// The error texts of ErrMsg.ini, the link settings a job gets, and the reply dispatcher.
class TestLinkParts : public QObject
{
    Q_OBJECT

private slots:
    void shippedErrorTexts_data();
    void shippedErrorTexts();
    void missingFileGivesDefaultText();
    void lowerCaseKeyInFileStillFound();
    void udpFields_data();
    void udpFields();
    void settingsFromConfig();
    void portShownByItsById_data();
    void portShownByItsById();
    void savedSerialPortSurvivesAChangedList_data();
    void savedSerialPortSurvivesAChangedList();
    void pausesFromIapIni_data();
    void pausesFromIapIni();
    void dispatcherCallsRegisteredDecoder();
    void dispatcherIgnoresUnknownBytes();
    void dispatcherSignalsMachineParametersAndKeypad();
};

void TestLinkParts::shippedErrorTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // The texts come from the ErrMsg.ini in TestHome. The 0x7F row has no key there and gets the
    // default text, the same text that missingFileGivesDefaultText expects.
    QTest::newRow("0A") << 0x0A << u"数据格式错误,无法下载!"_s;
    QTest::newRow("01") << 0x01 << u"命令不支持!"_s;
    QTest::newRow("EE") << 0xEE << u"秤无法保存收到的数据!"_s;
    QTest::newRow("no key: 7F") << 0x7F << u"无法下载!"_s;
}

void TestLinkParts::shippedErrorTexts()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    testsupport::TestHome home;
    QCOMPARE(getErrorMsg(home.filePath(u"ErrMsg.ini"_s), quint8(number)), text);
}

void TestLinkParts::missingFileGivesDefaultText()
{
    QTemporaryDir dir;
    // A file that does not exist gives the default text rather than failing.
    QCOMPARE(getErrorMsg(dir.filePath(u"ErrMsg.ini"_s), 0x0A), u"无法下载!"_s);
}

void TestLinkParts::lowerCaseKeyInFileStillFound()
{
    QTemporaryDir dir;
    app::IniFile ini(dir.filePath(u"ErrMsg.ini"_s));
    // The lowercase key "0a" is still found for 0x0A. The 0B key holds an empty value, and an
    // empty value falls back to the default text.
    ini.setValue(u"error", u"0a", u"own text"_s);
    ini.setValue(u"Error", u"0B", QString());
    QVERIFY(ini.save());
    QCOMPARE(getErrorMsg(ini.path(), 0x0A), u"own text"_s);
    QCOMPARE(getErrorMsg(ini.path(), 0x0B), u"无法下载!"_s);
}

void TestLinkParts::udpFields_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("portNumber");
    // An empty IP gives 192.168.2.100. An empty or non-numeric port gives 5100. 70000 keeps only
    // its low 16 bits: 70000 - 65536 = 4464.
    QTest::newRow("empty fields") << QString() << QString() << u"192.168.2.100"_s << 5100;
    QTest::newRow("given") << u"10.1.2.3"_s << u"6000"_s << u"10.1.2.3"_s << 6000;
    QTest::newRow("port not a number") << u"10.1.2.3"_s << u"51x"_s << u"10.1.2.3"_s << 5100;
    QTest::newRow("port uses 16 bits") << u"10.1.2.3"_s << u"70000"_s << u"10.1.2.3"_s << (70000 & 0xFFFF);
}

void TestLinkParts::udpFields()
{
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(int, portNumber);
    QCOMPARE(LinkSettings::hostFromField(ip), host);
    QCOMPARE(int(LinkSettings::portFromField(port)), portNumber);
}

void TestLinkParts::settingsFromConfig()
{
    app::CommSettings config;
    // comm_COM 2 selects the second listed port, /dev/ttyUSB0. comm_BaudRate 4 is the speed code
    // for 115200.
    config.comm_COM = 2;
    config.comm_BaudRate = 4;
    config.comm_TimeOut = 750;
    config.scale_NO = 26;
    LinkSettings settings = LinkSettings::fromConfig(config, {u"/dev/ttyS0"_s, u"/dev/ttyUSB0"_s});
    QVERIFY(!settings.useUdp);
    QCOMPARE(settings.serialPort, u"/dev/ttyUSB0"_s);
    QCOMPARE(settings.maxBaudRate, 115200);
    QCOMPARE(settings.timeoutMs, 750);
    QCOMPARE(settings.scaleNo, 26);

    // A port that has gone: still serial, with no port to open.
    config.comm_COM = 5;
    // COM 5 with a single port still means serial, but with an empty port. Baud code 9 is out of
    // range and falls back to 9600.
    config.comm_BaudRate = 9;
    settings = LinkSettings::fromConfig(config, {u"/dev/ttyS0"_s});
    QVERIFY(!settings.useUdp);
    QVERIFY(settings.serialPort.isEmpty());
    QCOMPARE(settings.maxBaudRate, 9600);

    // COM 0 selects UDP, with host and port taken from the IP and port fields.
    config.comm_COM = 0;
    config.comm_IP = u"127.0.0.1"_s;
    config.comm_port = u"5200"_s;
    settings = LinkSettings::fromConfig(config, {});
    QVERIFY(settings.useUdp);
    QCOMPARE(settings.udpHost, u"127.0.0.1"_s);
    QCOMPARE(settings.udpPort, quint16(5200));
}

void TestLinkParts::portShownByItsById_data()
{
    QTest::addColumn<QStringList>("stableNames"); // by-id names first, as the system list gives them
    QTest::addColumn<QString>("path");
    QTest::newRow("plain device") << QStringList{} << u"/dev/ttyS0"_s;
    QTest::newRow("by-path only") << QStringList{u"/dev/serial/by-path/pci-0:1.0-port0"_s} << u"/dev/ttyS0"_s;
    QTest::newRow("by-id first") << QStringList{u"/dev/serial/by-id/usb-A-port0"_s,
                                                u"/dev/serial/by-path/pci-0:1.0-port0"_s}
                                 << u"/dev/serial/by-id/usb-A-port0"_s;
}

void TestLinkParts::portShownByItsById()
{
    QFETCH(QStringList, stableNames);
    QFETCH(QString, path);
    SerialPortEntry port;
    port.device = u"/dev/ttyS0"_s;
    port.stableNames = stableNames;
    // A by-id stable name is shown in place of the device, while a by-path name alone is not.
    // serialPortPaths maps each entry and keeps duplicates.
    QCOMPARE(serialPortPath(port), path);
    QCOMPARE(serialPortPaths({port, port}), (QStringList{path, path}));
}

void TestLinkParts::savedSerialPortSurvivesAChangedList_data()
{
    QTest::addColumn<int>("com");           // the old index, stale once ports come and go
    QTest::addColumn<QString>("saved");     // SERIALPORT
    QTest::addColumn<QStringList>("ports"); // today's ports, in device order
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("index");    // in the connection-type list, 0 the network
    QTest::addColumn<QString>("port"); // what a job opens

    const QString a = u"/dev/serial/by-id/usb-A-if00-port0"_s;
    const QString b = u"/dev/serial/by-id/usb-B-if00-port0"_s;
    const QString c = u"/dev/ttyS0"_s;
    // The saved path wins over the old index. With ports {b, a} and a saved, the entry index
    // becomes 2. A saved port that is not plugged in is appended to the entries and stays chosen.
    // With no saved path, COM n picks ports[n - 1]. An index past the end gives index -1 and no
    // port.
    QTest::newRow("network") << 0 << QString() << QStringList{a, b} << QStringList{a, b} << 0 << QString();
    QTest::newRow("as saved") << 1 << a << QStringList{a} << QStringList{a} << 1 << a;
    QTest::newRow("second adapter sorted first")
        << 1 << a << QStringList{b, a} << QStringList{b, a} << 2 << a;
    QTest::newRow("adapter in the middle")
        << 2 << b << QStringList{c, a, b} << QStringList{c, a, b} << 3 << b;
    QTest::newRow("not plugged in stays chosen") << 2 << b << QStringList{a} << QStringList{a, b} << 2 << b;
    QTest::newRow("no ports at all") << 1 << b << QStringList{} << QStringList{b} << 1 << b;
    QTest::newRow("old index only") << 2 << QString() << QStringList{a, b} << QStringList{a, b} << 2 << b;
    QTest::newRow("old index past the end")
        << 3 << QString() << QStringList{a} << QStringList{a} << -1 << QString();
}

void TestLinkParts::savedSerialPortSurvivesAChangedList()
{
    QFETCH(int, com);
    QFETCH(QString, saved);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, entries);
    QFETCH(int, index);
    QFETCH(QString, port);
    app::CommSettings config;
    config.comm_COM = com;
    config.serialPort = saved;
    QCOMPARE(config.serialEntries(ports), entries);
    QCOMPARE(config.connectionIndex(entries), index);
    const LinkSettings settings = LinkSettings::fromConfig(config, ports);
    // UDP is used exactly when com is 0.
    QCOMPARE(settings.useUdp, com == 0);
    QCOMPARE(settings.serialPort, port);
}

void TestLinkParts::pausesFromIapIni_data()
{
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("pause");
    QTest::addColumn<int>("settleMs");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QString>("tries");
    QTest::addColumn<int>("downloadTries");
    // Empty cells leave the shipped iap.ini as it is, so the defaults apply: 30 ms settle, a 100
    // ms pause and 3 tries. Negative values count as 0, 0 tries count as 1, and text that is not a
    // number keeps the default.
    QTest::newRow("shipped iap.ini: defaults") << QString() << QString() << 30 << 100 << QString() << 3;
    QTest::newRow("lowered") << u"0"_s << u"5"_s << 0 << 5 << u"1"_s << 1;
    QTest::newRow("raised tries") << QString() << QString() << 30 << 100 << u"5"_s << 5;
    QTest::newRow("negative counts as 0, no tries as 1") << u"-3"_s << u"-1"_s << 0 << 0 << u"0"_s << 1;
    QTest::newRow("not a number") << u"x"_s << u"y"_s << 30 << 100 << u"z"_s << 3;
}

void TestLinkParts::pausesFromIapIni()
{
    QFETCH(QString, settle);
    QFETCH(QString, pause);
    QFETCH(int, settleMs);
    QFETCH(int, pauseMs);
    QFETCH(QString, tries);
    QFETCH(int, downloadTries);
    testsupport::TestHome home;
    app::IniFile ini(home.filePath(u"iap.ini"_s));
    // Loading first means readTiming sees the shipped file plus only the keys this row overrides,
    // all in the SYSTEM section.
    QVERIFY(ini.load());
    if (!settle.isEmpty())
        ini.setValue(u"SYSTEM", u"COMM_SETTLE_MS", settle);
    if (!pause.isEmpty())
        ini.setValue(u"SYSTEM", u"UPLOAD_PAUSE_MS", pause);
    if (!tries.isEmpty())
        ini.setValue(u"SYSTEM", u"DOWNLOAD_TRIES", tries);
    LinkSettings settings;
    settings.readTiming(ini);
    QCOMPARE(settings.settleMs, settleMs);
    QCOMPARE(settings.uploadPauseMs, pauseMs);
    QCOMPARE(settings.downloadTries, downloadTries);
}

void TestLinkParts::dispatcherCallsRegisteredDecoder()
{
    ReplyDispatcher dispatcher;
    QList<int> lengths;
    QByteArray seen;
    // The decoder receives the whole reply frame and the length argument given to dispatch, 40
    // here.
    dispatcher.registerDecoder(0x95, [&](const QByteArray& reply, int length) {
        seen = reply;
        lengths << length;
    });
    QVERIFY(dispatcher.hasDecoder(0x95));
    const QByteArray reply = buildReplyFrame(0x95, 2, 1, QByteArray(40, 'c'));
    dispatcher.dispatch(reply, 40);
    QCOMPARE(seen, reply);
    QCOMPARE(lengths, QList<int>{40});

    // Registering an empty function removes the decoder, so the second dispatch reaches nothing.
    dispatcher.registerDecoder(0x95, {});
    QVERIFY(!dispatcher.hasDecoder(0x95));
    dispatcher.dispatch(reply, 40);
    QCOMPARE(lengths.size(), 1);
}

void TestLinkParts::dispatcherIgnoresUnknownBytes()
{
    ReplyDispatcher dispatcher;
    int calls = 0;
    dispatcher.registerDecoder(0x95, [&](const QByteArray&, int) { ++calls; });
    // The $8C frame has no registered decoder, so nothing is called for it.
    dispatcher.dispatch(buildReplyFrame(0x8C, 1, 1, QByteArray(4, 'x')), 4);
    // Byte 2 here is 0x95, but three bytes are shorter than a header, so the frame is dropped
    // before any command lookup.
    dispatcher.dispatch(QByteArray::fromHex("03ff95"), 0); // shorter than a header
    QCOMPARE(calls, 0);
}

void TestLinkParts::dispatcherSignalsMachineParametersAndKeypad()
{
    ReplyDispatcher dispatcher;
    QSignalSpy parameters(&dispatcher, &ReplyDispatcher::machineParametersReceived);
    QSignalSpy keypad(&dispatcher, &ReplyDispatcher::keypadReceived);
    int decoded = 0;
    // A $81 reply first runs its decoder and then emits machineParametersReceived. A $97 reply
    // emits keypadReceived even with no decoder registered.
    dispatcher.registerDecoder(0x81, [&](const QByteArray&, int) {
        ++decoded;
        QCOMPARE(parameters.count(), 0); // the signal follows the decoder
    });
    dispatcher.dispatch(buildReplyFrame(0x81, 1, 1, QByteArray(8, 'p')), 8);
    dispatcher.dispatch(buildReplyFrame(0x97, 1, 1, QByteArray(8, 'k')), 8);
    QCOMPARE(decoded, 1);
    QCOMPARE(parameters.count(), 1);
    QCOMPARE(keypad.count(), 1);
}

QTEST_GUILESS_MAIN(TestLinkParts)
#include "tst_linkparts.moc"
