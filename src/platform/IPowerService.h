#pragma once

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
