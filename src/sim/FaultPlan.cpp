// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/FaultPlan.h"

using namespace Qt::StringLiterals;

namespace sim {

namespace {

// Accepts one or two hex digits, optionally after $ or 0x (any case) and spaces: "$1F", "0x1f" and
// "1f" all give 31, while an empty text or "100" gives nothing.
std::optional<uint> parseHexByte(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'$'))
        text.remove(0, 1);
    else if (text.startsWith(u"0x"_s, Qt::CaseInsensitive))
        text.remove(0, 2);
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> FaultPlan::parseCommand(const QString& text)
{
    // ALL matches every command and becomes -1, the wildcard the rules test for.
    if (text.trimmed().compare(u"ALL"_s, Qt::CaseInsensitive) == 0)
        return -1;
    const std::optional<uint> value = parseHexByte(text);
    if (!value)
        return std::nullopt;
    return int(*value);
}

// Parses "command=count" with an optional "@skip": "$30=2@1" gives command 48, two uses, after one
// matching command passes. A negative or unparsable part rejects the whole text and leaves rule
// untouched.
bool FaultPlan::parseCountRule(const QString& text, CountRule* rule)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return false;
    const std::optional<int> command = parseCommand(text.left(equals));
    QString counts = text.mid(equals + 1).trimmed();
    int skip = 0;
    const qsizetype at = counts.indexOf(u'@');
    if (at >= 0) {
        bool skipOk = false;
        skip = counts.mid(at + 1).trimmed().toInt(&skipOk);
        if (!skipOk || skip < 0)
            return false;
        counts.truncate(at);
    }
    bool ok = false;
    const int count = counts.trimmed().toInt(&ok);
    if (!command || !ok || count < 0)
        return false;
    *rule = {*command, count, skip};
    return true;
}

bool FaultPlan::addFail(const QString& text)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return false;
    const std::optional<int> command = parseCommand(text.left(equals));
    // The error number is a hex byte too; fail rules carry no count and apply to every matching
    // command.
    const std::optional<uint> number = parseHexByte(text.mid(equals + 1));
    if (!command || !number)
        return false;
    m_fails.append({*command, quint8(*number)});
    return true;
}

bool FaultPlan::addDrop(const QString& text)
{
    CountRule rule{};
    if (!parseCountRule(text, &rule))
        return false;
    m_drops.append(rule);
    return true;
}

bool FaultPlan::addDropReply(const QString& text)
{
    CountRule rule{};
    if (!parseCountRule(text, &rule))
        return false;
    m_dropReplies.append(rule);
    return true;
}

bool FaultPlan::addBadXor(const QString& text)
{
    CountRule rule{};
    if (!parseCountRule(text, &rule))
        return false;
    m_badXors.append(rule);
    return true;
}

bool FaultPlan::consume(QList<CountRule>& rules, quint8 command)
{
    // Most runs have no rules: walking an empty list for writing would still detach it.
    if (rules.isEmpty())
        return false;
    bool consumed = false;
    // Each matching rule with skips left uses one up on every call, but only the first matching
    // rule with no skip left loses a use: with ALL=1@1 and $30=1, command 0x30 takes the first
    // rule's skip and the second rule's use, returning true.
    for (CountRule& rule : rules) {
        if ((rule.command != -1 && rule.command != command) || rule.remaining <= 0)
            continue;
        if (rule.skip > 0)
            --rule.skip;
        else if (!consumed) {
            --rule.remaining;
            consumed = true;
        }
    }
    return consumed;
}

bool FaultPlan::randomLoss()
{
    // bounded(100.0) draws from [0, 100), so 5 percent drops about one command in twenty; 0 makes
    // no draw.
    return m_lossPercent > 0 && m_random.bounded(100.0) < m_lossPercent;
}

FaultPlan::Decision FaultPlan::decide(quint8 command)
{
    Decision decision;
    // A dropped command returns at once, so fail, bad-XOR and reply-drop counts wait for a command
    // that gets through; a matching drop rule spares the random draw.
    if (consume(m_drops, command) || randomLoss()) {
        decision.drop = true;
        return decision;
    }
    // The rule given last for a command wins, so a later option can refine an ALL rule.
    for (const FailRule& rule : m_fails) {
        if (rule.command == -1 || rule.command == command)
            decision.errorNumber = rule.errorNumber;
    }
    decision.badXor = consume(m_badXors, command);
    // A second, independent draw, made only when no reply-drop rule was used.
    decision.dropReply = consume(m_dropReplies, command) || randomLoss();
    return decision;
}

} // namespace sim
