// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

} // namespace plu
