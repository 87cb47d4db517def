#pragma once

#include <QString>
#include <QStringList>

// The committed values of the PDF settings pages, copied on the GUI thread
// when a job starts. A job reads only this copy, never the pages, so the
// pages may change while it runs. Field names follow the pages' getters.

struct GeneralSettingsValues {
    int BuildMode = 0;                          // PDFBuildMode: 0 "One to One", 1 "All to One"
    int DestinationPDFFileNameOptions = 0;      // 0 name of the source, 1 the set name
    QString DestinationPDFFileNameString;       // without extension
    // The path option and folder of the list that is the active build source.
    int DestinationPDFFilePathOptions = 0;      // 0 same as source, 1 the set path
    QString DestinationPDFFilePathString;
    int WhenDestinationPDFFileExistedOptions = 0; // DestinationPDFFileExistedOption
    int HideMainWindowWhenMinimized = 0;
    int SkipUnsupportedFile = 1;
    int OpenPDFFileAutomatically = 0;
    int TurnPCOffAutomatically = 0;
};

struct PageOptionsValues {
    int PageSizeOptions = 0;                    // 0 standard, 1 custom
    int PageSizeStandard_ComboIndex = 5;        // 0 "Auto Size", 5 "A4"
    int PageSizeUnits_ComboIndex = 0;           // PageSizeUnit
    float PageSizeCustomWidth = 0;              // in the page-size unit
    float PageSizeCustomHeight = 0;
    float PageSizeMarginTop = 0;
    float PageSizeMarginLeft = 0;
    float PageSizeMarginBottom = 0;
    float PageSizeMarginRight = 0;
    int PageCropMode = 0;
    float PageCropBoxTop = 0;
    float PageCropBoxLeft = 0;
    float PageCropBoxBottom = 0;
    float PageCropBoxRight = 0;
    int ImagesPerPageImages_ComboIndex = 0;     // 0..11 for 1..10, 16, 32
    int ImagesPerPageOrders_ComboIndex = 0;     // 0..7
};

struct DocumentInfoValues {
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString BaseLink;
};

struct ImageLayoutValues {
    int ImageRotationOptions = 0;
    int RotationDegreeForAllImage_ComboIndex = 0;
    int ImagePositionHorizontal_ComboIndex = 1;
    int ImagePositionVertical_ComboIndex = 1;
    int ImageFitIntoPDFPageOptions = 0;
    int ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 0;
    int ImageFitIntoPDFPage_WithoutScaling_ComboIndex = 0;
    int ImageFitIntoPDFPage_ScalingFactors = 100; // percent
    int ImageFitIntoPDFPage_DPISettings_ComboIndex = 0;
    int ImageFitIntoPDFPage_DPISettings_Custom = 72;
};

// The passwords are the user's: they live in this copy for the job only.
struct SecurityValues {
    int SecurityLevel = 0;                      // PDFSecurityLevel 0..4
    int UserPasswordEnabled = 0;
    int OwnerPasswordEnabled = 0;
    QString UserPassword;
    QString OwnerPassword;
    int DisablePrintPermission = 0;
    int DisableModifyPermission = 0;
    int DisableCopyAndExtractPermission = 0;
    int DisableCommentPermission = 0;
    int DisableAssemblePermission = 0;
    int DisableAccessPermission = 0;
    int DisableFormFieldFillingPermission = 0;
    int DisableHRPrintPermission = 0;
};

struct ViewerOptionsValues {
    int HideToolBarEnabled = 0;
    int HideMenuBarEnabled = 0;
    int HideWindowControlsEnabled = 0;
    int DisplayPDFFileTitleEnabled = 0;
    int PDFPageFitOptions = 1;                  // 0..5
    int OpenPDFDocumentPageMode_ComboIndex = 0; // 0..3
    int OpenPDFDocumentPageLayout_ComboIndex = 0; // 0..6
    int PDFPageTransitionEffect_ComboIndex = 0; // 0..12
    int PDFPageTransitionDuration_ComboIndex = 0; // 0..8
    int PDFPageTransitionCustomDurationSeconds = 1;
};

struct OptimizeOptionsValues {
    int OptimizePDFForFastWebViewEnabled = 0;
};

// One page header or footer as the header-and-footer page holds it.
struct PageStampValues {
    int Type = 0;                               // 0 text, 1 image
    int Position = 1;                           // 0 left, 1 centre, 2 right
    int FitMode = 0;                            // 0 page mode, 1 section mode
    int ImageFitOptions = 0;
    int TextFontIndex = 0;
    int TextSize = 0;                           // 0 "Auto size", 1..19
    int TextEffect = 0;
    int TextRenderMode = 0;
    QString TextContent;
    QString ImageContent;
    QString WebLink;
    QString TextFontName;
    int ColorR = 255;
    int ColorG = 0;
    int ColorB = 0;
};

struct HeaderFooterValues {
    PageStampValues Header;
    PageStampValues Footer;
};

struct FontOptionsValues {
    int EnableFontEmbedStatus = 0;
    int FontEmbedIntoPDFDocMode = 0;
    int EnableFontSubsettingStatus = 1;
    QStringList SelectedFontMru;
};

struct MultipageTIFFValues {
    int TIFFConvertModeOptions = 0;
    int TIFFConvertRangeOptions = 1;
    int TIFFImageConvert_PageFrom_StartPage = 1;
    int TIFFImageConvert_PageFrom_EndPage = 1;
    int TIFFImageConvert_PageRange_ComboIndex = 1;
    QString TIFFImageConvert_PageNumber;        // typed list, parsed by the job
};

struct WatermarkValues {
    int WatermarkType = 0;
    int WatermarkHorizontalPosition = 1;
    int WatermarkVerticalPosition = 1;
    int TextWatermarkEffect = 0;
    int TextWatermarkRotationDegree = 0;
    int TextWatermarkFontIndex = 0;
    int TextWatermarkRenderMode = 0;
    int ImageWatermarkFitOptions = 0;
    int ImageWatermarkRotationDegree = 0;
    QString TextWatermarkContent;
    QString ImageWatermarkContent;
    QString TextWatermarkWebLink;
    QString ImageWatermarkWebLink;
    QString TextWatermarkFontName;
    int TextWatermarkColor_R = 255;
    int TextWatermarkColor_G = 0;
    int TextWatermarkColor_B = 0;
};

struct PDFSettingsSnapshot {
    GeneralSettingsValues General;
    PageOptionsValues PageOptions;
    DocumentInfoValues DocumentInfo;
    ImageLayoutValues ImageLayout;
    SecurityValues Security;
    ViewerOptionsValues ViewerOptions;
    OptimizeOptionsValues OptimizeOptions;
    HeaderFooterValues HeaderFooter;
    FontOptionsValues FontOptions;
    MultipageTIFFValues MultipageTIFF;
    WatermarkValues Watermarks;
};
