/*
 * Checks how page selections turn into the ordered page numbers a job works through. Ranges,
 * numbered presets and typed lists go straight to the list builders, and the last test sends the
 * same kinds of selection through a settings object, where the builders also store the list's
 * length. The remover's lists are the complement: the pages that stay. Page numbers start at 1.
 */
#include "engine/compose/CPageList.h"
#include "engine/settings/CPageNumberListParser.h"
#include "engine/settings/PDFBuildSettings.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using Pages = CPageList::Pages;

// Counts from `from` to `to`, both included, up or down: run(10, 3) gives 10, 9, ... 3, and equal
// ends give one page. The end test follows the push, so the list is never empty.
Pages run(int from, int to)
{
    Pages pages;
    for (int p = from;; p += from <= to ? 1 : -1) {
        pages.push_back(p);
        if (p == to)
            break;
    }
    return pages;
}

TEST(CPageListTest, RangeIsClampedPerSourceAndMayDescend)
{
    EXPECT_EQ(CPageList::MakeRangePageList(5, 20, 10), run(5, 10));
    EXPECT_EQ(CPageList::MakeRangePageList(5, 20, 30), run(5, 20));
    EXPECT_EQ(CPageList::MakeRangePageList(10, 3, 30), run(10, 3));
    // Both ends lie past page 10 and clamp to it, so the result is that one page and not an empty
    // list.
    EXPECT_EQ(CPageList::MakeRangePageList(50, 60, 10), Pages{10});
    EXPECT_EQ(CPageList::MakeRangePageList(-4, 0, 10), Pages{1});
    EXPECT_EQ(CPageList::MakeRangePageList(3, 7, 0), Pages{0}); // nothing to open: the page loop fails it
}

struct PresetCase {
    int preset;
    int pageCount;
    Pages expected;
};

class PresetTable : public ::testing::TestWithParam<PresetCase>
{
};

TEST_P(PresetTable, TakesThePresetPages)
{
    EXPECT_EQ(CPageList::MakeSpecialPageList(GetParam().preset, GetParam().pageCount), GetParam().expected);
}

// Preset 3 takes odd pages and 4 even ones; a one-page source has no even page, so 4 falls back to
// page 1. The unlisted number 9 acts as 4 does.
INSTANTIATE_TEST_SUITE_P(Presets, PresetTable,
                         ::testing::Values(PresetCase{0, 4, {1, 2, 3, 4}}, PresetCase{1, 4, {1}}, PresetCase{2, 4, {4}},
                                           PresetCase{3, 5, {1, 3, 5}}, PresetCase{3, 4, {1, 3}}, PresetCase{3, 2, {1}},
                                           PresetCase{4, 5, {2, 4}}, PresetCase{4, 1, {1}},
                                           PresetCase{9, 6, {2, 4, 6}}));

TEST(CPageListTest, TypedListKeepsOrderAndDuplicatesAndClampsOpenEnds)
{
    // On 10 pages "-4" starts at page 1 and "9-" ends at page 10.
    const auto records = CPageNumberListParser::Parse(QStringLiteral("1, 1, 3-2, -4, 9-"));
    EXPECT_EQ(CPageList::MakeRangesPageList(records, 10), (Pages{1, 1, 3, 2, 1, 2, 3, 4, 9, 10}));
    EXPECT_EQ(CPageList::MakeRangesPageList(CPageNumberListParser::Parse(QStringLiteral("-18")), 10), run(1, 10));
}

TEST(CPageListTest, RemoverKeepsWhatItsSelectionDoesNotName)
{
    // The range clamps to 10-10, so page 10 is removed; the same range typed, further down,
    // removes nothing.
    EXPECT_EQ(CPageList::MakeRemoveRangePageList(50, 60, 10), run(1, 9));
    EXPECT_EQ(CPageList::MakeRemoveRangePageList(7, 3, 9), (Pages{1, 2, 8, 9}));
    // The remover numbers its presets differently: 0 names the first page, 1 the last, 2 the odd
    // and 3 the even ones.
    EXPECT_EQ(CPageList::MakeRemoveSpecialPageList(0, 4), (Pages{2, 3, 4}));
    EXPECT_EQ(CPageList::MakeRemoveSpecialPageList(1, 4), (Pages{1, 2, 3}));
    EXPECT_EQ(CPageList::MakeRemoveSpecialPageList(2, 5), (Pages{2, 4}));
    EXPECT_EQ(CPageList::MakeRemoveSpecialPageList(3, 5), (Pages{1, 3, 5}));
    EXPECT_TRUE(CPageList::MakeRemoveSpecialPageList(1, 1).empty());
    const auto typed = [](const char* text, int n) {
        return CPageList::MakeRemoveRangesPageList(CPageNumberListParser::Parse(QString::fromLatin1(text)), n);
    };
    EXPECT_EQ(typed("50-60", 10), run(1, 10)); // typed records are not clamped
    EXPECT_EQ(typed("1-3, 2-5", 8), run(6, 8));
}

TEST(CPageListTest, LargeListsComeBackWhole)
{
    EXPECT_EQ(CPageList::MakeAllPagesList(20000).size(), 20000u);
    const auto records = CPageNumberListParser::Parse(QStringLiteral("1-15000, 15000-1"));
    const Pages pages = CPageList::MakeRangesPageList(records, 30000);
    ASSERT_EQ(pages.size(), 30000u);
    EXPECT_EQ(pages.back(), 1);
}

TEST(CPageListTest, JobListsFollowTheSelectionModeAndStoreTheirLength)
{
    auto s = std::make_unique<PDFBuildSettings>();
    s->MultipageTIFF.TIFFConvertRangeOptions = CPageList::RangeTyped;
    s->TIFFPageRanges = CPageNumberListParser::Parse(QStringLiteral("2, 4-3"));
    EXPECT_EQ(CPageList::BuildPageList(*s, 5), (Pages{2, 4, 3}));
    EXPECT_EQ(s->TIFFPageListLength, 3);

    s->PageRangeMode = CPageList::RangePreset;
    s->PagePreset = 2;
    EXPECT_EQ(CPageList::BuildPageListForExtract(*s, 7), Pages{7});
    EXPECT_EQ(CPageList::BuildPageListForRemove(*s, 7), (Pages{2, 4, 6})); // remover preset 2 removes odd pages
    EXPECT_EQ(s->PDFPageListLength, 3);

    s->FromPage = 3;
    s->ToPage = 1;
    EXPECT_EQ(CPageList::BuildPageListForSplit(*s, 7), (Pages{3, 2, 1})); // whatever the range mode
    // The preset would give {2} and the range 3 to 1 would give {2, 1}, so this result shows that
    // neither is consulted.
    EXPECT_EQ(CPageList::BuildPdfSourcePageList(*s, 2), (Pages{1, 2}));
    EXPECT_EQ(s->PDFPageListLength, 2);
}

} // namespace
