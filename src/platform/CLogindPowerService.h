#pragma once

#include "platform/IPowerService.h"

// logind's PowerOff over the system bus (org.freedesktop.login1). The
// request is interactive, so the desktop may ask for authorisation. A bus
// that does not answer within a few seconds counts as absent, and the
// reply is waited for as long: it may wait, so a job's thread calls it,
// never the GUI thread.
class CLogindPowerService : public IPowerService
{
public:
    bool PowerOff(QString* error = nullptr) override;
};
