#include "PDFBuildSettings.h"

PDFBuildSettings::PageStampFields PDFBuildSettings::HeaderStamp()
{
    return {PageHeaderType,           PageHeaderPosition,        PageHeaderFitMode,      PageTextHeaderContent,
            PageImageHeaderContent,   PageHeaderWebLink,         ImagePageHeaderFitOptions, TextPageHeaderFontIndex,
            TextPageHeaderFontName,   TextPageHeaderSize,        TextPageHeaderEffect,   TextPageHeaderRenderMode,
            TextPageHeaderColor,      HeaderFontName,            HeaderText,             HeaderImageFile,
            HeaderWebLink,            HeaderFontSize,            HeaderFontHandle,       HeaderTextFitOptions,
            HeaderTextFitOptionsBase, HeaderImageHandle,         HeaderImageFitOptions,  HeaderImageFitOptionsBase,
            HeaderSegments,           HeaderTokens,              HeaderSegmentCount,     HeaderTemplate};
}

PDFBuildSettings::PageStampFields PDFBuildSettings::FooterStamp()
{
    return {PageFooterType,           PageFooterPosition,        PageFooterFitMode,      PageTextFooterContent,
            PageImageFooterContent,   PageFooterWebLink,         ImagePageFooterFitOptions, TextPageFooterFontIndex,
            TextPageFooterFontName,   TextPageFooterSize,        TextPageFooterEffect,   TextPageFooterRenderMode,
            TextPageFooterColor,      FooterFontName,            FooterText,             FooterImageFile,
            FooterWebLink,            FooterFontSize,            FooterFontHandle,       FooterTextFitOptions,
            FooterTextFitOptionsBase, FooterImageHandle,         FooterImageFitOptions,  FooterImageFitOptionsBase,
            FooterSegments,           FooterTokens,              FooterSegmentCount,     FooterTemplate};
}
