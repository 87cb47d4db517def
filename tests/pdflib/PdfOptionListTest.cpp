/*
 * Exercises the option strings that calls such as PDF_fit_image take, from the raw text to typed
 * values. fitList parses against a fixed set of names, after which the tests read values through
 * numbers, number, keyword, flag and text. Mistakes surface as PdfLibError, either while parsing,
 * which errorOf captures, or in a combined parse and read. GermanLocale switches the process-wide
 * locale for one scope to show that numbers keep their decimal point.
 */
#include "pdflib/PdfLib.h"
#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfOptionList_p.h"

#include <QLocale>

#include <clocale>
#include <gtest/gtest.h>

namespace {

using Kind = PdfOptionList::Kind;

// A Kind::Value name must be followed by a value, while a Kind::Flag name may stand alone or take
// true or false. Names outside this table are refused, so a test that needs another option must
// add it here.
PdfOptionList fitList(const char* text)
{
    return PdfOptionList(text, {{"boxsize", Kind::Value},
                                {"position", Kind::Value},
                                {"fitmethod", Kind::Value},
                                {"scale", Kind::Value},
                                {"dpi", Kind::Value},
                                {"adjustpage", Kind::Flag},
                                {"password", Kind::Value},
                                {"linearize", Kind::Flag}});
}

// Only the parse runs here; no value is read. When nothing is thrown the result is empty, so a
// caller searching it for a message fails as it should.
std::string errorOf(const char* text)
{
    try {
        fitList(text);
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrOptionList);
        return error.message();
    }
    return {};
}

// Runs a block under the German locale, C library and Qt both.
class GermanLocale
{
public:
    // The name is copied into a std::string at once, because the buffer setlocale returns may be
    // overwritten by the next call, which follows in the body.
    GermanLocale()
        : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

} // namespace

TEST(PdfOptionListTest, EngineFragmentsParse)
{
    const PdfOptionList list = fitList("boxsize {538.3 785.3} position {50 50}  fitmethod meet  adjustpage ");
    // The pair 2, 2 asks for exactly two numbers; a single one is refused, as
    // MistakesAreClearErrors shows.
    EXPECT_EQ(list.numbers("boxsize", 2, 2, 0, 1e6), (std::vector<double>{538.3, 785.3}));
    EXPECT_EQ(list.numbers("position", 1, 2, 0, 100), (std::vector<double>{50, 50}));
    EXPECT_EQ(list.keyword("fitmethod", {"meet", "clip"}, "nofit"), "meet");
    EXPECT_TRUE(list.flag("adjustpage", false));
    EXPECT_FALSE(list.has("scale"));

    const PdfOptionList autoSize = fitList(" adjustpage  scale 1.50 dpi 0 ");
    EXPECT_TRUE(autoSize.flag("adjustpage", false));
    EXPECT_EQ(autoSize.number("scale", 1, 0, 100), 1.5);
    // A zero that is written out counts as given, so the default of 72 must not replace it.
    EXPECT_EQ(autoSize.number("dpi", 72, 0, 10000), 0);
}

TEST(PdfOptionListTest, KeysAndKeywordsIgnoreCaseAndBothSeparatorsWork)
{
    const PdfOptionList list = fitList("FitMethod=MEET Linearize=TRUE\tscale=2");
    EXPECT_EQ(list.keyword("fitmethod", {"meet"}, ""), "meet");
    EXPECT_TRUE(list.flag("linearize", false));
    EXPECT_EQ(list.number("scale", 1, 0, 10), 2);
    EXPECT_FALSE(fitList(" linearize false ").flag("linearize", true));
    EXPECT_TRUE(fitList("").isEmpty());
    EXPECT_TRUE(PdfOptionList(nullptr, {}).isEmpty());
}

TEST(PdfOptionListTest, QuotedUserTextSurvivesWhole)
{
    // Without quoting, "} adjustpage {" would close the group and slip in a flag. Quoted it
    // becomes {\} adjustpage \}-style text with each brace escaped, and stays one value.
    for (const std::string text : {"a b", "x{y}z", "back\\slash", "} adjustpage {", "password=evil", "ü ß €", ""}) {
        const std::string list = "password=" + PdfLibQuote(text) + " fitmethod meet";
        const PdfOptionList parsed = fitList(list.c_str());
        // The fallback "?" tells a password given as empty from one that is absent.
        EXPECT_EQ(parsed.text("password", "?"), text) << list;
        EXPECT_FALSE(parsed.has("adjustpage")) << "quoted text never adds options";
        EXPECT_EQ(parsed.keyword("fitmethod", {"meet"}, ""), "meet");
    }
    EXPECT_EQ(fitList("password=plain").text("password", ""), "plain");
}

TEST(PdfOptionListTest, MistakesAreClearErrors)
{
    EXPECT_NE(errorOf("colour red").find("unknown option \"colour\""), std::string::npos);
    EXPECT_NE(errorOf("scale 1 scale 2").find("given twice"), std::string::npos);
    EXPECT_NE(errorOf("boxsize").find("needs a value"), std::string::npos);
    EXPECT_NE(errorOf("boxsize {1 2").find("closing brace"), std::string::npos);
    EXPECT_NE(errorOf("} fitmethod meet").find("unexpected"), std::string::npos);

    // The block both parses and reads, so an error from either step is caught. As in errorOf, an
    // empty result means nothing was thrown and makes the search fail.
    auto valueError = [](auto&& read) {
        try {
            read();
        } catch (const PdfLibError& error) {
            return error.message();
        }
        return std::string();
    };
    EXPECT_NE(valueError([] { fitList("scale 1,5").number("scale", 1, 0, 10); }).find("option \"scale\""),
              std::string::npos);
    EXPECT_NE(valueError([] { fitList("boxsize {1}").numbers("boxsize", 2, 2, 0, 10); }).find("boxsize"),
              std::string::npos);
    EXPECT_NE(valueError([] { fitList("fitmethod squeeze").keyword("fitmethod", {"meet"}, ""); }).find("squeeze"),
              std::string::npos);
    EXPECT_NE(valueError([] { fitList("adjustpage=maybe").flag("adjustpage", false); }).find("true or false"),
              std::string::npos);
}

TEST(PdfOptionListTest, NumbersIgnoreTheGermanLocale)
{
    GermanLocale german;
    ASSERT_TRUE(german.active()) << "scripts/setup generates de_DE.UTF-8";
    char buffer[32];
    // snprintf follows the C locale. If it printed 538.3 here, the checks below would pass without
    // testing anything.
    std::snprintf(buffer, sizeof buffer, "%.1f", 538.3);
    EXPECT_STREQ(buffer, "538,3") << "the locale is really German";

    const PdfOptionList list = fitList("boxsize {538.3 785.3} scale 1.50");
    EXPECT_EQ(list.numbers("boxsize", 2, 2, 0, 1e6), (std::vector<double>{538.3, 785.3}));
    EXPECT_EQ(list.number("scale", 1, 0, 10), 1.5);
    EXPECT_EQ(pdfNumber(538.3), "538.3");
    // A value that rounds to zero must lose its sign too, giving "0" and not "-0".
    EXPECT_EQ(pdfNumber(-0.000001), "0");
    EXPECT_EQ(pdfNumber(12), "12");
    double value = 0;
    EXPECT_FALSE(parsePdfNumber("538,3", value));
}
