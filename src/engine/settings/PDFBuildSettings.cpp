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

PDFBuildSettings::PageStampFields PDFBuildSettings::HeaderStamp()
{
    return {HeaderFooter.Header,
            TextPageHeaderColor,
            HeaderFontName,
            HeaderText,
            HeaderImageFile,
            HeaderWebLink,
            HeaderFontSize,
            HeaderFontHandle,
            HeaderTextFitOptions,
            HeaderTextFitOptionsBase,
            HeaderImageHandle,
            HeaderImageFitOptions,
            HeaderImageFitOptionsBase,
            HeaderSegments,
            HeaderTokens,
            HeaderSegmentCount,
            HeaderTemplate};
}

PDFBuildSettings::PageStampFields PDFBuildSettings::FooterStamp()
{
    return {HeaderFooter.Footer,
            TextPageFooterColor,
            FooterFontName,
            FooterText,
            FooterImageFile,
            FooterWebLink,
            FooterFontSize,
            FooterFontHandle,
            FooterTextFitOptions,
            FooterTextFitOptionsBase,
            FooterImageHandle,
            FooterImageFitOptions,
            FooterImageFitOptionsBase,
            FooterSegments,
            FooterTokens,
            FooterSegmentCount,
            FooterTemplate};
}
