#pragma once

#include "platform/IPowerService.h"

// logind's PowerOff over the system bus (org.freedesktop.login1). The
// request is interactive, so the desktop may ask for authorisation.
// Callable from any thread.
class CLogindPowerService : public IPowerService
{
public:
    bool PowerOff(QString* error = nullptr) override;
};
