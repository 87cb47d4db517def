/*
 * Walks one folder history through a fixed sequence of visits and steps, so each expectation there
 * rests on the calls before it. A separate table of paths checks the static EntryTowards, which
 * needs no history object.
 */
#include "controls/dialogs/CFileDialogHistory.h"

#include <gtest/gtest.h>

#include <ostream>

// Back and Forward as in every browser: a new folder drops what lay ahead.
TEST(CFileDialogHistoryTest, BackAndForwardWalkTheFoldersShownAndANewOneDropsWhatLayAhead)
{
    CFileDialogHistory history;
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    // The repeated "/a/b" adds no step, so the history holds /a, /a/b, /c with /c current.
    for (const char* folder : {"/a", "/a/b", "/a/b", "/c"})
        history.Visit(QString::fromLatin1(folder));
    EXPECT_EQ(history.Current(), QStringLiteral("/c"));
    EXPECT_EQ(history.Behind(), QStringLiteral("/a/b")) << "the same folder twice is one step";
    history.GoBack();
    history.GoBack();
    EXPECT_EQ(history.Current(), QStringLiteral("/a"));
    EXPECT_FALSE(history.CanGoBack());
    // Already at the oldest folder, this call must change nothing: /a stays current and /a/b stays
    // ahead.
    history.GoBack();
    EXPECT_EQ(history.Current(), QStringLiteral("/a"));
    EXPECT_EQ(history.Ahead(), QStringLiteral("/a/b"));
    history.GoForward();
    // The step forward reached /a/b with /c still ahead; this visit drops /c and leaves /a, /a/b,
    // /d.
    history.Visit(QStringLiteral("/d"));
    EXPECT_FALSE(history.CanGoForward()) << "what lay ahead stays after a new folder";
    history.GoBack();
    EXPECT_EQ(history.Current(), QStringLiteral("/a/b"));
    EXPECT_EQ(history.Ahead(), QStringLiteral("/d"));
}

namespace {

struct WayCase {
    const char* name;
    const char* from;
    const char* to;
    const char* entry;
};

void PrintTo(const WayCase& way, std::ostream* out)
{
    *out << way.name;
}

class CFileDialogHistoryWayTest : public testing::TestWithParam<WayCase>
{
};

} // namespace

// After Parent or Back, the entry that leads to the folder left is selected.
TEST_P(CFileDialogHistoryWayTest, NamesTheEntryThatLeadsBackDown)
{
    const WayCase& way = GetParam();
    EXPECT_EQ(CFileDialogHistory::EntryTowards(QString::fromUtf8(way.from), QString::fromUtf8(way.to)),
              QString::fromUtf8(way.entry));
}

// The entry is the child directly under the target, so "/a/b/c" to "/a" gives "b", not "c". It is
// empty when the target is not above the start. Whole path parts are compared: "/ab/c" does not
// lie under "/a".
INSTANTIATE_TEST_SUITE_P(Ways, CFileDialogHistoryWayTest,
                         testing::Values(WayCase{"Parent", "/a/b", "/a", "b"}, WayCase{"TwoUp", "/a/b/c", "/a", "b"},
                                         WayCase{"ToTheRoot", "/home", "/", "home"},
                                         WayCase{"Sideways", "/a/b", "/c", ""},
                                         WayCase{"ANameThatOnlyStartsAlike", "/ab/c", "/a", ""},
                                         WayCase{"Down", "/a", "/a/b", ""}, WayCase{"Same", "/a", "/a", ""},
                                         WayCase{"SpacesKept", "/a/ b /c", "/a", " b "}),
                         [](const testing::TestParamInfo<WayCase>& info) { return std::string(info.param.name); });
