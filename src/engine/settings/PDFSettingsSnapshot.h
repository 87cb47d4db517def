#pragma once

#include <QString>
#include <QStringList>

// The committed values of the PDF settings pages, copied on the GUI thread
// when a job starts. A job reads only this copy, never the pages, so the
// pages may change while it runs.
//
// The initialisers are the values a fresh profile gives: the settings
// table reads its defaults from a default-constructed struct.

struct GeneralSettingsValues {
    int BuildMode = 0; // PDFBuildMode: 0 "One to One", 1 "All to One"
    int DestinationPDFFileNameOptions = 0; // 0 name of the source, 1 the set name
    QString DestinationPDFFileNameString; // without extension
    // The folder for builds from the folder listing, and the one for builds
    // from the drag-and-drop list (always a set folder). A job reads the
    // pair of its source list through the ...ForActiveFileList helpers.
    int DestinationPDFFilePathOptions = 0; // 0 same as source, 1 the set path
    int DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame = 1;
    QString DestinationPDFFilePathString;
    QString DestinationPDFFilePathString_ForDragDropFileListInMainFrame;
    int WhenDestinationPDFFileExistedOptions = 0; // DestinationPDFFileExistedOption
    int HideMainWindowWhenMinimized = 0;
    int SkipUnsupportedFile = 1;
    int OpenPDFFileAutomatically = 0;
    int TurnPCOffAutomatically = 0;
};

struct PageOptionsValues {
    int PageSizeOptions = 0; // 0 standard, 1 custom
    int PageSizeStandard_ComboIndex = 9; // 0 "Auto Size", 5 "A4", 9 "Letter"
    int PageSizeUnits_ComboIndex = 2; // PageSizeUnit: 0 mm, 1 points, 2 inches
    float PageSizeCustomWidth = 2; // in the page-size unit
    float PageSizeCustomHeight = 2;
    float PageSizeMarginTop = 0;
    float PageSizeMarginLeft = 0;
    float PageSizeMarginBottom = 0;
    float PageSizeMarginRight = 0;
    int PageCropMode = 0;
    float PageCropBoxTop = 0;
    float PageCropBoxLeft = 0;
    float PageCropBoxBottom = 0;
    float PageCropBoxRight = 0;
    int ImagesPerPageImages_ComboIndex = 0; // 0..11 for 1..10, 16, 32
    int ImagesPerPageOrders_ComboIndex = 0; // 0..7
};

struct DocumentInfoValues {
    // The Creator every build writes; the page shows it, not editable.
    static constexpr const char* kCreator = "Velmora PDF Manager Lite 4.0";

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
// The confirmations and the show switch are the page's; a job ignores them.
struct SecurityValues {
    int SecurityLevel = 0; // PDFSecurityLevel 0..4
    int UserPasswordEnabled = 0;
    int OwnerPasswordEnabled = 0;
    QString UserPassword;
    QString UserPasswordConfirm;
    QString OwnerPassword;
    QString OwnerPasswordConfirm;
    int ShowPassword = 0;
    int DisablePrintPermission = 0;
    int DisableModifyPermission = 0;
    int DisableCopyAndExtractPermission = 0;
    int DisableCommentPermission = 0;
    int DisableAssemblePermission = 0;
    int DisableAccessPermission = 0;
    int DisableFormFieldFillingPermission = 0;
    int DisableHRPrintPermission = 0;
    // The stored passwords that could not be decrypted when loaded, by
    // value name ("UserPassword", ...), and why in the user's words. They
    // load empty and stay stored as they are until a new one is typed.
    QStringList UnreadablePasswords;
    QString UnreadableReason;
};

struct ViewerOptionsValues {
    int HideToolBarEnabled = 0;
    int HideMenuBarEnabled = 0;
    int HideWindowControlsEnabled = 0;
    int DisplayPDFFileTitleEnabled = 0;
    int PDFPageFitOptions = 1; // 0..5
    int OpenPDFDocumentPageMode_ComboIndex = 0; // 0..3
    int OpenPDFDocumentPageLayout_ComboIndex = 0; // 0..6
    int PDFPageTransitionEffect_ComboIndex = 8; // 0..12, 8 "Replace"
    int PDFPageTransitionDuration_ComboIndex = 0; // 0..8
    int PDFPageTransitionCustomDurationSeconds = 1;
};

struct OptimizeOptionsValues {
    int OptimizePDFForFastWebViewEnabled = 0;
};

// One page header or footer as the header-and-footer page holds it.
struct PageStampValues {
    int Type = 0; // 0 text, 1 image
    int Position = 1; // 0 left, 1 centre, 2 right
    int FitMode = 1; // 0 page mode, 1 section mode
    int ImageFitOptions = 0;
    int TextFontIndex = 0;
    int TextSize = 0; // 0 "Auto size", 1..19
    int TextEffect = 0;
    int TextRenderMode = 0;
    QString TextContent;
    QString ImageContent;
    QString WebLink;
    QString TextFontName;
    int ColorR = 0; // black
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
    int TIFFConvertModeOptions = 1; // 1 all pages of a TIFF in one PDF
    int TIFFConvertRangeOptions = 1;
    int TIFFImageConvert_PageFrom_StartPage = 1;
    int TIFFImageConvert_PageFrom_EndPage = 1;
    int TIFFImageConvert_PageRange_ComboIndex = 1;
    QString TIFFImageConvert_PageNumber; // typed list, parsed by the job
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
    int TextWatermarkColor_R = 0; // black
    int TextWatermarkColor_G = 0;
    int TextWatermarkColor_B = 0;
};

// Which of the main window's two lists a build takes its sources from, and
// so whose destination settings it uses; the settings sheet shows those of
// the list the user was working in when it opened.
enum ActiveFileList : int {
    ActiveFileListExplorer = 1536, // the folder listing
    ActiveFileListDragDrop = 1538, // the drag-and-drop list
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
    int ActiveFileList = ActiveFileListExplorer;

    // The destination folder choice of the list the build takes its
    // sources from: the drag-and-drop list's pair while it is active. That
    // list always builds into a set folder, whatever a profile says.
    int GetDestinationPDFFilePathOptionsForActiveFileList() const
    {
        return ActiveFileList == ActiveFileListDragDrop ? 1 : General.DestinationPDFFilePathOptions;
    }
    QString GetDestinationPDFFilePathStringForActiveFileList() const
    {
        return ActiveFileList == ActiveFileListDragDrop
                   ? General.DestinationPDFFilePathString_ForDragDropFileListInMainFrame
                   : General.DestinationPDFFilePathString;
    }
};
