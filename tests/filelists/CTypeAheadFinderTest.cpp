/*
 * Checks the CTypeAheadFinder searches, which take a row count and a callback for the name at a
 * row; count and nameAt supply both from one shared list.
 */
#include "filelists/CTypeAheadFinder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QStringList kNames{"..", "apple", "Banana", "avocado", "", "berry"};

int count()
{
    return static_cast<int>(kNames.size());
}

QString nameAt(int i)
{
    return kNames.at(i);
}

TEST(CTypeAheadFinder, TypeAheadStepsThroughMatchesAndWraps)
{
    struct Case {
        const char* key;
        int anchor;
        int found;
    };
    // The search starts after the anchor and ignores case: "b" from row 2 skips "Banana" itself
    // and finds "berry" at 5.
    const Case cases[] = {
        {"a", -1, 1}, {"a", 1, 3}, {"a", 3, 1}, // wraps to the top
        {"B", 0, 2},  {"b", 2, 5}, {"b", 5, 2}, {"z", 2, -1}, // nothing begins with it: nothing changes
        {"", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTypeAheadFinder::NextByPrefix(count(), nameAt, QString::fromUtf8(c.key), c.anchor), c.found)
            << c.key << " after " << c.anchor;
}

TEST(CTypeAheadFinder, FindsNeverWrap)
{
    EXPECT_EQ(CTypeAheadFinder::FindPrefix(count(), nameAt, "a", 4), -1);
    EXPECT_EQ(CTypeAheadFinder::FindExact(count(), nameAt, "Banana"), 2);
    EXPECT_EQ(CTypeAheadFinder::FindExact(count(), nameAt, "banana"), -1); // case counts
    EXPECT_EQ(CTypeAheadFinder::FindExact(count(), nameAt, "apple", 2), -1);
    // Empty text finds nothing, even though row 4 holds an empty name.
    EXPECT_EQ(CTypeAheadFinder::FindExact(count(), nameAt, ""), -1);
}

} // namespace
