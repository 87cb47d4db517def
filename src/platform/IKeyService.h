#pragma once

#include <QByteArray>

#include <functional>

// A desktop service that keeps the user's key for the program: asked for
// it, and asked to keep a new one. It never asks the user anything (no
// unlock, no new keyring): what would need the user counts as Locked or
// NoPlace. The program uses CKeyringService; tests give the key store a
// scripted one.
class IKeyService
{
public:
    // The key's size in bytes; what a service holds of another size is no
    // key of ours.
    static constexpr int kKeySize = 32;

    // How long the caller may wait for an answer.
    enum class Waits {
        // The GUI thread: a few tens of milliseconds, so only a service that
        // answers at once is heard; a later look may find the answer.
        Briefly,
        // A job's or a tool's own thread: seconds, for a service slowed by a
        // loaded machine; the cancel check is asked in between.
        AsLongAsNeeded,
    };

    enum class KeyState {
        Found, // the key is in the answer (or was kept, for StoreKey)
        NoKey, // it answered, holds no key of ours, and would take one
        Locked, // it holds the key, or would take one, only once the user unlocks it
        NoPlace, // it has nowhere to keep a key unless the user makes a place
        NoService, // none runs in this session
        Silent, // it does not answer, or failed
        TimedOut, // the wait ran out first; the answer may still come
        Cancelled, // the cancel check ended the wait
    };

    struct KeyAnswer {
        KeyState state = KeyState::Silent;
        QByteArray key; // only when Found
    };

    virtual ~IKeyService() = default;
    // The key kept there, or why there is none. `cancelled` (may be empty)
    // is asked while waiting AsLongAsNeeded; true ends the wait.
    virtual KeyAnswer FindKey(Waits waits, const std::function<bool()>& cancelled) = 0;
    // Keeps `key` there, replacing one of ours: Found when it holds it now.
    // A store whose wait runs out may still complete later (with this key).
    virtual KeyState StoreKey(const QByteArray& key, Waits waits, const std::function<bool()>& cancelled) = 0;
    // Asks for the key now and waits for nothing, so that a later FindKey
    // finds the answer there.
    virtual void AskAhead() = 0;
};
