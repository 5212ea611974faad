// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;

QString ScaleSim::program()
{
    // Returns the simulator path fixed at build time by the SCALEDESK_SIM_PATH macro; nothing is
    // searched for at run time.
    return QStringLiteral(SCALEDESK_SIM_PATH);
}

bool ScaleSim::start(int endpoints, const QStringList& options)
{
    // The state folder is this object's temporary directory, so every ScaleSim gets its own files.
    // Port 0 lets the simulator pick a free UDP port, which it reports on standard output.
    QStringList arguments{u"--state"_s, m_state.path()};
    if (endpoints & Udp)
        arguments << u"--udp"_s << u"127.0.0.1:0"_s;
    if (endpoints & Pty)
        arguments << u"--pty"_s << m_state.filePath(u"pty.link"_s);
    arguments << options;
    m_process.start(program(), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // One startup line is awaited per requested endpoint: Udp | Pty expects 2 and Udp alone
    // expects 1. With no endpoints the loop never runs and start() succeeds at once.
    const int expected = ((endpoints & Udp) ? 1 : 0) + ((endpoints & Pty) ? 1 : 0);
    int seen = 0;
    QDeadlineTimer deadline(20000);
    while (seen < expected && !deadline.hasExpired()) {
        // qMax keeps the wait at 1 ms or more, because a remaining time of 0 would not block and
        // Qt reads -1 as no timeout. If nothing arrives and the process has already exited,
        // waiting longer cannot help, so the loop stops.
        if (!m_process.canReadLine() &&
            !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (m_process.state() != QProcess::Running)
                break;
            continue;
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(u"udp "_s)) {
                m_port = quint16(line.section(u':', -1).toUInt());
                ++seen;
            } else if (line.startsWith(u"pty "_s)) {
                m_pty = line.mid(4);
                ++seen;
            }
        }
    }
    if (seen < expected) {
        // What the simulator wrote to stderr is appended, since it usually holds the simulator's
        // own reason for exiting or staying silent.
        m_error = u"the simulator did not come up: "_s + QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    return true;
}

ScaleSim::~ScaleSim()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A stopped process would only take the termination once it runs again.
        resume();
        // terminate() asks the process to end; kill() is used only if it is still running after 10
        // s.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString ScaleSim::log()
{
    // The simulator logs a request before it answers, so once an exchange is over its
    // line is in the pipe: read until the pipe stays quiet.
    m_process.setReadChannel(QProcess::StandardError);
    // readAllStandardError consumes what it returns, so the text is kept in m_log and every call
    // returns the whole log so far. The loop ends once 10 ms pass with nothing new or the process
    // stops, and the last read collects bytes that arrived during the final wait.
    do {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
    } while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(10));
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}

int ScaleSim::requestCount(const QString& cmd)
{
    const QStringList lines = log().split(u'\n');
    int count = 0;
    for (const QString& line : lines) {
        // A request line is recognised by ": " + cmd + " P1", e.g. requestCount("$95") counts
        // lines holding ": $95 P1"; other mentions of the command are not counted.
        if (line.contains(u": "_s + cmd + u" P1"_s))
            ++count;
    }
    return count;
}

bool ScaleSim::pause()
{
    // A second pause is refused, so resume() never has to undo more than one SIGSTOP.
    if (m_process.state() != QProcess::Running || m_paused)
        return false;
    const qint64 pid = m_process.processId();
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    // Set before the kernel confirms the stop, so even a pause that times out leaves resume() able
    // to send SIGCONT.
    m_paused = true;
    // The signal may reach a process that runs on another core a little later: wait until
    // the kernel shows it stopped ("T" after the name in /proc/<pid>/stat).
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            // The state letter follows the last ')' and one space; searching from the end keeps a
            // ')' inside the process name from misplacing it.
            const qsizetype nameEnd = line.lastIndexOf(')');
            if (nameEnd >= 0 && line.mid(nameEnd + 2, 1) == "T")
                return true;
        }
        QThread::yieldCurrentThread();
    }
    return false;
}

bool ScaleSim::resume()
{
    if (!m_paused)
        return false;
    // If SIGCONT fails the flag stays set, so resume() can be called again.
    m_paused = ::kill(pid_t(m_process.processId()), SIGCONT) != 0;
    return !m_paused;
}

bool ScaleSim::writeState(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_state.filePath(name);
    // Creates parent folders for names such as "journal/00000005.bin". The result is true only
    // when the file opened and every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ScaleSim::readState(const QString& name) const
{
    QFile file(m_state.filePath(name));
    // A missing or unreadable file reads as empty; the tests rely on this to check that the
    // simulator never wrote a file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ScaleSim::writeUsb(const QString& folder, int scaleNo) const
{
    QProcess process;
    // A separate, short-lived simulator run against the same state folder. It does not need the
    // process from start(), so it also works when start() was never called.
    process.start(program(), {u"--state"_s, m_state.path(), u"--write-usb"_s, folder, u"--scale"_s,
                              QString::number(scaleNo)});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
