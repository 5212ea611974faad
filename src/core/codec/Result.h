// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace codec {

/// The outcome of an operation that can fail: either a value or an error text that says what
/// was wrong, ready to show. The core reports failures through this type instead of throwing
/// or filling a QString* out-parameter (docs/architecture.md, "Errors").
template <typename T> class [[nodiscard]] Result
{
public:
    /// A successful result holding value.
    static Result success(T value)
    {
        Result result;
        result.m_value = std::move(value);
        return result;
    }

    /// A failed result carrying a text that says what was wrong.
    static Result failure(const QString& error)
    {
        Result result;
        result.m_error = error;
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    /// The value; only meaningful when ok().
    const T& value() const
    {
        Q_ASSERT(ok());
        return *m_value;
    }

    /// The value, or fallback when the conversion failed.
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }

    /// The error text; empty when ok().
    const QString& error() const { return m_error; }

private:
    Result() = default;

    std::optional<T> m_value;
    QString m_error;
};

/// The outcome of an operation that can fail and has no value: success, or an error text.
template <> class [[nodiscard]] Result<void>
{
public:
    static Result success() { return Result(); }

    static Result failure(const QString& error)
    {
        Result result;
        result.m_failed = true;
        result.m_error = error;
        return result;
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    /// The error text; empty when ok().
    const QString& error() const { return m_error; }

private:
    Result() = default;

    bool m_failed = false;
    QString m_error;
};

} // namespace codec
