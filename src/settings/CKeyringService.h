#pragma once

#include "platform/IKeyService.h"

#include <memory>

// The desktop keyring (the Secret Service on the session bus) as the
// keeper of the key. Each question goes to a thread of its own, which
// may wait on the bus as long as it takes; callers wait for its answer
// only as long as their Waits allow. A lookup is asked once per run and
// bus (the answer is kept for the process): the GUI thread's brief wait
// counts from that first asking, so only the first look waits; a long
// wait asks once more when the kept answer held no key (the keyring may
// have been started or unlocked since). Only unlocked items are read and
// a key goes only into an unlocked default keyring, so no prompt is ever
// raised.
class CKeyringService : public IKeyService
{
public:
    // Briefly: for the key, from the first asking in this run; for storing
    // a new key, from the moment it is handed over.
    static constexpr int kBriefLookupWaitMs = 50;
    static constexpr int kBriefStoreWaitMs = 80;
    // AsLongAsNeeded.
    static constexpr int kLongWaitMs = 10000;

    // The program's keyring; its state is the run's.
    static std::shared_ptr<IKeyService> Shared();

    KeyAnswer FindKey(Waits waits, const std::function<bool()>& cancelled) override;
    KeyState StoreKey(const QByteArray& key, Waits waits, const std::function<bool()>& cancelled) override;
    void AskAhead() override;
};
