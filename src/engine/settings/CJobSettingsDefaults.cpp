#include "engine/settings/CJobSettingsDefaults.h"

#include <memory>

void CJobSettingsDefaults::SetDefaultBuildSettings(PDFBuildSettings& s)
{
    // A fresh record holds the build defaults; built on the heap, as the
    // record is too large for a worker's stack.
    s = std::move(*std::make_unique<PDFBuildSettings>());
}

void CJobSettingsDefaults::SetDefaultMergeSettings(PDFBuildSettings& s)
{
    SetDefaultBuildSettings(s);
    s.General.BuildMode = 1;
    s.PageOptions.PageSizeStandard_ComboIndex = 0;
    s.ImageLayout.ImageRotationOptions = 1;
}

void CJobSettingsDefaults::SetDefaultToolSettings(PDFBuildSettings& s)
{
    SetDefaultBuildSettings(s);
    s.PageOptions.PageSizeStandard_ComboIndex = 0;
    s.ImageLayout.ImageRotationOptions = 1;
    s.AllPagesToOneFile = 0;
}

void CJobSettingsDefaults::SetDefaultRemoveSettings(PDFBuildSettings& s)
{
    SetDefaultToolSettings(s);
    s.AllPagesToOneFile = 1;
}
