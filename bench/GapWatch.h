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
};
