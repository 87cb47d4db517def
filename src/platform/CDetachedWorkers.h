#pragma once

#include "platform/CRunningTasks.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// Runs work that may meet a file system that never answers: each task on a
// thread of its own that nobody joins, so a task stuck in the kernel holds
// only its own thread, never a pool the others wait for. A task hands
// results to the receiver with a Poster, which drops them once the
// receiver has gone.
class CDetachedWorkers
{
public:
    // Posts a call to the receiver's thread while the receiver lives.
    class Poster
    {
    public:
        void operator()(std::function<void()> call) const;

    private:
        friend class CDetachedWorkers;
        struct Shared;
        std::shared_ptr<Shared> m_shared;
    };

    // What the destructor does with the tasks still running.
    enum class Ending {
        WaitForTasks, // however slow; only a stuck task (CRunningTasks) is left to itself
        LeaveTasks // for tasks that own all they touch: none is waited for
    };
    explicit CDetachedWorkers(QObject* receiver, Ending ending = Ending::WaitForTasks);
    // Cuts the receiver off, then ends as `ending` says (the tasks should
    // watch their cancel flags).
    ~CDetachedWorkers();
    CDetachedWorkers(const CDetachedWorkers&) = delete;
    CDetachedWorkers& operator=(const CDetachedWorkers&) = delete;

    // A task is given the poster and its entry among the running tasks, on
    // which it names the path it reads as it goes on.
    using Task = std::function<void(const Poster& post, CRunningTasks::Task& running)>;
    // Runs `task`, which reads `path` first (empty: no volume). False when
    // no thread could be started: the task never runs, and the caller
    // answers as for a path that does not answer, this time only.
    bool Start(const QString& path, Task task);
    // For work run elsewhere (a pool) that reports to the same receiver.
    const Poster& Posts() const { return m_poster; }

private:
    Poster m_poster;
    Ending m_ending;
    std::shared_ptr<CRunningTasks> m_running = CRunningTasks::Make();
};
