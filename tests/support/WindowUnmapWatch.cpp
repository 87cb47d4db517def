/*
 * Subscribes to one window's structure events on a separate X connection and calls a callback once
 * when the window is unmapped or destroyed. The constructor subscribes first and then reads the
 * map state: a window already unmapped gets its callback at once on the constructing thread,
 * otherwise run() waits on a thread. That thread ends when the window is gone, the connection
 * fails or the destructor writes to the eventfd.
 */
#include "WindowUnmapWatch.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

WindowUnmapWatch::WindowUnmapWatch(quint64 window, std::function<void()> atUnmap)
    : m_window(window)
    , m_atUnmap(std::move(atUnmap))
    , m_connection(xcb_connect(nullptr, nullptr))
    , m_stop(::eventfd(0, EFD_CLOEXEC))
{
    if (xcb_connection_has_error(m_connection) || m_stop < 0)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, id, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return;
    }
    // Asked after the events were chosen: an unmap before is seen here.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr);
    if (!attributes)
        return;
    const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    m_watching = true;
    if (!mapped) {
        // The callback runs before the flag is set, here and in run(), so whoever sees unmapped()
        // true knows that it has returned.
        m_atUnmap();
        m_unmapped = true;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

WindowUnmapWatch::~WindowUnmapWatch()
{
    // The thread uses both the connection and the eventfd, so it is woken and joined before either
    // is closed.
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    if (m_stop >= 0)
        ::close(m_stop);
    xcb_disconnect(m_connection);
}

void WindowUnmapWatch::run()
{
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_stop, POLLIN, 0}};
    while (!m_unmapped) {
        // Events that xcb has already read sit in its own queue, where poll() on the socket can't
        // see them; the queue is emptied before each sleep.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks an event sent by another client and is masked off to get the
            // type.
            const uint8_t type = event->response_type & 0x7f;
            const bool gone =
                (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == m_window)
                || (type == XCB_DESTROY_NOTIFY
                    && reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == m_window);
            std::free(event);
            if (gone) {
                m_atUnmap();
                m_unmapped = true;
                return;
            }
        }
        if (xcb_connection_has_error(m_connection))
            return;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
    }
}
