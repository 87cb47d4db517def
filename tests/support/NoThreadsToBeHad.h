#pragma once

#include "platform/CBoundedCall.h"
#include "platform/CPlaceGates.h"

// While it lives, no thread the program starts through CBoundedCall can be
// had, as when the system has none left to give; the door's idle workers
// end first, so that every look through the door asks for a thread.
class NoThreadsToBeHad
{
public:
    NoThreadsToBeHad()
    {
        CBoundedCall::FailThreadStartsForTesting(true);
        CPlaceGates::Instance().LetIdleWorkersGo();
    }
    ~NoThreadsToBeHad() { CBoundedCall::FailThreadStartsForTesting(false); }
    NoThreadsToBeHad(const NoThreadsToBeHad&) = delete;
    NoThreadsToBeHad& operator=(const NoThreadsToBeHad&) = delete;
};
