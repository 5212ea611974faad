// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/LinkSession.h"

#include "core/comm/Frame.h"
#include "core/comm/Protocol.h"
#include "core/lang/UiText.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace comm {

namespace {
/// Longest single wait; a cancel is seen within this time.
constexpr int WaitSlice = 20;
/// Largest datagram read by sendFrame and by requestFrame.
constexpr qsizetype SendReadSize = 2048;
constexpr qsizetype RequestReadSize = 2049;
} // namespace

// Nothing is opened here: openLink opens the transport, and the destructor closes it.
LinkSession::LinkSession(std::unique_ptr<Link> link, Options options, DebugLog& log,
                         const std::atomic<bool>& cancel, Hooks hooks)
    : m_link(std::move(link))
    , m_options(std::move(options))
    , m_log(log)
    , m_cancel(cancel)
    , m_hooks(std::move(hooks))
{}

// Closes the transport on every path out of a job, including after a thrown CommError. The null
// check covers a session built without a link.
LinkSession::~LinkSession()
{
    if (m_link)
        m_link->close();
}

// Every failure in this file goes through here, so callers only ever see a CommError. The awaited
// acknowledgement is cleared first so that a later request is not matched against the failed
// frame's command and block.
void LinkSession::fail(CommError::Kind kind, const QString& text)
{
    m_awaitedAck.reset();
    if (m_hooks.closeProgress)
        m_hooks.closeProgress();
    throw CommError(kind, text);
}

// Sleeps in slices of at most WaitSlice and at least 1 ms until the deadline passes or a cancel is
// seen. For example, 50 ms becomes sleeps of 20, 20 and 10; a zero or negative ms returns at once.
void LinkSession::pause(int ms) const
{
    QDeadlineTimer deadline(qMax(0, ms));
    while (!deadline.hasExpired() && !cancelled())
        QThread::msleep(quint64(qMin<qint64>(WaitSlice, qMax<qint64>(1, deadline.remainingTime()))));
}

// UDP has no line speed, so it only opens and runs the link test. A serial port is reset to 9600
// on the PC side, reopened if it was active, given settleMs, tested at that speed, and only then
// moved to the requested speed.
void LinkSession::openLink(int speed)
{
    if (m_link->wire() == Wire::Udp) {
        m_active = true;
        if (const codec::Result<void> opened = m_link->open(); !opened)
            fail(CommError::Kind::OpenPort, opened.error());
        linkTest();
        return;
    }
    m_link->setBaudRate(9600);
    if (m_active)
        m_link->close();
    if (const codec::Result<void> opened = m_link->open(); !opened) {
        m_active = false;
        fail(CommError::Kind::OpenPort, opened.error());
    }
    m_active = true;
    m_log.addOpened(m_link->name());
    pause(m_options.settleMs);
    linkTest();
    setLinkBaudRate(speed);
}

// isOpen is read before close so that the log gets a closed line only for a serial port that was
// really open and active; m_active is cleared for every wire.
void LinkSession::closeLink()
{
    const bool wasOpen = m_link->isOpen();
    m_link->close();
    if (m_link->wire() == Wire::Serial && m_active && wasOpen)
        m_log.addClosed(m_link->name());
    m_active = false;
}

// speedCode gives the value sent to the scale in p1, and normalizedSpeed gives the PC-side rate.
// Nothing is sent when the port already runs at that rate.
void LinkSession::setLinkBaudRate(int speed)
{
    if (m_link->wire() != Wire::Serial)
        return;
    const int code = speedCode(speed);
    const int target = normalizedSpeed(speed);
    if (m_link->baudRate() == target)
        return;
    pause(m_options.settleMs);
    // A cancel passes through unchanged; any other CommError from the exchange is turned into a
    // SetBaudRate error.
    try {
        sendFrame(Cmd::SetBaudRate, quint32(code), 0, {}, m_options.speedChangeTries);
    } catch (const CommError& e) {
        if (e.kind() == CommError::Kind::UserCancel)
            throw;
        throw CommError(CommError::Kind::SetBaudRate, u"无法设置波特率"_s);
    }
    // The PC side changes only after the scale has acknowledged at the old speed; switching first
    // would lose that acknowledgement.
    m_link->setBaudRate(target);
    if (m_hooks.showPrompt)
        m_hooks.showPrompt(lang::UiText::format(lang::key::STR_SETBAUDRATE, target));
    pause(m_options.settleMs);
}

void LinkSession::linkTest()
{
    // Eight bytes, each with a different single bit set, sent with two tries. Only whether an
    // accepted reply arrives matters; its content is not examined here.
    static const char pattern[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, char(0x80)};
    requestFrame(Cmd::LinkTest, 0, 0, QByteArrayView(pattern, sizeof pattern), 2);
}

void LinkSession::writeFrame(const QByteArray& frame, quint16 cmd)
{
    // Input that arrived before this request belongs to an earlier one: on serial it is
    // logged as it came, then forgotten with the half-collected frame; stale datagrams are
    // dropped so that a late reply is never taken for the answer to this request.
    const QList<QByteArray> pending = m_link->takePending();
    if (m_link->wire() == Wire::Serial) {
        for (const QByteArray& chunk : pending)
            logReceived(chunk);
    }
    m_assembler.reset();
    m_requestCmd = cmd;
    // The payload length is read from the header only when the frame is longer than a header; it
    // tells the log which bytes of a DownloadClerks frame are password bytes to hide.
    const qsizetype payload = frame.size() > HeaderSize ? FrameHeader(frame).length() : 0;
    if ((cmd & 0xFF) == Cmd::DownloadClerks)
        m_log.addSent(frame, [payload](qsizetype i) { return isClerkPasswordByte(i, payload); });
    else
        m_log.addSent(frame);
    // A failed send is not reported here: the reply then times out.
    m_link->write(frame);
    // The reply takes longer to come than the log's new lines take to format.
    m_log.writePending();
}

void LinkSession::logReceived(QByteArrayView bytes, const std::vector<bool>& hidden)
{
    // An empty vector means nothing is hidden; indices past the end of a non-empty vector are
    // shown.
    if (hidden.empty()) {
        m_log.addReceived(bytes);
        return;
    }
    m_log.addReceived(bytes,
                      [&hidden](qsizetype i) { return size_t(i) < hidden.size() && hidden[size_t(i)]; });
}

// Only replies to an UploadClerks request get a mask, built from the datagram's announced payload
// length; other commands get an empty mask.
DebugLog::Mask LinkSession::receivedMask(QByteArrayView datagram) const
{
    if ((m_requestCmd & 0xFF) != Cmd::UploadClerks)
        return {};
    const qsizetype payload = FrameHeader(datagram).length();
    return [payload](qsizetype i) {
        return isClerkPasswordByte(i, payload);
    };
}

// With no awaited pair (as in requestFrame) and for any error reply, the reply counts, so that
// sendFrame can report the error. Otherwise the command byte and the block must both match. For
// example, sendFrame(0x0123, p1 0x10005) awaits command 0x23 and block 0x0005.
bool LinkSession::isAcknowledgement(QByteArrayView reply) const
{
    const FrameHeader header(reply);
    if (!m_awaitedAck || header.isErrorReply())
        return true;
    return header.command() == m_awaitedAck->first && header.block() == m_awaitedAck->second;
}

// Bytes are fed to the assembler one at a time so that feeding stops at the first held reply. The
// whole chunk is still logged, including bytes after the reply, which are never fed.
LinkSession::Wait LinkSession::waitSerialReply(const QDeadlineTimer& deadline, QString* error)
{
    const bool hideSecrets = (m_requestCmd & 0xFF) == Cmd::UploadClerks;
    for (;;) {
        if (cancelled())
            return Wait::Cancelled;
        const int slice = int(qMin<qint64>(WaitSlice, deadline.remainingTime()));
        const Link::ReadResult result = m_link->read(slice, SerialAssembler::Capacity);
        if (result.status == Link::ReadStatus::Failed) {
            *error = result.error;
            return Wait::Failed;
        }
        if (result.status == Link::ReadStatus::Data) {
            std::vector<bool> hidden;
            // The hidden vector is sized only when masking; a negative position from feed leaves
            // the byte shown.
            if (hideSecrets)
                hidden.resize(size_t(result.bytes.size()));
            bool held = false;
            for (qsizetype i = 0; i < result.bytes.size() && !held; ++i) {
                const int position = m_assembler.feed(quint8(result.bytes[i]));
                if (hideSecrets && position >= 0)
                    hidden[size_t(i)] = isClerkPasswordByte(position, m_assembler.announcedLength());
                // A late reply to an earlier frame is passed over; collection goes on with
                // the bytes after it.
                if (m_assembler.hasReply() && !isAcknowledgement(m_assembler.reply()))
                    m_assembler.reset();
                held = m_assembler.hasReply();
            }
            logReceived(result.bytes, hidden);
            if (held)
                return Wait::Reply;
        }
        // The deadline is checked after the read, so once it has passed, one last zero-millisecond
        // read still takes input that is already there.
        if (deadline.hasExpired())
            return Wait::Timeout;
    }
}

// Returns the first datagram unfiltered; sendFrame and requestFrame decide whether it is a reply.
LinkSession::Wait LinkSession::readDatagram(const QDeadlineTimer& deadline, qsizetype maxSize,
                                            QByteArray* datagram, QString* error)
{
    for (;;) {
        if (cancelled())
            return Wait::Cancelled;
        const int slice = int(qMin<qint64>(WaitSlice, deadline.remainingTime()));
        const Link::ReadResult result = m_link->read(slice, maxSize);
        if (result.status == Link::ReadStatus::Failed) {
            *error = result.error;
            return Wait::Failed;
        }
        if (result.status == Link::ReadStatus::Data) {
            *datagram = result.bytes;
            return Wait::Reply;
        }
        if (deadline.hasExpired())
            return Wait::Timeout;
    }
}

// Returns how many times the frame went out (1 to tries), so that callers can count repeated
// frames. A serial read failure ends the tries and is reported as a download failure, not with the
// read error.
int LinkSession::sendFrame(quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload, int tries)
{
    const QByteArray frame = buildSendFrame(wire(), cmd, p1, p2, payload);
    if (frame.isEmpty())
        fail(CommError::Kind::Communication, lang::UiText::text(lang::key::STR_DOWNLOAD_FAIL));
    // Set before the first write so that every try matches replies against this frame's command
    // and block.
    m_awaitedAck = std::pair{quint8(cmd & 0xFF), quint16(p1 & 0xFFFF)};
    bool accepted = false;
    int sent = 0;
    while (sent < tries && !accepted && !cancelled()) {
        writeFrame(frame, cmd);
        ++sent;
        // Each try gets a fresh full timeout.
        const QDeadlineTimer deadline(qMax(0, m_options.timeoutMs));
        QString error;
        if (wire() == Wire::Serial) {
            const Wait wait = waitSerialReply(deadline, &error);
            if (wait == Wait::Timeout)
                continue;
            if (wait != Wait::Reply)
                break;
            const FrameHeader reply(m_assembler.reply());
            if (reply.isErrorReply())
                fail(CommError::Kind::Communication,
                     getErrorMsg(m_options.errMsgIniPath, reply.errorNumber()));
            accepted = true;
        } else {
            // Within one try, replies meant for earlier frames are passed over.
            for (;;) {
                QByteArray datagram;
                const Wait wait = readDatagram(deadline, SendReadSize, &datagram, &error);
                if (wait == Wait::Cancelled || wait == Wait::Timeout)
                    break;
                if (wait == Wait::Failed)
                    fail(CommError::Kind::Communication, error);
                const FrameHeader reply(datagram);
                // A short datagram, or one without the start byte, ends this try; the outer loop
                // then sends the frame again.
                if (datagram.size() < HeaderSize || !reply.hasStart())
                    break;
                m_log.addReceived(datagram, receivedMask(datagram));
                if (!isAcknowledgement(datagram))
                    continue;
                if (reply.isErrorReply())
                    fail(CommError::Kind::Communication,
                         getErrorMsg(m_options.errMsgIniPath, reply.errorNumber()));
                accepted = true;
                break;
            }
        }
    }
    // Cancel is checked before acceptance, so a cancelled job always reports UserCancel rather
    // than a failed send.
    m_awaitedAck.reset();
    if (cancelled())
        fail(CommError::Kind::UserCancel, lang::UiText::text(lang::key::STR_USER_CANCEL));
    if (!accepted)
        fail(CommError::Kind::Communication, lang::UiText::text(lang::key::STR_DOWNLOAD_FAIL));
    return sent;
}

// Returns the reply frame. No acknowledgement is awaited, so any well-formed non-error reply is
// taken. Error replies, truncated datagrams and timeouts lead to the request going out again, up
// to tries times.
QByteArray LinkSession::requestFrame(quint16 cmd, quint32 p1, quint32 p2, QByteArrayView payload, int tries)
{
    const QByteArray frame = buildRequestFrame(wire(), cmd, p1, p2, payload);
    if (frame.isEmpty())
        fail(CommError::Kind::Communication, lang::UiText::text(lang::key::STR_COMMUNICATE_FAIL));
    QByteArray reply;
    bool accepted = false;
    for (int attempt = 0; attempt < tries && !accepted && !cancelled(); ++attempt) {
        writeFrame(frame, cmd);
        const QDeadlineTimer deadline(qMax(0, m_options.timeoutMs));
        QString error;
        if (wire() == Wire::Serial) {
            const Wait wait = waitSerialReply(deadline, &error);
            if (wait == Wait::Timeout)
                continue;
            if (wait != Wait::Reply)
                break;
            // An error reply to a request is not taken; the request goes out again.
            if (FrameHeader(m_assembler.reply()).command() == ErrorReplyCommand)
                continue;
            reply = m_assembler.reply();
            accepted = true;
        } else {
            QByteArray datagram;
            const Wait wait = readDatagram(deadline, RequestReadSize, &datagram, &error);
            // A UDP read failure fails at once, while a serial one only ends the tries; both
            // report STR_COMMUNICATE_FAIL unless a cancel came first.
            if (wait == Wait::Cancelled)
                break;
            if (wait == Wait::Failed)
                fail(CommError::Kind::Communication, lang::UiText::text(lang::key::STR_COMMUNICATE_FAIL));
            if (wait == Wait::Timeout)
                continue;
            const FrameHeader header(datagram);
            // A datagram shorter than its header announces would hand the decoder bytes
            // that never arrived: it is no reply.
            if (datagram.size() < HeaderSize || !header.hasStart() || header.isErrorReply() ||
                datagram.size() < HeaderSize + header.length())
                continue;
            m_log.addReceived(datagram, receivedMask(datagram));
            // Extra bytes after the announced payload are dropped. For example, a header
            // announcing 10 payload bytes in a datagram of HeaderSize + 25 bytes keeps only
            // HeaderSize + 10.
            reply = datagram.first(HeaderSize + header.length());
            accepted = true;
        }
    }
    // As in sendFrame, a cancel outranks a missing reply.
    if (cancelled())
        fail(CommError::Kind::UserCancel, lang::UiText::text(lang::key::STR_USER_CANCEL));
    if (!accepted)
        fail(CommError::Kind::Communication, lang::UiText::text(lang::key::STR_COMMUNICATE_FAIL));
    return reply;
}

} // namespace comm
