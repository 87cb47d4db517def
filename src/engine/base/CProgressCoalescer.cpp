/*
 * Thins out progress on its way to the GUI thread: the first Post after a flush queues one
 * Schedule, which flushes at once or starts the timer, and Flush clears m_posted so that the next
 * Post queues again.
 */
#include "engine/base/CProgressCoalescer.h"

#include <QMetaObject>

CProgressCoalescer::CProgressCoalescer(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CProgressCoalescer::Flush);
}

void CProgressCoalescer::Post(int key, std::function<void()> apply)
{
    std::function<void()> replaced;
    std::lock_guard lock(m_mutex);
    replaced.swap(m_pending[key]); // destroyed after the lock is released
    m_pending[key] = std::move(apply);
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this, [this] { Schedule(); }, Qt::QueuedConnection);
}

void CProgressCoalescer::Schedule()
{
    if (m_timer.isActive())
        return;
    // If 15 ms have passed since the last flush, the timer runs for the remaining 25.
    const qint64 wait = m_sinceFlush.isValid() ? kIntervalMs - m_sinceFlush.elapsed() : 0;
    if (wait <= 0)
        Flush();
    else
        m_timer.start(int(wait));
}

void CProgressCoalescer::Flush()
{
    m_timer.stop();
    std::map<int, std::function<void()>> pending;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock so the callbacks run without it and may call Post themselves.
        pending.swap(m_pending);
        m_posted = false;
    }
    if (pending.empty())
        return;
    for (auto& [key, apply] : pending)
        apply();
    ++m_flushes;
    m_sinceFlush.restart();
}
