#pragma once

#include "engine/settings/PDFSettingsSnapshot.h"

// What the settings sheet offers a job. Called on the GUI thread only.
class IPDFSettingsSheet
{
public:
    virtual ~IPDFSettingsSheet() = default;
    // A copy of every page's committed values (never the working copy).
    virtual PDFSettingsSnapshot GetCommittedSettings() const = 0;
};
