#pragma once

#include "engine/settings/IStoredPasswordOpener.h"
#include "engine/settings/PDFSettingsSnapshot.h"

#include <memory>

// What the settings sheet offers a job. Called on the GUI thread only.
class IPDFSettingsSheet
{
public:
    virtual ~IPDFSettingsSheet() = default;
    // A copy of every page's committed values (never the working copy).
    virtual PDFSettingsSnapshot GetCommittedSettings() const = 0;
    // What opens the stored passwords the snapshot could not, for the
    // job's thread; null when there is nothing more to try.
    virtual std::shared_ptr<IStoredPasswordOpener> GetStoredPasswordOpener() const { return nullptr; }
};
