#pragma once

#include <thread>

// Reads the system's font configuration (tens of milliseconds of files
// and parsing) on a thread of its own while the program starts: the first
// window that asks for a font, the build's dialog in a list-mode run,
// finds it read. Wait() before anything on the GUI thread may ask for a
// font; a font asked for earlier is still served (the configuration is
// then read twice, once in vain).
class CFontConfigWarmUp
{
public:
    CFontConfigWarmUp();
    ~CFontConfigWarmUp();
    CFontConfigWarmUp(const CFontConfigWarmUp&) = delete;
    CFontConfigWarmUp& operator=(const CFontConfigWarmUp&) = delete;

    // Returns when the configuration has been read; at once after the first call.
    void Wait();

private:
    std::thread m_reader;
};
