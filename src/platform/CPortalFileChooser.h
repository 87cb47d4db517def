#pragma once

#include "platform/PortalChooserFormat.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

struct PortalExchangeState;

// One question to the desktop's file chooser, its portal on the session
// bus, asked without the caller's thread ever waiting on the bus: the bus
// is greeted (CBusGreeting), connected and spoken to on a thread of the
// request's own, and the caller hears of it through queued signals.
//
// The portal counts as none (NoPortal: the caller shows a dialog of its
// own) when the bus refuses or does not answer, the portal is not there or
// too old for the request, it has not taken the request within
// kTakeBoundMs, it answers with an error, its chooser fails, or it goes
// away (or the bus does) before the user has answered. Once the portal has
// taken the request the user is waited for as long as it takes.
//
// Giving up (Cancel, the bound, the object's end) closes the portal's
// dialog: with Request.Close when it is open, and by leaving the bus,
// which closes a dialog the portal opens late.
class CPortalFileChooser : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTakeBoundMs = 3000;
    enum class Outcome { Chosen, Cancelled, NoPortal };

    // The session bus the portal is asked on: the environment's, else the
    // user's bus in the runtime folder; empty when neither is named.
    // Nothing is looked at.
    static QByteArray SessionBusAddress();

    explicit CPortalFileChooser(QObject* parent = nullptr);
    // Never waits: the request's thread ends on its own.
    ~CPortalFileChooser() override;

    // Asks the portal on the bus at `busAddress`; returns at once. Once.
    void Start(const QByteArray& busAddress, const PortalChooserFormat::Request& request);
    // Waits at most `waitMs` for the bus's greeting: true when the bus
    // refused it (none there refuses at once); Finished follows.
    bool RefusedWithin(int waitMs) const;
    // Gives up: the portal's dialog is closed, now or when it opens late.
    // Finished is not emitted.
    void Cancel();
    bool IsTaken() const { return m_taken; }

signals:
    // The portal took the request: its dialog is up.
    void Taken();
    // Once; `paths` are what was chosen (Chosen only).
    void Finished(CPortalFileChooser::Outcome outcome, const QStringList& paths);

private:
    friend struct PortalExchangeState;
    void Abandon();
    void Take();
    void Finish(Outcome outcome, const QStringList& paths);

    std::shared_ptr<PortalExchangeState> m_state;
    QTimer m_bound;
    bool m_taken = false;
    bool m_finished = false;
};
