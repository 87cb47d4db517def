/*
 * Keeps a table of running tasks under one mutex, each with its path and last sign of progress.
 * Begin() adds an entry and hands out a Task, whose destructor erases it and wakes the waiter once
 * the table is empty. WaitForAllButStuck() sleeps in short turns and judges a copy of the table
 * between them.
 */
#include "platform/CRunningTasks.h"

#include "platform/CBoundedPathQuery.h"

#include <algorithm>

CRunningTasks::Task::Task(std::shared_ptr<CRunningTasks> tasks, quint64 id)
    : m_tasks(std::move(tasks))
    , m_id(id)
{
}

// The moved-from task is left with a null m_tasks, so its destructor erases nothing and the entry
// ends once.
CRunningTasks::Task::Task(Task&& other) noexcept
    : m_tasks(std::move(other.m_tasks))
    , m_id(other.m_id)
{
}

CRunningTasks::Task::~Task()
{
    if (m_tasks)
        m_tasks->end(m_id);
}

void CRunningTasks::Task::Reading(const QString& path)
{
    const std::lock_guard lock(m_tasks->m_mutex);
    Entry& entry = m_tasks->m_tasks[m_id];
    entry.path = path;
    entry.progress = std::chrono::steady_clock::now();
}

void CRunningTasks::Task::Beat()
{
    const std::lock_guard lock(m_tasks->m_mutex);
    m_tasks->m_tasks[m_id].progress = std::chrono::steady_clock::now();
}

std::shared_ptr<CRunningTasks> CRunningTasks::Make()
{
    return std::shared_ptr<CRunningTasks>(new CRunningTasks);
}

CRunningTasks::Task CRunningTasks::Begin(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    const quint64 id = m_nextId++;
    m_tasks.emplace(id, Entry{path, std::chrono::steady_clock::now()});
    return Task(shared_from_this(), id);
}

void CRunningTasks::end(quint64 id)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.erase(id);
    if (m_tasks.empty())
        m_ended.notify_all();
}

std::vector<CRunningTasks::Entry> CRunningTasks::running() const
{
    std::vector<Entry> entries;
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, entry] : m_tasks)
        entries.push_back(entry);
    return entries;
}

bool CRunningTasks::stuck(const Entry& task, std::chrono::steady_clock::time_point now)
{
    if (now - task.progress >= kStuckAfter)
        return true;
    return !task.path.isEmpty() && CBoundedPathQuery::MeetsASilentVolume(task.path);
}

bool CRunningTasks::WaitForAllButStuck()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_ended.wait_for(lock, kLookEvery, [this] { return m_tasks.empty(); }))
                return true;
        }
        // A copy, so that stuck() runs without the mutex and tasks can still beat or end
        // meanwhile.
        const std::vector<Entry> left = running();
        const auto now = std::chrono::steady_clock::now();
        // The last task may end between the wait and the copy; all_of is true of an empty list,
        // which would then pass for stuck.
        if (!left.empty()
            && std::all_of(left.cbegin(), left.cend(), [&](const Entry& task) { return stuck(task, now); }))
            return false;
    }
}
