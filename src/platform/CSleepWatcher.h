#pragma once

#include <QObject>

// Tells when the desktop is about to suspend (logind's PrepareForSleep).
// Where no system bus is reachable it simply never signals.
class CSleepWatcher : public QObject
{
    Q_OBJECT

public:
    explicit CSleepWatcher(QObject* parent = nullptr);
    bool IsConnected() const { return m_connected; }

signals:
    void aboutToSleep();

private slots:
    void OnPrepareForSleep(bool start);

private:
    bool m_connected = false;
};
