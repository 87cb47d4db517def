#pragma once

#include "engine/base/BoundedText.h"
#include "engine/settings/PageRangeRecord.h"
#include "engine/settings/PDFSettingsSnapshot.h"

#include <QString>
#include <QStringList>

#include <array>

// Every setting of one job, in the form the PDF layer takes: texts as
// UTF-8 within their byte budgets, lengths in points, option lists composed
// once. One record per job, owned by the job's driver, used on its worker
// thread only. Filled by a default routine of CJobSettingsDefaults and then
// a loader of CJobSettingsLoader. Never copied: it is large.
//
// The pages' values are the base, as the job copied them: the build loader
// assigns the snapshot whole, the tool loaders give its structs fixed
// values. The record's own fields are what it derives from them.
//
// A handle field is -2 while the current document has not loaded it, -1
// when the PDF layer refused it, 0 and above a valid handle.
struct PDFBuildSettings : PDFSettingsSnapshot {
    // A fresh record holds the build defaults.
    PDFBuildSettings();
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

    // Page geometry, in points
    float PageWidth = 0;
    float PageHeight = 0;
    float CellWidth = 0;
    float CellHeight = 0;
    float MarginTop = 0;
    float MarginLeft = 0;
    float MarginRight = 0;
    float MarginBottom = 0;
    float CropTop = 0;
    float CropLeft = 0;
    float CropRight = 0;
    float CropBottom = 0;
    float CropBoxLowerLeftX = 0;
    float CropBoxLowerLeftY = 0;
    float CropBoxUpperRightX = 0;
    float CropBoxUpperRightY = 0;
    int ImagesPerPage = 1;

    // Document information
    LibraryText Author;
    LibraryText Subject;
    LibraryText Title;
    LibraryText Keywords;
    LibraryText Creator;
    LibraryText BaseLink;

    // The passwords, which go to the PDF layer and nowhere else.
    LibraryText UserPassword;
    LibraryText OwnerPassword;

    const char* const* PDFPageTransitionEffectNames = nullptr; // 13 names, or none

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
    quint32 TextPageHeaderColor = 255; // red | green << 8 | blue << 16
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
    quint32 TextPageFooterColor = 255;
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
    quint32 TextWatermarkColor = 255;
    int WatermarkFontHandle = kNoHandle;
    LibraryText WatermarkTextFitOptions;
    LibraryText WatermarkTextFitOptionsBase;
    int WatermarkImageHandle = kNoHandle;
    LibraryText WatermarkImageFitOptions;
    LibraryText WatermarkImageFitOptionsBase;

    // Fonts
    LibraryText StampFontOption{"embedding false"};

    // TIFF page selection
    int TIFFPageListLength = 0;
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
        const PageStampValues& Values;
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
    bool HasFixedPageSize() const
    {
        return PageOptions.PageSizeOptions == 1 || PageOptions.PageSizeStandard_ComboIndex != 0;
    }
    // Several images share a page only in "All to One" with a fixed size.
    bool HasSeveralImagesPerPage() const { return General.BuildMode == 1 && HasFixedPageSize(); }
};
