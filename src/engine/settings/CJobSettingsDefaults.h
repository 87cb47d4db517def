#pragma once

#include "engine/settings/PDFBuildSettings.h"

// The default routines: each writes every field but the document option
// lists and the token lists.
class CJobSettingsDefaults
{
public:
    static void SetDefaultBuildSettings(PDFBuildSettings& s);
    // The build defaults with "All to One", "Auto Size" and rotate-all.
    static void SetDefaultMergeSettings(PDFBuildSettings& s);
    // The build defaults with "Auto Size", rotate-all and one file per page.
    static void SetDefaultToolSettings(PDFBuildSettings& s);
    static void SetDefaultSplitSettings(PDFBuildSettings& s) { SetDefaultToolSettings(s); }
    static void SetDefaultExtractSettings(PDFBuildSettings& s) { SetDefaultToolSettings(s); }
    // The tool defaults with every kept page in one file.
    static void SetDefaultRemoveSettings(PDFBuildSettings& s);
};
