#pragma once

#include <QObject>
#include <QString>

// Switching the computer off when a job asks for it. The program uses
// CLogindPowerService; tests give the job a fake and never switch anything off.
class IPowerService
{
public:
    virtual ~IPowerService() = default;
    // Asks the system to power off; applications may still refuse. False,
    // with `error` filled, when the request could not be made.
    virtual bool PowerOff(QString* error = nullptr) = 0;
};

// logind's PowerOff over the system bus (org.freedesktop.login1). The
// request is interactive, so the desktop may ask for authorisation.
// Callable from any thread.
class CLogindPowerService : public IPowerService
{
public:
    bool PowerOff(QString* error = nullptr) override;
};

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
