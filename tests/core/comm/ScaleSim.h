// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// A real scaledesk-sim process for the end-to-end tests: started on 127.0.0.1 (a free UDP
/// port) and/or a pseudo-terminal, with a throw-away state folder, ended when the object goes.
class ScaleSim
{
public:
    enum Endpoint
    {
        Udp = 1,
        Pty = 2
    };

    /// The simulator's program (from the build).
    static QString program();

    /// Starts the simulator with its endpoints and extra options (faults, hash sizes, ...).
    /// Returns false, with the reason in error(), when it does not come up.
    bool start(int endpoints, const QStringList& options = {});
    ~ScaleSim();

    QString stateDir() const { return m_state.path(); }
    QString statePath(const QString& name) const { return m_state.filePath(name); }
    quint16 udpPort() const { return m_port; }
    QString ptyDevice() const { return m_pty; }
    QString error() const { return m_error; }
    /// What the simulator logged on stderr so far (one line per request).
    QString log();
    /// Requests seen so far with command cmd ("$95"), from the log.
    int requestCount(const QString& cmd);

    /// Writes bytes into a file of the state folder (an up-XX.bin, a journal entry, ...).
    bool writeState(const QString& name, const QByteArray& bytes) const;
    QByteArray readState(const QString& name) const;

    /// Stops the simulator process (SIGSTOP) until resume(): requests wait in its socket or
    /// pseudo-terminal unanswered, so a test sees the state before a reply without racing it.
    bool pause();
    /// Lets a paused simulator go on with the requests that wait.
    bool resume();

    /// Runs "scaledesk-sim --state <state> --write-usb folder --scale n"; false on failure.
    bool writeUsb(const QString& folder, int scaleNo) const;

private:
    QTemporaryDir m_state;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_pty;
    QString m_error;
    QString m_log;
    bool m_paused = false;
};
