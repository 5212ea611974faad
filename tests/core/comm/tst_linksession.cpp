// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/CommError.h"
#include "core/comm/Frame.h"
#include "core/comm/LinkSession.h"
#include "core/comm/UdpLink.h"
#include "core/lang/UiText.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace comm;

namespace {

/// A scale played by the test over real UDP sockets on 127.0.0.1: answers each request
/// with what the script gives for it (nothing for an empty datagram).
class ScriptedPeer
{
public:
    using Script = std::function<QList<QByteArray>(int requestNumber, const QByteArray& request)>;

    explicit ScriptedPeer(Script script)
        : m_script(std::move(script))
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = m_socket.receiveDatagram();
                m_requests << request.data();
                m_client = request.senderPort();
                for (const QByteArray& reply : m_script(int(m_requests.size()), request.data()))
                    m_socket.writeDatagram(reply, request.senderAddress(), request.senderPort());
            }
        });
    }

    quint16 port() const { return m_socket.localPort(); }
    quint16 clientPort() const { return m_client; }
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    Script m_script;
    QUdpSocket m_socket;
    QList<QByteArray> m_requests;
    quint16 m_client = 0;
};

/// Runs exchange on a thread of its own with a session over UDP to port; returns the error
/// text (empty on success) while the main thread keeps serving the peer.
QString runExchange(quint16 port, int timeoutMs, const std::function<void(LinkSession&)>& exchange)
{
    QString error;
    bool done = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        DebugLog log;
        std::atomic<bool> cancel{false};
        LinkSession::Options options;
        options.timeoutMs = timeoutMs;
        LinkSession session(std::make_unique<UdpLink>(u"127.0.0.1"_s, port), options, log, cancel);
        if (const codec::Result<void> opened = session.link().open(); !opened) {
            error = opened.error();
            return;
        }
        try {
            exchange(session);
        } catch (const CommError& e) {
            error = e.text();
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, [&] { done = true; });
    thread->start();
    if (!QTest::qWaitFor([&] { return done; }, 60000))
        qFatal("the exchange did not end");
    thread->wait();
    return error;
}

QByteArray reply(quint8 cmd, const QByteArray& payload)
{
    return buildReplyFrame(cmd, 0, 0, payload);
}

} // namespace

/// The datagram rules of the exchanges, against a scale the test plays itself.
class TestLinkSession : public QObject
{
    Q_OBJECT

private slots:
    void shortDatagramIsNoReply();
    void datagramShorterThanItsLengthIsNoReply();
    void replyFromTheScalesAddressOnly_data();
    void replyFromTheScalesAddressOnly();
    void errorReplyToSendFrameGivesItsText();
    void lateAcknowledgementOfAnotherBlockIsPassedOver();
    void zeroTriesSendNothing();
};

void TestLinkSession::shortDatagramIsNoReply()
{
    ScriptedPeer peer([](int number, const QByteArray&) {
        return number == 1 ? QList<QByteArray>{reply(0x95, "abc").first(15)}
                           : QList<QByteArray>{reply(0x95, "abc")};
    });
    QByteArray answer;
    const QString error = runExchange(peer.port(), 2000, [&](LinkSession& session) {
        answer = session.requestFrame(0x95, 0x01000001, 0, {}, 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(answer, reply(0x95, "abc"));
    QCOMPARE(peer.requests().size(), 2);
}

void TestLinkSession::datagramShorterThanItsLengthIsNoReply()
{
    ScriptedPeer peer([](int number, const QByteArray&) {
        const QByteArray full = reply(0x95, QByteArray(100, 'p'));
        return QList<QByteArray>{number == 1 ? full.first(60) : full};
    });
    QByteArray answer;
    const QString error = runExchange(peer.port(), 2000, [&](LinkSession& session) {
        answer = session.requestFrame(0x95, 0x01000001, 0, {}, 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(answer.size(), 116);
    QCOMPARE(peer.requests().size(), 2);
}

void TestLinkSession::replyFromTheScalesAddressOnly_data()
{
    QTest::addColumn<QString>("senderAddress");
    QTest::addColumn<bool>("taken");
    // A scale or a gateway may answer from another port than the one it listens on.
    QTest::newRow("scale's address, another port") << u"127.0.0.1"_s << true;
    // Another host never answers in the scale's place.
    QTest::newRow("another host") << u"127.0.0.2"_s << false;
}

void TestLinkSession::replyFromTheScalesAddressOnly()
{
    QFETCH(QString, senderAddress);
    QFETCH(bool, taken);
    // The first request is answered from a second socket; the scale's own port answers the
    // second one.
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(senderAddress), 0));
    ScriptedPeer* scale = nullptr;
    int fromOther = 1; // the number of the request answered from the second socket
    ScriptedPeer peer([&](int number, const QByteArray& request) {
        const FrameHeader header(request);
        const QByteArray answer = buildReplyFrame(header.command(), header.block(), header.part(),
                                                  number == fromOther ? "other" : "genuine");
        if (number == fromOther) {
            other.writeDatagram(answer, QHostAddress::LocalHost, scale->clientPort());
            return QList<QByteArray>{};
        }
        return QList<QByteArray>{answer};
    });
    scale = &peer;
    QByteArray answer;
    QString error = runExchange(peer.port(), 1000, [&](LinkSession& session) {
        answer = session.requestFrame(0x95, 0x01000001, 0, {}, 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(answer.mid(HeaderSize), taken ? QByteArray("other") : QByteArray("genuine"));
    QCOMPARE(peer.requests().size(), taken ? 1 : 2);

    // The acknowledgement of a download block likewise.
    const qsizetype before = peer.requests().size();
    fromOther = int(before) + 1;
    error = runExchange(peer.port(), 1000, [&](LinkSession& session) {
        session.sendFrame(0x0E, 0xFF000001, 0, QByteArray(10, 'c'), 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(peer.requests().size() - before, taken ? 1 : 2);
}

void TestLinkSession::errorReplyToSendFrameGivesItsText()
{
    ScriptedPeer peer([](int, const QByteArray&) {
        QByteArray error = reply(0x0E, {});
        error[2] = char(0xFF);
        error[3] = char(0x7E);
        error[14] = char(xorOf(error.first(14)));
        return QList<QByteArray>{error};
    });
    const QString error = runExchange(peer.port(), 2000, [](LinkSession& session) {
        session.sendFrame(0x0E, 0xFF000001, 0, QByteArray(10, 'c'), 3);
    });
    // No ErrMsg.ini given: the built-in text; one try only, an error reply ends the exchange.
    QCOMPARE(error, u"无法下载!"_s);
    QCOMPARE(peer.requests().size(), 1);
}

void TestLinkSession::lateAcknowledgementOfAnotherBlockIsPassedOver()
{
    // Block 1 is acknowledged twice (the second time late, while block 2 is on its way);
    // block 2 itself is acknowledged only when it is sent again.
    ScriptedPeer peer([](int number, const QByteArray&) {
        if (number == 3)
            return QList<QByteArray>{buildReplyFrame(0x0E, 2, 0xFF, {})};
        return QList<QByteArray>{buildReplyFrame(0x0E, 1, 0xFF, {})};
    });
    QList<int> sent;
    const QString error = runExchange(peer.port(), 300, [&](LinkSession& session) {
        sent << session.sendFrame(0x0E, 0xFF000001, 0, QByteArray(10, 'a'), 3);
        sent << session.sendFrame(0x0E, 0xFF000002, 0, QByteArray(10, 'b'), 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sent, (QList<int>{1, 2}));
    QCOMPARE(peer.requests().size(), 3);
}

void TestLinkSession::zeroTriesSendNothing()
{
    ScriptedPeer peer([](int, const QByteArray&) { return QList<QByteArray>{reply(0x30, "x")}; });
    QString error =
        runExchange(peer.port(), 500, [](LinkSession& session) { session.sendFrame(0x0E, 1, 0, {}, 0); });
    QCOMPARE(error, lang::UiText::text(lang::key::STR_DOWNLOAD_FAIL));
    error =
        runExchange(peer.port(), 500, [](LinkSession& session) { session.requestFrame(0x95, 1, 0, {}, 0); });
    QCOMPARE(error, lang::UiText::text(lang::key::STR_COMMUNICATE_FAIL));
    QVERIFY(peer.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestLinkSession)
#include "tst_linksession.moc"
