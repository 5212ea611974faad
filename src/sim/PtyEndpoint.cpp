// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PtyEndpoint.h"

#include "sim/SimScale.h"

#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace sim {

namespace {

// Returns false if reading or setting the attributes fails. VMIN 1 with VTIME 0 makes a blocking
// read return as soon as one byte is there.
bool makeRaw(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Reads errno, so it must run right after the failing call, before anything else can change errno.
QString systemError(const QString& what)
{
    return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PtyEndpoint::PtyEndpoint(SimScale& scale, QObject* parent)
    : QObject(parent)
    , m_scale(scale)
{
    // Request timestamps given to the assembler are milliseconds since construction.
    m_clock.start();
}

PtyEndpoint::~PtyEndpoint()
{
    closeAll();
}

// The notifier goes first so it never watches a closed descriptor. Resetting both to -1 lets a
// later call (the destructor after a failed open) close nothing twice.
void PtyEndpoint::closeAll()
{
    m_notifier.reset();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

codec::Result<void> PtyEndpoint::open()
{
    // The message is built before closeAll, whose close calls could change errno.
    const auto fail = [&](const QString& what) {
        const QString error = systemError(what);
        closeAll();
        return codec::Result<void>::failure(error);
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail(u"cannot open a pseudo-terminal"_s);
    // The slave can only be opened after grantpt and unlockpt succeed on the master.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(u"cannot unlock the pseudo-terminal"_s);
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(u"cannot name the pseudo-terminal"_s);
    m_devicePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return fail(u"cannot open "_s + m_devicePath);
    // The slave's settings are the line's: without raw mode the line would echo every
    // reply back to the simulator and translate line ends.
    if (!makeRaw(m_slave) || !makeRaw(m_master))
        return fail(u"cannot put the pseudo-terminal in raw mode"_s);
    // Non-blocking: reads end with EAGAIN instead of stalling the event loop, and a full line
    // makes write fail instead of block.
    const int flags = ::fcntl(m_master, F_GETFL);
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(u"cannot make the pseudo-terminal non-blocking"_s);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyEndpoint::readMaster);
    return codec::Result<void>::success();
}

void PtyEndpoint::readMaster()
{
    char buffer[4096];
    // Reads what is there now; the notifier calls again for more.
    for (int round = 0; round < 64; ++round) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        // A count of 0, EAGAIN or EINTR ends this round quietly; only other errors are logged.
        if (count <= 0) {
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                m_scale.log(systemError(u"pty: read failed"_s));
            return;
        }
        // Comparing the counter before and after shows whether this chunk held a bad request; it
        // gives one log line per chunk, however many were rejected.
        const int badBefore = m_assembler.badChecks();
        // Bytes of an unfinished request stay in the assembler until a later chunk completes it.
        const QList<SimRequest> requests = m_assembler.feed(QByteArrayView(buffer, count), m_clock.elapsed());
        if (m_assembler.badChecks() != badBefore)
            m_scale.log(u"pty: ignored a request with a wrong check byte"_s);
        for (const SimRequest& request : requests) {
            const std::optional<SimReply> reply = m_scale.handle(request, u"pty");
            if (!reply)
                continue;
            // The reply is copied into the lambda because the loop variable is gone when the timer
            // fires. The timer is tied to this object, so it does not fire after the endpoint is
            // destroyed.
            if (m_scale.delayMs() > 0)
                QTimer::singleShot(m_scale.delayMs(), this, [this, r = *reply] { send(r); });
            else
                send(*reply);
        }
    }
}

void PtyEndpoint::send(const SimReply& reply)
{
    const QByteArray bytes = SimFrame::encode(reply, SimFrame::Transport::Serial);
    qsizetype written = 0;
    // Bounded: every round writes at least one byte or stops.
    while (written < bytes.size()) {
        // A partial write continues from where it stopped.
        const ssize_t count = ::write(m_master, bytes.constData() + written, size_t(bytes.size() - written));
        if (count > 0) {
            written += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // The line's buffer is full because nobody reads it: the rest is lost, as on a
        // serial line that nobody listens to.
        m_scale.log(u"pty: reply cut short, nobody reads the line"_s);
        // Reached when write returns 0 or fails with anything but EINTR, including EAGAIN from a
        // full buffer.
        return;
    }
}

} // namespace sim
