#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <mutex>

// Carries a job's progress from its worker to the GUI thread at the pace an
// eye follows, not the pace the worker runs: each change is posted under a
// key (a bar's range, a group's texts, ...) and only the latest change of
// each key is kept. The GUI thread applies what waits, in the keys' order,
// at once when nothing was shown for kIntervalMs, else when that much time
// has passed since it last did: at most one queued call and one timer, never
// a paint per change. Flush() applies what waits at once (the job's end, a
// question's box). Post() from any thread; the rest on the GUI thread.
class CProgressCoalescer : public QObject
{
public:
    static constexpr int kIntervalMs = 40;

    explicit CProgressCoalescer(QObject* parent = nullptr);

    void Post(int key, std::function<void()> apply);
    void Flush();

    // Tests: how often waiting changes have been applied.
    int FlushCount() const { return m_flushes; }

private:
    void Schedule();

    std::mutex m_mutex;
    std::map<int, std::function<void()>> m_pending;
    bool m_posted = false;

    QTimer m_timer;
    QElapsedTimer m_sinceFlush;
    int m_flushes = 0;
};
