/*
 * Fills the PDFBuildSettings record of a job, either from a snapshot of the settings pages
 * (LoadBuildSettings) or with fixed values for the tools (LoadToolCommon). The steps share that
 * one record and later ones read what earlier ones left in it, so order matters: page size before
 * crop box and cells, viewer and optimize values before the document option list, stamps and fonts
 * before PrepareStamps. Extract and remove add the page selection from the tool options, while
 * LoadSplitRange needs a page count and is a separate call. Fields a loader does not mention keep
 * what the record held.
 */
#include "CJobSettingsLoader.h"

#include "CCellLayout.h"
#include "CPageGeometry.h"
#include "CPageNumberListParser.h"
#include "CStampOptions.h"
#include "PDFBuildSettings.h"
#include "PDFSettingsSnapshot.h"
#include "ToolJobOptions.h"

#include <array>

// LoadViewerOptions stores a pointer to this table in the record rather than a copy, so the table
// needs static storage and nobody frees it.
const char* const CJobSettingsLoader::kPDFPageTransitionEffectNames[13] = {
    "Blinds", "Box",     "Cover", "Dissolve", "Fade", "Fly",    "Glitter",
    "Push",   "Replace", "Split", "Uncover",  "Wipe", "Random",
};

namespace {

// The stamp's font name, or the default stamp font when it has none.
void setStampFontName(LibraryText& field, const QString& name, const PDFBuildSettings& s)
{
    // The test is made on the field after the assignment, so what counts is the text the field
    // really holds. DefaultStampFontName is read but not set by these loaders: it must be in the
    // record before any of them runs, or an empty font name stays empty.
    field = name;
    if (field.empty())
        field = s.DefaultStampFontName.str();
}

} // namespace

int CJobSettingsLoader::FontSizeFromIndex(int choice)
{
    // The position in this table is the stored choice, so entries can't be reordered or inserted
    // without changing saved settings. Choice 8 gives 12 points and 19 gives 72; choice 0 gives
    // 58, the same as a choice out of range such as -1 or 20.
    static constexpr std::array<int, 20> points = {58, 5,  6,  7,  8,  9,  10, 11, 12, 14,
                                                   16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return choice >= 0 && choice < static_cast<int>(points.size()) ? points[static_cast<size_t>(choice)] : 58;
}

quint32 CJobSettingsLoader::PackColor(int red, int green, int blue)
{
    // Red takes the lowest byte and blue the third: (255, 128, 0) becomes 0x000080FF. The masks
    // keep a component from spilling into its neighbour; 256 is cut to 0, not limited to 255.
    return (quint32(red) & 0xFF) | (quint32(green) & 0xFF) << 8 | (quint32(blue) & 0xFF) << 16;
}

QString CJobSettingsLoader::GetPageLayoutOption(const PDFBuildSettings& s)
{
    // The blanks at both ends keep the options apart when ComposeDocumentOptionList joins them
    // without a separator.
    static const char* const layouts[] = {" pagelayout=default ",        " pagelayout=singlepage ",
                                          " pagelayout=onecolumn ",      " pagelayout=twocolumnleft ",
                                          " pagelayout=twocolumnright ", " pagelayout=twopageleft "};
    const int choice = s.OpenPDFDocumentPageLayout_ComboIndex;
    // Choice 6 has no entry of its own and gets the fallback, as does a choice out of range. The
    // bound 6 must follow the number of entries in the table.
    return QLatin1String(choice >= 0 && choice < 6 ? layouts[choice] : " pagelayout=twopageright ");
}

QString CJobSettingsLoader::GetLinearizeOption(const PDFBuildSettings& s)
{
    return s.OptimizePDFForFastWebViewEnabled ? QStringLiteral(" linearize=true ") : QString();
}

void CJobSettingsLoader::ComposeDocumentOptionList(PDFBuildSettings& s)
{
    // Both options are worked out from the record, not the snapshot, so
    // OpenPDFDocumentPageLayout_ComboIndex and OptimizePDFForFastWebViewEnabled must be set before
    // this call. With layout 1 and linearizing on, the list is " pagelayout=singlepage " followed
    // by " linearize=true "; with it off, the layout option stands alone.
    s.PageLayoutOption = GetPageLayoutOption(s);
    s.LinearizeOption = GetLinearizeOption(s);
    s.DocumentOptionList = s.PageLayoutOption.str() + s.LinearizeOption.str();
}

void CJobSettingsLoader::LoadBuildSettings(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const GeneralSettingsValues& general = snapshot.General;
    // These two are set ahead of LoadGeometry because it passes them to ApplyCropBox from the
    // record.
    s.PageSizeOptions = snapshot.PageOptions.PageSizeOptions;
    s.PageSizeStandard_ComboIndex = snapshot.PageOptions.PageSizeStandard_ComboIndex;
    s.BuildMode = general.BuildMode;
    s.HideMainWindowWhenMinimized = general.HideMainWindowWhenMinimized;
    s.SkipUnsupportedFile = general.SkipUnsupportedFile;
    s.OpenPDFFileAutomatically = general.OpenPDFFileAutomatically;
    s.TurnPCOffAutomatically = general.TurnPCOffAutomatically;
    LoadGeometry(s, snapshot);
    LoadDocumentInfo(s, snapshot);
    LoadImageLayoutOptions(s, snapshot);
    LoadSecurityOptions(s, snapshot);
    LoadViewerOptions(s, snapshot);
    s.OptimizePDFForFastWebViewEnabled = snapshot.OptimizeOptions.OptimizePDFForFastWebViewEnabled;
    // The whole record is handed over, so this waits until the geometry and image layout fields
    // hold this job's values.
    s.ImageFitOptionList = CPageGeometry::ComposeImageFitOptionList(s);
    ComposeDocumentOptionList(s);
    LoadHeaderFooterOptions(s, snapshot);
    LoadWatermarkOptions(s, snapshot);
    LoadFontEmbeddingOptions(s, snapshot);
    LoadTiffOptions(s, snapshot);
    // Comes last so that the header, footer, watermark and font fields are in place when the
    // stamps are prepared from the record.
    CStampOptions::PrepareStamps(s);
}

void CJobSettingsLoader::LoadGeometry(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const PageOptionsValues& page = snapshot.PageOptions;
    CPageGeometry::GetPageSize(page, s.PageWidth, s.PageHeight);
    CPageGeometry::LoadPageMargins(page, s.MarginTop, s.MarginLeft, s.MarginRight, s.MarginBottom);
    CPageGeometry::LoadPageCropBox(page, s.CropTop, s.CropLeft, s.CropRight, s.CropBottom, s.PageCropMode);
    // Works on the page size and the crop values the calls above have just filled in; moved before
    // them, it would get what the record held earlier.
    CPageGeometry::ApplyCropBox(s.CropTop, s.CropLeft, s.CropRight, s.CropBottom, s.PageWidth, s.PageHeight,
                                s.PageSizeOptions, s.PageSizeStandard_ComboIndex, s.CropBoxLowerLeftX,
                                s.CropBoxLowerLeftY, s.CropBoxUpperRightX, s.CropBoxUpperRightY);
    s.PageSizeUnits_ComboIndex = page.PageSizeUnits_ComboIndex;
    s.ImagesPerPageOrders_ComboIndex = page.ImagesPerPageOrders_ComboIndex;
    // The settings hold a position in a list; the record gets the number of images it stands for.
    s.ImagesPerPage = CCellLayout::ImagesForChoice(page.ImagesPerPageImages_ComboIndex);
    // The cell starts as the whole page, as ApplyCropBox left it. GetCellSize is given that size
    // together with the record, so ImagesPerPage and the order choice must be set by now.
    s.CellWidth = s.PageWidth;
    s.CellHeight = s.PageHeight;
    CCellLayout::GetCellSize(s.CellWidth, s.CellHeight, s);
}

void CJobSettingsLoader::LoadDocumentInfo(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const DocumentInfoValues& info = snapshot.DocumentInfo;
    s.Author = info.Author;
    s.Title = info.Title;
    s.Subject = info.Subject;
    s.Keywords = info.Keywords;
    s.BaseLink = info.BaseLink;
    // The creator is a constant, the same for builds and tools; the snapshot has no say in it.
    s.Creator = kCreator;
}

void CJobSettingsLoader::LoadImageLayoutOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const ImageLayoutValues& layout = snapshot.ImageLayout;
    s.ImageRotationOptions = layout.ImageRotationOptions;
    s.RotationDegreeForAllImage_ComboIndex = layout.RotationDegreeForAllImage_ComboIndex;
    s.ImagePositionHorizontal_ComboIndex = layout.ImagePositionHorizontal_ComboIndex;
    s.ImagePositionVertical_ComboIndex = layout.ImagePositionVertical_ComboIndex;
    s.ImageFitIntoPDFPageOptions = layout.ImageFitIntoPDFPageOptions;
    s.ImageFitIntoPDFPage_ScalingAuto_ComboIndex = layout.ImageFitIntoPDFPage_ScalingAuto_ComboIndex;
    s.ImageFitIntoPDFPage_WithoutScaling_ComboIndex = layout.ImageFitIntoPDFPage_WithoutScaling_ComboIndex;
    s.ImageFitIntoPDFPage_ScalingFactors = layout.ImageFitIntoPDFPage_ScalingFactors;
    s.ImageFitIntoPDFPage_DPISettings_ComboIndex = layout.ImageFitIntoPDFPage_DPISettings_ComboIndex;
    s.ImageFitIntoPDFPage_DPISettings_Custom = layout.ImageFitIntoPDFPage_DPISettings_Custom;
}

void CJobSettingsLoader::LoadSecurityOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const SecurityValues& security = snapshot.Security;
    s.SecurityLevel = security.SecurityLevel;
    s.UserPasswordEnabled = security.UserPasswordEnabled;
    // The passwords are copied whatever the two enabled flags say, so a text in the record does
    // not by itself mean that the password is switched on.
    s.UserPassword = security.UserPassword;
    s.OwnerPasswordEnabled = security.OwnerPasswordEnabled;
    s.OwnerPassword = security.OwnerPassword;
    s.DisablePrintPermission = security.DisablePrintPermission;
    s.DisableModifyPermission = security.DisableModifyPermission;
    s.DisableCopyAndExtractPermission = security.DisableCopyAndExtractPermission;
    s.DisableCommentPermission = security.DisableCommentPermission;
    s.DisableAssemblePermission = security.DisableAssemblePermission;
    s.DisableAccessPermission = security.DisableAccessPermission;
    s.DisableFormFieldFillingPermission = security.DisableFormFieldFillingPermission;
    s.DisableHRPrintPermission = security.DisableHRPrintPermission;
}

void CJobSettingsLoader::LoadViewerOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const ViewerOptionsValues& viewer = snapshot.ViewerOptions;
    s.HideToolBarEnabled = viewer.HideToolBarEnabled;
    s.HideMenuBarEnabled = viewer.HideMenuBarEnabled;
    s.HideWindowControlsEnabled = viewer.HideWindowControlsEnabled;
    s.DisplayPDFFileTitleEnabled = viewer.DisplayPDFFileTitleEnabled;
    s.PDFPageFitOptions = viewer.PDFPageFitOptions;
    s.OpenPDFDocumentPageMode_ComboIndex = viewer.OpenPDFDocumentPageMode_ComboIndex;
    s.OpenPDFDocumentPageLayout_ComboIndex = viewer.OpenPDFDocumentPageLayout_ComboIndex;
    s.PDFPageTransitionEffect_ComboIndex = viewer.PDFPageTransitionEffect_ComboIndex;
    s.PDFPageTransitionDuration_ComboIndex = viewer.PDFPageTransitionDuration_ComboIndex;
    s.PDFPageTransitionCustomDurationSeconds = viewer.PDFPageTransitionCustomDurationSeconds;
    // Points at the shared static table. LoadToolCommon puts null here instead, so code that
    // serves both kinds of job can't index it unchecked.
    s.PDFPageTransitionEffectNames = kPDFPageTransitionEffectNames;
}

void CJobSettingsLoader::LoadHeaderFooterOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    LoadPageStamp(s.HeaderStamp(), snapshot.HeaderFooter.Header, s);
    LoadPageStamp(s.FooterStamp(), snapshot.HeaderFooter.Footer, s);
}

// The members of f refer to fields of the record, which is why they can be assigned through a
// const reference. Header and footer go through this one routine, and s is needed just for the
// default font name.
void CJobSettingsLoader::LoadPageStamp(const PDFBuildSettings::PageStampFields& f, const PageStampValues& v,
                                       const PDFBuildSettings& s)
{
    f.Type = v.Type;
    f.Position = v.Position;
    f.FitMode = v.FitMode;
    f.TextContent = v.TextContent;
    f.ImageContent = v.ImageContent;
    f.WebLink = v.WebLink;
    // The three texts are each stored a second time, here and in the next two lines; a change to
    // one field of a pair has to be made to the other.
    f.Text = v.TextContent;
    f.ImageFile = v.ImageContent;
    f.WebLinkText = v.WebLink;
    f.ImageFitChoice = v.ImageFitOptions;
    f.TextFontIndex = v.TextFontIndex;
    f.TextFontName = v.TextFontName;
    // FontName falls back to the default font, while TextFontName above keeps the name as it was
    // chosen, even when empty.
    setStampFontName(f.FontName, v.TextFontName, s);
    f.TextSize = v.TextSize;
    // TextSize keeps the choice and FontSize gets the points: choice 6 is stored as 6 and 10.
    f.FontSize = FontSizeFromIndex(v.TextSize);
    f.TextEffect = v.TextEffect;
    f.TextRenderMode = v.TextRenderMode;
    f.TextColor = PackColor(v.ColorR, v.ColorG, v.ColorB);
}

void CJobSettingsLoader::LoadWatermarkOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const WatermarkValues& w = snapshot.Watermarks;
    s.WatermarkType = w.WatermarkType;
    s.WatermarkHorizontalPosition = w.WatermarkHorizontalPosition;
    s.WatermarkVerticalPosition = w.WatermarkVerticalPosition;
    s.TextWatermarkContent = w.TextWatermarkContent;
    // As with the page stamps, the watermark's texts, image file and links are kept in pairs of
    // fields that must agree.
    s.WatermarkText = w.TextWatermarkContent;
    s.ImageWatermarkContent = w.ImageWatermarkContent;
    s.WatermarkImageFile = w.ImageWatermarkContent;
    s.TextWatermarkWebLink = w.TextWatermarkWebLink;
    s.WatermarkTextWebLink = w.TextWatermarkWebLink;
    s.ImageWatermarkWebLink = w.ImageWatermarkWebLink;
    s.WatermarkImageWebLink = w.ImageWatermarkWebLink;
    s.ImageWatermarkFitOptions = w.ImageWatermarkFitOptions;
    s.TextWatermarkFontIndex = w.TextWatermarkFontIndex;
    s.TextWatermarkFontName = w.TextWatermarkFontName;
    setStampFontName(s.WatermarkFontName, w.TextWatermarkFontName, s);
    // The snapshot's size is not consulted: choice 0 makes the watermark font 58 points.
    s.WatermarkFontSize = FontSizeFromIndex(0);
    s.TextWatermarkEffect = w.TextWatermarkEffect;
    s.TextWatermarkRenderMode = w.TextWatermarkRenderMode;
    s.TextWatermarkColor = PackColor(w.TextWatermarkColor_R, w.TextWatermarkColor_G, w.TextWatermarkColor_B);
    s.TextWatermarkRotationDegree = w.TextWatermarkRotationDegree;
    s.ImageWatermarkRotationDegree = w.ImageWatermarkRotationDegree;
}

void CJobSettingsLoader::LoadFontEmbeddingOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const FontOptionsValues& fonts = snapshot.FontOptions;
    s.EnableFontEmbedStatus = fonts.EnableFontEmbedStatus;
    s.FontEmbedIntoPDFDocMode = fonts.FontEmbedIntoPDFDocMode;
    s.EnableFontSubsettingStatus = fonts.EnableFontSubsettingStatus;
    s.SelectedFonts = fonts.SelectedFontMru;
    // Mode 1 gives "embedding true", any other mode "embedding false". With embedding off the
    // option is not written and stays as the record had it.
    if (s.EnableFontEmbedStatus)
        s.StampFontOption = s.FontEmbedIntoPDFDocMode == 1 ? "embedding true" : "embedding false";
}

void CJobSettingsLoader::LoadTiffOptions(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot)
{
    const MultipageTIFFValues& tiff = snapshot.MultipageTIFF;
    // The page range, the preset and the typed list are all copied, whichever of them
    // TIFFConvertRangeOptions selects; the choice is left to the code that reads the record.
    s.TIFFConvertModeOptions = tiff.TIFFConvertModeOptions;
    s.TIFFConvertRangeOptions = tiff.TIFFConvertRangeOptions;
    s.TIFFImageConvert_PageFrom_StartPage = tiff.TIFFImageConvert_PageFrom_StartPage;
    s.TIFFImageConvert_PageFrom_EndPage = tiff.TIFFImageConvert_PageFrom_EndPage;
    s.TIFFImageConvert_PageRange_ComboIndex = tiff.TIFFImageConvert_PageRange_ComboIndex;
    s.TIFFImageConvert_PageNumber = tiff.TIFFImageConvert_PageNumber;
    s.TIFFPageNumberText = tiff.TIFFImageConvert_PageNumber;
    // Parsed here from the committed text: a list restored from the profile
    // has never been through the page's validation.
    s.TIFFPageRanges = CPageNumberListParser::Parse(tiff.TIFFImageConvert_PageNumber);
    // Taken from the parsed list so that the count and the list can't disagree; whoever replaces
    // the list must set the count again.
    s.TIFFPageRangeCount = static_cast<int>(s.TIFFPageRanges.size());
}

// Writes fixed values over the fields a build would load, so a record used for a build before does
// not pass its document info, passwords or viewer options on to a tool. AllPagesToOneFile, the
// page selection and the TIFF fields are not touched: the callers or the default routines set
// those.
void CJobSettingsLoader::LoadToolCommon(PDFBuildSettings& s, int buildMode)
{
    s.Author.clear();
    s.Title.clear();
    s.Subject.clear();
    s.Keywords.clear();
    s.BaseLink.clear();
    s.Creator = kCreator;
    s.BuildMode = buildMode;
    s.SkipUnsupportedFile = 1;
    s.HideMainWindowWhenMinimized = 0;
    s.OpenPDFFileAutomatically = 0;
    s.TurnPCOffAutomatically = 0;

    s.PageSizeOptions = 0;
    s.PageSizeStandard_ComboIndex = 0;
    // Must come before the cell size below, which copies the page size. With one image per page
    // the cell is the whole page, so GetCellSize is not needed.
    CPageGeometry::GetToolPageSize(s.PageWidth, s.PageHeight);
    s.MarginTop = s.MarginLeft = s.MarginRight = s.MarginBottom = 0;
    s.PageCropMode = 0;
    s.CropTop = s.CropLeft = s.CropRight = s.CropBottom = 0;
    s.PageSizeUnits_ComboIndex = 0;
    s.ImagesPerPageOrders_ComboIndex = 0;
    s.ImagesPerPage = 1;
    s.CellWidth = s.PageWidth;
    s.CellHeight = s.PageHeight;

    // Same value as in SetDefaultToolSettings: one rotation for all images, here with the first
    // entry of the degree list.
    s.ImageRotationOptions = 1;
    s.RotationDegreeForAllImage_ComboIndex = 0;
    s.ImagePositionHorizontal_ComboIndex = 1;
    s.ImagePositionVertical_ComboIndex = 1;
    s.ImageFitIntoPDFPageOptions = 0;
    s.ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 0;
    s.ImageFitIntoPDFPage_WithoutScaling_ComboIndex = 0;
    s.ImageFitIntoPDFPage_ScalingFactors = 100;
    s.ImageFitIntoPDFPage_DPISettings_ComboIndex = 0;
    s.ImageFitIntoPDFPage_DPISettings_Custom = 72;

    s.SecurityLevel = 0;
    s.UserPasswordEnabled = s.OwnerPasswordEnabled = 0;
    // The texts are emptied as well as the flags, so no password from an earlier load remains in
    // these fields.
    s.UserPassword.clear();
    s.OwnerPassword.clear();
    s.DisablePrintPermission = s.DisableModifyPermission = s.DisableCopyAndExtractPermission = 0;
    s.DisableCommentPermission = s.DisableAssemblePermission = s.DisableAccessPermission = 0;
    s.DisableFormFieldFillingPermission = s.DisableHRPrintPermission = 0;

    s.HideToolBarEnabled = s.HideMenuBarEnabled = s.HideWindowControlsEnabled = s.DisplayPDFFileTitleEnabled = 0;
    s.PDFPageFitOptions = 1;
    s.OpenPDFDocumentPageMode_ComboIndex = s.OpenPDFDocumentPageLayout_ComboIndex = 0;
    s.PDFPageTransitionEffect_ComboIndex = s.PDFPageTransitionDuration_ComboIndex = 0;
    s.PDFPageTransitionCustomDurationSeconds = 1;
    s.PDFPageTransitionEffectNames = nullptr;
    s.OptimizePDFForFastWebViewEnabled = 0;

    s.ImageFitOptionList = CPageGeometry::ComposeToolFitOptionList();
    // Placed after the viewer and linearize values, which it reads: with both at 0 the list
    // becomes " pagelayout=default " alone.
    ComposeDocumentOptionList(s);

    // Tool jobs stamp nothing and embed no fonts.
    s.HeaderFontName = s.DefaultStampFontName.str();
    s.FooterFontName = s.DefaultStampFontName.str();
    s.WatermarkFontName = s.DefaultStampFontName.str();
    // Written without a condition, unlike in LoadFontEmbeddingOptions, so an "embedding true" left
    // by a build does not survive.
    s.StampFontOption = "embedding false";
    s.EnableFontEmbedStatus = 0;
    s.FontEmbedIntoPDFDocMode = 0;
    s.EnableFontSubsettingStatus = 1;
    s.SelectedFonts.clear();
}

void CJobSettingsLoader::LoadToolPageSelection(PDFBuildSettings& s, const ToolJobOptions& options)
{
    s.PageRangeMode = options.PageRangeMode;
    s.FromPage = options.FromPage;
    s.ToPage = options.ToPage;
    s.PagePreset = options.PagePreset;
    s.PageNumberList = options.PageNumberList;
    s.PageNumberText = options.PageNumberList;
    // The list is parsed even when PageRangeMode selects another way of choosing pages; its text
    // is kept in two fields besides the parsed ranges.
    s.PageRanges = CPageNumberListParser::Parse(options.PageNumberList);
    s.PageRangeCount = static_cast<int>(s.PageRanges.size());
}

void CJobSettingsLoader::LoadMergeSettings(PDFBuildSettings& s)
{
    // Mode 1 stands for one destination made from all sources; the other tools pass 0. No page
    // selection is loaded for a merge.
    LoadToolCommon(s, 1);
}

void CJobSettingsLoader::LoadSplitSettings(PDFBuildSettings& s)
{
    LoadToolCommon(s, 0);
}

void CJobSettingsLoader::LoadExtractSettings(PDFBuildSettings& s, const ToolJobOptions& options)
{
    LoadToolCommon(s, 0);
    // Mode 1 gathers the extracted pages in one file; any other mode gives every page its own.
    s.AllPagesToOneFile = options.ExtractMode == 1 ? 1 : 0;
    LoadToolPageSelection(s, options);
}

void CJobSettingsLoader::LoadRemoveSettings(PDFBuildSettings& s, const ToolJobOptions& options)
{
    // AllPagesToOneFile is not set here, so the 1 from SetDefaultRemoveSettings has to be in the
    // record already.
    LoadToolCommon(s, 0);
    LoadToolPageSelection(s, options);
}

void CJobSettingsLoader::LoadSplitRange(PDFBuildSettings& s, const ToolJobOptions& options, int pageCount)
{
    // The last page depends on pageCount, so this has to run again for a source with another page
    // count, or ToPage keeps the previous source's value.
    s.FromPage = options.GetFirstPage();
    s.ToPage = options.GetLastPage(pageCount);
}
