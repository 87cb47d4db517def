/*
 * Checks both directions between a file name field and the files it names. Paths turns typed text
 * into absolute paths, given a current folder and a home folder, and Quoted turns chosen names
 * into field text. The last test feeds Quoted's result to Paths, so the two must agree on quotes
 * and spaces.
 */
#include "controls/dialogs/CFileDialogTypedText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TypedCase {
    const char* name;
    const char* text;
    QStringList paths; // in the folder /work, home /home/ann
};

// GoogleTest finds this through the argument's namespace, so it must stay beside TypedCase for a
// failure to print the case name.
void PrintTo(const TypedCase& typed, std::ostream* out)
{
    *out << typed.name;
}

class CFileDialogTypedTextTest : public testing::TestWithParam<TypedCase>
{
};

} // namespace

// What a typed text names. Fault guarded: the text was trimmed, so
// " notes.pdf" could not be chosen and "report.pdf " saved another file.
TEST_P(CFileDialogTypedTextTest, NamesThePathsAUserMeans)
{
    const TypedCase& typed = GetParam();
    EXPECT_EQ(CFileDialogTypedText::Paths(QString::fromUtf8(typed.text), QStringLiteral("/work"),
                                          QStringLiteral("/home/ann")),
              typed.paths);
}

// Quotes separate names only when the text starts with one, so the quotes in say "hi".txt stay in
// the name. A tilde means home only alone or before a slash; "~user" is a plain name in /work.
// Empty text gives no path, yet two spaces give one.
INSTANTIATE_TEST_SUITE_P(
    Texts, CFileDialogTypedTextTest,
    testing::Values(TypedCase{"Empty", "", {}}, TypedCase{"AName", "a.pdf", {"/work/a.pdf"}},
                    TypedCase{"LeadingSpaceKept", " notes.pdf", {"/work/ notes.pdf"}},
                    TypedCase{"TrailingSpaceKept", "report.pdf ", {"/work/report.pdf "}},
                    TypedCase{"OnlySpacesAreAName", "  ", {"/work/  "}},
                    TypedCase{"RelativeStepsCleaned", "sub/../b.pdf", {"/work/b.pdf"}},
                    TypedCase{"AbsoluteCleaned", "/srv//share/./c.pdf", {"/srv/share/c.pdf"}},
                    TypedCase{"Home", "~", {"/home/ann"}}, TypedCase{"InHome", "~/d.pdf", {"/home/ann/d.pdf"}},
                    TypedCase{"TildeNameIsAName", "~user", {"/work/~user"}},
                    TypedCase{"SeveralInQuotes",
                              "\"a.pdf\" \" b.pdf\" \"~/c.pdf\"",
                              {"/work/a.pdf", "/work/ b.pdf", "/home/ann/c.pdf"}},
                    TypedCase{"UnclosedQuoteEndsAtTheEnd", "\"a.pdf\" \"b c", {"/work/a.pdf", "/work/b c"}},
                    TypedCase{"AQuoteInsideANameIsKept", "say \"hi\".txt", {"/work/say \"hi\".txt"}}),
    [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// Names chosen in the list go into the field so that the field gives
// them back.
TEST(CFileDialogTypedTextQuotedTest, ChosenNamesStandInTheFieldAsTheyAreTakenBack)
{
    const QStringList names{QStringLiteral(" a.pdf"), QStringLiteral("b c.pdf")};
    const QString field = CFileDialogTypedText::Quoted(names);
    EXPECT_EQ(field, QStringLiteral("\" a.pdf\" \"b c.pdf\""));
    EXPECT_EQ(CFileDialogTypedText::Paths(field, QStringLiteral("/w"), QStringLiteral("/h")),
              (QStringList{QStringLiteral("/w/ a.pdf"), QStringLiteral("/w/b c.pdf")}));
    // A single name goes in without quotes, its outer spaces intact, since Paths does not trim
    // them.
    EXPECT_EQ(CFileDialogTypedText::Quoted({QStringLiteral(" one ")}), QStringLiteral(" one "));
}
