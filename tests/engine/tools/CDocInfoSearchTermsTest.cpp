/*
 * Checks how a search phrase is turned into terms and how those terms are tested against one text
 * field of a file record. Two tables drive the parameterized tests: one hands BuildSearchTerms a
 * phrase and expects a list, the other builds a CDocInfoSearchTerms from a phrase, a field number
 * and two switches and asks it about the fixed item from record(). The plain tests at the end fill
 * their own items to try the "*" and "-" marks, and check the test for PDF file names, which needs
 * no object.
 */
#include "engine/tools/CDocInfoSearchTerms.h"

#include "engine/sources/DragDropFileItem.h"

#include <gtest/gtest.h>

namespace {

struct TermsCase {
    const char* name;
    QString phrase;
    bool wholeWord;
    QStringList terms;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TermsCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const TermsCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildSearchTermsTest : public ::testing::TestWithParam<TermsCase>
{
};

TEST_P(BuildSearchTermsTest, GivesTheTermsInPhraseOrder)
{
    const TermsCase& c = GetParam();
    EXPECT_EQ(CDocInfoSearchTerms::BuildSearchTerms(c.phrase, c.wholeWord), c.terms);
}

// With wholeWord the phrase is only trimmed at its ends, so "  a  b " stays the one term "a  b"
// with both inner spaces; without it the run of spaces parts it into "a" and "b". The case names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Phrases, BuildSearchTermsTest,
    ::testing::Values(
        TermsCase{"RunsOfSpacesSeparate", "  a  b ", false, {"a", "b"}},
        TermsCase{"WholeWordKeepsTheTrimmedPhrase", "  a  b ", true, {"a  b"}},
        TermsCase{"TabStaysInsideATerm", "annual\treport", false, {"annual\treport"}},
        TermsCase{"TabsAndNewlinesAtTheEndsAreTrimmed", "\t report \n", false, {"report"}},
        TermsCase{"RepeatedWordGivesTwoTerms", "tax tax", false, {"tax", "tax"}},
        TermsCase{"BlankPhraseGivesNoTerm", " \t ", false, {}},
        TermsCase{"BlankPhraseGivesNoTermWithWholeWord", "   ", true, {}},
        TermsCase{"LongTermIsKeptWhole", QString(600, QLatin1Char('x')), false, {QString(600, QLatin1Char('x'))}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MatchCase {
    const char* name;
    QString phrase;
    // The rows use 0 for the author, 1 for the title, 2 for the subject and 3 for the keywords;
    // the row with 7 expects a number outside that range to search the keywords too.
    int field;
    bool matchCase;
    bool wholeWord;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

DragDropFileItem record()
{
    DragDropFileItem item;
    item.FileName = QStringLiteral("a.pdf");
    item.PageCountText = QStringLiteral("3");
    item.SecurityText = QStringLiteral("Unprotected");
    item.Author = QStringLiteral("Ann Smith");
    item.Title = QStringLiteral("ANNUAL REPORT 2026");
    // "Taxes" comes before "tax", so a whole-word search for "tax" must go on past a first hit
    // that is only part of a longer word. The bracket and the slash give "import" borders that are
    // not spaces.
    item.Subject = QStringLiteral("Taxes, tax (import/export)");
    // U+1D400 takes two UTF-16 units in a QString, so the unit just before "x" is a low surrogate,
    // which is no letter by itself. A whole-word search for "x" must read the pair as one
    // character to refuse the hit.
    item.Keywords = QStringLiteral("finance, Überblick; \U0001D400x");
    return item;
}

class MatchesSearchTermsTest : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchesSearchTermsTest, TestsTheChosenField)
{
    const MatchCase& c = GetParam();
    const CDocInfoSearchTerms terms(c.phrase, c.field, c.matchCase, c.wholeWord);
    EXPECT_EQ(terms.MatchesSearchTerms(record()), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MatchesSearchTermsTest,
    ::testing::Values(MatchCase{"SmallLettersFindCapitals", "report", 1, false, false, true},
                      MatchCase{"SubstringIsEnough", "port", 1, false, false, true},
                      MatchCase{"MatchCaseRefusesOtherCase", "report", 1, true, false, false},
                      MatchCase{"MatchCaseFindsSameCase", "REPORT", 1, true, false, true},
                      // Fault guarded: "Match whole word only" matched substrings, so
                      // "port" found "REPORT".
                      MatchCase{"WholeWordRefusesAPartOfAWord", "port", 1, false, true, false},
                      MatchCase{"WholeWordFindsTheWord", "report", 1, false, true, true},
                      MatchCase{"WholeWordPhraseWithItsSpace", "annual report", 1, false, true, true},
                      MatchCase{"WholeWordPhraseOutOfOrder", "report annual", 1, false, true, false},
                      MatchCase{"WholeWordLaterOccurrenceCounts", "tax", 2, false, true, true},
                      MatchCase{"WholeWordBetweenPunctuation", "import", 2, false, true, true},
                      MatchCase{"WholeWordDigitIsPartOfTheWord", "202", 1, false, true, false},
                      MatchCase{"WholeWordNonAsciiLetterIsPartOfTheWord", "berblick", 3, false, true, false},
                      MatchCase{"WholeWordLetterOutsideTheBasicPlaneIsPartOfTheWord", "x", 3, false, true, false},
                      MatchCase{"CaseIgnoredBeyondAscii", "überblick", 3, false, false, true},
                      MatchCase{"EitherWordOfTwoFinds", "nothing smith", 0, false, false, true},
                      MatchCase{"NeitherWordOfTwoFinds", "nothing else", 0, false, false, false},
                      MatchCase{"AuthorField", "ann", 0, false, false, true},
                      MatchCase{"OtherFieldIsNotSearched", "ann", 2, false, false, false},
                      MatchCase{"OutOfRangeFieldMeansKeywords", "finance", 7, false, false, true},
                      MatchCase{"BlankPhraseMatchesNothing", "  ", 1, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// "*" and "-" stand in the texts of a protected or unreadable file; they
// are no information of the file and match no term.
TEST(MatchesSearchTermsTest, ProtectedAndUnreadableFilesMatchNothing)
{
    for (const char* mark : {"*", "-"}) {
        DragDropFileItem item;
        // The title holds the mark too, so the term does occur in the searched field and only the
        // page count text can be the reason for refusing it.
        item.PageCountText = item.Title = QString::fromLatin1(mark);
        EXPECT_FALSE(CDocInfoSearchTerms(QString::fromLatin1(mark), 1, false, false).MatchesSearchTerms(item)) << mark;
        // Same title, now with a real page count: the mark counts as ordinary text and is found.
        item.PageCountText = QStringLiteral("1");
        EXPECT_TRUE(CDocInfoSearchTerms(QString::fromLatin1(mark), 1, false, false).MatchesSearchTerms(item)) << mark;
    }
    DragDropFileItem empty;
    EXPECT_FALSE(CDocInfoSearchTerms(QStringLiteral("a"), 1, false, false).MatchesSearchTerms(empty));
}

TEST(MatchesSearchTermsTest, PdfNamesByExtensionInAnyCase)
{
    EXPECT_TRUE(CDocInfoSearchTerms::IsPdfFileName(QStringLiteral("REPORT.PDF")));
    EXPECT_TRUE(CDocInfoSearchTerms::IsPdfFileName(QStringLiteral("a.Pdf")));
    EXPECT_FALSE(CDocInfoSearchTerms::IsPdfFileName(QStringLiteral("report.pdf.bak")));
    EXPECT_FALSE(CDocInfoSearchTerms::IsPdfFileName(QStringLiteral("report")));
    // A bare "pdf" is a name without a dot, so it has no extension to match.
    EXPECT_FALSE(CDocInfoSearchTerms::IsPdfFileName(QStringLiteral("pdf")));
}

} // namespace
