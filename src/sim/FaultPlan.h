// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace sim {

/// The faults the simulated scale is told to show: error replies, ignored requests, lost
/// replies, replies with a wrong header XOR, a delay before every reply, and a rate of
/// datagrams lost at random (from a fixed seed, so that a run can be repeated).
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
        bool dropReply = false; ///< The request takes effect; its reply is lost.
    };

    /// Parses "CMD=ERRNO" (ERRNO hexadecimal) and adds an error rule; false on bad text.
    bool addFail(const QString& text);
    /// Parses "CMD=COUNT" or "CMD=COUNT@SKIP" (decimal) and adds a drop rule: COUNT
    /// requests with the command are ignored after the first SKIP of them.
    bool addDrop(const QString& text);
    /// Parses "CMD=COUNT[@SKIP]" and adds a lost-reply rule: COUNT requests after the first
    /// SKIP take effect, but their replies are not sent.
    bool addDropReply(const QString& text);
    /// Parses "CMD=COUNT[@SKIP]" and adds a wrong-XOR rule.
    bool addBadXor(const QString& text);
    void setDelayMs(int ms) { m_delayMs = ms; }
    int delayMs() const { return m_delayMs; }
    /// Loses each request, and each reply, with this chance in percent (0 to 100).
    void setLossPercent(double percent) { m_lossPercent = percent; }
    /// The seed of the random losses.
    void setSeed(quint32 seed) { m_random.seed(seed); }

    /// Decides the fate of a request with this command, counting it against the drop
    /// rules and the random loss (before a drop) and the XOR and lost-reply rules (after it).
    Decision decide(quint8 command);

    /// Parses a command: "0E", "$0E", "0x0E"; ALL gives -1. Nothing on bad text.
    static std::optional<int> parseCommand(const QString& text);

private:
    struct CountRule
    {
        int command; ///< -1: every command.
        int remaining;
        int skip = 0; ///< Requests that pass before the rule takes effect.
    };
    struct FailRule
    {
        int command;
        quint8 errorNumber;
    };

    static bool parseCountRule(const QString& text, CountRule* rule);
    /// Counts the request against the rules still skipping, then uses up one count of the
    /// first matching rule with counts left.
    static bool consume(QList<CountRule>& rules, quint8 command);
    bool randomLoss();

    QList<CountRule> m_drops;
    QList<CountRule> m_badXors;
    QList<CountRule> m_dropReplies;
    QList<FailRule> m_fails;
    int m_delayMs = 0;
    double m_lossPercent = 0;
    QRandomGenerator m_random{1};
};

} // namespace sim
