#pragma once

#include <QString>

#include <functional>

namespace PrivateMountNamespace {

// Runs `work` on a thread of its own inside a mount namespace of its own, a
// private copy of the test's: what it mounts, and what the programs it
// starts see, no other process on the machine meets, and every mount made
// there goes with the namespace once the thread and its programs have
// ended, whatever happened. Returns an empty text, or why the namespace
// cannot be made (it needs root), in which case `work` did not run.
QString run(const std::function<void()>& work);

} // namespace PrivateMountNamespace
