#pragma once

#include <QObject>

// Tells when the desktop is about to suspend (logind's PrepareForSleep).
// One watcher serves the run. It listens once the system bus has answered
// its greeting (CSystemBus), from a thread of its own, so that no window
// waits for the bus; where the bus is absent or silent it never signals.
class CSleepWatcher : public QObject
{
    Q_OBJECT

public:
    // The run's watcher, made at the first call, which must come from the
    // GUI thread: its signal is sent there.
    static CSleepWatcher* Instance();
signals:
    void aboutToSleep();

private slots:
    void OnPrepareForSleep(bool start);

private:
    CSleepWatcher() = default;
    // On the greeting's thread, once the bus has answered.
    void Listen();
};
