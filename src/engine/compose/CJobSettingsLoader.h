#pragma once

#include "engine/settings/PDFBuildSettings.h"

#include <QString>

#include <functional>

class IStoredPasswordOpener;
struct PDFSettingsSnapshot;
struct ToolJobOptions;

// The loaders: fill a record that holds its operation's defaults from the
// settings a job copied when it started. They cannot fail; every text is
// held within its field's byte budget.
class CJobSettingsLoader
{
public:
    // The viewer's transition names, indexed by the effect choice; the
    // last, "Random", is never handed to the PDF layer.
    static const char* const kPDFPageTransitionEffectNames[13];

    static void LoadBuildSettings(PDFBuildSettings& s, const PDFSettingsSnapshot& snapshot);
    // The stored passwords the build needs that the snapshot could not
    // open, opened now on the worker (the keyring may have been slow). One
    // that still cannot be opened stays listed, with why not.
    static void OpenKeptPasswords(PDFBuildSettings& s, IStoredPasswordOpener& opener,
                                  const std::function<bool()>& cancelled);

    static void LoadMergeSettings(PDFBuildSettings& s);
    static void LoadSplitSettings(PDFBuildSettings& s);
    static void LoadExtractSettings(PDFBuildSettings& s, const ToolJobOptions& options);
    static void LoadRemoveSettings(PDFBuildSettings& s, const ToolJobOptions& options);
    // The split range of one source of `pageCount` pages.
    static void LoadSplitRange(PDFBuildSettings& s, const ToolJobOptions& options, int pageCount);

    // The point size of a header or footer size choice (0 "Auto size" and
    // any unknown choice give 58).
    static int FontSizeFromIndex(int choice);
    // red | green << 8 | blue << 16, each cut to 8 bits.
    static quint32 PackColor(int red, int green, int blue);

    static QString GetPageLayoutOption(const PDFBuildSettings& s);
    static QString GetLinearizeOption(const PDFBuildSettings& s);
    // Page layout followed by linearisation, into the three option fields.
    static void ComposeDocumentOptionList(PDFBuildSettings& s);

private:
    static void LoadGeometry(PDFBuildSettings& s);
    static void LoadDocumentInfo(PDFBuildSettings& s);
    // The UTF-8 forms of the texts the PDF layer takes.
    static void LoadLibraryTexts(PDFBuildSettings& s);
    static void LoadPageStamp(PDFBuildSettings::PageStampRecord& stamp, const PageStampValues& v,
                              const PDFBuildSettings& s);
    static void LoadWatermarkOptions(PDFBuildSettings& s);
    static void LoadTiffPageRanges(PDFBuildSettings& s);

    static void LoadToolCommon(PDFBuildSettings& s, int buildMode);
    static void LoadToolPageSelection(PDFBuildSettings& s, const ToolJobOptions& options);
};
