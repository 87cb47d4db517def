/*
 * Holds what sets the four PDF tools apart as one constant table: their texts, job state codes,
 * flags and the functions that load settings, list pages and name destinations. The job driver
 * fetches its entry once through For and then calls the entry's functions instead of branching on
 * the tool. An entry leaves out the functions its tool has no use for, so an empty one carries
 * meaning: CutsIntoParts derives the shape of the output from which naming functions are set.
 */
#include "engine/tools/PDFToolDescriptor.h"

#include "engine/compose/CJobSettingsLoader.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/CJobSettingsDefaults.h"
#include "engine/settings/PDFBuildSettings.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {

// Entries stand in the order of the PDFToolKind values, because For uses the value as the index. A
// new tool needs its entry at the matching place, with a name function for each output shape it
// can reach; merge has neither, as the driver names its single file directly.
const PDFToolDescriptor kTools[] = {
    {
        .Kind = PDFToolKind::Merge,
        .PageCaption = QLatin1String("PDF Merger"),
        .JobCaption = QLatin1String("PDF File Merger"),
        .Activity = QLatin1String("Merging source PDF files"),
        .Success = QLatin1String("Merging source PDF files successful!"),
        .StartAll = QLatin1String("&Merge all PDF"),
        .StartSelected = QLatin1String("Merge &selected PDF"),
        .OptionsCaption = QLatin1String("PDF Merger Options"),
        .SecuredActivity = QLatin1String("merging secured PDF files"),
        .ListName = QLatin1String("CDragDropFileListViewForPDFMerger"),
        .Codes = {MergerCancel, MergerRun, MergerPause},
        .MergesSources = true,
        .FocusesListWhenShown = true,
        .PasswordRetry = CSourcePdfOpener::RetryRule::WhenPasswordForAll,
        .LoadSettings =
            [](PDFBuildSettings& s, const ToolJobOptions&) {
                // Defaults go in first and the loader runs over them; in the other order the
                // defaults would overwrite what was loaded.
                CJobSettingsDefaults::SetDefaultMergeSettings(s);
                CJobSettingsLoader::LoadMergeSettings(s);
            },
        .BuildPageList = &CPageList::BuildPageListForMerge,
    },
    {
        .Kind = PDFToolKind::Split,
        .PageCaption = QLatin1String("PDF Splitter"),
        .JobCaption = QLatin1String("PDF File Splitter"),
        .Activity = QLatin1String("Splitting source PDF files"),
        .Success = QLatin1String("Splitting source PDF files successful!"),
        .StartAll = QLatin1String("&Split all PDF"),
        .StartSelected = QLatin1String("Split &selected PDF"),
        .OptionsCaption = QLatin1String("PDF Splitter Options"),
        .SecuredActivity = QLatin1String("splitting secured PDF files"),
        .ListName = QLatin1String("CDragDropFileListViewForPDFSplitter"),
        .Codes = {SplitterCancel, SplitterRun, SplitterPause},
        .FocusesListWhenShown = true,
        .LoadSettings =
            [](PDFBuildSettings& s, const ToolJobOptions&) {
                // The page range is not settled here: it needs a page count, so LoadSourceRange
                // runs later for each source. PagesPerPart is held to at least 1, because the
                // driver divides by it and advances by it; 0 would never move on.
                CJobSettingsDefaults::SetDefaultSplitSettings(s);
                CJobSettingsLoader::LoadSplitSettings(s);
            },
        .LoadSourceRange = &CJobSettingsLoader::LoadSplitRange,
        .BuildPageList = &CPageList::BuildPageListForSplit,
        .PagesPerPart = [](const ToolJobOptions& options,
                           int pageCount) { return std::max(options.GetPagesPerPart(pageCount), 1); },
        .PartDestinationName = &CDestinationNames::MakeSplitDestinationName,
    },
    {
        .Kind = PDFToolKind::Extract,
        .PageCaption = QLatin1String("PDF Page Extractor"),
        .JobCaption = QLatin1String("PDF Page Extractor"),
        .Activity = QLatin1String("Extracting source PDF pages"),
        .Success = QLatin1String("Extracting source PDF pages successful!"),
        .StartAll = QLatin1String("&Extract all PDF"),
        .StartSelected = QLatin1String("Extract &selected PDF"),
        .OptionsCaption = QLatin1String("PDF Page Extractor Options"),
        .SecuredActivity = QLatin1String("extracting secured PDF files"),
        .ListName = QLatin1String("CDragDropFileListViewForPDFPageExtractor"),
        .Codes = {ExtractorCancel, ExtractorRun, ExtractorPause},
        .ChoosesPages = true,
        .LoadSettings =
            [](PDFBuildSettings& s, const ToolJobOptions& options) {
                // With both name functions set, extraction is the tool whose output shape depends
                // on a loaded setting, AllPagesToOneFile.
                CJobSettingsDefaults::SetDefaultExtractSettings(s);
                CJobSettingsLoader::LoadExtractSettings(s, options);
            },
        .BuildPageList = &CPageList::BuildPageListForExtract,
        .DestinationName = &CDestinationNames::MakeExtractDestinationName,
        .PartDestinationName = &CDestinationNames::MakeExtractPartDestinationName,
    },
    {
        .Kind = PDFToolKind::Remove,
        .PageCaption = QLatin1String("PDF Page Remover"),
        .JobCaption = QLatin1String("PDF Page Remover"),
        .Activity = QLatin1String("Removing PDF pages"),
        .Success = QLatin1String("Removing PDF pages successful!"),
        .StartAll = QLatin1String("&Remove PDF pages from all PDF files"),
        .StartSelected = QLatin1String("Remove PDF pages from &selected PDF files"),
        .OptionsCaption = QLatin1String("PDF Page Remover Options"),
        .SecuredActivity = QLatin1String("removing pages from secured PDF files"),
        .ListName = QLatin1String("CDragDropFileListViewForPDFPageRemover"),
        .Codes = {RemoverCancel, RemoverRun, RemoverPause},
        .ChoosesPages = true,
        .RemovesPages = true,
        .StacksStartButtons = true,
        .LoadSettings =
            [](PDFBuildSettings& s, const ToolJobOptions& options) {
                // No PartDestinationName is set for this tool, so it writes one document per
                // source whatever AllPagesToOneFile holds.
                CJobSettingsDefaults::SetDefaultRemoveSettings(s);
                CJobSettingsLoader::LoadRemoveSettings(s, options);
            },
        .BuildPageList = &CPageList::BuildPageListForRemove,
        .DestinationName = &CDestinationNames::MakeRemoveDestinationName,
    },
};

} // namespace

bool PDFToolDescriptor::CutsIntoParts(const PDFBuildSettings& settings) const
{
    // Merge and remove end here.
    if (!PartDestinationName)
        return false;
    // Split has no DestinationName and so cuts whatever the setting says. Extraction has both
    // names: AllPagesToOneFile 0 gives a file per page, any other value one file per source.
    return !DestinationName || settings.AllPagesToOneFile == 0;
}

const PDFToolDescriptor& PDFToolDescriptor::For(PDFToolKind tool)
{
    const auto index = static_cast<size_t>(tool);
    // Checks that table and enumeration agree. Builds with NDEBUG drop the check, and a misplaced
    // entry would then hand one tool's functions to another.
    assert(index < std::size(kTools) && kTools[index].Kind == tool);
    // The entry has static storage, so callers may keep the reference, as the driver does in
    // m_tool.
    return kTools[index];
}
