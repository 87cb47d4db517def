#include "platform/CDetachedWorkers.h"

#include <chrono>
#include <thread>

struct CDetachedWorkers::Poster::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    QObject* receiver = nullptr;
    int running = 0;
};

void CDetachedWorkers::Poster::operator()(std::function<void()> call) const
{
    const std::lock_guard lock(m_shared->mutex);
    // Held while posting: the receiver cannot go in between.
    if (m_shared->receiver)
        QMetaObject::invokeMethod(m_shared->receiver, std::move(call), Qt::QueuedConnection);
}

CDetachedWorkers::CDetachedWorkers(QObject* receiver)
{
    m_poster.m_shared = std::make_shared<Poster::Shared>();
    m_poster.m_shared->receiver = receiver;
}

CDetachedWorkers::~CDetachedWorkers()
{
    std::unique_lock lock(m_poster.m_shared->mutex);
    m_poster.m_shared->receiver = nullptr;
    m_poster.m_shared->idle.wait_for(lock, std::chrono::milliseconds(kSettleMs),
                                     [this] { return m_poster.m_shared->running == 0; });
}

void CDetachedWorkers::Start(std::function<void(const Poster& post)> task)
{
    {
        const std::lock_guard lock(m_poster.m_shared->mutex);
        ++m_poster.m_shared->running;
    }
    std::thread([poster = m_poster, task = std::move(task)] {
        task(poster);
        const std::lock_guard lock(poster.m_shared->mutex);
        if (--poster.m_shared->running == 0)
            poster.m_shared->idle.notify_all();
    }).detach();
}
