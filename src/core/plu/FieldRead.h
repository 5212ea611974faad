// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace plu {

/// How a text that is not a number is taken.
enum class ReadMode
{
    /// As the PLU text file and table PLU have always been read: an unreadable number is 0.
    Lenient,
    /// An unreadable number is an error (CSV and spreadsheets): "13,75" is refused, never 1375.
    Strict,
};

/// What was wrong with a field's text.
enum class ValueProblem
{
    None,
    /// Not a number of the field's kind ("13,75", "abc", a decimal where a whole number belongs).
    NotANumber,
    /// A number that the field cannot hold (a price beyond 32 bits or with more than two
    /// decimals, a stock beyond 24 bits of magnitude, an article number above 999999, ...).
    DoesNotFit,
    /// A text longer than its field (a barcode of more than 16 characters, ...).
    TooLong,
};

/// A value read from a field's text, or the problem that kept it from being read. The
/// caller words the message, since it knows the context (a row and column of an import, the
/// InputErrorInfo of typing); value is 0 when there is a problem.
template <typename T> struct FieldRead
{
    T value{};
    ValueProblem problem = ValueProblem::None;
    bool ok() const { return problem == ValueProblem::None; }
};

/// A read that failed with kind; its value is 0.
template <typename T> FieldRead<T> readProblem(ValueProblem kind)
{
    FieldRead<T> read;
    read.problem = kind;
    return read;
}

/// A text that is not a number, read in mode: 0 without a problem when Lenient (the old
/// rule of files and table PLU), NotANumber when Strict.
template <typename T> FieldRead<T> unreadable(ReadMode mode)
{
    return mode == ReadMode::Lenient ? FieldRead<T>{} : readProblem<T>(ValueProblem::NotANumber);
}

/// Whether every character of text is an ASCII digit "0" to "9" (true for an empty text).
inline bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace plu
