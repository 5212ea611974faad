#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace sim {

/// The faults the simulated scale is told to show: error replies, ignored requests,
/// replies with a wrong header XOR, and a delay before every reply.
/// Rules name a command (hexadecimal, with or without "$" or "0x") or ALL. A request is
/// checked against the drop rules first (a dropped request has no effect at all), then
/// against the error rules (an error reply replaces the normal reply and the request has
/// no effect); the XOR rules spoil the reply that is finally sent (normal or error; the
/// request takes effect).
class FaultPlan
{
public:
    /// What happens to one request.
    struct Decision
    {
        bool drop = false;
        std::optional<quint8> errorNumber;
        bool badXor = false;
    };

    /// Parses "CMD=ERRNO" (ERRNO hexadecimal) and adds an error rule; false on bad text.
    bool addFail(const QString& text);
    /// Parses "CMD=COUNT" (COUNT decimal) and adds a drop rule.
    bool addDrop(const QString& text);
    /// Parses "CMD=COUNT" and adds a wrong-XOR rule.
    bool addBadXor(const QString& text);
    void setDelayMs(int ms) { m_delayMs = ms; }
    int delayMs() const { return m_delayMs; }

    /// Decides the fate of a request with this command, counting it against the drop
    /// rules (before a drop) and the XOR rules (after it).
    Decision decide(quint8 command);

    /// Parses a command: "0E", "$0E", "0x0E"; ALL gives -1. Nothing on bad text.
    static std::optional<int> parseCommand(const QString& text);

private:
    struct CountRule
    {
        int command; ///< -1: every command.
        int remaining;
    };
    struct FailRule
    {
        int command;
        quint8 errorNumber;
    };

    static bool parseCountRule(const QString& text, CountRule* rule);
    /// Uses up one count of the first matching rule with counts left.
    static bool consume(QList<CountRule>& rules, quint8 command);

    QList<CountRule> m_drops;
    QList<CountRule> m_badXors;
    QList<FailRule> m_fails;
    int m_delayMs = 0;
};

} // namespace sim
