#include "engine/settings/PDFBuildSettings.h"

PDFBuildSettings::PDFBuildSettings()
{
    // The record's own defaults where they differ from a fresh page's. No
    // job sees them: every loader overwrites them.
    General.SkipUnsupportedFile = 0;
    PageOptions.PageSizeStandard_ComboIndex = 5; // A4
    PageOptions.PageSizeUnits_ComboIndex = 0; // millimetres
    ViewerOptions.PDFPageTransitionEffect_ComboIndex = 0;
    HeaderFooter.Header.FitMode = 0;
    HeaderFooter.Footer.FitMode = 0;
    MultipageTIFF.TIFFConvertModeOptions = 0;
}
