/*
 * Keeps one slot per pair of outline flag and configuration file, all guarded by g_mutex. Get
 * marks a slot as reading, enumerates with the lock released, then stores the list and wakes the
 * waiters; Prefetch runs Get on the global pool. Invalidate empties the slots and raises
 * g_generation, by which a Get under way sees that its list is stale.
 */
#include "controls/fonts/CFontFaceCatalogue.h"

#include <QHash>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

using Key = std::pair<bool, QString>;

struct Slot {
    std::shared_ptr<const CFontFaceCatalogue::Faces> faces;
    bool reading = false;
};

std::mutex g_mutex;
std::condition_variable g_readDone;
QHash<Key, Slot> g_slots;
quint64 g_generation = 0;

} // namespace

std::shared_ptr<const CFontFaceCatalogue::Faces> CFontFaceCatalogue::Get(bool outlineOnly, const QString& configFile)
{
    const Key key(outlineOnly, configFile);
    std::unique_lock lock(g_mutex);
    g_readDone.wait(lock, [&] { return !g_slots.value(key).reading; });
    if (const auto faces = g_slots.value(key).faces)
        return faces;
    g_slots[key].reading = true;
    const quint64 generation = g_generation;
    lock.unlock();
    auto faces = std::make_shared<const Faces>(FontFaces::enumerate(outlineOnly, configFile));
    lock.lock();
    // Looked up afresh: while the lock was released, an insert for another key may have moved the
    // table's entries.
    Slot& slot = g_slots[key];
    slot.reading = false;
    // A list read while the fonts changed may miss the change: not kept.
    if (generation == g_generation)
        slot.faces = faces;
    // One condition serves all keys, so every waiter wakes and checks its own slot.
    g_readDone.notify_all();
    return faces;
}

void CFontFaceCatalogue::Prefetch(bool outlineOnly, const QString& configFile)
{
    {
        const std::lock_guard lock(g_mutex);
        const Slot slot = g_slots.value(Key(outlineOnly, configFile));
        if (slot.faces || slot.reading)
            return;
    }
    QThreadPool::globalInstance()->start([outlineOnly, configFile] { Get(outlineOnly, configFile); });
}

void CFontFaceCatalogue::Invalidate()
{
    const std::lock_guard lock(g_mutex);
    ++g_generation;
    for (Slot& slot : g_slots)
        slot.faces.reset();
}
