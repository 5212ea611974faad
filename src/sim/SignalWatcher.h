// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace sim {

/// Turns SIGTERM and SIGINT into a signal on the event loop (through a socket pair that
/// the handler writes one byte into), so that the program ends cleanly.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    /// Installs the handlers; false when the socket pair cannot be made.
    bool install();

signals:
    void terminationRequested();

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace sim
