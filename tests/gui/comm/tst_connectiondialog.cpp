// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalHelper.h"
#include "TestHome.h"
#include "core/app/Workspace.h"
#include "core/comm/ScaleList.h"
#include "gui/comm/ConnectionDialog.h"
#include "gui/comm/ScaleListDialog.h"
#include "gui/widgets/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using commtest::whenModal;

/// The connection window: what it shows, what the worker gets from it, accept and cancel,
/// and picking the current scale from the scale list.
class TestConnectionDialog : public QObject
{
    Q_OBJECT

private slots:
    // Dialogs is switched to auto-answer once for the whole run, before any window is built, so a
    // message box raised through Dialogs during a test does not wait for a user.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init();
    void cleanup();
    void captionsInBothLanguages_data();
    void captionsInBothLanguages();
    void createdFromSettings_data();
    void createdFromSettings();
    void acceptStoresTheChoices();
    void savedPathChosenInAChangedList_data();
    void savedPathChosenInAChangedList();
    void cancelKeepsTheOldSpeed();
    void escapeCancelsToo();
    void speedIgnoresTyping();
    void liveControlsReachTheWorker();
    void pickingTheCurrentScale();
    void pickingWithoutPortFallsBackTo5100();
    void closingThePickChangesNothing();

private:
    // Hands the device list to the workspace before the window is built, because the connection
    // list is filled in the constructor and read straight after this call. The window is parented
    // to m_main, so m_main owns it and m_window is only a borrowed pointer.
    ConnectionDialog* makeWindow(const QStringList& devices);
    // Looks up a control of the connection window by object name; a name that does not exist gives
    // a null pointer, which the tests then dereference.
    template <typename T> T* child(const char* name) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    /// Presses down (or up) in a drop-down list as the user does.
    static void choose(QComboBox* box, int index)
    {
        // Key presses go to the list with the focus, so the box must hold the focus first; arrow
        // keys change the index the way a user does, unlike setCurrentIndex. Example: from index 1
        // to 3 this sends two Down presses.
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }

    // Fresh per test: a new home directory, a workspace opened on it, and a main window to centre
    // the dialogs over.
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<app::Workspace> m_workspace;
    std::unique_ptr<QWidget> m_main;
    ConnectionDialog* m_window = nullptr;
};

void TestConnectionDialog::init()
{
    Dialogs::clearShownMessages();
    // Each test gets its own home directory, so databases and settings from one test never reach
    // the next.
    m_home = std::make_unique<testsupport::TestHome>();
    m_workspace = std::make_unique<app::Workspace>(app::AppHome(m_home->path(), app::AppHome::Source::Option),
                                                   u"test.commset"_s);
    QVERIFY2(m_workspace->open(), qPrintable(m_workspace->errorString()));
    // English captions are the default for the tests; captionsInBothLanguages switches again after
    // this.
    const auto switched = m_workspace->databases().language().switchTo(u"002"); // English captions
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    m_main = std::make_unique<QWidget>();
    m_main->resize(900, 700);
    m_workspace->settings() = app::CommSettings();
    m_workspace->settings().comm_COM = 0;
    m_workspace->settings().comm_USEUDP = true;
    m_workspace->settings().comm_BaudRate = 1;
    m_workspace->settings().comm_IP = u"10.1.1.1"_s;
    m_workspace->settings().comm_port = u"5100"_s;
    m_workspace->settings().comm_TimeOut = 700;
    m_workspace->settings().scale_NO = 3;
}

void TestConnectionDialog::cleanup()
{
    // The main window goes first: deleting it deletes the dialog, which was built on a reference
    // to the workspace, so the workspace must still exist at that moment.
    m_main.reset();
    m_window = nullptr;
    m_workspace.reset();
    m_home.reset();
}

ConnectionDialog* TestConnectionDialog::makeWindow(const QStringList& devices)
{
    m_workspace->setSerialPorts(devices);
    m_window = new ConnectionDialog(*m_workspace, m_main.get());
    return m_window;
}

void TestConnectionDialog::captionsInBothLanguages_data()
{
    // One row per caption language code, with the captions the window should show; the ampersand
    // marks the keyboard shortcut letter.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("address");
    QTest::newRow("001") << u"001"_s << u"通讯设置"_s << u"确定(&D)"_s << u"选择当前秤(&S)"_s << u"IP地址:"_s;
    QTest::newRow("002") << u"002"_s << u"Connection Settings"_s << u"&OK"_s << u"&Select Current Scale"_s
                         << u"IP Address:"_s;
}

void TestConnectionDialog::captionsInBothLanguages()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, ok);
    QFETCH(QString, pick);
    QFETCH(QString, address);
    const auto switched = m_workspace->databases().language().switchTo(code);
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    makeWindow({u"/dev/ttyS0"_s});
    // The action is queued before showModal, which blocks in its own event loop; the timer behind
    // whenModal fires inside that loop once the window is up.
    whenModal(u"FrmCommSet"_s, [&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(child<QPushButton>("BtnOK")->text(), ok);
        QCOMPARE(child<QPushButton>("btnSelectScale")->text(), pick);
        QCOMPARE(child<QLabel>("lblIP")->text(), address);
        // The connection list keeps the ports of this machine in every language.
        auto* type = child<QComboBox>("ComBxConType");
        // One network entry plus the single device given to makeWindow.
        QCOMPARE(type->count(), 2);
        QCOMPARE(type->itemText(1), u"/dev/ttyS0"_s);
        QCOMPARE(child<QComboBox>("radRate")->itemText(4), u"115200"_s);
        dialog->reject();
    });
    // The action rejects the window, so showModal returns Rejected; any failed check inside the
    // action also ends with the window rejected.
    QCOMPARE(m_window->showModal(), int(QDialog::Rejected));
}

void TestConnectionDialog::createdFromSettings_data()
{
    // com is the saved connection index, where 0 is the network and n is the n-th device; rate is
    // the saved speed index. shownIndex is the expected selection, or -1 when the saved index
    // points past the list; speed is the expected maximum rate.
    QTest::addColumn<int>("com");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("speed");
    const QStringList two{u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s};
    QTest::newRow("network") << 0 << 1 << two << 0 << true << QString() << 19200;
    QTest::newRow("second port") << 2 << 4 << two << 2 << false << u"/dev/ttyUSB1"_s << 115200;
    // Index 3 with two devices points past the last entry (0 to 2), so nothing is selected.
    QTest::newRow("port gone") << 3 << 0 << two << -1 << false << QString() << 9600;
    QTest::newRow("no ports at all") << 1 << 2 << QStringList() << -1 << false << QString() << 38400;
    // Speed index 9 is outside the list and falls back to 9600, the same rate as index 0.
    QTest::newRow("speed index unknown") << 1 << 9 << two << 1 << false << u"/dev/ttyUSB0"_s << 9600;
}

void TestConnectionDialog::createdFromSettings()
{
    QFETCH(int, com);
    QFETCH(int, rate);
    QFETCH(QStringList, devices);
    QFETCH(int, shownIndex);
    QFETCH(bool, udp);
    QFETCH(QString, port);
    QFETCH(int, speed);
    m_workspace->settings().comm_COM = com;
    m_workspace->settings().comm_BaudRate = rate;
    // The window is never shown here; everything is read from the state the constructor set up.
    makeWindow(devices);

    auto* type = child<QComboBox>("ComBxConType");
    QCOMPARE(type->count(), devices.size() + 1);
    QCOMPARE(type->itemText(0), u"TCP/IP (LAN)"_s);
    for (int i = 0; i < devices.size(); ++i)
        QCOMPARE(type->itemText(i + 1), devices.at(i));
    QCOMPARE(type->currentIndex(), shownIndex);
    QCOMPARE(m_window->maxBaudRate(), speed);
    // The address box is usable only in network mode and the speed list only in serial mode, so
    // each follows udp in opposite ways.
    QCOMPARE(child<QLineEdit>("edIP")->isEnabled(), udp);
    QCOMPARE(child<QComboBox>("radRate")->isEnabled(), !udp);
    // isHidden is used because the window is not shown: isVisible would be false for every
    // control.
    QVERIFY(child<QLineEdit>("edPort")->isHidden());
    QCOMPARE(child<QSpinBox>("RzSpinEdit1")->value(), 700);

    // resolve combines the settings with the window's controls into what the worker gets; the
    // stored text "5100" comes out as port number 5100.
    const comm::LinkSettings link = m_workspace->resolve();
    QCOMPARE(link.useUdp, udp);
    QCOMPARE(link.udpHost, u"10.1.1.1"_s);
    QCOMPARE(link.udpPort, quint16(5100));
    // The network rows expect no serial path, so the path is compared only for serial rows.
    if (!udp)
        QCOMPARE(link.serialPort, port);
    QCOMPARE(link.maxBaudRate, speed);
    QCOMPARE(link.timeoutMs, 700);
    QCOMPARE(link.scaleNo, 3);
}

void TestConnectionDialog::acceptStoresTheChoices()
{
    makeWindow({u"/dev/ttyUSB0"_s});
    whenModal(u"FrmCommSet"_s, [this](QDialog*) {
        QCOMPARE(m_window->windowTitle(), u"Connection Settings"_s);
        // Centred over the main window (the platform adds its frame once shown).
        const QPoint offset = m_window->frameGeometry().center() - m_main->frameGeometry().center();
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4,
                 qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));
        QCOMPARE(child<QLineEdit>("etID")->text(), u"3"_s);
        auto* type = child<QComboBox>("ComBxConType");
        // Index 1 is the first device, which switches the window to serial mode and swaps which
        // controls are usable.
        choose(type, 1);
        QVERIFY(!child<QLineEdit>("edIP")->isEnabled());
        QVERIFY(child<QComboBox>("radRate")->isEnabled());
        QCOMPARE(m_window->currentPort(), u"/dev/ttyUSB0"_s);
        // Speed index 3 stands for 57600.
        choose(child<QComboBox>("radRate"), 3);
        QCOMPARE(m_window->maxBaudRate(), 57600);
        auto* spin = child<QSpinBox>("RzSpinEdit1");
        // Selecting all before typing makes "1500" replace the 700 instead of being added to it.
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, u"1500"_s);
        QTest::mouseClick(child<QPushButton>("BtnOK"), Qt::LeftButton);
    });
    QCOMPARE(m_window->showModal(), int(QDialog::Accepted));
    // Accept stores both the list index and the device path; the network address stays as it was,
    // since it is not in use.
    QCOMPARE(m_workspace->settings().comm_COM, 1);
    QCOMPARE(m_workspace->settings().serialPort, u"/dev/ttyUSB0"_s);
    QCOMPARE(m_workspace->settings().comm_USEUDP, false);
    QCOMPARE(m_workspace->settings().comm_BaudRate, 3);
    QCOMPARE(m_workspace->settings().comm_TimeOut, 1500);
    QCOMPARE(m_workspace->settings().comm_IP, u"10.1.1.1"_s);
    const comm::LinkSettings link = m_workspace->resolve();
    QVERIFY(!link.useUdp);
    QCOMPARE(link.serialPort, u"/dev/ttyUSB0"_s);
    QCOMPARE(link.maxBaudRate, 57600);
    QCOMPARE(link.timeoutMs, 1500);

    // Back to the network, with a new address.
    whenModal(u"FrmCommSet"_s, [this](QDialog*) {
        choose(child<QComboBox>("ComBxConType"), 0);
        auto* ip = child<QLineEdit>("edIP");
        QVERIFY(ip->isEnabled());
        QVERIFY(!child<QComboBox>("radRate")->isEnabled());
        ip->setFocus();
        ip->selectAll();
        QTest::keyClicks(ip, u"127.0.0.1"_s);
        QTest::mouseClick(child<QPushButton>("BtnOK"), Qt::LeftButton);
    });
    QCOMPARE(m_window->showModal(), int(QDialog::Accepted));
    QCOMPARE(m_workspace->settings().comm_COM, 0);
    // Choosing the network clears the stored serial path.
    QVERIFY(m_workspace->settings().serialPort.isEmpty());
    QVERIFY(m_workspace->settings().comm_USEUDP);
    QCOMPARE(m_workspace->settings().comm_IP, u"127.0.0.1"_s);
    QVERIFY(m_workspace->resolve().useUdp);
    QCOMPARE(m_workspace->resolve().udpHost, u"127.0.0.1"_s);
}

void TestConnectionDialog::savedPathChosenInAChangedList_data()
{
    // ports is what the machine reports, shown is the serial part of the list the window should
    // build from it, and index is where the saved path should end up.
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("shown"); // the serial entries of the list
    QTest::addColumn<int>("index");
    const QString a = u"/dev/serial/by-id/usb-A-port0"_s;
    const QString b = u"/dev/serial/by-id/usb-B-port0"_s;
    QTest::newRow("as saved") << QStringList{b} << QStringList{b} << 1;
    // A new adapter sorted before the saved one moves the saved path from entry 1 to entry 2.
    QTest::newRow("another adapter sorted first") << QStringList{a, b} << QStringList{a, b} << 2;
    // A saved path that is not plugged in is still added after the ports that are present, so it
    // stays selectable.
    QTest::newRow("not plugged in") << QStringList{a} << QStringList{a, b} << 2;
}

void TestConnectionDialog::savedPathChosenInAChangedList()
{
    QFETCH(QStringList, ports);
    QFETCH(QStringList, shown);
    QFETCH(int, index);
    const QString saved = u"/dev/serial/by-id/usb-B-port0"_s;
    // In the last two rows the old index 1 would now select adapter A, so the test shows that the
    // saved path, not the index, decides the selection.
    m_workspace->settings().comm_COM = 1; // the old index, which would now name another port
    m_workspace->settings().serialPort = saved;
    makeWindow(ports);
    auto* type = child<QComboBox>("ComBxConType");
    QCOMPARE(type->count(), shown.size() + 1);
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(type->itemText(i + 1), shown.at(i));
    QCOMPARE(type->currentIndex(), index);
    QCOMPARE(m_window->currentPort(), saved);
    QCOMPARE(m_workspace->resolve().serialPort, saved);

    whenModal(u"FrmCommSet"_s,
              [this](QDialog*) { QTest::mouseClick(child<QPushButton>("BtnOK"), Qt::LeftButton); });
    QCOMPARE(m_window->showModal(), int(QDialog::Accepted));
    QCOMPARE(m_workspace->settings().serialPort, saved);
    // Accepting rewrites the stored index to match where the path now sits in the list.
    QCOMPARE(m_workspace->settings().comm_COM, index);
}

void TestConnectionDialog::cancelKeepsTheOldSpeed()
{
    m_workspace->settings().comm_COM = 1;
    makeWindow({u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s});
    // Serial mode on the first device with the baseline speed index 1.
    QCOMPARE(m_window->maxBaudRate(), 19200);
    whenModal(u"FrmCommSet"_s, [this](QDialog*) {
        choose(child<QComboBox>("radRate"), 4);
        choose(child<QComboBox>("ComBxConType"), 2);
        // The getters follow the controls before the window is accepted.
        QCOMPARE(m_window->maxBaudRate(), 115200);
        QCOMPARE(m_window->currentPort(), u"/dev/ttyUSB1"_s);
        auto* spin = child<QSpinBox>("RzSpinEdit1");
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, u"10"_s);
        QTest::mouseClick(child<QPushButton>("BtnCancel"), Qt::LeftButton);
    });
    // Cancel discards every change: the controls go back to the saved selection, speed and
    // timeout, and so does what resolve gives the worker.
    QCOMPARE(m_window->showModal(), int(QDialog::Rejected));
    QCOMPARE(child<QComboBox>("radRate")->currentIndex(), 1);
    QCOMPARE(child<QComboBox>("ComBxConType")->currentIndex(), 1);
    QCOMPARE(m_window->maxBaudRate(), 19200);
    QCOMPARE(m_window->currentPort(), u"/dev/ttyUSB0"_s);
    QCOMPARE(m_workspace->settings().comm_BaudRate, 1);
    QCOMPARE(m_workspace->settings().comm_COM, 1);
    QCOMPARE(m_workspace->settings().comm_TimeOut, 700);
    // The next job runs with what was there before.
    const comm::LinkSettings link = m_workspace->resolve();
    QCOMPARE(link.maxBaudRate, 19200);
    QCOMPARE(link.serialPort, u"/dev/ttyUSB0"_s);
    QCOMPARE(link.timeoutMs, 700);
}

void TestConnectionDialog::escapeCancelsToo()
{
    // No serial devices, so the list holds only the network entry.
    makeWindow({});
    whenModal(u"FrmCommSet"_s, [this](QDialog* dialog) {
        auto* ip = child<QLineEdit>("edIP");
        ip->setFocus();
        ip->selectAll();
        QTest::keyClicks(ip, u"10.9.9.9"_s);
        // resolve reads the address box while the window is still open.
        QCOMPARE(m_workspace->resolve().udpHost, u"10.9.9.9"_s); // live before accepting
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(m_window->showModal(), int(QDialog::Rejected));
    // Escape acts as cancel: the box is reset to the saved address and the setting is unchanged.
    QCOMPARE(child<QLineEdit>("edIP")->text(), u"10.1.1.1"_s);
    QCOMPARE(m_workspace->settings().comm_IP, u"10.1.1.1"_s);
}

void TestConnectionDialog::speedIgnoresTyping()
{
    m_workspace->settings().comm_COM = 1;
    makeWindow({u"/dev/ttyUSB0"_s});
    // Shown without a modal loop, so the keys below can be sent directly from the test.
    m_main->show();
    m_window->show();
    auto* rate = child<QComboBox>("radRate");
    rate->setFocus();
    // Typing the digits of an entry must not select it; only the arrow keys used by choose change
    // the speed, so the index stays 1 (19200).
    QTest::keyClicks(rate, u"115200"_s);
    QCOMPARE(rate->currentIndex(), 1);
    QCOMPARE(m_window->maxBaudRate(), 19200);
    m_window->hide();
}

void TestConnectionDialog::liveControlsReachTheWorker()
{
    makeWindow({});
    m_main->show();
    m_window->show();
    auto* ip = child<QLineEdit>("edIP");
    // An empty address must not reach the worker; resolve replaces it with the default scale
    // address.
    ip->clear();
    // An empty address is the usual scale address for the worker.
    QCOMPARE(m_workspace->resolve().udpHost, comm::LinkSettings::DefaultUdpHost.toString());
    // Text that is not a port number makes resolve fall back to the default port.
    child<QLineEdit>("edPort")->setText(u"port"_s);
    QCOMPARE(m_workspace->resolve().udpPort, comm::LinkSettings::DefaultUdpPort);
    m_window->hide();
}

void TestConnectionDialog::pickingTheCurrentScale()
{
    // The rows are written to the workspace's main database, which the scale list window reads
    // from the same connection.
    comm::ScaleList list(m_workspace->databases().mainConnection());
    comm::ScaleRow a;
    a.connectionName = u"Front"_s;
    a.scaleNo = 11;
    a.ipAddress = u"127.0.0.11"_s;
    a.ipPort = u"5100"_s;
    comm::ScaleRow b = a;
    b.connectionName = u"Back"_s;
    b.scaleNo = 12;
    b.ipAddress = u"127.0.0.12"_s;
    b.ipPort = u"5101"_s;
    const int ia = list.add(a);
    const int ib = list.add(b);
    // Scale A is made current first, so the pick has to move the current mark from A to B.
    QVERIFY(list.setCurrent(ia));

    makeWindow({});
    // Counts how often the window reports a newly picked current scale; exactly one emission is
    // expected.
    QSignalSpy changed(m_window, &ConnectionDialog::currentScaleChanged);
    bool sawPickMode = false;
    whenModal(u"FrmCommSet"_s, [&](QDialog*) {
        // Queued from inside the connection window's loop, so the polling for the scale list
        // starts only once the connection window is up. The click below opens the list modally and
        // returns only after it closes, so BtnOK is pressed after the pick.
        whenModal(u"setcom_Form"_s, [&](QDialog* dialog) {
            auto* scales = static_cast<ScaleListDialog*>(dialog);
            // In pick mode the add, edit and delete buttons are hidden and only the confirm button
            // is shown. The result is kept in a flag and checked after showModal, outside the
            // nested loops.
            sawPickMode = scales->pickMode() &&
                          scales->findChild<QPushButton*>(u"AHMOfficeButton1"_s)->isHidden() &&
                          scales->findChild<QPushButton*>(u"AHMOfficeButton2"_s)->isHidden() &&
                          scales->findChild<QPushButton*>(u"AHMOfficeButton3"_s)->isHidden() &&
                          !scales->findChild<QPushButton*>(u"RzBitBtn2"_s)->isHidden();
            scales->selectIndex(ib);
            QTest::mouseClick(scales->findChild<QPushButton*>(u"RzBitBtn2"_s), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>("btnSelectScale"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("BtnOK"), Qt::LeftButton);
    });
    QCOMPARE(m_window->showModal(), int(QDialog::Accepted));
    QVERIFY(sawPickMode);
    // The picked row fills the number, address and port controls, and accepting stores them in the
    // settings.
    QCOMPARE(child<QLineEdit>("etID")->text(), u"12"_s);
    QCOMPARE(child<QLineEdit>("edIP")->text(), u"127.0.0.12"_s);
    QCOMPARE(child<QLineEdit>("edPort")->text(), u"5101"_s);
    QCOMPARE(m_workspace->settings().scale_NO, 12);
    QCOMPARE(m_workspace->settings().comm_IP, u"127.0.0.12"_s);
    QCOMPARE(m_workspace->settings().comm_port, u"5101"_s);
    QCOMPARE(changed.count(), 1);
    // The current mark is stored in the database: B becomes current and A loses it.
    QCOMPARE(list.current()->index, ib);
    QVERIFY(!list.row(ia)->isCurrent);
    // Pick mode is switched off again after the pick, so the list opened later for editing shows
    // its normal buttons.
    QVERIFY(!m_window->scaleListWindow()->pickMode());
    QVERIFY(m_window->scaleListWindow()->findChild<QPushButton*>(u"RzBitBtn2"_s)->isHidden());
    const comm::LinkSettings link = m_workspace->resolve();
    QCOMPARE(link.scaleNo, 12);
    QCOMPARE(link.udpPort, quint16(5101));
}

void TestConnectionDialog::pickingWithoutPortFallsBackTo5100()
{
    comm::ScaleList list(m_workspace->databases().mainConnection());
    // The row is added without ipPort, so the picked port is empty.
    comm::ScaleRow a;
    a.connectionName = u"No port"_s;
    a.scaleNo = 21;
    a.ipAddress = u"127.0.0.21"_s;
    const int ia = list.add(a);

    makeWindow({});
    whenModal(u"setcom_Form"_s, [&](QDialog* dialog) {
        static_cast<ScaleListDialog*>(dialog)->selectIndex(ia);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"RzBitBtn2"_s), Qt::LeftButton);
    });
    // pickCurrentScale opens the list modally and blocks, so its action must be queued before this
    // call.
    m_window->pickCurrentScale();
    QCOMPARE(child<QLineEdit>("edPort")->text(), QString());
    QCOMPARE(child<QLineEdit>("edIP")->text(), u"127.0.0.21"_s);
    // An empty port box makes resolve use the default port, while the picked address goes through
    // as it is.
    QCOMPARE(m_workspace->resolve().udpPort, comm::LinkSettings::DefaultUdpPort);
    QCOMPARE(m_workspace->resolve().udpHost, u"127.0.0.21"_s);
}

void TestConnectionDialog::closingThePickChangesNothing()
{
    comm::ScaleList list(m_workspace->databases().mainConnection());
    comm::ScaleRow a;
    a.connectionName = u"A"_s;
    a.scaleNo = 31;
    a.ipAddress = u"127.0.0.31"_s;
    const int ia = list.add(a);

    makeWindow({});
    // The list is closed in two ways in turn, with its close button and with Escape; both must
    // leave the connection window unchanged.
    for (const char* way : {"AHMOfficeButton4", "escape"}) {
        // way is copied into the action, so each queued action keeps the way of its own pass
        // through the loop.
        whenModal(u"setcom_Form"_s, [&, way](QDialog* dialog) {
            static_cast<ScaleListDialog*>(dialog)->selectIndex(ia);
            if (qstrcmp(way, "escape") == 0)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(way)), Qt::LeftButton);
        });
        m_window->pickCurrentScale();
        QCOMPARE(m_workspace->settings().scale_NO, 3);
        QCOMPARE(child<QLineEdit>("edIP")->text(), u"10.1.1.1"_s);
        // No row was ever made current, and closing without confirming does not make one current
        // either.
        QVERIFY(!list.current());
    }
}

// QTEST_MAIN creates the QApplication that the widgets and the qApp timers of whenModal need.
QTEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
