/*
 * Runs FcInit on a thread that the constructor starts and Wait() or the destructor joins.
 */
#include "app/startup/CFontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

CFontConfigWarmUp::CFontConfigWarmUp()
    : m_reader([] { FcInit(); })
{
}

CFontConfigWarmUp::~CFontConfigWarmUp()
{
    Wait();
}

void CFontConfigWarmUp::Wait()
{
    // A second join would throw; joinable() is false after the first.
    if (m_reader.joinable())
        m_reader.join();
}
