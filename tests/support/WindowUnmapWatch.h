#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

struct xcb_connection_t;

// Hears, on an X connection of its own, the moment the X server unmaps (or
// destroys) a window, and runs `atUnmap` then on its own thread: a test
// that asks what else has happened by then needs no polling of the screen,
// which a busy machine makes late.
class WindowUnmapWatch
{
public:
    WindowUnmapWatch(quint64 window, std::function<void()> atUnmap);
    ~WindowUnmapWatch();
    WindowUnmapWatch(const WindowUnmapWatch&) = delete;
    WindowUnmapWatch& operator=(const WindowUnmapWatch&) = delete;

    // Whether the window is watched (an X server answered; it was there).
    bool watching() const { return m_watching; }
    // Whether the window has been unmapped since the watch began, and
    // atUnmap has run.
    bool unmapped() const { return m_unmapped.load(); }

private:
    void run();

    quint64 m_window;
    std::function<void()> m_atUnmap;
    xcb_connection_t* m_connection = nullptr;
    int m_stop = -1; // an eventfd the destructor writes
    bool m_watching = false;
    std::atomic<bool> m_unmapped{false};
    std::thread m_thread;
};
