#pragma once

#include <functional>

// Runs `call` on the GUI thread and waits for it: at once when the caller is
// that thread, else as a blocking queued call from a worker. The GUI thread
// must not itself be waiting for the worker. False, without calling, when
// there is no application object.
bool CallOnGuiThread(const std::function<void()>& call);
