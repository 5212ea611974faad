// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "sim/SerialRequestAssembler.h"
#include "sim/SimFrame.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace sim {

class SimScale;

/// The scale's serial port, as a pseudo-terminal: the simulator holds the master side and
/// the manager opens the slave device like any serial port. Both sides are raw (no echo,
/// no line editing). The simulator also keeps the slave open itself, so that the line
/// stays usable while no client holds it (otherwise the master reads fail once the last
/// client closes). A pty has no line speed: a speed change is only recorded.
class PtyEndpoint : public QObject
{
    Q_OBJECT

public:
    PtyEndpoint(SimScale& scale, QObject* parent = nullptr);
    ~PtyEndpoint() override;

    /// Creates the pty pair; a failure says why.
    codec::Result<void> open();
    /// The slave device path, e.g. /dev/pts/7.
    QString devicePath() const { return m_devicePath; }

private:
    void readMaster();
    void send(const SimReply& reply);
    void closeAll();

    SimScale& m_scale;
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    SerialRequestAssembler m_assembler;
    QElapsedTimer m_clock;
};

} // namespace sim
