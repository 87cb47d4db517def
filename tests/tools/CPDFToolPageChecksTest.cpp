/*
 * Starts jobs on the tool pages with one thing wrong each and checks that the page shows exactly
 * one warning, with the right text and caption, and that no job begins. Each table row changes a
 * valid setup just before the start; one shared test body runs the row, clears the testing
 * switches and compares the result. The rows cover the source count, the destination name and
 * location, a destination that is a source, free space, deleted sources, threads that cannot start
 * and an invalid page list. A last test covers a list that is not in use and the moment the
 * options are copied.
 */
#include "engine/sources/CJobSources.h"
#include "platform/CBoundedCall.h"
#include "ToolPageFixture.h"
#include "tools/CPDFToolOptionsDialog.h"
#include "tools/CPDFToolProgressDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

namespace {

using Page = CPDFToolsPropertySheet::Page;

// One failing start of a job: what the page holds, how it is started,
// and the one message it must show.
struct CheckCase {
    // Used as the test's name, so letters and digits only.
    const char* label;
    Page page;
    // Runs after the test has set a valid destination, so a row changes only what it wants to be
    // wrong.
    std::function<void(ToolPageFixture&, CPDFToolPage&)> arrange;
    // Handed to StartJob: 1 takes the whole list and 0 only the selected rows.
    int allSources;
    QString text; // "%1" stands for the source folder, "%2" for the output folder
    QString caption;
};

// WithParamInterface adds the row to a fixture that is already a gtest test class.
class ToolPageChecksTest : public ToolPageFixture, public ::testing::WithParamInterface<CheckCase>
{
};

// Fills the list with enough files for every page, the merger included, so that the count check
// passes and the row's own fault is met. Rows rely on the names a.pdf and b.pdf in the source
// folder.
void twoSources(ToolPageFixture& f, CPDFToolPage& page)
{
    f.addFiles(page, {f.makePdf(QStringLiteral("a.pdf"), 1), f.makePdf(QStringLiteral("b.pdf"), 2)});
}

// Switches the page to naming by prefix, where the name field is checked as the prefix. Setting
// the index by program does not emit activated, which Qt sends only for a user's choice, so it is
// emitted by hand.
void prefixMode(CPDFToolPage& page)
{
    auto* naming = page.findChild<QComboBox*>(QStringLiteral("naming"));
    naming->setCurrentIndex(1);
    emit naming->activated(1);
}

TEST_P(ToolPageChecksTest, ShowsItsMessageAndStartsNothing)
{
    const CheckCase& row = GetParam();
    CPDFToolPage& tool = page(row.page);
    // Comes before arrange, which may overwrite the name, the location or both.
    setDestination(tool, QStringLiteral("merged"), out);
    row.arrange(*this, tool);
    bool started = false;
    // The hook holds a reference to the local flag, so it must be removed before the test returns.
    CPDFToolProgressDialog::SetStartedHookForTesting([&](CPDFToolProgressDialog&) { started = true; });
    tool.StartJob(row.allSources);
    CPDFToolProgressDialog::SetStartedHookForTesting(nullptr);
    // The probe and the thread switch outlive the test object. They are put back before the first
    // ASSERT, which may leave the function early and would otherwise carry a row's setting into
    // the next test.
    CJobSources::SetVolumeProbeForTesting(nullptr);
    CBoundedCall::FailThreadStartsForTesting(false);

    EXPECT_FALSE(started);
    // Exactly one message: a page that went on to a second check after the first failure would
    // fail here.
    ASSERT_EQ(prompts->requests().size(), 1) << prompts->texts().join(QStringLiteral(" / ")).toStdString();
    const MessageRequest request = prompts->requests().first();
    // Replaces each mark by name instead of using arg(), which fills the lowest number present: in
    // a text holding only "%2", the first arg() would put the source folder where the output
    // folder belongs. The copy is needed because replace() changes the string in place.
    EXPECT_EQ(request.text.toStdString(),
              QString(row.text).replace(QStringLiteral("%1"), src).replace(QStringLiteral("%2"), out).toStdString());
    EXPECT_EQ(request.caption, row.caption);
    EXPECT_EQ(request.icon, MessageIcon::Warning);
    // Hidden files count too, so a temporary file left in the output folder also fails the row.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

const QString kNameInvalid =
    QStringLiteral("Current destination PDF file name is invalid,\nplease enter destination PDF file name again.");
const QString kLocationInvalid = QStringLiteral(
    "Current destination PDF file location is invalid,\nplease set location of destination PDF file again.");
// Compared character by character, including the space before the last line break.
const QString kSame = QStringLiteral(
    "Current destination PDF file name is same with one of source PDF files.\n"
    "For the sake of source PDF file security, please enter a different \ndestination PDF file name again.");
// No thread for the checks: the disk, never asked, is not called silent.
const QString kNoThread = QStringLiteral("No thread could be started to look at \"%2\", please try again.");

// Each row holds a single fault, apart from those that need a second one to prove which check
// comes first. The captions belong to the expectation: they differ from page to page, and for the
// merger also between checks.
INSTANTIATE_TEST_SUITE_P(InOrder, ToolPageChecksTest,
                         ::testing::Values(
                             CheckCase{"MergerNeedsTwo", Page::MergerPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           f.addFiles(p, {f.makePdf(QStringLiteral("a.pdf"), 1)});
                                       },
                                       1, QStringLiteral("Please select at least 2 source PDF files."),
                                       QStringLiteral("PDF File Merger")},
                             CheckCase{"MergerOneSelected", Page::MergerPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           // Two files are listed but one is selected, so the
                                           // merger must count the selection and not the list.
                                           twoSources(f, p);
                                           f.selectRows(p, {1});
                                       },
                                       0, QStringLiteral("Please select at least 2 source PDF files."),
                                       QStringLiteral("PDF File Merger")},
                             CheckCase{"SplitterNothingSelected", Page::SplitterPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           // An empty selection is refused even though the list
                                           // has files; it does not fall back to the whole list.
                                           twoSources(f, p);
                                           f.selectRows(p, {});
                                       },
                                       0, QStringLiteral("Please select source PDF file."),
                                       QStringLiteral("PDF File Splitter")},
                             CheckCase{"RemoverNothingSelected", Page::PageRemoverPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           f.selectRows(p, {});
                                       },
                                       0, QStringLiteral("Please select source PDF file."),
                                       QStringLiteral("PDF Page Remover")},
                             CheckCase{"MergerEmptyName", Page::MergerPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // A name of nothing but spaces counts as empty, so the
                                           // message asks for a name instead of calling it
                                           // invalid.
                                           f.edit(&p, "name")->setText(QStringLiteral("  "));
                                       },
                                       1, QStringLiteral("Please enter destination PDF file name."),
                                       QStringLiteral("PDF File Merger")},
                             CheckCase{"MergerNameWithBackslash", Page::MergerPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           f.edit(&p, "name")->setText(QStringLiteral("a\\b"));
                                       },
                                       1, kNameInvalid, QStringLiteral("PDF File Merger")},
                             CheckCase{"ExtractorPrefixWithColon", Page::PageExtractorPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // Prefix naming is chosen first, because the name field
                                           // is what this row wants checked as a prefix.
                                           prefixMode(p);
                                           f.edit(&p, "name")->setText(QStringLiteral("a:b"));
                                       },
                                       1, kNameInvalid, QStringLiteral("PDF Page Extractor")},
                             CheckCase{"SplitterEmptyPrefix", Page::SplitterPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           prefixMode(p);
                                           // Removes the "merged" that the test body filled in.
                                           f.edit(&p, "name")->clear();
                                       },
                                       1, QStringLiteral("Please enter destination PDF file name."),
                                       QStringLiteral("PDF File Splitter")},
                             CheckCase{"MissingLocation", Page::SplitterPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           f.edit(&p, "location")->setText(QStringLiteral(" "));
                                       },
                                       1, QStringLiteral("Please set location of destination PDF file."),
                                       QStringLiteral("PDF File Splitter")},
                             CheckCase{"LocationIsAFile", Page::PageRemoverPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // The path exists but is a file, so looking only for
                                           // existence would let it pass.
                                           f.edit(&p, "location")->setText(f.src + QStringLiteral("/a.pdf"));
                                       },
                                       1, kLocationInvalid, QStringLiteral("PDF Page Remover")},
                             CheckCase{"DestinationIsASourceByAnotherSpelling", Page::MergerPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // Joined with the name, this gives out/../src/./b.pdf,
                                           // which is the listed source src/b.pdf. The texts
                                           // differ, so only a comparison of the files themselves
                                           // finds the match.
                                           f.setDestination(p, QStringLiteral("b"),
                                                            f.out + QStringLiteral("/../src/."));
                                       },
                                       1, kSame, QStringLiteral("PDF File Merger")},
                             CheckCase{"TooLittleSpace", Page::PageExtractorPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // The free space is made equal to the size of both
                                           // sources. That is still refused, with a shortfall of 0
                                           // bytes: the volume must have more room than the
                                           // sources take.
                                           const quint64 total =
                                               quint64(QFileInfo(f.src + QStringLiteral("/a.pdf")).size()
                                                       + QFileInfo(f.src + QStringLiteral("/b.pdf")).size());
                                           // The total is captured by value, since the probe is
                                           // called after this function has returned.
                                           CJobSources::SetVolumeProbeForTesting([total](const QString&) {
                                               return CJobSources::VolumeSpace{QStringLiteral("/mnt/small"), total};
                                           });
                                       },
                                       1,
                                       QStringLiteral("Free space on disk /mnt/small is not enough, please free at "
                                                      "least 0 bytes on the disk."),
                                       QStringLiteral("PDF Page Extractor")},
                             CheckCase{
                                 "MergerSpaceCaption", Page::MergerPage,
                                 [](ToolPageFixture& f, CPDFToolPage& p) {
                                     twoSources(f, p);
                                     // With 500 bytes less than the total, the message must name
                                     // exactly 500. The subtraction is unsigned, so the two files
                                     // together must not be smaller than that.
                                     const quint64 total =
                                         quint64(QFileInfo(f.src + QStringLiteral("/a.pdf")).size()
                                                 + QFileInfo(f.src + QStringLiteral("/b.pdf")).size());
                                     // This check's caption is "PDF Merger", while the other
                                     // merger rows expect "PDF File Merger".
                                     CJobSources::SetVolumeProbeForTesting([total](const QString&) {
                                         return CJobSources::VolumeSpace{QStringLiteral("/"), total - 500};
                                     });
                                 },
                                 1,
                                 QStringLiteral(
                                     "Free space on disk / is not enough, please free at least 500 bytes on the disk."),
                                 QStringLiteral("PDF Merger")},
                             CheckCase{
                                 "DeletedSourceFirstInListOrder", Page::SplitterPage,
                                 [](ToolPageFixture& f, CPDFToolPage& p) {
                                     // The list order is a, z, m, which is not alphabetical. With
                                     // z and m both gone the message must name z, the first
                                     // missing one in the list, although m was deleted first and
                                     // sorts first.
                                     f.addFiles(p, {f.makePdf(QStringLiteral("a.pdf"), 1),
                                                    f.makePdf(QStringLiteral("z.pdf"), 1),
                                                    f.makePdf(QStringLiteral("m.pdf"), 1)});
                                     QFile::remove(f.src + QStringLiteral("/m.pdf"));
                                     QFile::remove(f.src + QStringLiteral("/z.pdf"));
                                 },
                                 1,
                                 QStringLiteral("Can't access source PDF file \n\"%1/z.pdf\",\nplease remove it from "
                                                "source file list."),
                                 QStringLiteral("PDF File Splitter")},
                             CheckCase{"NoThreadForTheChecks", Page::MergerPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // Switched on only after the files were added, so that
                                           // the failure meets the checks of the job's start. The
                                           // text names the output folder because the location is
                                           // the first thing that needs a thread.
                                           CBoundedCall::FailThreadStartsForTesting(true);
                                       },
                                       1, kNoThread, QStringLiteral("PDF File Merger")},
                             CheckCase{"NoThreadForTheChecksOfAnEmptyLocation", Page::SplitterPage,
                                       [](ToolPageFixture& f, CPDFToolPage& p) {
                                           twoSources(f, p);
                                           // Two faults at once: the empty location is told
                                           // without looking at any disk, so the lack of threads
                                           // must not show.
                                           f.edit(&p, "location")->setText(QStringLiteral(" "));
                                           CBoundedCall::FailThreadStartsForTesting(true);
                                       },
                                       1, QStringLiteral("Please set location of destination PDF file."),
                                       QStringLiteral("PDF File Splitter")},
                             CheckCase{
                                 "InvalidListInListMode", Page::PageRemoverPage,
                                 [](ToolPageFixture& f, CPDFToolPage& p) {
                                     twoSources(f, p);
                                     auto* options = p.GetOptionsDialog();
                                     // The list is entered through the dialog, as the job reads
                                     // only committed options. The dialog accepts the text without
                                     // a prompt; the page refuses it when the job starts, which
                                     // keeps the count at one message.
                                     options->ShowOptions();
                                     options->findChild<QRadioButton*>(QStringLiteral("rangeList"))->setChecked(true);
                                     f.edit(options, "pageList")->setText(QStringLiteral(" , 0-4, 2-5-7"));
                                     options->OnOk();
                                 },
                                 1,
                                 QStringLiteral("PDF page numbers you want to remove is invalid, please enter again."),
                                 QStringLiteral("PDF Page Remover")}),
                         [](const auto& info) { return std::string(info.param.label); });

// The page range stays in its default mode 1, so the text "abc" in the unused list field must
// neither hold back OK nor add a message of its own at the start.
TEST_F(ToolPageFixture, InvalidListOutsideListModeStopsNothingAndCopyIsTakenFirst)
{
    CPDFToolPage& extractor = page(Page::PageExtractorPage);
    auto* options = extractor.GetOptionsDialog();
    options->ShowOptions();
    edit(options, "pageList")->setText(QStringLiteral("abc"));
    edit(options, "fromPage")->setText(QStringLiteral("3"));
    options->OnOk();
    // No source: the job stops at the count, after the copy was taken.
    extractor.StartJob(1);
    ASSERT_EQ(prompts->texts(), QStringList{QStringLiteral("Please select source PDF file.")});
    // The copy carries the values committed just before, although the job went no further than the
    // source count. Taking the copy after that check would leave it without "abc" and 3.
    EXPECT_EQ(extractor.GetOptionsCopy().PageNumberList, QStringLiteral("abc"));
    EXPECT_EQ(extractor.GetOptionsCopy().FromPage, 3);
    EXPECT_EQ(extractor.GetOptionsCopy().PageRangeMode, 1);
}

} // namespace
