/*
 * Fills a PDFBuildSettings record by one of two routes. LoadBuildSettings copies the user's
 * snapshot into it and derives geometry, option strings, stamps and TIFF ranges; the tool loaders
 * go through LoadToolCommon, which puts fixed values in place of the user's, and then add a page
 * selection where the tool has one. Both routes write into the same record, and later steps read
 * what earlier ones stored, so the order of calls inside them matters. OpenKeptPasswords and
 * LoadSplitRange fill in values that become known later.
 */
#include "engine/compose/CJobSettingsLoader.h"

#include "engine/base/ToolJobOptions.h"
#include "engine/compose/CCellLayout.h"
#include "engine/compose/CPageGeometry.h"
#include "engine/compose/CStampOptions.h"
#include "engine/settings/CPageNumberListParser.h"
#include "engine/settings/IStoredPasswordOpener.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/settings/PDFSettingsSnapshot.h"

#include <array>
#include <tuple>

const char* const CJobSettingsLoader::kPDFPageTransitionEffectNames[13] = {
    "Blinds", "Box",     "Cover", "Dissolve", "Fade", "Fly",    "Glitter",
    "Push",   "Replace", "Split", "Uncover",  "Wipe", "Random",
};

namespace {

// The stamp's font name, or the default stamp font when it has none.
void setStampFontName(LibraryText& field, const QString& name, const PDFBuildSettings& s)
{
    // The emptiness test is made on the converted field rather than on the name passed in.
    field = name;
    if (field.empty())
        field = s.DefaultStampFontName.str();
}

} // namespace

int CJobSettingsLoader::FontSizeFromIndex(int choice)
{
    // Index 0 stands for "Auto size" and holds the same 58 as the fallback. Choice 8 gives 12
    // points, choice 19 gives 72, and choice 20 or -1 falls back to 58.
    static constexpr std::array<int, 20> points = {58, 5,  6,  7,  8,  9,  10, 11, 12, 14,
                                                   16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return choice >= 0 && choice < static_cast<int>(points.size()) ? points[static_cast<size_t>(choice)] : 58;
}

quint32 CJobSettingsLoader::PackColor(int red, int green, int blue)
{
    // The masks keep an out-of-range component from spilling into its neighbour: 256 becomes 0 and
    // -1 becomes 255. Red 255, green 128, blue 0 pack to 0x0080FF.
    return (quint32(red) & 0xFF) | (quint32(green) & 0xFF) << 8 | (quint32(blue) & 0xFF) << 16;
}

QString CJobSettingsLoader::GetPageLayoutOption(const PDFBuildSettings& s)
{
    static const char* const layouts[] = {" pagelayout=default ",        " pagelayout=singlepage ",
                                          " pagelayout=onecolumn ",      " pagelayout=twocolumnleft ",
                                          " pagelayout=twocolumnright ", " pagelayout=twopageleft "};
    const int choice = s.ViewerOptions.OpenPDFDocumentPageLayout_ComboIndex;
    // Choices 0 to 5 index the table; 6 and anything out of range give the two-page-right layout.
    return QLatin1String(choice >= 0 && choice < 6 ? layouts[choice] : " pagelayout=twopageright ");
}

QString CJobSettingsLoader::GetLinearizeOption(const PDFBuildSettings& s)
{
    return s.OptimizeOptions.OptimizePDFForFastWebViewEnabled ? QStringLiteral(" linearize=true ") : QString();
}

void CJobSettingsLoader::ComposeDocumentOptionList(PDFBuildSettings& s)
{
    // Both parts carry their own surrounding spaces, so they can be joined without a separator.
    // Layout choice 1 with fast web view gives " pagelayout=singlepage  linearize=true ".
    s.PageLayoutOption = GetPageLayoutOption(s);
    s.LinearizeOption = GetLinearizeOption(s);
    s.DocumentOptionList = s.PageLayoutOption.str() + s.LinearizeOption.str();
}

void CJobSettingsLoader::LoadBuildSettings(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    // The cast limits the assignment to the snapshot part of the record; the fields
    // PDFBuildSettings adds keep their defaults until the steps below fill them. It has to come
    // first, because those steps read their input from s.
    static_cast<PDFSettingsSnapshot&>(s) = snapshot;
    LoadGeometry(s);
    LoadDocumentInfo(s);
    LoadLibraryTexts(s);
    s.PDFPageTransitionEffectNames = kPDFPageTransitionEffectNames;
    // Needs LoadGeometry to have run, since the box size is worked out from PageWidth and
    // PageHeight.
    s.ImageFitOptionList = CPageGeometry::ComposeImageFitOptionList(s);
    ComposeDocumentOptionList(s);
    LoadPageStamp(s.HeaderStamp, s.HeaderFooter.Header, s);
    LoadPageStamp(s.FooterStamp, s.HeaderFooter.Footer, s);
    LoadWatermarkOptions(s);
    // With the embedding choice switched off, StampFontOption keeps the value the record came
    // with.
    if (s.FontOptions.EnableFontEmbedStatus)
        s.StampFontOption = s.FontOptions.FontEmbedIntoPDFDocMode == 1 ? "embedding true" : "embedding false";
    LoadTiffPageRanges(s);
    // Comes last, once the stamp texts, fonts, colours and the font option are in place.
    CStampOptions::PrepareStamps(s);
}

// Call this after LoadBuildSettings, which sets the library's password texts from the snapshot and
// would overwrite what is opened here.
void CJobSettingsLoader::OpenKeptPasswords(PDFBuildSettings& s, IStoredPasswordOpener& opener,
                                           const std::function<bool()>& cancelled)
{
    SecurityValues& security = s.Security;
    // At level 0 the opener is not asked at all, even if passwords are listed as unreadable.
    if (security.SecurityLevel == 0)
        return;
    // Pairs the name a password is listed under with its switch and the two places its text lives:
    // the settings string and the form handed to the PDF layer.
    const std::array<std::tuple<const char*, int, QString*, LibraryText*>, 2> needed = {{
        {"UserPassword", security.UserPasswordEnabled, &security.UserPassword, &s.UserPassword},
        {"OwnerPassword", security.OwnerPasswordEnabled, &security.OwnerPassword, &s.OwnerPassword},
    }};
    for (const auto& [name, enabled, text, libraryText] : needed) {
        const QString key = QLatin1String(name);
        // Asks just for passwords that are switched on, still empty and listed as unreadable; one
        // that is already known is not replaced.
        if (!enabled || !text->isEmpty() || !security.UnreadablePasswords.contains(key))
            continue;
        QString password;
        QString reason;
        // LoadLibraryTexts has already copied the empty text, so both forms must be set here or
        // the PDF layer would still get the empty one.
        if (opener.OpenStored(key, password, reason, cancelled)) {
            *text = password;
            *libraryText = password;
            security.UnreadablePasswords.removeAll(key);
        } else if (!reason.isEmpty()) {
            // There is one reason for both passwords: if both fail, the owner password's non-empty
            // reason replaces the user password's.
            security.UnreadableReason = reason;
        }
    }
}

void CJobSettingsLoader::LoadGeometry(PDFBuildSettings& s)
{
    const PageOptionsValues& page = s.PageOptions;
    // The page size must be known before ApplyCropBox, which measures the right and top insets
    // from the page's far edges.
    CPageGeometry::GetPageSize(page, s.PageWidth, s.PageHeight);
    CPageGeometry::LoadPageMargins(page, s.MarginTop, s.MarginLeft, s.MarginRight, s.MarginBottom);
    CPageGeometry::LoadPageCropBox(page, s.CropTop, s.CropLeft, s.CropRight, s.CropBottom);
    // For "Auto Size" this leaves the four corner fields as they were, because there is no fixed
    // page to crop.
    CPageGeometry::ApplyCropBox(s.CropTop, s.CropLeft, s.CropRight, s.CropBottom, s.PageWidth, s.PageHeight,
                                page.PageSizeOptions, page.PageSizeStandard_ComboIndex, s.CropBoxLowerLeftX,
                                s.CropBoxLowerLeftY, s.CropBoxUpperRightX, s.CropBoxUpperRightY);
    s.ImagesPerPage = CCellLayout::ImagesForChoice(page.ImagesPerPageImages_ComboIndex);
    // The cell starts as the whole page; GetCellSize then changes the two fields in place to the
    // size of one cell.
    s.CellWidth = s.PageWidth;
    s.CellHeight = s.PageHeight;
    CCellLayout::GetCellSize(s.CellWidth, s.CellHeight, s);
}

void CJobSettingsLoader::LoadDocumentInfo(PDFBuildSettings& s)
{
    const DocumentInfoValues& info = s.DocumentInfo;
    s.Author = info.Author;
    s.Title = info.Title;
    s.Subject = info.Subject;
    s.Keywords = info.Keywords;
    s.BaseLink = info.BaseLink;
    // The creator is a fixed program constant, unlike the fields above, which come from the
    // settings.
    s.Creator = DocumentInfoValues::kCreator;
}

void CJobSettingsLoader::LoadLibraryTexts(PDFBuildSettings& s)
{
    // These are copies: a later change to the Security or Watermarks values does not reach them
    // unless this runs again.
    s.UserPassword = s.Security.UserPassword;
    s.OwnerPassword = s.Security.OwnerPassword;
    s.WatermarkStamp.Text = s.Watermarks.TextWatermarkContent;
    s.WatermarkStamp.ImageFile = s.Watermarks.ImageWatermarkContent;
    s.WatermarkStamp.WebLink = s.Watermarks.TextWatermarkWebLink;
    s.WatermarkStamp.ImageWebLink = s.Watermarks.ImageWatermarkWebLink;
    s.TIFFPageNumberText = s.MultipageTIFF.TIFFImageConvert_PageNumber;
}

void CJobSettingsLoader::LoadPageStamp(PDFBuildSettings::PageStampRecord& stamp, const PageStampValues& v,
                                       const PDFBuildSettings& s)
{
    stamp.Text = v.TextContent;
    stamp.ImageFile = v.ImageContent;
    stamp.WebLink = v.WebLink;
    // The stamp's own font wins; a stamp without one takes DefaultStampFontName, so that must be
    // set before this runs.
    setStampFontName(stamp.FontName, v.TextFontName, s);
    stamp.FontSize = FontSizeFromIndex(v.TextSize);
    stamp.TextColor = PackColor(v.ColorR, v.ColorG, v.ColorB);
}

void CJobSettingsLoader::LoadWatermarkOptions(PDFBuildSettings& s)
{
    const WatermarkValues& w = s.Watermarks;
    setStampFontName(s.WatermarkStamp.FontName, w.TextWatermarkFontName, s);
    // No size choice is read for the watermark: index 0 gives 58 points.
    s.WatermarkStamp.FontSize = FontSizeFromIndex(0);
    s.WatermarkStamp.TextColor = PackColor(w.TextWatermarkColor_R, w.TextWatermarkColor_G, w.TextWatermarkColor_B);
}

void CJobSettingsLoader::LoadTiffPageRanges(PDFBuildSettings& s)
{
    // Parsed here from the committed text: a list restored from the profile
    // has never been through the page's validation.
    s.TIFFPageRanges = CPageNumberListParser::Parse(s.MultipageTIFF.TIFFImageConvert_PageNumber);
    s.TIFFPageRangeCount = static_cast<int>(s.TIFFPageRanges.size());
}

void CJobSettingsLoader::LoadToolCommon(PDFBuildSettings& s, int buildMode)
{
    // Fresh page values, then what tools fix: "Auto Size" in millimetres,
    // every file rotated alike, no transition effect.
    s.General = GeneralSettingsValues();
    s.General.BuildMode = buildMode;
    s.PageOptions = PageOptionsValues();
    s.PageOptions.PageSizeStandard_ComboIndex = 0;
    s.PageOptions.PageSizeUnits_ComboIndex = 0;
    s.ImageLayout = ImageLayoutValues();
    // With option 1, GetOrientateOption uses the common rotation choice and ignores the text kept
    // for a single file.
    s.ImageLayout.ImageRotationOptions = 1;
    s.Security = SecurityValues();
    s.ViewerOptions = ViewerOptionsValues();
    s.ViewerOptions.PDFPageTransitionEffect_ComboIndex = 0;
    s.OptimizeOptions = OptimizeOptionsValues();
    s.FontOptions = FontOptionsValues();
    s.DocumentInfo = DocumentInfoValues();
    // Runs after the groups above are reset, so the derived texts match the fresh values and the
    // passwords in them are the defaults.
    LoadDocumentInfo(s);
    LoadLibraryTexts(s);
    // Tool jobs have no table of transition names, so code that looks a name up must check for
    // null first.
    s.PDFPageTransitionEffectNames = nullptr;

    CPageGeometry::GetToolPageSize(s.PageWidth, s.PageHeight);
    s.MarginTop = s.MarginLeft = s.MarginRight = s.MarginBottom = 0;
    s.CropTop = s.CropLeft = s.CropRight = s.CropBottom = 0;
    // One image per page, so the cell is the whole page and no cell computation is needed.
    s.ImagesPerPage = 1;
    s.CellWidth = s.PageWidth;
    s.CellHeight = s.PageHeight;

    s.ImageFitOptionList = CPageGeometry::ComposeToolFitOptionList();
    ComposeDocumentOptionList(s);

    // Tool jobs stamp nothing and embed no fonts.
    for (PDFBuildSettings::PageStampRecord* stamp : {&s.HeaderStamp, &s.FooterStamp, &s.WatermarkStamp})
        stamp->FontName = s.DefaultStampFontName.str();
    s.StampFontOption = "embedding false";
}

void CJobSettingsLoader::LoadToolPageSelection(PDFBuildSettings& s, const ToolJobOptions& options)
{
    s.PageRangeMode = options.PageRangeMode;
    s.FromPage = options.FromPage;
    s.ToPage = options.ToPage;
    s.PagePreset = options.PagePreset;
    // The page list is kept as text in two fields and as parsed ranges; the three are set together
    // from one source so that they agree.
    s.PageNumberList = options.PageNumberList;
    s.PageNumberText = options.PageNumberList;
    s.PageRanges = CPageNumberListParser::Parse(options.PageNumberList);
    s.PageRangeCount = static_cast<int>(s.PageRanges.size());
}

void CJobSettingsLoader::LoadMergeSettings(PDFBuildSettings& s)
{
    // Mode 1 is also what makes GetCellOrigin use ImagesPerPage, which is 1 here.
    LoadToolCommon(s, 1);
}

void CJobSettingsLoader::LoadSplitSettings(PDFBuildSettings& s)
{
    // No page selection is loaded here: the range depends on a source's page count, so
    // LoadSplitRange sets it per source.
    LoadToolCommon(s, 0);
}

void CJobSettingsLoader::LoadExtractSettings(PDFBuildSettings& s, const ToolJobOptions& options)
{
    LoadToolCommon(s, 0);
    // Modes other than 1 give 0.
    s.AllPagesToOneFile = options.ExtractMode == 1 ? 1 : 0;
    LoadToolPageSelection(s, options);
}

void CJobSettingsLoader::LoadRemoveSettings(PDFBuildSettings& s, const ToolJobOptions& options)
{
    LoadToolCommon(s, 0);
    LoadToolPageSelection(s, options);
}

void CJobSettingsLoader::LoadSplitRange(PDFBuildSettings& s, const ToolJobOptions& options, int pageCount)
{
    // Replaces just the two range ends, so it can be called again for the next source without
    // reloading the rest. The last page is worked out from that source's pageCount.
    s.FromPage = options.GetFirstPage();
    s.ToPage = options.GetLastPage(pageCount);
}
