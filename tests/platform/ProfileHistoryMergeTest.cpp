/*
 * Checks how two copies of a history list are merged against the list both started from, and how
 * such a list is kept as numbered values. Each merge row spells its lists as strings of one-letter
 * entries, which list() expands before the result is compared, so a wrong order fails as well as a
 * wrong member. The values test needs no merge: it reads and rewrites a map in memory and compares
 * the whole map.
 */
#include "platform/ProfileHistoryMerge.h"

#include <gtest/gtest.h>

namespace {

// An empty string gives an empty list, which is how a row says that a history was erased or not
// there yet.
QStringList list(const char* letters)
{
    QStringList entries;
    for (const char* c = letters; *c; ++c)
        entries << QString(QLatin1Char(*c));
    return entries;
}

struct MergeCase {
    const char* name;
    const char* old; // what both copies read
    const char* mine; // what the saving copy shows
    const char* theirs; // what the other copy saved meanwhile
    int limit;
    const char* merged;
};

// GoogleTest finds this by argument lookup and prints a failing row by its name instead of its raw
// bytes.
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the first row the saving copy added B and the other D to AC; B comes first, giving BDAC. In
// the last row D and E before ABC make five entries, and the limit of 4 drops C.
const MergeCase kCases[] = {
    // Fault guarded: saved value by value, this became B, A, B, C.
    {"EachAddedOne", "AC", "BAC", "DAC", 20, "BDAC"},
    {"BothAddedTheSame", "AC", "BAC", "BAC", 20, "BAC"},
    {"OneUsedAnOlderEntry", "ABC", "CAB", "DABC", 20, "CDAB"},
    {"TheOtherUsedAnOlderEntry", "ABC", "DABC", "CAB", 20, "DCAB"},
    {"RemovedHereStaysOut", "ABC", "AC", "ABC", 20, "AC"},
    {"RemovedHereButUsedThere", "ABC", "AC", "BAC", 20, "BAC"},
    {"ErasedHere", "ABC", "", "ABC", 20, ""},
    {"ErasedHereWhileTheOtherAdded", "ABC", "", "DABC", 20, "D"},
    {"TheOtherStartedWithout", "", "AB", "CD", 20, "ABCD"},
    {"TheOldestGoBeyondTheLimit", "ABC", "DABC", "EABC", 4, "DEAB"},
};

class ProfileHistoryMergeTest : public testing::TestWithParam<MergeCase>
{
};

} // namespace

TEST_P(ProfileHistoryMergeTest, EachEntryOnceNewestFirstNoneOfTheOthersLost)
{
    const MergeCase& c = GetParam();
    EXPECT_EQ(ProfileHistoryMerge::Merged(list(c.mine), list(c.theirs), list(c.old), c.limit), list(c.merged));
}

INSTANTIATE_TEST_SUITE_P(Histories, ProfileHistoryMergeTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbered values are read up to the first gap and written whole: a
// longer list before leaves no entry behind, other values stay.
TEST(ProfileHistoryMergeValuesTest, ReadsUpToTheFirstGapAndWritesTheListWhole)
{
    ProfileHistoryMerge::Values values{{QStringLiteral("Address Bar/MRU List"), QStringLiteral("current")},
                                       {QStringLiteral("Address Bar/MRU List0"), QStringLiteral("a")},
                                       {QStringLiteral("Address Bar/MRU List1"), QStringLiteral("b")},
                                       {QStringLiteral("Address Bar/MRU List3"), QStringLiteral("d")},
                                       {QStringLiteral("Address Bar/MRU ListCount"), 4}};
    EXPECT_EQ(ProfileHistoryMerge::Read(values, QStringLiteral("Address Bar/MRU List")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The shorter list must also remove List3, which lay beyond the gap and was not read; the
    // names without a number after "List" are no entries and stay.
    ProfileHistoryMerge::Write(values, QStringLiteral("Address Bar/MRU List"), {QStringLiteral("z")});
    EXPECT_EQ(values, (ProfileHistoryMerge::Values{{QStringLiteral("Address Bar/MRU List"), QStringLiteral("current")},
                                                   {QStringLiteral("Address Bar/MRU List0"), QStringLiteral("z")},
                                                   {QStringLiteral("Address Bar/MRU ListCount"), 4}}));
}
