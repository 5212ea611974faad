// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace codec {

/// The outcome of a conversion that can fail: either a value or an error text.
/// The codec routines report bad input through this type instead of throwing.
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

} // namespace codec
