#include "comm/CommError.h"
#include "comm/Frame.h"
#include "comm/LinkSession.h"
#include "comm/UdpLink.h"
#include "lang/UiText.h"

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
        QString openError;
        if (!session.link().open(&openError)) {
            error = openError;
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
    void connectedSocketIgnoresOtherSenders();
    void errorReplyToSendFrameGivesItsText();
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
        answer = session.RequestFrame(0x95, 0x01000001, 0, {}, 3);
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
        answer = session.RequestFrame(0x95, 0x01000001, 0, {}, 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(answer.size(), 116);
    QCOMPARE(peer.requests().size(), 2);
}

void TestLinkSession::connectedSocketIgnoresOtherSenders()
{
    // On the first request a stranger answers in the scale's place; the scale answers the second.
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
    ScriptedPeer* scale = nullptr;
    ScriptedPeer peer([&](int number, const QByteArray&) {
        if (number == 1) {
            stranger.writeDatagram(reply(0x95, "forged"), QHostAddress::LocalHost, scale->clientPort());
            return QList<QByteArray>{};
        }
        return QList<QByteArray>{reply(0x95, "genuine")};
    });
    scale = &peer;
    QByteArray answer;
    const QString error = runExchange(peer.port(), 1000, [&](LinkSession& session) {
        answer = session.RequestFrame(0x95, 0x01000001, 0, {}, 3);
    });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(answer, reply(0x95, "genuine"));
    QCOMPARE(peer.requests().size(), 2);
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
        session.SendFrame(0x0E, 0xFF000001, 0, QByteArray(10, 'c'), 3);
    });
    // No ErrMsg.ini given: the built-in text; one try only, an error reply ends the exchange.
    QCOMPARE(error, u"无法下载!"_s);
    QCOMPARE(peer.requests().size(), 1);
}

void TestLinkSession::zeroTriesSendNothing()
{
    ScriptedPeer peer([](int, const QByteArray&) { return QList<QByteArray>{reply(0x30, "x")}; });
    QString error =
        runExchange(peer.port(), 500, [](LinkSession& session) { session.SendFrame(0x0E, 1, 0, {}, 0); });
    QCOMPARE(error, lang::UiText::text(u"STR_DOWNLOAD_FAIL"));
    error =
        runExchange(peer.port(), 500, [](LinkSession& session) { session.RequestFrame(0x95, 1, 0, {}, 0); });
    QCOMPARE(error, lang::UiText::text(u"STR_COMMUNICATE_FAIL"));
    QVERIFY(peer.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestLinkSession)
#include "tst_linksession.moc"
