/*
 * Tests the matching of file names against wildcard patterns such as "*.jpg". A table of cases
 * puts each name through both entries of the matcher, the one for text and the one for bytes, and
 * expects the same answer from the two. Separate tests cover a pattern of many stars against a
 * long name and the taking of patterns out of a dialog's filter text.
 */
#include "controls/dialogs/CFileNamePatterns.h"

#include "platform/LocalFileName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PatternCase {
    const char* name;
    QStringList patterns;
    QByteArray fileName; // its bytes
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PatternCase; without it a failing case is printed as a dump of the object's bytes.
void PrintTo(const PatternCase& pattern, std::ostream* out)
{
    *out << pattern.name;
}

class CFileNamePatternsTest : public testing::TestWithParam<PatternCase>
{
};

} // namespace

// A name is matched by its bytes. Fault guarded: a name that is not UTF-8
// ("caf\xE9.jpg") was matched as text, failed every pattern and showed
// only under "All files".
TEST_P(CFileNamePatternsTest, MatchesTheNamesBytes)
{
    const PatternCase& pattern = GetParam();
    const CFileNamePatterns patterns(pattern.patterns);
    EXPECT_EQ(patterns.Matches(LocalFileName::Decode(pattern.fileName)), pattern.matches);
    EXPECT_EQ(patterns.MatchesBytes(pattern.fileName), pattern.matches);
}

// An empty list matches, and one fitting pattern of several is enough. A question mark takes one
// character, not one byte: "?.png" takes both C3 A9, while "caf?.jpg" takes a lone E9. In
// "xxaxxbxxbxc" the stars can take "xx", "xx" and "xxbx", leaving c to end the name.
INSTANTIATE_TEST_SUITE_P(Cases, CFileNamePatternsTest,
                         testing::Values(PatternCase{"NoneMatchesAll", {}, "x", true},
                                         PatternCase{"StarMatchesAll", {"*"}, "x", true},
                                         PatternCase{"StarDotStarMatchesAll", {"*.pdf", "*.*"}, "noext", true},
                                         PatternCase{"Extension", {"*.jpg"}, "a.jpg", true},
                                         PatternCase{"OtherExtension", {"*.jpg"}, "a.jpeg", false},
                                         PatternCase{"CaseIgnored", {"*.jpg"}, "A.JPG", true},
                                         PatternCase{"PatternCaseIgnored", {"*.PDF"}, "a.pdf", true},
                                         PatternCase{"Latin1Byte", {"*.jpg"}, "caf\xe9.jpg", true},
                                         PatternCase{"RawByteBeforeTheDot", {"*.JPG"}, "\xff\xfe.jpg", true},
                                         PatternCase{"Utf8Name", {"*.png"}, "\xc3\xa9t\xc3\xa9.png", true},
                                         PatternCase{"SecondPattern", {"*.jpg", "*.png"}, "b.png", true},
                                         PatternCase{"QuestionIsOneCharacter", {"?.png"}, "\xc3\xa9.png", true},
                                         PatternCase{"QuestionIsNotTwo", {"?.png"}, "ab.png", false},
                                         PatternCase{"QuestionTakesARawByte", {"caf?.jpg"}, "caf\xe9.jpg", true},
                                         PatternCase{"Set", {"[ab]*.pdf"}, "b1.pdf", true},
                                         PatternCase{"SetMisses", {"[ab]*.pdf"}, "c1.pdf", false},
                                         PatternCase{"Range", {"scan_[0-9][0-9].tif"}, "scan_07.tif", true},
                                         PatternCase{"NegatedSet", {"[!a]*"}, "a.txt", false},
                                         PatternCase{"UnclosedBracketIsAByte", {"[a"}, "[a", true},
                                         PatternCase{"StarsBacktrack", {"*a*b*c"}, "xxaxxbxxbxc", true},
                                         PatternCase{"StarsBacktrackAndFail", {"*a*b*c"}, "xxaxxbxxbx", false},
                                         PatternCase{"WholeNameOnly", {"*.pdf"}, "a.pdf.txt", false}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

// A hostile pattern against a long name ends at once (no recursion, no
// blow-up).
TEST(CFileNamePatternsLongTest, ManyStarsOverALongNameEnd)
{
    // The 4,000 a's hold no b, so every way of sharing them among the 200 stars fails, and trying
    // them all would not finish. One b at the end makes the same pattern match.
    const CFileNamePatterns patterns({QString(200, u'*') + QStringLiteral("b")});
    EXPECT_FALSE(patterns.MatchesBytes(QByteArray(4000, 'a')));
    EXPECT_TRUE(patterns.MatchesBytes(QByteArray(4000, 'a') + 'b'));
}

TEST(CFileNamePatternsFilterTest, TakesThePatternsOfAFilter)
{
    EXPECT_EQ(CFileNamePatterns::PatternsOf(QStringLiteral("PDF files (*.pdf *.PDF)")),
              (QStringList{QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}));
    // Without parentheses the whole text is taken as the pattern.
    EXPECT_EQ(CFileNamePatterns::PatternsOf(QStringLiteral("*.vmp")), QStringList{QStringLiteral("*.vmp")});
}
