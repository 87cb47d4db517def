#include "platform/CBoundedCall.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

bool CBoundedCall::RunWithin(std::function<void()> work, int boundMs)
{
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    const auto done = std::make_shared<Done>();
    try {
        std::thread([done, work = std::move(work)]() mutable {
            work();
            work = nullptr; // what it holds goes before it counts as done
            const std::lock_guard lock(done->mutex);
            done->done = true;
            done->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had: as good as no answer
    }
    std::unique_lock lock(done->mutex);
    return done->changed.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return done->done; });
}
