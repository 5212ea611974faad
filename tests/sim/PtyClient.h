// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

/// The manager's end of the simulator's pseudo-terminal: the slave device opened like a
/// serial port, in raw mode.
class PtyClient
{
public:
    ~PtyClient() { close(); }

    bool open(const QString& path)
    {
        close();
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        termios settings{};
        if (::tcgetattr(m_fd, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        return ::tcsetattr(m_fd, TCSANOW, &settings) == 0;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        QDeadlineTimer deadline(10000);
        while (done < bytes.size() && !deadline.hasExpired()) {
            const ssize_t count = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (count > 0)
                done += count;
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            else
                waitFor(POLLOUT, deadline);
        }
        return done == bytes.size();
    }

    /// Exactly n bytes, or fewer when they do not come within the bound.
    QByteArray read(qsizetype n, int timeoutMs = 10000)
    {
        QByteArray bytes;
        QDeadlineTimer deadline(timeoutMs);
        while (bytes.size() < n && !deadline.hasExpired()) {
            char buffer[4096];
            const ssize_t count =
                ::read(m_fd, buffer, size_t(std::min<qsizetype>(n - bytes.size(), sizeof buffer)));
            if (count > 0)
                bytes.append(buffer, count);
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                break;
            else
                waitFor(POLLIN, deadline);
        }
        return bytes;
    }

    /// One reply frame as the serial line carries it: header, payload and, when the
    /// payload is not empty, the check byte. Empty when it does not come in time.
    QByteArray readFrame()
    {
        QByteArray frame = read(16);
        if (frame.size() < 16)
            return {};
        const int length = quint8(frame[12]) | (quint8(frame[13]) << 8);
        if (length > 0)
            frame += read(length + 1);
        return frame;
    }

private:
    void waitFor(short events, const QDeadlineTimer& deadline)
    {
        pollfd entry{m_fd, events, 0};
        ::poll(&entry, 1, int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 1000))));
    }

    int m_fd = -1;
};
