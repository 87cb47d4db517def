#pragma once

#include "BoundedText.h"
#include "PageRangeRecord.h"

#include <QString>
#include <QStringList>

#include <array>

// Every setting of one job, in the form the PDF layer takes: texts as
// UTF-8 within their byte budgets, lengths in points, option lists composed
// once. One record per job, owned by the job's driver, used on its worker
// thread only. Filled by a default routine of CJobSettingsDefaults and then
// a loader of CJobSettingsLoader. Never copied: it is large.
//
// A handle field is -2 while the current document has not loaded it, -1
// when the PDF layer refused it, 0 and above a valid handle.
struct PDFBuildSettings {
    // A fresh record holds the build defaults.
    PDFBuildSettings() = default;
    PDFBuildSettings(const PDFBuildSettings&) = delete;
    PDFBuildSettings& operator=(const PDFBuildSettings&) = delete;
    PDFBuildSettings& operator=(PDFBuildSettings&&) = default;

    static constexpr int kNoHandle = -2;
    static constexpr int kMaxSegments = 512;

    // Option lists
    LibraryText ImageFitOptionList;
    LibraryText PageLayoutOption;
    LibraryText LinearizeOption;
    LibraryText DocumentOptionList;

    // General
    int BuildMode = 0;
    int HideMainWindowWhenMinimized = 0;
    int SkipUnsupportedFile = 0;
    int OpenPDFFileAutomatically = 0;
    int TurnPCOffAutomatically = 0;

    // Page geometry, in points
    int PageSizeOptions = 0;
    int PageSizeStandard_ComboIndex = 5;
    float PageWidth = 0;
    float PageHeight = 0;
    float CellWidth = 0;
    float CellHeight = 0;
    float MarginTop = 0;
    float MarginLeft = 0;
    float MarginRight = 0;
    float MarginBottom = 0;
    int PageCropMode = 0;
    float CropTop = 0;
    float CropLeft = 0;
    float CropRight = 0;
    float CropBottom = 0;
    float CropBoxLowerLeftX = 0;
    float CropBoxLowerLeftY = 0;
    float CropBoxUpperRightX = 0;
    float CropBoxUpperRightY = 0;
    int PageSizeUnits_ComboIndex = 0;
    int ImagesPerPage = 1;
    int ImagesPerPageOrders_ComboIndex = 0;

    // Document information
    LibraryText Author;
    LibraryText Subject;
    LibraryText Title;
    LibraryText Keywords;
    LibraryText Creator;
    LibraryText BaseLink;

    // Image layout
    int ImageRotationOptions = 0;
    int RotationDegreeForAllImage_ComboIndex = 0;
    int ImagePositionHorizontal_ComboIndex = 1;
    int ImagePositionVertical_ComboIndex = 1;
    int ImageFitIntoPDFPageOptions = 0;
    int ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 0;
    int ImageFitIntoPDFPage_WithoutScaling_ComboIndex = 0;
    int ImageFitIntoPDFPage_ScalingFactors = 100;
    int ImageFitIntoPDFPage_DPISettings_ComboIndex = 0;
    int ImageFitIntoPDFPage_DPISettings_Custom = 72;

    // Security. The passwords go to the PDF layer and nowhere else.
    int SecurityLevel = 0;
    int UserPasswordEnabled = 0;
    LibraryText UserPassword;
    int OwnerPasswordEnabled = 0;
    LibraryText OwnerPassword;
    int DisablePrintPermission = 0;
    int DisableModifyPermission = 0;
    int DisableCopyAndExtractPermission = 0;
    int DisableCommentPermission = 0;
    int DisableAssemblePermission = 0;
    int DisableAccessPermission = 0;
    int DisableFormFieldFillingPermission = 0;
    int DisableHRPrintPermission = 0;

    // Viewer options and optimising
    int HideToolBarEnabled = 0;
    int HideMenuBarEnabled = 0;
    int HideWindowControlsEnabled = 0;
    int DisplayPDFFileTitleEnabled = 0;
    int PDFPageFitOptions = 1;
    int OpenPDFDocumentPageMode_ComboIndex = 0;
    int OpenPDFDocumentPageLayout_ComboIndex = 0;
    int PDFPageTransitionEffect_ComboIndex = 0;
    int PDFPageTransitionDuration_ComboIndex = 0;
    int PDFPageTransitionCustomDurationSeconds = 1;
    const char* const* PDFPageTransitionEffectNames = nullptr; // 13 names, or none
    int OptimizePDFForFastWebViewEnabled = 0;

    // Stamps, shared
    float StampPageWidth = 0;
    float StampPageHeight = 0;
    LibraryText DefaultStampFontName{"Helvetica-Bold"};
    LibraryText StampFontEncoding{"host"};

    // Header, PDF-layer side
    LibraryText HeaderFontName;
    LibraryText HeaderText;
    LibraryText HeaderImageFile;
    LibraryText HeaderWebLink;
    int HeaderFontSize = 58;
    int HeaderFontHandle = kNoHandle;
    LibraryText HeaderTextFitOptions;
    LibraryText HeaderTextFitOptionsBase;
    int HeaderImageHandle = kNoHandle;
    LibraryText HeaderImageFitOptions;
    LibraryText HeaderImageFitOptionsBase;
    std::array<SegmentText, kMaxSegments> HeaderSegments;
    std::array<int, kMaxSegments> HeaderTokens{};
    int HeaderSegmentCount = 0;
    SegmentText HeaderTemplate;

    // Footer, PDF-layer side
    LibraryText FooterFontName;
    LibraryText FooterText;
    LibraryText FooterImageFile;
    LibraryText FooterWebLink;
    int FooterFontSize = 58;
    int FooterFontHandle = kNoHandle;
    LibraryText FooterTextFitOptions;
    LibraryText FooterTextFitOptionsBase;
    int FooterImageHandle = kNoHandle;
    LibraryText FooterImageFitOptions;
    LibraryText FooterImageFitOptionsBase;
    std::array<SegmentText, kMaxSegments> FooterSegments;
    std::array<int, kMaxSegments> FooterTokens{};
    int FooterSegmentCount = 0;
    SegmentText FooterTemplate;

    // Header settings as the header-and-footer page holds them
    int PageHeaderType = 0;
    int PageHeaderPosition = 1;
    int PageHeaderFitMode = 0;
    QString PageTextHeaderContent;
    QString PageImageHeaderContent;
    QString PageHeaderWebLink;
    int ImagePageHeaderFitOptions = 0;
    int TextPageHeaderFontIndex = 0;
    QString TextPageHeaderFontName;
    int TextPageHeaderSize = 0;
    int TextPageHeaderEffect = 0;
    int TextPageHeaderRenderMode = 0;
    quint32 TextPageHeaderColor = 255; // red | green << 8 | blue << 16

    // Footer settings as the header-and-footer page holds them
    int PageFooterType = 0;
    int PageFooterPosition = 1;
    int PageFooterFitMode = 0;
    QString PageTextFooterContent;
    QString PageImageFooterContent;
    QString PageFooterWebLink;
    int ImagePageFooterFitOptions = 0;
    int TextPageFooterFontIndex = 0;
    QString TextPageFooterFontName;
    int TextPageFooterSize = 0;
    int TextPageFooterEffect = 0;
    int TextPageFooterRenderMode = 0;
    quint32 TextPageFooterColor = 255; // red | green << 8 | blue << 16

    // Watermark geometry
    float WatermarkAreaWidth = 0;
    float WatermarkAreaHeight = 0;
    float WatermarkTextOriginX = 0;
    float WatermarkTextOriginY = 0;
    float WatermarkImageOriginX = 0;
    float WatermarkImageOriginY = 0;
    int WatermarkPositionCode = 0;

    // Watermark, PDF-layer side
    LibraryText WatermarkFontName;
    LibraryText WatermarkText;
    LibraryText WatermarkImageFile;
    LibraryText WatermarkTextWebLink;
    LibraryText WatermarkImageWebLink;
    int WatermarkFontSize = 58;
    int WatermarkFontHandle = kNoHandle;
    LibraryText WatermarkTextFitOptions;
    LibraryText WatermarkTextFitOptionsBase;
    int WatermarkImageHandle = kNoHandle;
    LibraryText WatermarkImageFitOptions;
    LibraryText WatermarkImageFitOptionsBase;

    // Watermark settings
    int WatermarkType = 0;
    int WatermarkHorizontalPosition = 1;
    int WatermarkVerticalPosition = 1;
    QString TextWatermarkContent;
    int TextWatermarkEffect = 0;
    QString TextWatermarkWebLink;
    quint32 TextWatermarkColor = 255;
    int TextWatermarkRotationDegree = 0;
    int TextWatermarkFontIndex = 0;
    QString TextWatermarkFontName;
    int TextWatermarkRenderMode = 0;
    QString ImageWatermarkContent;
    int ImageWatermarkFitOptions = 0;
    QString ImageWatermarkWebLink;
    int ImageWatermarkRotationDegree = 0;

    // Fonts
    LibraryText StampFontOption{"embedding false"};
    int EnableFontEmbedStatus = 0;
    int FontEmbedIntoPDFDocMode = 0;
    int EnableFontSubsettingStatus = 1;
    QStringList SelectedFonts;

    // TIFF page selection
    int TIFFPageListLength = 0;
    int TIFFConvertModeOptions = 0;
    int TIFFConvertRangeOptions = 1;
    int TIFFImageConvert_PageFrom_StartPage = 1;
    int TIFFImageConvert_PageFrom_EndPage = 1;
    int TIFFImageConvert_PageRange_ComboIndex = 1;
    QString TIFFImageConvert_PageNumber;
    LibraryText TIFFPageNumberText;
    std::vector<PageRangeRecord> TIFFPageRanges; // parsed from the typed text by the loader
    int TIFFPageRangeCount = 0;

    // PDF page selection (tools)
    int PDFPageListLength = 0;
    int AllPagesToOneFile = 1;
    int PageRangeMode = 0;
    int FromPage = 1;
    int ToPage = 1;
    int PagePreset = 1;
    QString PageNumberList;
    LibraryText PageNumberText;
    std::vector<PageRangeRecord> PageRanges; // parsed from the typed text by the loader
    int PageRangeCount = 0;

    // The fields of the page header or the page footer by their role, so
    // that one routine serves both.
    struct PageStampFields {
        int& Type;
        int& Position;
        int& FitMode;
        QString& TextContent;
        QString& ImageContent;
        QString& WebLink;
        int& ImageFitChoice; // ImagePageHeaderFitOptions or ImagePageFooterFitOptions
        int& TextFontIndex;
        QString& TextFontName;
        int& TextSize;
        int& TextEffect;
        int& TextRenderMode;
        quint32& TextColor;
        LibraryText& FontName;
        LibraryText& Text;
        LibraryText& ImageFile;
        LibraryText& WebLinkText;
        int& FontSize;
        int& FontHandle;
        LibraryText& TextFitOptions;
        LibraryText& TextFitOptionsBase;
        int& ImageHandle;
        LibraryText& ImageFitOptions;
        LibraryText& ImageFitOptionsBase;
        std::array<SegmentText, kMaxSegments>& Segments;
        std::array<int, kMaxSegments>& Tokens;
        int& SegmentCount;
        SegmentText& Template;
    };
    PageStampFields HeaderStamp();
    PageStampFields FooterStamp();

    // A fixed page size: a custom size, or any standard size but "Auto Size".
    bool HasFixedPageSize() const { return PageSizeOptions == 1 || PageSizeStandard_ComboIndex != 0; }
    // Several images share a page only in "All to One" with a fixed size.
    bool HasSeveralImagesPerPage() const { return BuildMode == 1 && HasFixedPageSize(); }
};
