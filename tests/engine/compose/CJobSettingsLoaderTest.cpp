/*
 * Checks how a job's PDFBuildSettings is filled: CJobSettingsDefaults writes the starting values
 * of one operation, then CJobSettingsLoader puts values from a PDFSettingsSnapshot or a
 * ToolJobOptions over them. The expectations read the finished struct, or pass it to CPageList,
 * which turns the parsed ranges into page numbers. Build jobs go through one helper, while
 * extract, merge, split and remove jobs call their own defaults and loader in the same order. Two
 * small page classes supply the values through the interfaces of the settings sheet and the tool
 * pages.
 */
#include "engine/compose/CJobSettingsLoader.h"
#include "engine/base/ToolJobOptions.h"
#include "engine/compose/CPageList.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "engine/settings/CJobSettingsDefaults.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/tools/IPDFToolPage.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// The defaults overwrite fields such as the page size choice, so running them after the loader
// would wipe out what came from the snapshot. Every call starts from a new struct, so nothing
// carries over between two calls in one test.
std::unique_ptr<PDFBuildSettings> build(const PDFSettingsSnapshot& snapshot)
{
    auto s = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultBuildSettings(*s);
    CJobSettingsLoader::LoadBuildSettings(*s, snapshot);
    return s;
}

// One struct passes through the defaults of four operations, so a changed value shows that the
// later call replaced the earlier one: AllPagesToOneFile is 1 after merge and remove, then 0 after
// split.
TEST(CJobSettingsLoaderTest, DefaultsDifferPerOperation)
{
    auto s = std::make_unique<PDFBuildSettings>();
    // These two values differ from the merge defaults, so the checks below can tell a reset field
    // from an untouched one.
    s->General.BuildMode = 7;
    s->HeaderStamp.FontHandle = 3;
    CJobSettingsDefaults::SetDefaultMergeSettings(*s);
    EXPECT_EQ(s->General.BuildMode, 1);
    EXPECT_EQ(s->PageOptions.PageSizeStandard_ComboIndex, 0);
    EXPECT_EQ(s->ImageLayout.ImageRotationOptions, 1);
    EXPECT_EQ(s->AllPagesToOneFile, 1);
    EXPECT_EQ(s->HeaderStamp.FontHandle, PDFBuildSettings::kNoHandle);
    CJobSettingsDefaults::SetDefaultRemoveSettings(*s);
    EXPECT_EQ(s->General.BuildMode, 0);
    EXPECT_EQ(s->AllPagesToOneFile, 1);
    CJobSettingsDefaults::SetDefaultSplitSettings(*s);
    EXPECT_EQ(s->AllPagesToOneFile, 0);
    CJobSettingsDefaults::SetDefaultBuildSettings(*s);
    EXPECT_EQ(s->PageOptions.PageSizeStandard_ComboIndex, 5);
    EXPECT_EQ(s->DefaultStampFontName.str(), "Helvetica-Bold");
    EXPECT_EQ(s->StampFontEncoding.str(), "host");
    EXPECT_EQ(s->StampFontOption.str(), "embedding false");
    for (int handle : {s->HeaderStamp.FontHandle, s->HeaderStamp.ImageHandle, s->FooterStamp.FontHandle,
                       s->FooterStamp.ImageHandle, s->WatermarkStamp.FontHandle, s->WatermarkStamp.ImageHandle})
        EXPECT_EQ(handle, PDFBuildSettings::kNoHandle);
    // 255 is pure red, because red sits in the lowest byte of the packed colour.
    for (quint32 colour : {s->HeaderStamp.TextColor, s->FooterStamp.TextColor, s->WatermarkStamp.TextColor})
        EXPECT_EQ(colour, 255u);
    for (int size : {s->HeaderStamp.FontSize, s->FooterStamp.FontSize, s->WatermarkStamp.FontSize})
        EXPECT_EQ(size, 58);
    EXPECT_TRUE(s->HeaderFooter.Header.TextContent.isEmpty());
}

TEST(CJobSettingsLoaderTest, BuildLoaderConvertsChoices)
{
    PDFSettingsSnapshot snapshot;
    // Position 9 means 10 images, one more than the index, but the next two positions jump to 16
    // and 32, so index plus one does not hold for the whole list.
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 9;
    // This is a position in the size list, not a size: 17 stands for 36 points. The footer's
    // choice is left alone and comes out as 58.
    snapshot.HeaderFooter.Header.TextSize = 17;
    // The colour is packed as R + G * 256 + B * 65536, so 255, 128 and 0 become 0x0080FF.
    snapshot.HeaderFooter.Header.ColorR = 255;
    snapshot.HeaderFooter.Header.ColorG = 128;
    snapshot.HeaderFooter.Header.ColorB = 0;
    snapshot.HeaderFooter.Footer.TextFontName = QStringLiteral("DejaVu Sans");
    // Without the cut, the ninth bit would spill into the green byte and give 0x01FF.
    snapshot.Watermarks.TextWatermarkColor_R = 0x1FF; // cut to 8 bits
    auto s = build(snapshot);
    EXPECT_EQ(s->ImagesPerPage, 10);
    EXPECT_EQ(s->HeaderStamp.FontSize, 36);
    EXPECT_EQ(s->FooterStamp.FontSize, 58);
    EXPECT_EQ(s->HeaderStamp.TextColor, 0x0080FFu);
    EXPECT_EQ(s->WatermarkStamp.TextColor, 0xFFu);
    // Only the footer names a font; the header and the watermark end up with the name that the
    // defaults store in DefaultStampFontName.
    EXPECT_EQ(s->HeaderStamp.FontName.str(), "Helvetica-Bold");
    EXPECT_EQ(s->FooterStamp.FontName.str(), "DejaVu Sans");
    EXPECT_EQ(s->WatermarkStamp.FontName.str(), "Helvetica-Bold");
    EXPECT_EQ(s->Creator.str(), "Velmora PDF Manager Lite 4.0");
    EXPECT_NE(s->PDFPageTransitionEffectNames, nullptr);
    EXPECT_STREQ(s->PDFPageTransitionEffectNames[12], "Random");

    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 10;
    EXPECT_EQ(build(snapshot)->ImagesPerPage, 16);
    snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 11;
    EXPECT_EQ(build(snapshot)->ImagesPerPage, 32);
}

// Position 0 gives 58, and so do positions on either side of the list, so -1 and 20 act like the
// first choice.
TEST(CJobSettingsLoaderTest, FontSizesOfTheSizeChoices)
{
    const int points[] = {58, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    for (int choice = 0; choice < 20; ++choice)
        EXPECT_EQ(CJobSettingsLoader::FontSizeFromIndex(choice), points[choice]);
    EXPECT_EQ(CJobSettingsLoader::FontSizeFromIndex(20), 58);
    EXPECT_EQ(CJobSettingsLoader::FontSizeFromIndex(-1), 58);
}

struct DocumentOptionCase {
    int layout;
    int fastWebView;
    const char* expected;
};

class DocumentOptionListTable : public ::testing::TestWithParam<DocumentOptionCase>
{
};

// The whole text is compared, spaces included. Each option brings its own leading and trailing
// space, so two options in a row have two spaces between them, as in the row for layout 5.
TEST_P(DocumentOptionListTable, IsLayoutThenLinearize)
{
    PDFSettingsSnapshot snapshot;
    snapshot.ViewerOptions.OpenPDFDocumentPageLayout_ComboIndex = GetParam().layout;
    snapshot.OptimizeOptions.OptimizePDFForFastWebViewEnabled = GetParam().fastWebView;
    EXPECT_EQ(build(snapshot)->DocumentOptionList.str(), GetParam().expected);
}

// Layout 42 lies beyond the listed positions and gets the same text as 6.
INSTANTIATE_TEST_SUITE_P(Layouts, DocumentOptionListTable,
                         ::testing::Values(DocumentOptionCase{0, 0, " pagelayout=default "},
                                           DocumentOptionCase{1, 0, " pagelayout=singlepage "},
                                           DocumentOptionCase{2, 0, " pagelayout=onecolumn "},
                                           DocumentOptionCase{3, 0, " pagelayout=twocolumnleft "},
                                           DocumentOptionCase{4, 0, " pagelayout=twocolumnright "},
                                           DocumentOptionCase{5, 1, " pagelayout=twopageleft  linearize=true "},
                                           DocumentOptionCase{6, 0, " pagelayout=twopageright "},
                                           DocumentOptionCase{42, 1, " pagelayout=twopageright  linearize=true "}));

// EnableFontEmbedStatus gates FontEmbedIntoPDFDocMode, and embedding is true only with both at 1.
// The steps try the mode alone, then both, then the switch alone.
TEST(CJobSettingsLoaderTest, StampFontOptionFollowsEmbeddingOnlyWhenOn)
{
    PDFSettingsSnapshot snapshot;
    snapshot.FontOptions.FontEmbedIntoPDFDocMode = 1;
    EXPECT_EQ(build(snapshot)->StampFontOption.str(), "embedding false");
    snapshot.FontOptions.EnableFontEmbedStatus = 1;
    EXPECT_EQ(build(snapshot)->StampFontOption.str(), "embedding true");
    snapshot.FontOptions.FontEmbedIntoPDFDocMode = 0;
    EXPECT_EQ(build(snapshot)->StampFontOption.str(), "embedding false");
}

// A typed TIFF page list restored from the profile reaches the job as text
// only; without parsing it here, TIFF sources would place nothing.
TEST(CJobSettingsLoaderTest, TypedTiffPageListFromTheProfileIsParsed)
{
    PDFSettingsSnapshot snapshot;
    snapshot.MultipageTIFF.TIFFConvertRangeOptions = CPageList::RangeTyped;
    // Two entries give a range count of 2 although they name three pages. The entry 4-3 runs
    // backwards, so the page list is 2, 4, 3.
    snapshot.MultipageTIFF.TIFFImageConvert_PageNumber = QStringLiteral("2, 4-3");
    auto s = build(snapshot);
    EXPECT_EQ(s->TIFFPageRangeCount, 2);
    EXPECT_EQ(s->TIFFPageNumberText.str(), "2, 4-3");
    EXPECT_EQ(CPageList::BuildPageList(*s, 5), (CPageList::Pages{2, 4, 3}));
}

TEST(CJobSettingsLoaderTest, ToolLoadersUseFixedValues)
{
    auto s = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultExtractSettings(*s);
    // The options carry only the extract mode and the typed pages, so the page size, security
    // level, creator and font checked below come from the defaults and the loader.
    ToolJobOptions options;
    options.ExtractMode = 1;
    options.PageRangeMode = CPageList::RangeTyped;
    options.PageNumberList = QStringLiteral("3, 1");
    CJobSettingsLoader::LoadExtractSettings(*s, options);
    EXPECT_EQ(s->AllPagesToOneFile, 1);
    EXPECT_EQ(s->PageRangeCount, 2);
    // The typed order is kept, so page 3 comes before page 1.
    EXPECT_EQ(CPageList::BuildPageListForExtract(*s, 4), (CPageList::Pages{3, 1}));
    EXPECT_EQ(s->ImageFitOptionList.str(), " adjustpage ");
    EXPECT_EQ(s->DocumentOptionList.str(), " pagelayout=default ");
    EXPECT_EQ(s->General.SkipUnsupportedFile, 1);
    EXPECT_EQ(s->PageWidth, 595);
    EXPECT_EQ(s->PageHeight, 842);
    EXPECT_EQ(s->Security.SecurityLevel, 0);
    EXPECT_EQ(s->Creator.str(), "Velmora PDF Manager Lite 4.0");
    EXPECT_EQ(s->HeaderStamp.FontName.str(), "Helvetica-Bold");

    // The struct still holds the extract job, so the merge defaults run before the merge loader.
    // The expectations show that the loader leaves those two defaults in place.
    CJobSettingsDefaults::SetDefaultMergeSettings(*s);
    CJobSettingsLoader::LoadMergeSettings(*s);
    EXPECT_EQ(s->General.BuildMode, 1);
    EXPECT_EQ(s->AllPagesToOneFile, 1);
}

TEST(CJobSettingsLoaderTest, SplitRangeFollowsTheSplitterChoices)
{
    auto s = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultSplitSettings(*s);
    CJobSettingsLoader::LoadSplitSettings(*s);
    ToolJobOptions options;
    // Untouched options select the whole document, so the page count passed in becomes the last
    // page.
    CJobSettingsLoader::LoadSplitRange(*s, options, 12);
    EXPECT_EQ(s->FromPage, 1);
    EXPECT_EQ(s->ToPage, 12);
    options.SplitRangeMode = 1;
    // A backward range is stored as given, without swapping its ends, and still counts as 6 pages
    // in the sums below.
    options.SplitFromPage = 9;
    options.SplitToPage = 4;
    CJobSettingsLoader::LoadSplitRange(*s, options, 12);
    EXPECT_EQ(s->FromPage, 9);
    EXPECT_EQ(s->ToPage, 4);
    options.SplitPartCount = 4;
    EXPECT_EQ(options.GetPagesPerPart(12), 2); // 6 pages in 4 parts: 2 a part
    // 50 pages a part is more than the range holds, so the answer is limited to its 6 pages.
    options.SplitByPartCount = false;
    options.SplitPagesPerPart = 50;
    EXPECT_EQ(options.GetPagesPerPart(12), 6);
}

// Sizes are counted in UTF-8 bytes, not characters, and a character that would cross the limit is
// dropped whole.
TEST(CJobSettingsLoaderTest, TextsAreCutOnACharacterBoundary)
{
    PDFSettingsSnapshot snapshot;
    snapshot.DocumentInfo.Title = QString(1000, QChar(0x00E9)) + QStringLiteral("tail"); // 2 bytes each
    snapshot.DocumentInfo.Author = QString(3000, QLatin1Char('a'));
    auto s = build(snapshot);
    EXPECT_EQ(s->Title.size(), 2004u);
    EXPECT_EQ(s->Author.size(), 2047u);
    // The leading x makes the two-byte characters end on odd byte counts, so the 1023rd ends
    // exactly at 2047. Read back, that is 1024 characters with the x.
    snapshot.DocumentInfo.Title = QStringLiteral("x") + QString(1100, QChar(0x00E9));
    s = build(snapshot);
    EXPECT_EQ(s->Title.size(), 2047u); // 1 + 1023 * 2
    EXPECT_EQ(QString::fromUtf8(s->Title.c_str()).size(), 1024);
    SegmentText segment;
    // 170 of these characters make 510 bytes; the 171st would end at 513 and is left out whole.
    segment.assign(QString(300, QChar(0x20AC))); // three bytes each
    EXPECT_EQ(segment.size(), 510u);
}

// The settings and the tool pages hand a job plain copies of their values.
class PlainSettingsSheet : public IPDFSettingsSheet
{
public:
    PDFSettingsSnapshot values;
    PDFSettingsSnapshot GetCommittedSettings() const override { return values; }
};

class PlainRemoverPage : public IPDFToolPage
{
public:
    ToolJobOptions options;
    PDFToolKind GetToolKind() const override { return PDFToolKind::Remove; }
    std::vector<DragDropFileItem> GetSourceItems(bool) const override { return {}; }
    ToolJobOptions GetToolJobOptions() const override { return options; }
};

TEST(CJobSettingsLoaderTest, JobsLoadFromTheCopiesThePagesHandOver)
{
    PlainSettingsSheet sheet;
    sheet.values.General.BuildMode = 1;
    sheet.values.DocumentInfo.Keywords = QStringLiteral("alpha beta");
    const PDFSettingsSnapshot copy = sheet.GetCommittedSettings();
    sheet.values.General.BuildMode = 0; // a change after the job started does not reach it
    auto s = build(copy);
    EXPECT_EQ(s->General.BuildMode, 1);
    EXPECT_EQ(s->Keywords.str(), "alpha beta");

    PlainRemoverPage remover;
    remover.options.PageRangeMode = CPageList::RangeTyped;
    remover.options.PageNumberList = QStringLiteral("2-3");
    auto r = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultRemoveSettings(*r);
    CJobSettingsLoader::LoadRemoveSettings(*r, remover.GetToolJobOptions());
    EXPECT_EQ(r->AllPagesToOneFile, 1);
    // The typed range names the pages to drop, so removing 2-3 from 5 pages leaves 1, 4 and 5. An
    // extract list instead holds the typed pages themselves.
    EXPECT_EQ(CPageList::BuildPageListForRemove(*r, 5), (CPageList::Pages{1, 4, 5}));
}

} // namespace
