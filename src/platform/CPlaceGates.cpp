#include "platform/CPlaceGates.h"

#include <algorithm>

namespace {

// Enough for every link a user keeps; past it the oldest knowledge goes.
constexpr qsizetype kMaxResolved = 4096;

bool isUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

} // namespace

CPlaceGates& CPlaceGates::Instance()
{
    static auto* instance = new CPlaceGates;
    return *instance;
}

CPlaceGates::Entry CPlaceGates::Enter(const QString& place, Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto found = m_inside.constFind(place);
        const Clock::time_point now = Clock::now();
        if (found == m_inside.constEnd()) {
            m_inside.insert(place, now);
            return Entry::Entered;
        }
        const Clock::time_point silentFrom = *found + kAnswerBound;
        if (now >= silentFrom)
            return Entry::Silent;
        if (now >= deadline)
            return Entry::GaveUp;
        m_left.wait_until(lock, std::min(silentFrom, deadline));
    }
}

void CPlaceGates::Leave(const QString& place)
{
    {
        const std::lock_guard lock(m_mutex);
        m_inside.remove(place);
    }
    m_left.notify_all();
}

bool CPlaceGates::IsSilent(const QString& place) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_inside.constFind(place);
    return found != m_inside.constEnd() && Clock::now() - *found >= kAnswerBound;
}

void CPlaceGates::NoteResolved(const QString& path, const QString& resolved)
{
    const std::lock_guard lock(m_mutex);
    if (path == resolved) {
        m_resolved.remove(path);
        return;
    }
    if (m_resolved.size() >= kMaxResolved)
        m_resolved.clear();
    m_resolved.insert(path, resolved);
}

QString CPlaceGates::Resolved(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    QString from;
    for (auto it = m_resolved.constBegin(); it != m_resolved.constEnd(); ++it) {
        if (it.key().size() > from.size() && isUnder(path, it.key()))
            from = it.key();
    }
    return from.isEmpty() ? path : m_resolved.value(from) + path.mid(from.size());
}
