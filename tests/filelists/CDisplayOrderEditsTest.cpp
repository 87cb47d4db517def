/*
 * Checks how selected rows are moved, removed, filtered and inverted, on plain vectors of strings.
 * Each move or remove case spells its rows as a short text, which order() turns into a vector; the
 * edit changes that vector and the selection in place, and joined() turns the result back into
 * text for the comparison. The pinned count says how many leading rows an edit must leave where
 * they are.
 */
#include "filelists/CDisplayOrderEdits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows are letters; ".." stands first where a case pins it.
std::vector<std::string> order(const std::string& letters)
{
    // '^' is written for "..", so "^abc" gives the four rows "..", "a", "b" and "c".
    std::vector<std::string> rows;
    for (char c : letters)
        rows.push_back(c == '^' ? std::string("..") : std::string(1, c));
    return rows;
}

std::string joined(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += row == ".." ? std::string("^") : row;
    return text;
}

enum class Edit { Up, Down, Remove };

// Selections are row indexes in ascending order, and the order counts because whole vectors are
// compared. pinned is 1 where the text starts with '^' and 0 elsewhere.
struct EditCase {
    const char* name;
    Edit edit;
    const char* before;
    std::vector<int> selected;
    int pinned;
    const char* after;
    std::vector<int> selectedAfter;
};

class DisplayOrderEdits : public testing::TestWithParam<EditCase>
{
};

TEST_P(DisplayOrderEdits, ChangesOrderAndSelection)
{
    const EditCase& c = GetParam();
    std::vector<std::string> rows = order(c.before);
    std::vector<int> selected = c.selected;
    switch (c.edit) {
    case Edit::Up: CDisplayOrderEdits::MoveUp(rows, selected, c.pinned); break;
    case Edit::Down: CDisplayOrderEdits::MoveDown(rows, selected, c.pinned); break;
    case Edit::Remove: CDisplayOrderEdits::Remove(rows, selected, c.pinned); break;
    }
    EXPECT_EQ(joined(rows), c.after);
    EXPECT_EQ(selected, c.selectedAfter);
}

// UpTwoRuns lifts b and c over a, then e over d, so abcdef becomes bcaedf. When the topmost
// selected row has no room above it, no row moves at all, not even those that could. After a
// removal the row now at the first removed index is selected, or the new last row if that index is
// gone: abcdef without rows 1, 3 and 5 is ace with row 1, abcd without 2 and 3 is ab with row 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayOrderEdits,
    testing::Values(EditCase{"UpOne", Edit::Up, "abcde", {2}, 0, "acbde", {1}},
                    EditCase{"UpTwoRuns", Edit::Up, "abcdef", {1, 2, 4}, 0, "bcaedf", {0, 1, 3}},
                    EditCase{"UpFirstAtTopMovesNothing", Edit::Up, "abcde", {0, 3}, 0, "abcde", {0, 3}},
                    EditCase{"UpBelowParentMovesNothing", Edit::Up, "^abc", {1, 3}, 1, "^abc", {1, 3}},
                    EditCase{"UpParentSelectedMovesNothing", Edit::Up, "^abc", {0, 2}, 1, "^abc", {0, 2}},
                    EditCase{"UpBelowParent", Edit::Up, "^abc", {2, 3}, 1, "^bca", {1, 2}},
                    EditCase{"DownOne", Edit::Down, "abcde", {1}, 0, "acbde", {2}},
                    EditCase{"DownTwoRuns", Edit::Down, "abcdef", {0, 1, 3}, 0, "cabedf", {1, 2, 4}},
                    EditCase{"DownLastAtBottomMovesNothing", Edit::Down, "abcde", {1, 4}, 0, "abcde", {1, 4}},
                    EditCase{"DownParentStays", Edit::Down, "^abc", {0, 1}, 1, "^bac", {0, 2}},
                    EditCase{"DownParentAloneMovesNothing", Edit::Down, "^abc", {0}, 1, "^abc", {0}},
                    EditCase{"RemoveMiddleRun", Edit::Remove, "abcdef", {2, 3}, 0, "abef", {2}},
                    EditCase{"RemoveLastRowFocusesNewLast", Edit::Remove, "abcd", {3}, 0, "abc", {2}},
                    EditCase{"RemoveSeparateRows", Edit::Remove, "abcdef", {1, 3, 5}, 0, "ace", {1}},
                    EditCase{"RemoveEverything", Edit::Remove, "abc", {0, 1, 2}, 0, "", {}},
                    EditCase{"RemoveKeepsParent", Edit::Remove, "^abc", {0, 2}, 1, "^ac", {2}},
                    EditCase{"RemoveParentAloneRemovesNothing", Edit::Remove, "^abc", {0}, 1, "^abc", {0}},
                    EditCase{"RemoveLastTwo", Edit::Remove, "abcd", {2, 3}, 0, "ab", {1}}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(DisplayOrderEditsRemoveIf, DropsRejectedRowsBelowPinned)
{
    // The predicate matches ".." too, yet that row stays because it is pinned; just the two X rows
    // go, which is the count returned.
    std::vector<std::string> rows = order("^aXbXc");
    EXPECT_EQ(CDisplayOrderEdits::RemoveIf(
                  rows, [](const std::string& row) { return row == "X" || row == ".."; }, 1),
              2);
    EXPECT_EQ(joined(rows), "^abc");
}

TEST(DisplayOrderEditsInverted, TogglesEveryRow)
{
    EXPECT_EQ(CDisplayOrderEdits::Inverted({1, 3}, 5), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(CDisplayOrderEdits::Inverted({}, 2), (std::vector<int>{0, 1}));
}

} // namespace
