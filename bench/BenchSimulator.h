// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

/// scaledesk-sim on a free loopback UDP port, with a state folder of its own, for the
/// benchmarks that measure transfers against it.
class BenchSimulator
{
public:
    /// options: more options of scaledesk-sim (faults such as --loss 1).
    explicit BenchSimulator(const QStringList& options = {})
    {
        m_process.start(QStringLiteral(SCALEDESK_SIM_PATH),
                        QStringList{QStringLiteral("--state"), m_state.path(), QStringLiteral("--udp"),
                                    QStringLiteral("127.0.0.1:0"), QStringLiteral("--quiet")} +
                            options);
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(20000))
            qFatal("scaledesk-sim did not start");
        // The first line is "udp 127.0.0.1:<port>".
        m_port =
            quint16(QString::fromUtf8(m_process.readLine()).trimmed().section(QLatin1Char(':'), -1).toUInt());
    }
    ~BenchSimulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    BenchSimulator(const BenchSimulator&) = delete;
    BenchSimulator& operator=(const BenchSimulator&) = delete;

    quint16 port() const { return m_port; }
    QString stateDir() const { return m_state.path(); }

    /// The CPU time the simulator has used so far (user and system), in seconds, from
    /// /proc: its work per block lies on the path of every block, as a real scale's would.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // Fields 14 and 15 (utime, stime) follow the command name, which ends with ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    QTemporaryDir m_state;
    QProcess m_process;
    quint16 m_port = 0;
};
