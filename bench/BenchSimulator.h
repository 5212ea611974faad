// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

private:
    QTemporaryDir m_state;
    QProcess m_process;
    quint16 m_port = 0;
};
