/*
 * Checks how a chooser request is put into the portal's terms and how its response is read back,
 * all without a bus. Three functions make the requests of the program's choosers, and a table
 * compares the method and options that come out of them. A second table covers the change from
 * name filters to patterns, and a third the change from response codes and URIs to an answer with
 * paths. Single tests cover the D-Bus signatures, the parent window, the request path and the
 * version needed.
 */
#include "platform/PortalChooserFormat.h"

#include "platform/LocalFileName.h"

#include <QDBusArgument>
#include <QDBusMetaType>

#include <gtest/gtest.h>

using PortalChooserFormat::Filter;
using PortalChooserFormat::FilterRule;
using PortalChooserFormat::Request;

// A request as each chooser of the program asks it, and the options the
// portal gets for it.
struct OptionsCase {
    const char* name;
    Request request;
    const char* method;
    // Compared as a whole map, so an option too many fails the row just as a missing one does.
    QVariantMap expected; // every option but the filters, which are checked apart
};

// Sets no folder, name or accept label, and the expected options then lack those entries
// altogether instead of holding empty ones.
Request addFiles()
{
    Request request;
    request.multiple = true;
    request.parentWindow = QStringLiteral("x11:1c00007");
    request.title = QStringLiteral("Open");
    request.filters =
        PortalChooserFormat::FromNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")});
    return request;
}

// Asks for more than a folder chooser may pass on: the expected options have multiple as false,
// and the filters are left out.
Request chooseFolder()
{
    Request request;
    request.directory = true;
    request.multiple = true; // a folder chooser takes one folder, whatever is asked
    request.title = QStringLiteral("Select folder");
    request.acceptLabel = QStringLiteral("Choose");
    // The last byte is not UTF-8, so the folder reaches the portal only if its raw bytes are kept.
    request.currentFolder = LocalFileName::Decode("/media/stick/caf\xe9");
    request.filters = PortalChooserFormat::FromNameFilters({QStringLiteral("PDF files (*.pdf)")});
    return request;
}

// For a save, multiple and directory are both absent from the expected options, although multiple
// is set here.
Request saveProject()
{
    Request request;
    request.save = true;
    request.multiple = true; // a save names one file
    request.title = QStringLiteral("Save settings");
    request.currentFolder = QStringLiteral("/home/user/projects");
    request.currentName = QStringLiteral(" report.vmp");
    request.filters = PortalChooserFormat::FromNameFilters({QStringLiteral("Project Files (*.vmp)")});
    return request;
}

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const OptionsCase& row, std::ostream* out)
{
    *out << row.name;
}

class PortalOptionsTest : public testing::TestWithParam<OptionsCase>
{
};

TEST_P(PortalOptionsTest, EachChooserAsksWhatItNeeds)
{
    const OptionsCase& row = GetParam();
    EXPECT_EQ(PortalChooserFormat::Method(row.request), QString::fromLatin1(row.method));
    QVariantMap options = PortalChooserFormat::Options(row.request, QStringLiteral("velmora_7"));
    const bool filtered = options.contains(QStringLiteral("filters"));
    // Only the folder chooser goes without filters, as it has no files to sort out.
    EXPECT_EQ(filtered, !row.request.directory);
    if (filtered) {
        // take removes each checked entry, so that the rest can be compared with the row's plain
        // values. The filter shown first is the first in the list.
        EXPECT_EQ(options.take(QStringLiteral("filters")).value<QList<Filter>>(), row.request.filters);
        EXPECT_EQ(options.take(QStringLiteral("current_filter")).value<Filter>(), row.request.filters.constFirst());
    }
    EXPECT_EQ(options, row.expected);
    const QList<QVariant> arguments = PortalChooserFormat::Arguments(row.request, QStringLiteral("velmora_7"));
    // Stops the test here if the count is wrong, since at() below must not go past the end.
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments.at(0).toString(), row.request.parentWindow);
    EXPECT_EQ(arguments.at(1).toString(), row.request.title);
}

// The lengths are given because a QByteArray made from a bare literal would end at the zero.
// "/media/stick/caf" is 16 bytes, E9 makes 17 and the closing zero 18; "/home/user/projects" is 19
// and the zero makes 20.
INSTANTIATE_TEST_SUITE_P(Choosers, PortalOptionsTest,
                         testing::Values(OptionsCase{"AddFiles",
                                                     addFiles(),
                                                     "OpenFile",
                                                     {{"handle_token", QStringLiteral("velmora_7")},
                                                      {"modal", true},
                                                      {"multiple", true},
                                                      {"directory", false}}},
                                         // The folder's bytes as they are, with the closing zero.
                                         OptionsCase{"Folder",
                                                     chooseFolder(),
                                                     "OpenFile",
                                                     {{"handle_token", QStringLiteral("velmora_7")},
                                                      {"modal", true},
                                                      {"accept_label", QStringLiteral("Choose")},
                                                      {"multiple", false},
                                                      {"directory", true},
                                                      {"current_folder", QByteArray("/media/stick/caf\xe9\0", 18)}}},
                                         // The name as typed, its leading space too.
                                         OptionsCase{"Save",
                                                     saveProject(),
                                                     "SaveFile",
                                                     {{"handle_token", QStringLiteral("velmora_7")},
                                                      {"modal", true},
                                                      {"current_folder", QByteArray("/home/user/projects\0", 20)},
                                                      {"current_name", QStringLiteral(" report.vmp")}}}),
                         [](const testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

// What goes over the bus has the interface's types.
TEST(PortalChooserFormatTest, FiltersGoOverTheBusAsLabelsWithTheirRules)
{
    // The types have to be registered before a QDBusArgument can work out their signatures.
    PortalChooserFormat::RegisterTypes();
    const QList<Filter> filters = addFiles().filters;
    QDBusArgument list;
    list << filters;
    // An array of structures, each a string for the label and an array of rules; a rule is an
    // unsigned number and a string. A portal would refuse or misread other types.
    EXPECT_EQ(list.currentSignature(), QStringLiteral("a(sa(us))"));
    QDBusArgument one;
    one << filters.constFirst();
    EXPECT_EQ(one.currentSignature(), QStringLiteral("(sa(us))"));
}

// The strings are held as UTF-8, which matters for the row with an accent.
struct FilterCase {
    const char* nameFilter;
    const char* label;
    QStringList patterns;
};

void PrintTo(const FilterCase& row, std::ostream* out)
{
    *out << row.nameFilter;
}

class PortalFilterTest : public testing::TestWithParam<FilterCase>
{
};

// GTK's chooser matches patterns with regard to case; the program's types do not.
TEST_P(PortalFilterTest, PatternsMatchWithoutRegardToCase)
{
    const FilterCase& row = GetParam();
    const Filter filter = PortalChooserFormat::FromNameFilter(QString::fromUtf8(row.nameFilter));
    EXPECT_EQ(filter.label, QString::fromUtf8(row.label));
    QList<FilterRule> rules;
    // The 0 marks a rule as a file name pattern, as opposed to a MIME type. The rules must keep
    // the order in which the filter names them.
    for (const QString& pattern : row.patterns)
        rules.append({0, pattern});
    EXPECT_EQ(filter.rules, rules);
}

// Each letter becomes a pair, so pdf turns into [pP][dD][fF], while digits and signs stay: jp2
// gives [jJ][pP]2. A set already in brackets, such as [0-9], is copied as it is. Patterns may be
// parted by a space or a semicolon. *.* becomes *, since it would otherwise miss names without a
// dot. The label keeps the whole text, and a filter without parentheses is both label and pattern.
INSTANTIATE_TEST_SUITE_P(
    NameFilters, PortalFilterTest,
    testing::Values(
        FilterCase{"PDF files (*.pdf)", "PDF files (*.pdf)", {"*.[pP][dD][fF]"}},
        FilterCase{"Jpeg2000 files (*.jp2 *.jpf)", "Jpeg2000 files (*.jp2 *.jpf)", {"*.[jJ][pP]2", "*.[jJ][pP][fF]"}},
        FilterCase{"Images (*.jpg;*.TIF)", "Images (*.jpg;*.TIF)", {"*.[jJ][pP][gG]", "*.[tT][iI][fF]"}},
        FilterCase{"All files (*.*)", "All files (*.*)", {"*"}}, FilterCase{"All files (*)", "All files (*)", {"*"}},
        FilterCase{"Scans (scan-[0-9]*.png)", "Scans (scan-[0-9]*.png)", {"[sS][cC][aA][nN]-[0-9]*.[pP][nN][gG]"}},
        FilterCase{"Café (*.é)", "Café (*.é)", {"*.[éÉ]"}}, FilterCase{"*.vmp", "*.vmp", {"*.[vV][mM][pP]"}}));

TEST(PortalChooserFormatTest, AFilterWithoutPatternsIsLeftOut)
{
    // With no pattern there is nothing to match, so the whole filter is dropped, label included.
    EXPECT_TRUE(PortalChooserFormat::FromNameFilters({QStringLiteral("Nothing ()")}).isEmpty());
}

TEST(PortalChooserFormatTest, TheParentIsTheXWindowInHexAndNoneElsewhere)
{
    // The window number is written in hex without a 0x. Number 0 means no window and gives an
    // empty parent, and so does a platform other than xcb, whatever the number.
    EXPECT_EQ(PortalChooserFormat::ParentWindow(QStringLiteral("xcb"), 0x1c00007), QStringLiteral("x11:1c00007"));
    EXPECT_EQ(PortalChooserFormat::ParentWindow(QStringLiteral("xcb"), 0), QString());
    EXPECT_EQ(PortalChooserFormat::ParentWindow(QStringLiteral("wayland"), 42), QString());
    EXPECT_EQ(PortalChooserFormat::ParentWindow(QStringLiteral("offscreen"), 42), QString());
}

TEST(PortalChooserFormatTest, TheRequestObjectIsNamedAfterTheSenderAndToken)
{
    // The colon is dropped and the dot becomes an underscore, so :1.42 turns into 1_42: an object
    // path takes only letters, digits and underscores between its slashes.
    EXPECT_EQ(PortalChooserFormat::RequestPath(QStringLiteral(":1.42"), QStringLiteral("velmora_3")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/velmora_3"));
}

TEST(PortalChooserFormatTest, FoldersNeedTheThirdVersion)
{
    // Left at its defaults, a request is a plain choice of files, which the first version can
    // already serve.
    Request files;
    EXPECT_EQ(PortalChooserFormat::VersionNeeded(files), 1U);
    EXPECT_EQ(PortalChooserFormat::VersionNeeded(chooseFolder()), 3U);
}

// One response as it comes from the bus, and what it has to mean to the program.
struct AnswerCase {
    const char* name;
    uint response;
    QStringList uris;
    PortalChooserFormat::Answer::Kind kind;
    QList<QByteArray> paths; // the chosen paths' bytes
};

void PrintTo(const AnswerCase& row, std::ostream* out)
{
    *out << row.name;
}

class PortalAnswerTest : public testing::TestWithParam<AnswerCase>
{
};

TEST_P(PortalAnswerTest, TheResponseGivesThePathsBytesAsTheyAre)
{
    const AnswerCase& row = GetParam();
    QVariantMap results;
    // A row without URIs leaves the entry out altogether, so NoUris tries a missing entry, not an
    // empty list.
    if (!row.uris.isEmpty())
        results.insert(QStringLiteral("uris"), row.uris);
    const PortalChooserFormat::Answer answer = PortalChooserFormat::AnswerOf(row.response, results);
    EXPECT_EQ(answer.kind, row.kind);
    QList<QByteArray> paths;
    // Compared as bytes, so that caf%E9 has to end in the single byte E9 and not in a replacement
    // character.
    for (const QString& path : answer.paths)
        paths.append(LocalFileName::Encode(path));
    EXPECT_EQ(paths, row.paths);
}

using Kind = PortalChooserFormat::Answer::Kind;
// Response 0 counts as chosen only if a local path remains. In OtherPlacesLeftOut the sftp address
// and the name with a zero byte fall away and /x.pdf stays; in NothingLocal nothing stays, so it
// counts as cancelled. Response 1 is a cancel even when URIs come with it, and 2 is a failure,
// which is kept apart from a cancel.
INSTANTIATE_TEST_SUITE_P(Responses, PortalAnswerTest,
                         testing::Values(AnswerCase{"Chosen",
                                                    0,
                                                    {"file:///home/u/a%20b.pdf", "file:///home/u/caf%E9.jpg",
                                                     "file:///home/u/%C3%A9t%C3%A9.png"},
                                                    Kind::Chosen,
                                                    {"/home/u/a b.pdf", "/home/u/caf\xe9.jpg",
                                                     "/home/u/\xc3\xa9t\xc3\xa9.png"}},
                                         AnswerCase{"OtherPlacesLeftOut",
                                                    0,
                                                    {"sftp://host/x.pdf", "file:///x.pdf", "file:///bad%00name"},
                                                    Kind::Chosen,
                                                    {"/x.pdf"}},
                                         AnswerCase{"NothingLocal", 0, {"sftp://host/x.pdf"}, Kind::Cancelled, {}},
                                         AnswerCase{"NoUris", 0, {}, Kind::Cancelled, {}},
                                         AnswerCase{"Cancelled", 1, {"file:///x.pdf"}, Kind::Cancelled, {}},
                                         AnswerCase{"ChooserFailed", 2, {}, Kind::Failed, {}}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });
