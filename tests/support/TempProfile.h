#pragma once

#include "platform/CProfileStore.h"
#include "TempDir.h"

#include <memory>

// Makes a fresh profile store in a temporary folder current for the
// lifetime of the object, so a test never reads or writes the user's.
class TempProfile
{
public:
    TempProfile();
    ~TempProfile();

    CProfileStore& store() { return *m_store; }
    QString filePath() const { return m_store->FilePath(); }
    // Drops the store and opens the same file again, as a restart would.
    void reopen();

private:
    TempDir m_dir;
    std::unique_ptr<CProfileStore> m_store;
};
