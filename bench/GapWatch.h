#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// A 10 ms timer on the GUI thread; the longest time between two of its ticks.
struct GapWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    GapWatch()
    {
        clock.start();
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        timer.start();
    }
    // The longest gap, the one still open included: a stall at the very
    // end has no tick after it.
    qint64 longestUntilNow() const { return std::max(longest, clock.elapsed() - last); }
};
