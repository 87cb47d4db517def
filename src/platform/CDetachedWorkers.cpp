#include "platform/CDetachedWorkers.h"

#include "platform/CBoundedCall.h"

struct CDetachedWorkers::Poster::Shared {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

void CDetachedWorkers::Poster::operator()(std::function<void()> call) const
{
    const std::lock_guard lock(m_shared->mutex);
    // Held while posting: the receiver cannot go in between.
    if (m_shared->receiver)
        QMetaObject::invokeMethod(m_shared->receiver, std::move(call), Qt::QueuedConnection);
}

CDetachedWorkers::CDetachedWorkers(QObject* receiver, Ending ending)
    : m_ending(ending)
{
    m_poster.m_shared = std::make_shared<Poster::Shared>();
    m_poster.m_shared->receiver = receiver;
}

CDetachedWorkers::~CDetachedWorkers()
{
    {
        const std::lock_guard lock(m_poster.m_shared->mutex);
        m_poster.m_shared->receiver = nullptr;
    }
    if (m_ending == Ending::WaitForTasks)
        m_running->WaitForAllButStuck();
}

bool CDetachedWorkers::Start(const QString& path, Task task)
{
    // A task that gets no thread goes with its entry among the running tasks.
    const auto running = std::make_shared<CRunningTasks::Task>(m_running->Begin(path));
    return CBoundedCall::Start([poster = m_poster, running, task = std::move(task)]() mutable {
               task(poster, *running);
               task = nullptr; // what it holds goes before the task counts as ended
           })
        .has_value();
}
