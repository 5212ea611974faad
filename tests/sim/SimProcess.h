// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// A running scaledesk-sim for a test: started with a throw-away state folder, its
/// endpoints read from the lines it prints, stopped with SIGTERM.
class SimProcess
{
public:
    /// arguments: everything after --state DIR.
    explicit SimProcess(QStringList arguments);
    ~SimProcess();

    /// Starts the process and waits (bounded) until it has printed its endpoint lines.
    /// False with errorText() when it ended or printed nothing in time.
    bool start();
    /// Sends SIGTERM and waits; true when it ended normally with status 0.
    bool stop();

    /// The state folder (made by the simulator at start).
    QString stateDir() const;
    QString statePath(const QString& name) const { return stateDir() + u'/' + name; }
    quint16 udpPort() const { return m_udpPort; }
    QString ptyPath() const { return m_ptyPath; }
    QString errorText() const { return m_error; }
    qint64 processId() const { return m_process.processId(); }
    /// Waits (bounded) for the process to end by itself; true when it ended with status 0.
    bool waitForCleanExit();
    /// What it wrote on stderr so far (its request log, kept in a file so that a long
    /// log can never block it).
    QString log() const;

    /// Writes a file into the state folder (folders created).
    bool putFile(const QString& name, const QByteArray& bytes) const;
    /// A file of the state folder; empty when missing.
    QByteArray readFile(const QString& name) const;

    /// Runs scaledesk-sim to its end (bounded) with the given arguments.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    static Run run(const QStringList& arguments);

private:
    QTemporaryDir m_work;
    QStringList m_arguments;
    QProcess m_process;
    quint16 m_udpPort = 0;
    QString m_ptyPath;
    QString m_error;
};
