// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SignalWatcher.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// Shared by the handler and every SignalWatcher: the handler writes into end 0 and the notifier
// reads end 1.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe means a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[0], &byte, 1);
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent)
    : QObject(parent)
{}

SignalWatcher::~SignalWatcher()
{
    // The notifier goes before its descriptor is closed, and the default handlers return before
    // the pair is closed, so a late signal no longer reaches a handler that writes into it.
    m_notifier.reset();
    struct sigaction action
    {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool SignalWatcher::install()
{
    // Non-blocking ends keep the handler from blocking on a full buffer and let the drain loop
    // stop. When this fails, no handler has been installed yet.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatcher::readSignal);
    struct sigaction action
    {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

void SignalWatcher::readSignal()
{
    char bytes[16];
    // Drains every pending byte, so several signals in a row give one terminationRequested.
    while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    emit terminationRequested();
}

} // namespace sim
