#include "controls/dialogs/CFileNamePatterns.h"

#include "platform/LocalFileName.h"

#include <algorithm>

namespace {

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

QByteArray foldedBytes(QByteArray bytes)
{
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), folded);
    return bytes;
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// One character of a name: a UTF-8 sequence, or a lone byte.
qsizetype characterEnd(const QByteArray& name, qsizetype at)
{
    qsizetype end = at + 1;
    if (static_cast<unsigned char>(name.at(at)) >= 0xC0) {
        while (end < name.size() && isContinuation(name.at(end)))
            ++end;
    }
    return end;
}

// Whether the set starting after "[" at `at` holds `c`; `end` gets the
// position after its "]", or -1 when the set is not closed (then "[" is a
// byte like any other).
bool setHolds(const QByteArray& pattern, qsizetype at, char c, qsizetype& end)
{
    const bool negated = at < pattern.size() && (pattern.at(at) == '!' || pattern.at(at) == '^');
    qsizetype k = negated ? at + 1 : at;
    bool held = false;
    for (bool first = true; k < pattern.size() && (first || pattern.at(k) != ']'); first = false) {
        const char low = pattern.at(k);
        if (k + 2 < pattern.size() && pattern.at(k + 1) == '-' && pattern.at(k + 2) != ']') {
            const auto value = static_cast<unsigned char>(c);
            held =
                held
                || (value >= static_cast<unsigned char>(low) && value <= static_cast<unsigned char>(pattern.at(k + 2)));
            k += 3;
        } else {
            held = held || c == low;
            ++k;
        }
    }
    end = k < pattern.size() ? k + 1 : -1;
    return held != negated;
}

// One step of the pattern at `p` over the name at `n`: whether it matches,
// and where each goes on.
bool stepMatches(const QByteArray& pattern, qsizetype& p, const QByteArray& name, qsizetype& n)
{
    const char c = pattern.at(p);
    if (c == '?') {
        ++p;
        n = characterEnd(name, n);
        return true;
    }
    qsizetype end = -1;
    const bool held = c == '[' && setHolds(pattern, p + 1, name.at(n), end);
    if (end < 0 && c != name.at(n))
        return false;
    if (end >= 0 && !held)
        return false;
    p = end >= 0 ? end : p + 1;
    ++n;
    return true;
}

// Iterative, with one point to go back to at the last "*": never
// recursive, whatever the pattern.
bool globMatches(const QByteArray& pattern, const QByteArray& name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size() && stepMatches(pattern, p, name, n))
            continue;
        if (starP < 0)
            return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern.at(p) == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

CFileNamePatterns::CFileNamePatterns(const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*")) {
            m_patterns.clear();
            return;
        }
        if (!pattern.isEmpty())
            m_patterns.push_back(foldedBytes(LocalFileName::Encode(pattern)));
    }
}

bool CFileNamePatterns::Matches(const QString& name) const
{
    return m_patterns.empty() || MatchesBytes(LocalFileName::Encode(name));
}

bool CFileNamePatterns::MatchesBytes(const QByteArray& name) const
{
    if (m_patterns.empty())
        return true;
    const QByteArray folded = foldedBytes(name);
    return std::any_of(m_patterns.cbegin(), m_patterns.cend(),
                       [&](const QByteArray& pattern) { return globMatches(pattern, folded); });
}

QStringList CFileNamePatterns::PatternsOf(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(u' ', Qt::SkipEmptyParts);
}
