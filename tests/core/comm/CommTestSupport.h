// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScaleSim.h"
#include "core/comm/CommThread.h"
#include "core/comm/LinkSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

/// Shared pieces of the end-to-end tests of the worker.
namespace commtest {

/// Link settings to reach sim over "udp" or "pty", without the pauses.
inline comm::LinkSettings linkTo(const ScaleSim& sim, const QString& transport, int timeoutMs = 2000)
{
    comm::LinkSettings settings;
    settings.settleMs = 0;
    settings.uploadPauseMs = 0;
    settings.timeoutMs = timeoutMs;
    if (transport == QStringLiteral("udp")) {
        settings.useUdp = true;
        settings.udpHost = QStringLiteral("127.0.0.1");
        settings.udpPort = sim.udpPort();
    } else {
        settings.useUdp = false;
        settings.serialPort = sim.ptyDevice();
        settings.maxBaudRate = 115200;
    }
    return settings;
}

/// How a job ended.
struct JobEnd
{
    bool ended = false;
    bool ok = false;
    int work = 0; ///< The JobKind as a number.
    int errNo = 0;
    QString error;
};

/// Starts job and waits (bounded) for its end signal.
inline JobEnd runJob(comm::CommThread& worker, const comm::TransferJob& job,
                     const comm::LinkSettings& settings, int waitMs = 120000)
{
    QSignalSpy finished(&worker, &comm::CommThread::jobFinished);
    QSignalSpy failed(&worker, &comm::CommThread::jobFailed);
    JobEnd end;
    if (!worker.start(job, settings))
        return end;
    end.ended = QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, waitMs);
    if (!finished.isEmpty()) {
        end.ok = true;
        end.work = int(finished.front().at(0).value<comm::JobKind>());
    } else if (!failed.isEmpty()) {
        end.work = int(failed.front().at(0).value<comm::JobKind>());
        end.errNo = failed.front().at(1).toInt();
        end.error = failed.front().at(2).toString();
    }
    return end;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// A table of n bytes with a recognisable pattern.
inline QByteArray tableBytes(int n, int seed = 1)
{
    QByteArray bytes(n, '\0');
    quint32 state = quint32(seed) * 2654435761u;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

/// The payloads of a stream of reply frames (16-byte header, payload, no check byte).
inline QByteArray payloadsOf(const QByteArray& replies)
{
    QByteArray payload;
    qsizetype at = 0;
    while (at + 16 <= replies.size()) {
        const int length = quint8(replies[at + 12]) | (quint8(replies[at + 13]) << 8);
        payload += replies.mid(at + 16, length);
        at += 16 + length;
    }
    return payload;
}

} // namespace commtest
