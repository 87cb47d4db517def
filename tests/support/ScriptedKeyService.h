#pragma once

// A key service that answers from a script, in place of the desktop
// keyring. Each call must be the next one scripted (what it asks, and how
// long its caller may wait) and gets that step's answer; an unexpected
// call, or a step left over when the object goes, fails the test. A held
// step answers only once the test releases it or the caller's cancel check
// says so, so a late or silent keyring is a scene the test plays in order,
// not a race against a clock. Thread-safe: jobs call it on their threads.
//
// Header-only: include it only in tests that link GoogleTest and Qt Core.

#include "platform/IKeyService.h"

#include <QList>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

class ScriptedKeyService : public IKeyService
{
public:
    enum class Call { Find, Store, AskAhead };
    // How a step answers.
    enum class Timing {
        AtOnce,
        UntilReleased, // once Release() is called: an answer that comes late
        UntilCancelled, // never, until the caller's cancel check says so: a silent service
    };

    ScriptedKeyService() = default;
    ~ScriptedKeyService() override
    {
        for (const Step& step : m_script)
            ADD_FAILURE() << "the key service was never asked: " << Describe(step.call, step.waits);
    }
    ScriptedKeyService(const ScriptedKeyService&) = delete;
    ScriptedKeyService& operator=(const ScriptedKeyService&) = delete;

    // The next FindKey, with `waits`, answers `state` (and `key`).
    void ExpectFind(Waits waits, KeyState state, const QByteArray& key = {}, Timing timing = Timing::AtOnce)
    {
        Push({Call::Find, waits, {state, key}, timing});
    }
    // The next StoreKey, with `waits`, answers `state`.
    void ExpectStore(Waits waits, KeyState state, Timing timing = Timing::AtOnce)
    {
        Push({Call::Store, waits, {state, {}}, timing});
    }
    void ExpectAskAhead() { Push({Call::AskAhead, Waits::Briefly, {}, Timing::AtOnce}); }

    // Lets the held step answer.
    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Returns once a call waits in a held step (false after 30 s: a hang).
    bool WaitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHang, [this] { return m_holding; });
    }
    // The keys StoreKey was given, in order.
    QList<QByteArray> StoredKeys() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stored;
    }
    // Whether every scripted step has been taken.
    bool ScriptDone() const
    {
        const std::lock_guard lock(m_mutex);
        return m_script.isEmpty();
    }

    KeyAnswer FindKey(Waits waits, const std::function<bool()>& cancelled) override
    {
        return Take(Call::Find, waits, cancelled);
    }
    KeyState StoreKey(const QByteArray& key, Waits waits, const std::function<bool()>& cancelled) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stored.append(key);
        }
        return Take(Call::Store, waits, cancelled).state;
    }
    void AskAhead() override { Take(Call::AskAhead, Waits::Briefly, {}); }

private:
    struct Step {
        Call call;
        Waits waits;
        KeyAnswer answer;
        Timing timing;
    };
    // A bound for hangs only.
    static constexpr std::chrono::seconds kHang{30};

    static std::string Describe(Call call, Waits waits)
    {
        const char* what = call == Call::Find ? "FindKey" : call == Call::Store ? "StoreKey" : "AskAhead";
        return std::string(what) + (waits == Waits::Briefly ? " (briefly)" : " (as long as needed)");
    }
    void Push(const Step& step)
    {
        const std::lock_guard lock(m_mutex);
        m_script.append(step);
    }
    KeyAnswer Take(Call call, Waits waits, const std::function<bool()>& cancelled)
    {
        std::unique_lock lock(m_mutex);
        if (m_script.isEmpty() || m_script.first().call != call || m_script.first().waits != waits) {
            ADD_FAILURE() << "unexpected call to the key service: " << Describe(call, waits);
            return {KeyState::Silent, {}};
        }
        const Step step = m_script.takeFirst();
        if (step.timing == Timing::AtOnce)
            return step.answer;
        m_holding = true;
        m_released = false;
        m_changed.notify_all();
        const KeyAnswer answer = Hold(lock, step, cancelled);
        m_holding = false;
        return answer;
    }
    // Waits for the test's release or the caller's cancel, asking the
    // caller's check as often as a real wait would.
    KeyAnswer Hold(std::unique_lock<std::mutex>& lock, const Step& step, const std::function<bool()>& cancelled)
    {
        const auto deadline = std::chrono::steady_clock::now() + kHang;
        for (;;) {
            if (step.timing == Timing::UntilReleased && m_released)
                return step.answer;
            lock.unlock();
            const bool stop = cancelled && cancelled();
            lock.lock();
            if (stop)
                return {KeyState::Cancelled, {}};
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "a held key service step was never released nor cancelled";
                return {KeyState::TimedOut, {}};
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(10));
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Step> m_script;
    QList<QByteArray> m_stored;
    bool m_holding = false;
    bool m_released = false;
};
