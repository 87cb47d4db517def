/*
 * Keeps one count per place under a mutex.
 */
#include "platform/CHeldWritePlaces.h"

CHeldWritePlaces& CHeldWritePlaces::Instance()
{
    static CHeldWritePlaces places;
    return places;
}

void CHeldWritePlaces::Hold(const QString& place)
{
    const std::lock_guard lock(m_mutex);
    ++m_count[place];
}

void CHeldWritePlaces::Release(const QString& place)
{
    const std::lock_guard lock(m_mutex);
    // With two holds, the first release leaves 1 and the place stays held; the second removes the
    // key that Holds looks for.
    if (--m_count[place] <= 0)
        m_count.remove(place);
}

bool CHeldWritePlaces::Holds(const QString& place) const
{
    const std::lock_guard lock(m_mutex);
    return m_count.contains(place);
}
