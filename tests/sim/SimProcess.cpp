// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

SimProcess::SimProcess(QStringList arguments)
    : m_arguments(std::move(arguments))
{}

// A process still running at destruction is killed and waited for, up to 10 s, so it does not
// outlive the test.
SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString SimProcess::stateDir() const
{
    return m_work.filePath(u"state"_s);
}

bool SimProcess::start()
{
    if (!m_work.isValid()) {
        m_error = u"no temporary folder"_s;
        return false;
    }
    // One endpoint line is awaited for each of --udp and --pty; with neither, the loop below is
    // skipped and start returns once the process runs.
    const int expected = int(m_arguments.contains(u"--udp"_s)) + int(m_arguments.contains(u"--pty"_s));
    // Stderr goes to a file inside the temporary folder, which log() reads.
    m_process.setStandardErrorFile(m_work.filePath(u"sim.log"_s));
    m_process.start(QStringLiteral(SCALEDESK_SIM_PATH), QStringList{u"--state"_s, stateDir()} + m_arguments);
    if (!m_process.waitForStarted(20000)) {
        m_error = m_process.errorString();
        return false;
    }
    int seen = 0;
    const QDeadlineTimer deadline(30000);
    // Lines that start with neither prefix are skipped; each wait uses what is left of the single
    // 30 s deadline, and an exited process, an expired deadline or a failed wait ends start with
    // the log in the error text.
    while (seen < expected) {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired() ||
                !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                m_error = u"scaledesk-sim printed no endpoint: "_s + log();
                return false;
            }
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(u"udp "_s)) {
            // The port is the text after the last ':'; a line ending in ":5000" gives 5000, and a
            // part that is not a number gives 0.
            m_udpPort = quint16(line.section(u':', -1).toUInt());
            ++seen;
        } else if (line.startsWith(u"pty "_s)) {
            m_ptyPath = line.mid(4);
            ++seen;
        }
    }
    return true;
}

bool SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();
    if (!m_process.waitForFinished(20000))
        return false;
    // A crash or a non-zero exit code counts as failure.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool SimProcess::waitForCleanExit()
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(20000))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString SimProcess::log() const
{
    QFile file(m_work.filePath(u"sim.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool SimProcess::putFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = statePath(name);
    // Parent folders are made first, so names with sub-folders work.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray SimProcess::readFile(const QString& name) const
{
    QFile file(statePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

SimProcess::Run SimProcess::run(const QStringList& arguments)
{
    // A separate process with no state folder added; only the given arguments are passed.
    QProcess process;
    process.start(QStringLiteral(SCALEDESK_SIM_PATH), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        // On timeout it is killed and a default Run is returned: status -1 with empty output.
        return {};
    }
    // A crash also gives status -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
