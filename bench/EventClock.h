#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QString>
#include <QThread>

#include <ctime>
#include <vector>

// A QApplication that times each event it delivers on the GUI thread and
// keeps the longest, less the events it delivered inside (a slot that
// sets a label's text sends events of its own). An event that ran an event
// loop of its own (a modal dialog's exec) is left out: it waits, it does
// not block. Names the receiver's class and object and the event type, and
// the thread's own CPU time in it: an event that took long on the clock
// but little on the CPU had the thread waiting for a core or a lock.
class EventClock : public QApplication
{
public:
    using QApplication::QApplication;

    struct Longest {
        double ms = 0; // on the clock
        double cpuMs = 0; // the GUI thread's own time
        QString what;
    };

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        hookDispatcher();
        const QString what = describe(receiver, event->type());
        m_open.push_back({m_blocks, 0, 0});
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        const double ms = clock.nsecsElapsed() / 1e6;
        const double cpuMs = threadCpuMs() - cpuStart;
        const Open open = m_open.back();
        m_open.pop_back();
        if (!m_open.empty()) {
            m_open.back().nestedMs += ms;
            m_open.back().nestedCpuMs += cpuMs;
        }
        if (open.blocks == m_blocks && ms - open.nestedMs > m_longest.ms)
            m_longest = {ms - open.nestedMs, cpuMs - open.nestedCpuMs, what};
        return done;
    }

    const Longest& LongestEvent() const { return m_longest; }

private:
    struct Open {
        quint64 blocks; // the dispatcher's waits when the event began
        double nestedMs;
        double nestedCpuMs;
    };

    void hookDispatcher()
    {
        if (m_hooked || !thread()->eventDispatcher())
            return;
        m_hooked = true;
        connect(thread()->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, [this] { ++m_blocks; });
    }

    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    static QString describe(QObject* receiver, QEvent::Type type)
    {
        const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        return QStringLiteral("%1 \"%2\" %3")
            .arg(QLatin1String(receiver->metaObject()->className()), receiver->objectName(),
                 QLatin1String(typeName ? typeName : "?"));
    }

    bool m_hooked = false;
    quint64 m_blocks = 0;
    std::vector<Open> m_open;
    Longest m_longest;
};
