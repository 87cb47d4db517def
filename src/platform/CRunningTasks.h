#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The tasks an owner runs on threads it does not join (folder listings,
// PDF reads), each with the path it reads and when it last made progress.
// When the owner goes it waits for every task that is merely slow — one
// left running into the program's end would meet the libraries' statics
// torn down — and leaves only a task that is stuck, by the door's rule: the
// place that holds its path (links followed as far as the door found them
// to lead) is silent (CBoundedPathQuery::MeetsASilentVolume), or it has
// made no progress for far longer than any task should. Shared by the owner
// and its tasks, since a stuck task outlives the owner.
class CRunningTasks : public std::enable_shared_from_this<CRunningTasks>
{
public:
    // A task's entry, from Begin() until it is destroyed; any thread.
    class Task
    {
    public:
        Task(Task&& other) noexcept;
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;
        Task& operator=(Task&&) = delete;

        // The path the task reads from now on (a task that walks folders
        // names each in turn); progress too.
        void Reading(const QString& path);
        // The task got an answer from its disk: it is not stuck.
        void Beat();

    private:
        friend class CRunningTasks;
        Task(std::shared_ptr<CRunningTasks> tasks, quint64 id);
        std::shared_ptr<CRunningTasks> m_tasks;
        quint64 m_id = 0;
    };

    // A task without progress for longer than this counts as stuck.
    static constexpr std::chrono::seconds kStuckAfter{10};
    // How long a wait lets the tasks run before it looks whether those
    // left are stuck, and how often it looks again.
    static constexpr std::chrono::milliseconds kLookEvery{500};

    static std::shared_ptr<CRunningTasks> Make();

    // Enters a task that reads `path` (empty: no volume). Any thread.
    Task Begin(const QString& path);
    // Waits until each task has ended or is stuck; true when none is left.
    bool WaitForAllButStuck();

private:
    CRunningTasks() = default;
    struct Entry {
        QString path;
        std::chrono::steady_clock::time_point progress;
    };
    std::vector<Entry> running() const;
    static bool stuck(const Entry& task, std::chrono::steady_clock::time_point now);
    void end(quint64 id);

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::map<quint64, Entry> m_tasks;
    quint64 m_nextId = 0;
};
