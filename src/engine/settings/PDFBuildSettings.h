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

    // One stamp as the PDF layer takes it: the page header, the page footer
    // or the watermark. WebLink is the link over a header or footer and over
    // the watermark's text; ImageWebLink is the watermark image's own. The
    // text template (Template, Segments, Tokens) is the header's and the
    // footer's: the watermark's text is drawn as it stands.
    struct PageStampRecord {
        LibraryText FontName;
        LibraryText Text;
        LibraryText ImageFile;
        LibraryText WebLink;
        LibraryText ImageWebLink;
        int FontSize = 58;
        quint32 TextColor = 255; // red | green << 8 | blue << 16
        int FontHandle = kNoHandle;
        LibraryText TextFitOptions;
        LibraryText TextFitOptionsBase;
        int ImageHandle = kNoHandle;
        LibraryText ImageFitOptions;
        LibraryText ImageFitOptionsBase;
        std::array<SegmentText, kMaxSegments> Segments;
        std::array<int, kMaxSegments> Tokens{};
        int SegmentCount = 0;
        SegmentText Template;
    };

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

    // Watermark geometry
    float WatermarkAreaWidth = 0;
    float WatermarkAreaHeight = 0;
    float WatermarkTextOriginX = 0;
    float WatermarkTextOriginY = 0;
    float WatermarkImageOriginX = 0;
    float WatermarkImageOriginY = 0;
    int WatermarkPositionCode = 0;

    // The stamps, PDF-layer side
    PageStampRecord HeaderStamp;
    PageStampRecord FooterStamp;
    PageStampRecord WatermarkStamp;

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

    // A fixed page size: a custom size, or any standard size but "Auto Size".
    bool HasFixedPageSize() const
    {
        return PageOptions.PageSizeOptions == 1 || PageOptions.PageSizeStandard_ComboIndex != 0;
    }
    // Several images share a page only in "All to One" with a fixed size.
    bool HasSeveralImagesPerPage() const { return General.BuildMode == 1 && HasFixedPageSize(); }
};
