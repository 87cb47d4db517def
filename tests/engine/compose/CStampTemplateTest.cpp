/*
 * Follows a header or footer text from what the user typed to what a page shows. Parsing replaces
 * each known marker with %s, doubles percent signs and records a token number per marker;
 * splitting cuts that template into one segment per token plus a tail; expanding fills the
 * segments with a page's values. The steps must run in this order because each reads the result of
 * the one before. The table-driven test pins the intermediate forms, and the others look at the
 * finished text, its length limits and the separate header and footer results.
 */
#include "engine/compose/CStampTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds what expansion needs. For count tokens there are count + 1 segments, the last being the
// tail, and the token list is closed by kEndMark.
struct Prepared {
    SegmentText templateText;
    CStampTemplate::Tokens tokens{};
    CStampTemplate::Segments segments;
    int count = 0;
};

Prepared prepare(const std::string& text)
{
    Prepared p;
    CStampTemplate::ParseHeaderTemplate(text, p.templateText, p.tokens);
    // Splitting reads both the template and the tokens, so parsing has to come first.
    p.count = CStampTemplate::SplitHeaderTemplate(p.templateText, p.tokens, p.segments);
    return p;
}

CStampTemplate::TokenValues page(int number, const QString& fileName = QStringLiteral("scan.jpg"))
{
    // The order matches the token numbers: 0 page number, 1 file name, 2 date, 3 time.
    return {number, fileName, QStringLiteral("12/24/2026"), QStringLiteral("09:05:07")};
}

// Runs all three steps on one text. The optional complete flag receives false when the result had
// to be cut to fit.
std::string expand(const std::string& text, const CStampTemplate::TokenValues& values, bool* complete = nullptr)
{
    const Prepared p = prepare(text);
    std::string out;
    const bool whole = CStampTemplate::ExpandHeaderTokens(p.segments, p.tokens, p.count, out, text, values);
    if (complete)
        *complete = whole;
    return out;
}

struct TemplateCase {
    const char* name;
    std::string text;
    std::string templateText;
    std::vector<int> tokens;
    std::vector<std::string> segments; // n token segments, then the tail
};

// Adds nothing to its base; it exists to tie the parameter type to the suite name.
class StampTemplateParseTest : public ::testing::TestWithParam<TemplateCase>
{
};

TEST_P(StampTemplateParseTest, TextBecomesTemplateTokensAndSegments)
{
    const TemplateCase& c = GetParam();
    const Prepared p = prepare(c.text);
    EXPECT_EQ(p.templateText.str(), c.templateText);
    // An ASSERT, because the loop and the end mark check below index by the expected token count
    // and mean nothing if the counts differ.
    ASSERT_EQ(p.count, static_cast<int>(c.tokens.size()));
    for (size_t k = 0; k < c.tokens.size(); ++k)
        EXPECT_EQ(p.tokens[k], c.tokens[k]) << k;
    // The mark sits right behind the last token, so a text without markers has it at index 0.
    EXPECT_EQ(p.tokens[c.tokens.size()], CStampTemplate::kEndMark);
    ASSERT_EQ(c.segments.size(), c.tokens.size() + 1);
    for (size_t k = 0; k < c.segments.size(); ++k)
        EXPECT_EQ(p.segments[k].str(), c.segments[k]) << k;
}

// The name field becomes part of the test name, so it must be unique and made of letters and
// digits. Two differences between the forms matter: a page number is %s in the template but %d in
// its segment, and percent signs stay doubled in token segments but are single again in the tail,
// as in "Done 100%".
INSTANTIATE_TEST_SUITE_P(
    Texts, StampTemplateParseTest,
    ::testing::Values(
        TemplateCase{
            "PageOfFile", "Page #[PageNumber] of #[FileName]", "Page %s of %s", {0, 1}, {"Page %d", " of %s", ""}},
        TemplateCase{
            "OtherNamesStayText", "#[pagenumber] #[Date]", "#[pagenumber] #[Date]", {}, {"#[pagenumber] #[Date]"}},
        TemplateCase{"DoubleHashStaysText", "##[PageNumber]", "##[PageNumber]", {}, {"##[PageNumber]"}},
        TemplateCase{"PercentBeforeToken", "100% #[BuildDate]", "100%% %s", {2}, {"100%% %s", ""}},
        TemplateCase{"PercentInTail", "Done 100%", "Done 100%%", {}, {"Done 100%"}},
        TemplateCase{"UnclosedMarkerEndsText", "Text #[Page", "Text #", {}, {"Text #"}},
        TemplateCase{"HashAtEnd", "No. #", "No. #", {}, {"No. #"}},
        TemplateCase{"TextAfterLastToken",
                     "#[BuildDate] at #[BuildTime] local",
                     "%s at %s local",
                     {2, 3},
                     {"%s", " at %s", " local"}},
        TemplateCase{"PercentInOtherMarker", "#[50%]", "#[50%%]", {}, {"#[50%]"}}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

TEST(StampTemplateTest, PageTextCarriesPageNumberAndFileName)
{
    EXPECT_EQ(expand("Page #[PageNumber] of #[FileName]", page(3)), "Page 3 of scan.jpg");
    EXPECT_EQ(expand("#[BuildDate] #[BuildTime]", page(1)), "12/24/2026 09:05:07");
}

TEST(StampTemplateTest, PercentSignsTypedByTheUserArePrintedUnchanged)
{
    EXPECT_EQ(expand("100% #[BuildDate]", page(1)), "100% 12/24/2026");
    EXPECT_EQ(expand("Done 100%", page(1)), "Done 100%");
    // The typed pair is doubled to four signs in the template and comes back as two. The last sign
    // follows the token and so travels through the tail.
    EXPECT_EQ(expand("50%% off #[PageNumber]%", page(7)), "50%% off 7%");
}

// Guards the fault where the user's text was handed to a formatter: its
// conversions must come out as typed and values are never reinterpreted.
TEST(StampTemplateTest, UserTextIsNeverAFormatString)
{
    const std::string text = "%s%n%d%x%p %-99999s #[FileName] %s";
    // The text has conversions before and after the token, which covers both a token segment and
    // the tail, and the file name brings its own to cover the values.
    EXPECT_EQ(expand(text, page(2, QStringLiteral("a%s%n.jpg"))), "%s%n%d%x%p %-99999s a%s%n.jpg %s");
    EXPECT_EQ(expand("#[PageNumber]%n", page(4)), "4%n");
}

TEST(StampTemplateTest, FooterWithTwoTokensKeepsTextAfterTheSecond)
{
    EXPECT_EQ(expand("#[FileName], page #[PageNumber] - confidential", page(12)), "scan.jpg, page 12 - confidential");
}

TEST(StampTemplateTest, EmptyTextExpandsToNothing)
{
    // Starts as false so that the check proves the call reported success even with no tokens.
    bool complete = false;
    EXPECT_EQ(expand("", page(1), &complete), "");
    EXPECT_TRUE(complete);
}

TEST(StampTemplateTest, LongTextsAreCutWithoutSplittingACharacter)
{
    // The template stops at 511 bytes: "é" is two bytes and never halved.
    std::string text;
    for (int k = 0; k < 300; ++k)
        text += "\xC3\xA9";
    const Prepared p = prepare(text);
    // The 300 characters take 600 bytes. Byte 511 would be the first half of a character, so the
    // cut falls back to 510, which is 255 whole characters.
    EXPECT_EQ(p.templateText.size(), 510u);

    // A page's text longer than 512 bytes is cut to 511 and says so.
    bool complete = true;
    const QString longName = QString(200, QLatin1Char('n')) + QStringLiteral(".tif");
    // Each name has 204 bytes, so the full text would need 3 * 204 + 2 + 5 = 619. All of it is
    // ASCII, so the cut lands exactly on 511, inside the third name.
    const std::string out = expand("#[FileName] #[FileName] #[FileName] tail", page(1, longName), &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(out.size(), 511u);
    EXPECT_EQ(out.substr(0, 10), std::string(10, 'n'));
}

TEST(StampTemplateTest, HeaderAndFooterKeepTheirOwnCounts)
{
    auto record = std::make_unique<PDFBuildSettings>();
    PDFBuildSettings& s = *record;
    s.HeaderStamp.Text = "Page #[PageNumber]";
    s.FooterStamp.Text = "#[FileName] #[BuildDate] #[BuildTime]";
    // Both calls work on the same record, and the differing counts 1 and 3 would expose a result
    // shared between header and footer.
    CStampTemplate::PrepareHeaderText(s);
    CStampTemplate::PrepareFooterText(s);
    EXPECT_EQ(s.HeaderStamp.SegmentCount, 1);
    EXPECT_EQ(s.FooterStamp.SegmentCount, 3);
    EXPECT_EQ(s.HeaderStamp.Template.str(), "Page %s");
    // The text between two tokens belongs to the later one, so the third segment starts with the
    // space after the date.
    EXPECT_EQ(s.FooterStamp.Segments[2].str(), " %s");
}

} // namespace
