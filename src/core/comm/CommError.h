// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace comm {

/// A failed exchange or job step. Every failure carries the text the user is shown.
class CommError : public std::exception
{
public:
    enum class Kind
    {
        Communication, ///< No reply, an error reply, no frame found (ECommunicationException).
        UserCancel,    ///< stopComm during an exchange (EUserCancelException).
        SetBaudRate,   ///< The speed change was refused or unanswered (ESetBaudRateException).
        OpenPort,      ///< The transport could not be opened.
        File,          ///< A download file is missing or the upload cannot be stored.
    };

    CommError(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {}

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_text;
    QByteArray m_utf8;
};

} // namespace comm
