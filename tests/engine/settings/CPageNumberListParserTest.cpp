/*
 * Feeds page lists such as "1, 3, 6-20" to CPageNumberListParser and compares the records it
 * returns. Parsing works piece by piece between commas: an invalid piece is dropped without
 * spoiling its neighbours, and the valid ones keep their order. Records hold text, which ReadValue
 * later turns into numbers.
 */
#include "engine/settings/CPageNumberListParser.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Records = std::vector<PageRangeRecord>;

PageRangeRecord rec(const char* first, const char* last)
{
    return PageRangeRecord{QString::fromLatin1(first), QString::fromLatin1(last)};
}

struct ParseCase {
    const char* text;
    Records expected;
};

class ParseTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTable, GivesTheRecordsOfTheValidPieces)
{
    EXPECT_EQ(CPageNumberListParser::Parse(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// An open start becomes 1 and an open end 99999999, so "-18" gives 1 to 18. Reversed ranges such
// as 8-2 are kept as typed, not swapped.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ParseTable,
    ::testing::Values(
        ParseCase{"1, 3, 6-20, 8-2, -18, 6-",
                  {rec("1", "1"), rec("3", "3"), rec("6", "20"), rec("8", "2"), rec("1", "18"), rec("6", "99999999")}},
        ParseCase{" 7 ,  2 - 4 ", {rec("7", "7"), rec("2", "4")}}, // blanks around numbers and hyphen
        ParseCase{"1, 1, 3-2", {rec("1", "1"), rec("1", "1"), rec("3", "2")}}, // duplicates and order kept
        ParseCase{"3x", {rec("3x", "3x")}}, // kept as typed, reads 3
        ParseCase{"1 2", {}}, // blank between digits
        ParseCase{"0", {}}, ParseCase{"abc", {}}, ParseCase{"1-2-3", {}}, // two hyphens
        ParseCase{"-", {}}, // lone hyphen
        ParseCase{",,,", {}}, ParseCase{"", {}}, ParseCase{"0-5, 5-0, x-3", {}}, // a bound below 1 spoils the piece
        ParseCase{"2, garbage, 4-", {rec("2", "2"), rec("4", "99999999")}},
        ParseCase{"1234567890123", {rec("123456789", "123456789")}})); // cut to nine characters

TEST(CPageNumberListParserTest, LooksAtTheFirst511PiecesOnly)
{
    QStringList pieces;
    // Each piece is valid, so the number of records equals the number of pieces looked at, and the
    // last record shows that the tail was dropped.
    for (int i = 1; i <= 600; ++i)
        pieces << QString::number(i);
    const Records records = CPageNumberListParser::Parse(pieces.join(QLatin1Char(',')));
    ASSERT_EQ(records.size(), 511u);
    EXPECT_EQ(records.back(), rec("511", "511"));
}

TEST(CPageNumberListParserTest, RecordTextReadsItsLeadingDigits)
{
    EXPECT_EQ(PageRangeRecord::ReadValue(QStringLiteral("42abc")), 42);
    // Text without a leading digit reads as 0, which is below the first page.
    EXPECT_EQ(PageRangeRecord::ReadValue(QStringLiteral("x42")), 0);
    EXPECT_EQ(PageRangeRecord::ReadValue(QStringLiteral("999999999")), 999999999);
}

} // namespace
