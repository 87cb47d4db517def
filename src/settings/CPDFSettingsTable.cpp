/*
 * Binds each stored PDF setting to its profile name, kind, valid range and snapshot field in one
 * constant table, with small functions around it. A caller walks Rows(), builds the profile
 * location from Section, Prefix and ValueName, and reaches the field through the row's accessor
 * pointer, so a setting needs no loading or saving code of its own here. The row's kind tells
 * which accessor is set; the others are null and must not be called. IsInRange judges a stored
 * number against its row, and Defaults holds the values to fall back on.
 */
#include "settings/CPDFSettingsTable.h"

#include <array>

namespace {

using Page = PDFSettingsPage;
using Kind = PDFSettingKind;

// Row makers: the field is an expression on the snapshot `s`.
#define VM_INTEGER(page, name, field, lo, hi)                                                                          \
    PDFSettingRow                                                                                                      \
    {                                                                                                                  \
        Page::page, name, Kind::Integer, lo, hi, [](PDFSettingsSnapshot& s) { return &s.field; }                       \
    }
// A switch is an integer row limited to 0 and 1, so its field must be an int: the accessor returns
// int*, and the address of a bool field would not compile. Two-way choices use it too, as
// "BuildMode" does; a third choice would need VM_INTEGER with a maximum of 2, since IsInRange
// refuses 2 here.
#define VM_SWITCH(page, name, field) VM_INTEGER(page, name, field, 0, 1)
// Shares the int accessor with VM_INTEGER, and only the kind and the fixed range differ. A colour
// takes three such rows, one for each of red, green and blue, and each is checked alone: a stored
// 256 in one component is out of range without touching the other two.
#define VM_COLOR(page, name, field)                                                                                    \
    PDFSettingRow                                                                                                      \
    {                                                                                                                  \
        Page::page, name, Kind::ColorComponent, 0, 255, [](PDFSettingsSnapshot& s) { return &s.field; }                \
    }
// The initializers are positional, so the nullptr fills the integer slot and the lambda lands in
// the length slot, which returns float*. Reordering the members of PDFSettingRow would break this
// macro and the ones below. All lengths share the range 0 to 5080, page sizes and margins alike,
// whatever unit index is stored beside them.
#define VM_LENGTH(page, name, field)                                                                                   \
    PDFSettingRow                                                                                                      \
    {                                                                                                                  \
        Page::page, name, Kind::Length, 0, 5080, nullptr, [](PDFSettingsSnapshot& s) { return &s.field; }              \
    }
// Two nullptrs skip the integer and length slots so that the lambda becomes the text accessor. The
// 0, 0 range is only a filler to reach the later slots: IsInRange means nothing for such a row,
// and a text has no length limit here.
#define VM_TEXT(page, name, field)                                                                                     \
    PDFSettingRow                                                                                                      \
    {                                                                                                                  \
        Page::page, name, Kind::Text, 0, 0, nullptr, nullptr, [](PDFSettingsSnapshot& s) { return &s.field; }          \
    }
// Sets the same QString accessor as VM_TEXT, so a non-null text pointer does not tell a password
// from plain text. Code that walks the table has to branch on the kind before it writes, or a
// password would be stored as readable text. The snapshot field itself holds an ordinary QString.
#define VM_SECRET(page, name, field)                                                                                   \
    PDFSettingRow                                                                                                      \
    {                                                                                                                  \
        Page::page, name, Kind::ProtectedText, 0, 0, nullptr, nullptr, [](PDFSettingsSnapshot& s) { return &s.field; } \
    }
// Three nullptrs skip the integer, length and text slots, leaving the QStringList accessor last.
// One row stands for a whole list, so its name is a stem for several profile values rather than a
// complete value name. "SelectedFontMru" is the one row of this kind.
#define VM_NAMES(page, name, field)                                                                                    \
    PDFSettingRow                                                                                                      \
    {                                                                                                                  \
        Page::page, name, Kind::NameList, 0, 0, nullptr, nullptr, nullptr,                                             \
            [](PDFSettingsSnapshot& s) { return &s.field; }                                                            \
    }

// The thirty values of a page header or footer: "Header" or "Footer" in
// the names, the stamp's fields in the struct.
#define VM_STAMP(Part, part)                                                                                           \
    VM_INTEGER(HeaderFooter, "Page" #Part "Type", HeaderFooter.part.Type, 0, 1),                                       \
        VM_TEXT(HeaderFooter, "PageText" #Part "Content", HeaderFooter.part.TextContent),                              \
        VM_TEXT(HeaderFooter, "PageImage" #Part "Content", HeaderFooter.part.ImageContent),                            \
        VM_TEXT(HeaderFooter, "Page" #Part "WebLink", HeaderFooter.part.WebLink),                                      \
        VM_INTEGER(HeaderFooter, "Page" #Part "Position", HeaderFooter.part.Position, 0, 2),                           \
        VM_INTEGER(HeaderFooter, "Page" #Part "FitMode", HeaderFooter.part.FitMode, 0, 1),                             \
        VM_INTEGER(HeaderFooter, "ImagePage" #Part "FitOptions", HeaderFooter.part.ImageFitOptions, 0, 4),             \
        VM_INTEGER(HeaderFooter, "TextPage" #Part "FontIndex", HeaderFooter.part.TextFontIndex, 0, 65535),             \
        VM_TEXT(HeaderFooter, "TextPage" #Part "FontName", HeaderFooter.part.TextFontName),                            \
        VM_INTEGER(HeaderFooter, "TextPage" #Part "Size", HeaderFooter.part.TextSize, 0, 19),                          \
        VM_INTEGER(HeaderFooter, "TextPage" #Part "Effect", HeaderFooter.part.TextEffect, 0, 3),                       \
        VM_INTEGER(HeaderFooter, "TextPage" #Part "RenderMode", HeaderFooter.part.TextRenderMode, 0, 3),               \
        VM_COLOR(HeaderFooter, "TextPage" #Part "Color_R", HeaderFooter.part.ColorR),                                  \
        VM_COLOR(HeaderFooter, "TextPage" #Part "Color_G", HeaderFooter.part.ColorG),                                  \
        VM_COLOR(HeaderFooter, "TextPage" #Part "Color_B", HeaderFooter.part.ColorB)

// Rows stay grouped by page in enum order, and to_array takes the count from the list, so a new
// row needs no number changed. Each name is part of a profile key: renaming one orphans values
// already saved, and a repeat within a page makes two fields share a value. Both limits are valid
// values, so "PageSizeStandard_ComboIndex" with 0 to 16 admits seventeen choices; a longer list
// needs a higher maximum, or the new index is refused. VM_STAMP expands to fifteen rows: with
// Header, its first is "PageHeaderType", kept in HeaderFooter.Header.Type.
const auto kRows = std::to_array<PDFSettingRow>({
    VM_SWITCH(General, "BuildMode", General.BuildMode),
    VM_SWITCH(General, "DestinationPDFFileNameOptions", General.DestinationPDFFileNameOptions),
    VM_TEXT(General, "DestinationPDFFileNameString", General.DestinationPDFFileNameString),
    VM_SWITCH(General, "DestinationPDFFilePathOptions", General.DestinationPDFFilePathOptions),
    VM_SWITCH(General, "DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame",
              General.DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame),
    VM_TEXT(General, "DestinationPDFFilePathString", General.DestinationPDFFilePathString),
    VM_TEXT(General, "DestinationPDFFilePathString_ForDragDropFileListInMainFrame",
            General.DestinationPDFFilePathString_ForDragDropFileListInMainFrame),
    VM_INTEGER(General, "WhenDestinationPDFFileExistedOptions", General.WhenDestinationPDFFileExistedOptions, 0, 3),
    VM_SWITCH(General, "HideMainWindowWhenMinimized", General.HideMainWindowWhenMinimized),
    VM_SWITCH(General, "SkipUnsupportedFile", General.SkipUnsupportedFile),
    VM_SWITCH(General, "OpenPDFFileAutomatically", General.OpenPDFFileAutomatically),
    VM_SWITCH(General, "TurnPCOffAutomatically", General.TurnPCOffAutomatically),

    VM_SWITCH(PageOptions, "PageSizeOptions", PageOptions.PageSizeOptions),
    VM_INTEGER(PageOptions, "PageSizeStandard_ComboIndex", PageOptions.PageSizeStandard_ComboIndex, 0, 16),
    VM_LENGTH(PageOptions, "PageSizeCustomWidth", PageOptions.PageSizeCustomWidth),
    VM_LENGTH(PageOptions, "PageSizeCustomHeight", PageOptions.PageSizeCustomHeight),
    VM_INTEGER(PageOptions, "PageSizeUnits_ComboIndex", PageOptions.PageSizeUnits_ComboIndex, 0, 2),
    VM_LENGTH(PageOptions, "PageSizeMarginTop", PageOptions.PageSizeMarginTop),
    VM_LENGTH(PageOptions, "PageSizeMarginLeft", PageOptions.PageSizeMarginLeft),
    VM_LENGTH(PageOptions, "PageSizeMarginBottom", PageOptions.PageSizeMarginBottom),
    VM_LENGTH(PageOptions, "PageSizeMarginRight", PageOptions.PageSizeMarginRight),
    VM_INTEGER(PageOptions, "ImagesPerPageImages_ComboIndex", PageOptions.ImagesPerPageImages_ComboIndex, 0, 11),
    VM_INTEGER(PageOptions, "ImagesPerPageOrders_ComboIndex", PageOptions.ImagesPerPageOrders_ComboIndex, 0, 7),

    VM_TEXT(DocumentInfo, "Title", DocumentInfo.Title),
    VM_TEXT(DocumentInfo, "Author", DocumentInfo.Author),
    VM_TEXT(DocumentInfo, "Subject", DocumentInfo.Subject),
    VM_TEXT(DocumentInfo, "Keywords", DocumentInfo.Keywords),
    VM_TEXT(DocumentInfo, "BaseLink", DocumentInfo.BaseLink),

    VM_INTEGER(Security, "SecurityLevel", Security.SecurityLevel, 0, 4),
    VM_SWITCH(Security, "UserPasswordEnabled", Security.UserPasswordEnabled),
    VM_SECRET(Security, "UserPassword", Security.UserPassword),
    VM_SECRET(Security, "UserPasswordConfirm", Security.UserPasswordConfirm),
    VM_SWITCH(Security, "OwnerPasswordEnabled", Security.OwnerPasswordEnabled),
    VM_SECRET(Security, "OwnerPassword", Security.OwnerPassword),
    VM_SECRET(Security, "OwnerPasswordConfirm", Security.OwnerPasswordConfirm),
    VM_SWITCH(Security, "ShowPassword", Security.ShowPassword),
    VM_SWITCH(Security, "DisablePrintPermission", Security.DisablePrintPermission),
    VM_SWITCH(Security, "DisableModifyPermission", Security.DisableModifyPermission),
    VM_SWITCH(Security, "DisableAssemblePermission", Security.DisableAssemblePermission),
    VM_SWITCH(Security, "DisableAccessPermission", Security.DisableAccessPermission),
    VM_SWITCH(Security, "DisableCopyAndExtractPermission", Security.DisableCopyAndExtractPermission),
    VM_SWITCH(Security, "DisableCommentPermission", Security.DisableCommentPermission),
    VM_SWITCH(Security, "DisableFormFieldFillingPermission", Security.DisableFormFieldFillingPermission),
    VM_SWITCH(Security, "DisableHRPrintPermission", Security.DisableHRPrintPermission),

    VM_SWITCH(ImageLayout, "ImageRotationOptions", ImageLayout.ImageRotationOptions),
    VM_INTEGER(ImageLayout, "RotationDegreeForAllImage_ComboIndex", ImageLayout.RotationDegreeForAllImage_ComboIndex, 0,
               3),
    VM_INTEGER(ImageLayout, "ImagePositionHorizontal_ComboIndex", ImageLayout.ImagePositionHorizontal_ComboIndex, 0, 2),
    VM_INTEGER(ImageLayout, "ImagePositionVertical_ComboIndex", ImageLayout.ImagePositionVertical_ComboIndex, 0, 2),
    VM_INTEGER(ImageLayout, "ImageFitIntoPDFPageOptions", ImageLayout.ImageFitIntoPDFPageOptions, 0, 2),
    VM_INTEGER(ImageLayout, "ImageFitIntoPDFPage_ScalingAuto_ComboIndex",
               ImageLayout.ImageFitIntoPDFPage_ScalingAuto_ComboIndex, 0, 2),
    VM_INTEGER(ImageLayout, "ImageFitIntoPDFPage_WithoutScaling_ComboIndex",
               ImageLayout.ImageFitIntoPDFPage_WithoutScaling_ComboIndex, 0, 1),
    VM_INTEGER(ImageLayout, "ImageFitIntoPDFPage_DPISettings_ComboIndex",
               ImageLayout.ImageFitIntoPDFPage_DPISettings_ComboIndex, 0, 14),
    VM_INTEGER(ImageLayout, "ImageFitIntoPDFPage_DPISettings_Custom",
               ImageLayout.ImageFitIntoPDFPage_DPISettings_Custom, 72, 6400),
    VM_INTEGER(ImageLayout, "ImageFitIntoPDFPage_ScalingFactors", ImageLayout.ImageFitIntoPDFPage_ScalingFactors, 1,
               6400),

    VM_SWITCH(ViewerOptions, "HideToolBarEnabled", ViewerOptions.HideToolBarEnabled),
    VM_SWITCH(ViewerOptions, "HideMenuBarEnabled", ViewerOptions.HideMenuBarEnabled),
    VM_SWITCH(ViewerOptions, "HideWindowControlsEnabled", ViewerOptions.HideWindowControlsEnabled),
    VM_SWITCH(ViewerOptions, "DisplayPDFFileTitleEnabled", ViewerOptions.DisplayPDFFileTitleEnabled),
    VM_INTEGER(ViewerOptions, "PDFPageFitOptions", ViewerOptions.PDFPageFitOptions, 0, 5),
    VM_INTEGER(ViewerOptions, "OpenPDFDocumentPageMode_ComboIndex", ViewerOptions.OpenPDFDocumentPageMode_ComboIndex, 0,
               3),
    VM_INTEGER(ViewerOptions, "OpenPDFDocumentPageLayout_ComboIndex",
               ViewerOptions.OpenPDFDocumentPageLayout_ComboIndex, 0, 6),
    VM_INTEGER(ViewerOptions, "PDFPageTransitionEffect_ComboIndex", ViewerOptions.PDFPageTransitionEffect_ComboIndex, 0,
               12),
    VM_INTEGER(ViewerOptions, "PDFPageTransitionDuration_ComboIndex",
               ViewerOptions.PDFPageTransitionDuration_ComboIndex, 0, 8),
    VM_INTEGER(ViewerOptions, "PDFPageTransitionCustomDurationSeconds",
               ViewerOptions.PDFPageTransitionCustomDurationSeconds, 1, 500),

    VM_SWITCH(OptimizeOptions, "OptimizePDFForFastWebViewEnabled", OptimizeOptions.OptimizePDFForFastWebViewEnabled),

    VM_STAMP(Header, Header),
    VM_STAMP(Footer, Footer),

    VM_SWITCH(FontOptions, "EnableFontEmbedStatus", FontOptions.EnableFontEmbedStatus),
    VM_SWITCH(FontOptions, "FontEmbedIntoPDFDocMode", FontOptions.FontEmbedIntoPDFDocMode),
    VM_SWITCH(FontOptions, "EnableFontSubsettingStatus", FontOptions.EnableFontSubsettingStatus),
    VM_NAMES(FontOptions, "SelectedFontMru", FontOptions.SelectedFontMru),

    VM_INTEGER(MultipageTIFF, "TIFFConvertRangeOptions", MultipageTIFF.TIFFConvertRangeOptions, 0, 2),
    VM_INTEGER(MultipageTIFF, "TIFFImageConvert_PageFrom_StartPage", MultipageTIFF.TIFFImageConvert_PageFrom_StartPage,
               1, 65535),
    VM_INTEGER(MultipageTIFF, "TIFFImageConvert_PageFrom_EndPage", MultipageTIFF.TIFFImageConvert_PageFrom_EndPage, 1,
               65535),
    VM_INTEGER(MultipageTIFF, "TIFFImageConvert_PageRange_ComboIndex",
               MultipageTIFF.TIFFImageConvert_PageRange_ComboIndex, 0, 4),
    VM_TEXT(MultipageTIFF, "TIFFImageConvert_PageNumber", MultipageTIFF.TIFFImageConvert_PageNumber),
    VM_SWITCH(MultipageTIFF, "TIFFConvertModeOptions", MultipageTIFF.TIFFConvertModeOptions),

    VM_SWITCH(Watermarks, "WatermarkType", Watermarks.WatermarkType),
    VM_TEXT(Watermarks, "TextWatermarkContent", Watermarks.TextWatermarkContent),
    VM_TEXT(Watermarks, "ImageWatermarkContent", Watermarks.ImageWatermarkContent),
    VM_INTEGER(Watermarks, "WatermarkHorizontalPosition", Watermarks.WatermarkHorizontalPosition, 0, 2),
    VM_INTEGER(Watermarks, "WatermarkVerticalPosition", Watermarks.WatermarkVerticalPosition, 0, 2),
    VM_INTEGER(Watermarks, "TextWatermarkEffect", Watermarks.TextWatermarkEffect, 0, 3),
    VM_TEXT(Watermarks, "TextWatermarkWebLink", Watermarks.TextWatermarkWebLink),
    VM_INTEGER(Watermarks, "TextWatermarkRotationDegree", Watermarks.TextWatermarkRotationDegree, 0, 360),
    VM_COLOR(Watermarks, "TextWatermarkColor_R", Watermarks.TextWatermarkColor_R),
    VM_COLOR(Watermarks, "TextWatermarkColor_G", Watermarks.TextWatermarkColor_G),
    VM_COLOR(Watermarks, "TextWatermarkColor_B", Watermarks.TextWatermarkColor_B),
    VM_INTEGER(Watermarks, "TextWatermarkFontIndex", Watermarks.TextWatermarkFontIndex, 0, 65535),
    VM_TEXT(Watermarks, "TextWatermarkFontName", Watermarks.TextWatermarkFontName),
    VM_INTEGER(Watermarks, "TextWatermarkRenderMode", Watermarks.TextWatermarkRenderMode, 0, 3),
    VM_INTEGER(Watermarks, "ImageWatermarkFitOptions", Watermarks.ImageWatermarkFitOptions, 0, 4),
    VM_TEXT(Watermarks, "ImageWatermarkWebLink", Watermarks.ImageWatermarkWebLink),
    VM_INTEGER(Watermarks, "ImageWatermarkRotationDegree", Watermarks.ImageWatermarkRotationDegree, 0, 360),
});

#undef VM_STAMP
#undef VM_NAMES
#undef VM_SECRET
#undef VM_TEXT
#undef VM_LENGTH
#undef VM_COLOR
#undef VM_SWITCH
#undef VM_INTEGER

// Section and prefix of each page; the sections after the first three are
// under "Settings" with the prefix's word.
constexpr std::array<const char*, kPDFSettingsPageCount> kPrefixes = {
    "GeneralSettings", "PDFPageOptions",      "DocumentInfo",  "PDFSecurity", "ImageLayout",      "PDFViewerOptions",
    "PDFOptimize",     "PDFPageHeaderFooter", "FontEmbedding", "TIFFOptions", "WatermarkOptions",
};

} // namespace

// The span is a view of the static table, not a copy, so it costs nothing to fetch and stays valid
// while the program runs. Its rows are const, but the accessors in them write to whichever
// snapshot the caller passes in.
std::span<const PDFSettingRow> CPDFSettingsTable::Rows()
{
    return kRows;
}

// The enum value is used directly as the index: MultipageTIFF is 9 and picks the tenth entry,
// "TIFFOptions". Inserting or moving a page in the enum therefore means the same change in
// kPrefixes and in kPDFSettingsPageCount. The index is not checked, so the page must be one of the
// enum's named values.
QString CPDFSettingsTable::Prefix(PDFSettingsPage page)
{
    // QLatin1String reads the bytes as Latin-1, which suits these prefixes because they are plain
    // ASCII.
    return QLatin1String(kPrefixes[static_cast<size_t>(page)]);
}

// Every page gets the same "Settings" parent, joined by one backslash, which the source writes
// escaped. Security gives "Settings\PDFSecurity". The last part is the very word that also starts
// each value name, so changing a prefix moves both the section and the names inside it.
QString CPDFSettingsTable::Section(PDFSettingsPage page)
{
    return QStringLiteral("Settings\\") + Prefix(page);
}

// The caller passes the prefix, usually Prefix(row.page), so a loop over one page can build it
// once and reuse it. The row's own page is not looked at: a prefix from another page gives a
// well-formed but wrong name. With "PDFOptimize" and the row "OptimizePDFForFastWebViewEnabled"
// the result is "PDFOptimize_OptimizePDFForFastWebViewEnabled".
QString CPDFSettingsTable::ValueName(const PDFSettingRow& row, const QString& prefix)
{
    return prefix + QLatin1Char('_') + QLatin1String(row.name);
}

// Default values are not listed in the table; they come from the snapshot's own construction, so a
// default is changed there and not in a row. The row accessors take a non-const snapshot, so
// reading a default through one needs a mutable copy of this object first.
const PDFSettingsSnapshot& CPDFSettingsTable::Defaults()
{
    // Built on the first call and shared afterwards; C++ guarantees a single construction even
    // when several threads arrive together. Being const, it cannot drift from the defaults through
    // a caller's edits.
    static const PDFSettingsSnapshot defaults;
    return defaults;
}

// Only for rows that hold a number; text, password and list rows carry a 0 to 0 filler range. A
// double represents every 32-bit int and every float exactly, so one check serves both kinds of
// number. Nothing is clamped: the caller gets a yes or no and decides what to use instead.
bool CPDFSettingsTable::IsInRange(const PDFSettingRow& row, double value)
{
    // Both ends count as valid: for "ImageFitIntoPDFPage_DPISettings_Custom" 72 and 6400 pass,
    // while 71 and 6401 fail. A NaN fails both comparisons and so is refused as well.
    return value >= row.minimum && value <= row.maximum;
}
