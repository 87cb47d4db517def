/*
 * Runs whole merge, split, extract and remove jobs on PDF files made in a temporary folder and
 * judges them by the files they leave and the closing message they give. A test makes its sources,
 * wraps them in a FakeToolPage, changes the options it is about and calls run, which sends page
 * and dialog through RunToolJob with scripted answers for passwords and existing destinations.
 * expectPages then compares the output with renderings of the source pages. The answers must be
 * scripted before run, while the dialog can also act during the job through its onPage callback,
 * which is how cancel and pause are tried.
 */
#include "engine/tools/CToolJobDriver.h"

#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "FormPdf.h"
#include "HostileFiles.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/LocalFileName.h"
#include "RawNames.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "ToolJobFakes.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

using Page = std::pair<QString, int>; // source path, 1-based page

// Holds the folders, scripted prompts and helpers that the job tests share. GoogleTest builds a
// new fixture for each test, so files, answers and cached renderings do not carry over from one
// test to the next.
class ToolJobTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Sources and outputs get separate folders, so a listing of "out" shows just what the job
        // wrote. Tests about clashes with a source point DestinationLocation back at src.
        src = dir.makeDir(QStringLiteral("src"));
        out = dir.makeDir(QStringLiteral("out"));
    }

    // Writes a PDF of equal pages into src and gives its path. Tests pass another size for some
    // sources, so that pages in the wrong order also fail the size check. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    QString makePdf(const QString& name, int pages, QSizeF size = QSizeF(200, 280))
    {
        const QString path = src + QLatin1Char('/') + name;
        EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(pages, size), name));
        return path;
    }
    // Makes a protected source in two steps: a plain file "plain-<name>" first, then its encrypted
    // copy under the asked name. Only the copy is handed to the job; the plain one stays in src as
    // the reference to compare with. The pages are 300 by 200, unlike the 200 by 280 of makePdf,
    // which tells them apart in a merge.
    QString makeLockedPdf(const QString& name, int pages, const QString& owner)
    {
        const QString plain = makePdf(QStringLiteral("plain-") + name, pages, QSizeF(300, 200));
        const QString path = src + QLatin1Char('/') + name;
        EXPECT_TRUE(ImageFixtures::encryptPdf(plain, path, QStringLiteral("user"), owner, 128, true,
                                              {QStringLiteral("--modify=none")}));
        // rendered and expectPages look the source up here, so they never have to open the
        // encrypted file with a password.
        plainOf[path] = plain;
        return path;
    }
    QString outPath(const QString& name) const { return out + QLatin1Char('/') + name; }

    // Builds a tool page with the given sources in their order and both destinations set: the
    // folder, in which split, extract and remove make up their own names, and the full path that a
    // merge writes to. Tests change the options on the returned copy before they call run.
    FakeToolPage page(PDFToolKind kind, const QStringList& sources)
    {
        FakeToolPage tool(kind);
        for (const QString& path : sources)
            tool.add(path);
        tool.options.DestinationLocation = out;
        tool.options.DestinationPDFFilePath = outPath(QStringLiteral("merged.pdf"));
        return tool;
    }

    // Runs one job to its end on the calling thread and gives its result. Tests call this form
    // when they need the dialog afterwards, or must set its callback before the job starts.
    ToolJobResult run(const FakeToolPage& tool, FakeToolDialog& dialog, bool allItems = true)
    {
        CCreatingDestinationPDFFileDlg job(nullptr, nullptr, false);
        // The job gets pointers to members of the fixture, which outlive it because the job is
        // local to this function. Both prompts must be set before RunToolJob starts asking
        // questions.
        job.SetOwnerPasswordPrompt(&passwords);
        job.SetDestinationExistsPrompt(&exists);
        // 1 takes every source on the page; 0 takes only those listed in the page's selected
        // indexes.
        job.SetSourceSelection(allItems ? 1 : 0);
        return RunToolJob(job, tool, dialog);
    }
    ToolJobResult run(const FakeToolPage& tool)
    {
        FakeToolDialog dialog(tool.kind);
        const ToolJobResult result = run(tool, dialog);
        messages = dialog.messages;
        return result;
    }

    // Gives the picture a source page should have, rendered once per test and kept under
    // "path#page". A path without an entry in plainOf stands for itself. Since the first rendering
    // is kept, a source changed later in the same test would still be compared by its old look.
    QImage rendered(const Page& page)
    {
        const QString key = page.first + QLatin1Char('#') + QString::number(page.second);
        if (!renders.contains(key))
            renders[key] = PdfCheck::renderPage(plainOf.value(page.first, page.first), page.second, 24);
        return renders[key];
    }

    // The output is sound and shows exactly these source pages, in order.
    void expectPages(const QString& output, const std::vector<Page>& pages)
    {
        // The ASSERTs in this function leave only expectPages when they fail; the calling test
        // goes on with its next line.
        QString report;
        ASSERT_TRUE(PdfCheck::qpdfCheck(output, &report)) << report.toStdString();
        // The count is settled before the loop, so that each page number rendered below exists in
        // the output, and a page too many is noticed as well.
        ASSERT_EQ(PdfCheck::pageCount(output), static_cast<int>(pages.size())) << output.toStdString();
        const QList<QSizeF> sizes = PdfCheck::pageSizes(output);
        for (size_t i = 0; i < pages.size(); ++i) {
            const QImage expected = rendered(pages[i]);
            ASSERT_FALSE(expected.isNull());
            // Rendered with the same last argument as in rendered(), as the two pictures can only
            // be compared channel by channel at one scale.
            const QImage shown = PdfCheck::renderPage(output, static_cast<int>(i) + 1, 24);
            // Anti-aliased edges differ a little; another page differs by far more.
            EXPECT_LE(PdfCheck::maxChannelDifference(shown, expected), 48)
                << output.toStdString() << " page " << i + 1 << " should show page " << pages[i].second << " of "
                << pages[i].first.toStdString();
            const QString plain = plainOf.value(pages[i].first, pages[i].first);
            // A picture at so small a scale could hide a slightly wrong page size, so the sizes
            // are compared exactly. The list counts from 0 and Page from 1, hence the minus one.
            EXPECT_EQ(sizes.value(static_cast<int>(i)), PdfCheck::pageSizes(plain).value(pages[i].second - 1));
        }
    }

    // Lists the pages from one number to the other, both included, in either direction: 9 to 6
    // gives 9, 8, 7, 6, and equal ends give one page. The direction is worked out again at each
    // step from the two ends, which do not change.
    std::vector<Page> range(const QString& source, int from, int to)
    {
        std::vector<Page> pages;
        for (int p = from; from <= to ? p <= to : p >= to; p += from <= to ? 1 : -1)
            pages.emplace_back(source, p);
        return pages;
    }

    // Declared first, so it is built before the other members and destroyed after them; the
    // variable is set before a test makes its first file.
    ScopedEnv deterministic{"VELMORA_PDF_DETERMINISTIC", "1"};
    TempDir dir;
    // Must stay below dir: it is built from dir's path, and as members are destroyed in reverse
    // order, it goes while dir still exists.
    RawNames::Sweeper sweeper{dir.path()};
    QString src;
    QString out;
    ScriptedPasswordPrompt passwords;
    ScriptedExistsPrompt exists;
    QMap<QString, QString> plainOf; // protected source -> the file it was made from
    QMap<QString, QImage> renders;
    QStringList messages;
};

const QString kMergeOk = QStringLiteral("PDF File Merger|Merging source PDF files successful!");

// ---------------------------------------------------------------------------
// Merge

TEST_F(ToolJobTest, MergeOfThreeFilesOneEncryptedHoldsEveryPageInOrder)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 2);
    const QString b = makeLockedPdf(QStringLiteral("b.pdf"), 3, QStringLiteral("b owner"));
    // Three different page sizes, 200 by 280, 300 by 200 and 250 by 250, make sure that the size
    // check alone would show two sources swapped.
    const QString c = makePdf(QStringLiteral("c.pdf"), 1, QSizeF(250, 250));
    passwords.answer(QStringLiteral("b owner"));
    FakeToolDialog dialog(PDFToolKind::Merge);
    const ToolJobResult result = run(page(PDFToolKind::Merge, {a, b, c}), dialog);

    // The expected order is the order of the sources: 2 pages of a, 3 of b and 1 of c, six in all.
    std::vector<Page> expected = range(a, 1, 2);
    for (const Page& p : range(b, 1, 3))
        expected.push_back(p);
    expected.emplace_back(c, 1);
    expectPages(outPath(QStringLiteral("merged.pdf")), expected);
    // Read once: the password is asked for once.
    EXPECT_EQ(passwords.askedFiles, QStringList{b});
    EXPECT_EQ(result.ConvertedCount, 3);
    EXPECT_EQ(result.ClosingMessage().text, QStringLiteral("Merging source PDF files successful!"));
    EXPECT_TRUE(dialog.messages.isEmpty()) << dialog.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog.fileRange, 3);
    // The last file line counts sources, not pages: three of three, although six pages were
    // written.
    EXPECT_EQ(dialog.fileLines.last(), QStringLiteral("3 3/3 100%"));
}

// Fault guarded: a destination whose name is not UTF-8 was written as
// "dst\xEF\xBF\xBD.pdf" with "successful!", and such sources could not
// be opened.
TEST_F(ToolJobTest, MergeReadsAndWritesNamesThatAreNotUtf8)
{
    // The byte 0xFF never occurs in UTF-8. The folder is made with mkdir on the encoded bytes, so
    // its name on disk holds exactly that byte.
    const QString folder = RawNames::join(src, "in\xff");
    ASSERT_EQ(::mkdir(LocalFileName::Encode(folder).constData(), 0700), 0);
    const QString a = RawNames::join(folder, "a\xff.pdf");
    // The two names differ only in one invalid byte. Were both bytes turned into the same
    // replacement character, the sources would share one name and one of them could not be
    // reached.
    const QString b = RawNames::join(folder, "a\xfe.pdf");
    ASSERT_TRUE(RawNames::moveTo(makePdf(QStringLiteral("a.pdf"), 2), a));
    ASSERT_TRUE(RawNames::moveTo(makePdf(QStringLiteral("b.pdf"), 1, QSizeF(250, 250)), b));
    // The comparison side reads the sources through plain ASCII names. So the raw names are put to
    // the test only in the job itself, and a reader that cannot open them does not spoil the
    // check.
    plainOf[a] = RawNames::asciiAlias(a, src, QStringLiteral("a-alias.pdf"));
    plainOf[b] = RawNames::asciiAlias(b, src, QStringLiteral("b-alias.pdf"));
    FakeToolPage tool = page(PDFToolKind::Merge, {a, b});
    const QString merged = RawNames::join(out, "dst\xfe.pdf");
    tool.options.DestinationPDFFilePath = merged;
    const ToolJobResult result = run(tool);

    EXPECT_EQ(result.ClosingMessage().text, QStringLiteral("Merging source PDF files successful!"));
    // The whole listing is compared, so a file written under a changed name fails the test whether
    // it replaces the right one or lies beside it.
    EXPECT_EQ(RawNames::entries(out), QStringList{LocalFileName::Decode("dst\xfe.pdf")});
    // The alias goes into the top folder and is made after the listing, as one more name in "out"
    // would upset that check.
    const QString alias = RawNames::asciiAlias(merged, dir.path(), QStringLiteral("merged-alias.pdf"));
    ASSERT_FALSE(alias.isEmpty());
    expectPages(alias, {{a, 1}, {a, 2}, {b, 1}});
}

// Guards against cutting paths to a byte budget: a source and a destination
// deeper than 2,047 bytes are read and written where they are, not at a
// shorter path that names another file.
TEST_F(ToolJobTest, PathsLongerThanTheTextBudgetAreUsedWhole)
{
    QString deep = dir.path();
    // Eleven levels of a slash and 200 letters give 2,211 bytes on top of the temporary folder.
    // Each single name stays below the usual limit of 255 bytes, so it is the length of the whole
    // path that is tried.
    for (int level = 0; level < 11; ++level)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('a' + level));
    ASSERT_GT(deep.toUtf8().size(), 2100);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString source = deep + QStringLiteral("/source.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(source, QList<QSizeF>(2, QSizeF(200, 280)), QStringLiteral("deep")));
    FakeToolPage tool = page(PDFToolKind::Merge, {source});
    tool.options.DestinationLocation = deep;
    tool.options.DestinationPDFFilePath = deep + QStringLiteral("/merged.pdf");
    EXPECT_EQ(run(tool).ConvertedCount, 1);
    expectPages(deep + QStringLiteral("/merged.pdf"), range(source, 1, 2));
}

TEST_F(ToolJobTest, MergeWithOnePasswordForAllNeverAsks)
{
    const QString a = makeLockedPdf(QStringLiteral("a.pdf"), 1, QStringLiteral("pw"));
    const QString b = makeLockedPdf(QStringLiteral("b.pdf"), 1, QStringLiteral("pw"));
    FakeToolPage tool = page(PDFToolKind::Merge, {a, b});
    // Mode 1 offers the password given in the options to each protected source. No answer is
    // scripted, and the empty list of asked files shows that none was needed.
    tool.options.OwnerPasswordMode = 1;
    tool.options.OwnerPassword = QStringLiteral("pw");
    EXPECT_EQ(run(tool).ConvertedCount, 2);
    expectPages(outPath(QStringLiteral("merged.pdf")), {{a, 1}, {b, 1}});
    EXPECT_TRUE(passwords.askedFiles.isEmpty());
}

TEST_F(ToolJobTest, MergeWhosePasswordQuestionIsCancelledHoldsTheOtherFiles)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 1);
    const QString b = makeLockedPdf(QStringLiteral("b.pdf"), 2, QStringLiteral("pw"));
    const QString c = makePdf(QStringLiteral("c.pdf"), 1);
    // Cancelling the password question drops that one source and not the job: b's two pages are
    // missing, a and c are merged, and the count is 2 of 3.
    passwords.cancel();
    const ToolJobResult result = run(page(PDFToolKind::Merge, {a, b, c}));
    EXPECT_EQ(result.ConvertedCount, 2);
    expectPages(outPath(QStringLiteral("merged.pdf")), {{a, 1}, {c, 1}});
}

TEST_F(ToolJobTest, MergeOfTheSelectedSourcesOnly)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 1);
    const QString b = makePdf(QStringLiteral("b.pdf"), 1);
    const QString c = makePdf(QStringLiteral("c.pdf"), 1);
    FakeToolPage tool = page(PDFToolKind::Merge, {a, b, c});
    // The indexes count from 0 and their order is the order of the output: 2 then 0 puts c before
    // a, and b is left out.
    tool.selected = {2, 0};
    FakeToolDialog dialog(PDFToolKind::Merge);
    run(tool, dialog, false);
    expectPages(outPath(QStringLiteral("merged.pdf")), {{c, 1}, {a, 1}});
}

// ---------------------------------------------------------------------------
// Split

TEST_F(ToolJobTest, SplitIntoThreePartsGivesFourFourAndTwoPages)
{
    const QString a = makePdf(QStringLiteral("report.pdf"), 10);
    FakeToolPage tool = page(PDFToolKind::Split, {a});
    tool.options.SplitByPartCount = true;
    // The size of a part is rounded up: 10 pages in 3 parts make 4 each, and the last part takes
    // the 2 that remain.
    tool.options.SplitPartCount = 3;
    const ToolJobResult result = run(tool);
    EXPECT_EQ(
        dir.fileNames(QStringLiteral("out")),
        (QStringList{QStringLiteral("report_1.pdf"), QStringLiteral("report_2.pdf"), QStringLiteral("report_3.pdf")}));
    expectPages(outPath(QStringLiteral("report_1.pdf")), range(a, 1, 4));
    expectPages(outPath(QStringLiteral("report_2.pdf")), range(a, 5, 8));
    expectPages(outPath(QStringLiteral("report_3.pdf")), range(a, 9, 10));
    EXPECT_EQ(result.ClosingMessage().text, QStringLiteral("Splitting source PDF files successful!"));
}

TEST_F(ToolJobTest, SplitADescendingRangeIntoPartsOfFourPages)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 10);
    FakeToolPage tool = page(PDFToolKind::Split, {a});
    tool.options.SplitRangeMode = 1;
    // From 9 down to 2 is eight pages, so parts of four give 9 to 6 and 5 to 2. The order inside
    // each part is descending too.
    tool.options.SplitFromPage = 9;
    tool.options.SplitToPage = 2;
    tool.options.SplitByPartCount = false;
    tool.options.SplitPagesPerPart = 4;
    // Naming mode 1 puts the prefix before the source name, so the first part is "Part_a_1.pdf"
    // and not "a_1.pdf".
    tool.options.DestinationNamingMode = 1;
    tool.options.DestinationNamePrefix = QStringLiteral("Part");
    run(tool);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")),
              (QStringList{QStringLiteral("Part_a_1.pdf"), QStringLiteral("Part_a_2.pdf")}));
    expectPages(outPath(QStringLiteral("Part_a_1.pdf")), range(a, 9, 6));
    expectPages(outPath(QStringLiteral("Part_a_2.pdf")), range(a, 5, 2));
}

// Fault guarded: the splitter began and deleted a throw-away document at
// the page's destination path, which may be a user's file or a source.
TEST_F(ToolJobTest, SplittingTwoFilesNeverTouchesTheSplitterDestinationPath)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 2);
    const QString b = makePdf(QStringLiteral("b.pdf"), 3);
    FakeToolPage tool = page(PDFToolKind::Split, {a, b});
    tool.options.DestinationPDFFilePath = a; // as a page with Overwrite might hand over
    tool.options.SplitByPartCount = false;
    // Parts of two pages turn the 2 pages of a into one file and the 3 pages of b into two, the
    // last with a single page.
    tool.options.SplitPagesPerPart = 2;
    const QByteArray before = readFileBytes(a);
    const ToolJobResult result = run(tool);
    EXPECT_EQ(readFileBytes(a), before);
    // No question at all was asked, although the destination path names an existing file; the
    // splitter writes only its numbered parts.
    EXPECT_TRUE(exists.asked.empty());
    EXPECT_EQ(result.ConvertedCount, 2);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")),
              (QStringList{QStringLiteral("a_1.pdf"), QStringLiteral("b_1.pdf"), QStringLiteral("b_2.pdf")}));
    expectPages(outPath(QStringLiteral("b_2.pdf")), {{b, 3}});
}

TEST_F(ToolJobTest, SplitOfAProtectedFileAsksOnceAndUsesThePasswordForEveryPart)
{
    const QString a = makeLockedPdf(QStringLiteral("a.pdf"), 3, QStringLiteral("pw"));
    FakeToolPage tool = page(PDFToolKind::Split, {a});
    // Three parts of a three-page file hold one page each. Page 3 in the last part shows that the
    // password still opened the source there, after being asked for once.
    tool.options.SplitPartCount = 3;
    passwords.answer(QStringLiteral("pw"));
    EXPECT_EQ(run(tool).ConvertedCount, 1);
    EXPECT_EQ(passwords.askedFiles, QStringList{a});
    expectPages(outPath(QStringLiteral("a_3.pdf")), {{a, 3}});
}

// ---------------------------------------------------------------------------
// Extract and remove

TEST_F(ToolJobTest, ExtractOneFilePerPageNumbersEachListedPage)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 5);
    FakeToolPage tool = page(PDFToolKind::Extract, {a});
    tool.options.ExtractMode = 0;
    tool.options.PageRangeMode = 2;
    // The list is taken literally: it becomes 2, 2, 5, 4, with the repeat kept and the range
    // running downwards. The number in the file name is the place in this list and not the source
    // page, so a_3.pdf shows page 5.
    tool.options.PageNumberList = QStringLiteral("2, 2, 5-4");
    const ToolJobResult result = run(tool);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")),
              (QStringList{QStringLiteral("a_1.pdf"), QStringLiteral("a_2.pdf"), QStringLiteral("a_3.pdf"),
                           QStringLiteral("a_4.pdf")}));
    expectPages(outPath(QStringLiteral("a_1.pdf")), {{a, 2}});
    expectPages(outPath(QStringLiteral("a_2.pdf")), {{a, 2}});
    expectPages(outPath(QStringLiteral("a_3.pdf")), {{a, 5}});
    expectPages(outPath(QStringLiteral("a_4.pdf")), {{a, 4}});
    EXPECT_EQ(result.ClosingMessage().text, QStringLiteral("Extracting source PDF pages successful!"));
}

TEST_F(ToolJobTest, ExtractAllSelectedPagesIntoOneFile)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 5);
    FakeToolPage tool = page(PDFToolKind::Extract, {a});
    // Mode 1 collects the chosen pages in one file with the ending "_ExtractedOk"; mode 0 writes a
    // file for each page. Range mode 1 reads PagePreset, and preset 3 picks 1, 3 and 5 out of five
    // pages.
    tool.options.ExtractMode = 1;
    tool.options.PageRangeMode = 1;
    tool.options.PagePreset = 3; // odd pages
    run(tool);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("a_ExtractedOk.pdf")});
    expectPages(outPath(QStringLiteral("a_ExtractedOk.pdf")), {{a, 1}, {a, 3}, {a, 5}});
}

// A skipped page keeps its own name: later pages are not skipped with it.
TEST_F(ToolJobTest, ExtractSkipsAnExistingPageFileAndWritesTheOthers)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 3);
    const QString taken = dir.writeFile(QStringLiteral("out/a_2.pdf"), "keep me");
    FakeToolPage tool = page(PDFToolKind::Extract, {a});
    tool.options.ExtractMode = 0;
    tool.options.PageRangeMode = 1;
    // For extraction preset 0 means all pages. The same number means the first page when pages are
    // removed, so a preset cannot be carried over from one tool to the other.
    tool.options.PagePreset = 0;
    // One answer is enough, as only page 2 meets an existing file; the count of questions below
    // confirms it.
    exists.script.push_back(ScriptedExistsPrompt::Answer{ExistsSkip, QString()});
    run(tool);
    EXPECT_EQ(readFileBytes(taken), QByteArray("keep me"));
    expectPages(outPath(QStringLiteral("a_1.pdf")), {{a, 1}});
    expectPages(outPath(QStringLiteral("a_3.pdf")), {{a, 3}});
    EXPECT_EQ(exists.asked.size(), 1u);
}

TEST_F(ToolJobTest, RemovePagesKeepsTheOthers)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 5);
    const QString b = makePdf(QStringLiteral("b.pdf"), 4);
    FakeToolPage tool = page(PDFToolKind::Remove, {a, b});
    tool.options.PageRangeMode = 2;
    // One list serves both sources and is applied to each by its own page count: of five pages 3
    // and 5 stay, of four pages only 3.
    tool.options.PageNumberList = QStringLiteral("1-2, 4");
    const ToolJobResult result = run(tool);
    expectPages(outPath(QStringLiteral("a_RemovedOk.pdf")), {{a, 3}, {a, 5}});
    expectPages(outPath(QStringLiteral("b_RemovedOk.pdf")), {{b, 3}});
    EXPECT_EQ(result.ConvertedCount, 2);
    EXPECT_EQ(result.ClosingMessage().text, QStringLiteral("Removing PDF pages successful!"));
}

// Fault guarded: filled-in forms merged, split, extracted or with pages
// removed came out with what their fields showed gone (where not marked
// for printing) and with no fields left to fill in. Every page keeps its
// fields and looks as its source does with its annotations; the field of
// the second form, named as the first's, is renamed so that both values
// stay.
TEST_F(ToolJobTest, FilledFormsKeepTheirFieldsThroughEveryTool)
{
    const QString alice = src + QStringLiteral("/alice.pdf");
    const QString bob = src + QStringLiteral("/bob.pdf");
    ASSERT_TRUE(FormPdf::write(alice));
    // The second form has the same field names as the first but other values, which forces the
    // merge to rename them. If values were mixed up, "Bob" would show under the name of the first
    // form.
    ASSERT_TRUE(FormPdf::write(bob, {QStringLiteral("Bob"), QStringLiteral("One"), false}));
    const QString merged = outPath(QStringLiteral("merged.pdf"));
    run(page(PDFToolKind::Merge, {alice, bob}));
    expectPages(merged, {{alice, 1}, {bob, 1}});
    QMap<QString, QString> fields = PdfCheck::formFields(merged);
    // Six fields from each form: none was lost, and none was joined with its namesake.
    EXPECT_EQ(fields.size(), 12);
    EXPECT_EQ(fields.value(QStringLiteral("name")), QStringLiteral("u:Alice"));
    EXPECT_EQ(fields.value(QStringLiteral("name_2")), QStringLiteral("u:Bob"));
    EXPECT_EQ(fields.value(QStringLiteral("choice_2")), QStringLiteral("/B"));

    // The remaining tools take the merged file as their source, so each must cope with fields that
    // have been renamed already. Page 2 is Bob's, and its fields keep the "_2" even in a file
    // where nothing else has the plain name.
    FakeToolPage split = page(PDFToolKind::Split, {merged});
    split.options.SplitByPartCount = false;
    split.options.SplitPagesPerPart = 1;
    run(split);
    expectPages(outPath(QStringLiteral("merged_2.pdf")), {{bob, 1}});
    EXPECT_EQ(PdfCheck::formFields(outPath(QStringLiteral("merged_2.pdf"))).value(QStringLiteral("pick_2")),
              QStringLiteral("u:One"));

    FakeToolPage extract = page(PDFToolKind::Extract, {merged});
    extract.options.ExtractMode = 1;
    extract.options.PageRangeMode = 2;
    extract.options.PageNumberList = QStringLiteral("2");
    run(extract);
    expectPages(outPath(QStringLiteral("merged_ExtractedOk.pdf")), {{bob, 1}});
    // Six and not twelve: the fields of the page left behind must not come along.
    EXPECT_EQ(PdfCheck::formFields(outPath(QStringLiteral("merged_ExtractedOk.pdf"))).size(), 6);

    FakeToolPage remove = page(PDFToolKind::Remove, {merged});
    remove.options.PageRangeMode = 2;
    remove.options.PageNumberList = QStringLiteral("2");
    run(remove);
    expectPages(outPath(QStringLiteral("merged_RemovedOk.pdf")), {{alice, 1}});
    EXPECT_EQ(PdfCheck::formFields(outPath(QStringLiteral("merged_RemovedOk.pdf"))).value(QStringLiteral("name")),
              QStringLiteral("u:Alice"));
}

TEST_F(ToolJobTest, RemovingEveryPageWritesNothingAndSaysSo)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 3);
    FakeToolPage tool = page(PDFToolKind::Remove, {a});
    // Range mode 0 reads FromPage and ToPage. Pages 1 to 3 of a three-page file leave nothing to
    // write, so no file is made and the source does not count as converted.
    tool.options.PageRangeMode = 0;
    tool.options.FromPage = 1;
    tool.options.ToPage = 3;
    const ToolJobResult result = run(tool);
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
    EXPECT_EQ(result.ConvertedCount, 0);
    EXPECT_NE(result.ClosingMessage().text, QStringLiteral("Removing PDF pages successful!"));
}

// ---------------------------------------------------------------------------
// Existing destinations

// A destination that is a later source of the same job is never written
// over: the question comes with "Overwrite" disabled.
TEST_F(ToolJobTest, SplitNeverClobbersASourceItHasNotReadYet)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 4);
    const QString later = makePdf(QStringLiteral("a_1.pdf"), 2);
    FakeToolPage tool = page(PDFToolKind::Split, {a, later});
    // Writing into the source folder makes the clash: the first part of a.pdf would be named
    // a_1.pdf, which is the second source and still unread at that time.
    tool.options.DestinationLocation = src;
    tool.options.SplitByPartCount = false;
    tool.options.SplitPagesPerPart = 2;
    const QByteArray before = readFileBytes(later);
    exists.script.push_back(ScriptedExistsPrompt::Answer{ExistsAutoRename, QString()});
    run(tool);
    // Only that one name is taken. The second part, a_2.pdf, and the part of the later source,
    // a_1_1.pdf, are free, so no further question comes.
    ASSERT_EQ(exists.asked.size(), 1u);
    EXPECT_EQ(exists.asked[0].ExistingFileName, QStringLiteral("a_1.pdf"));
    EXPECT_TRUE(exists.asked[0].DisableOverwrite);
    EXPECT_EQ(readFileBytes(later), before);
    expectPages(src + QStringLiteral("/a_1 (1).pdf"), range(a, 1, 2));
    expectPages(src + QStringLiteral("/a_2.pdf"), range(a, 3, 4));
    expectPages(src + QStringLiteral("/a_1_1.pdf"), range(later, 1, 2));
}

TEST_F(ToolJobTest, OverwriteAnsweredOnceHoldsButNeverForASource)
{
    const QString x = makePdf(QStringLiteral("x.pdf"), 2);
    const QString y = makePdf(QStringLiteral("y.pdf"), 2);
    const QString yReduced = makePdf(QStringLiteral("y_RemovedOk.pdf"), 3);
    // An ordinary old file and no source of the job, so overwriting it may be offered. The file
    // y_RemovedOk.pdf just above clashes in the same way but is a source.
    dir.writeFile(QStringLiteral("src/x_RemovedOk.pdf"), "old");
    FakeToolPage tool = page(PDFToolKind::Remove, {x, y, yReduced});
    tool.options.DestinationLocation = src;
    tool.options.PageRangeMode = 1;
    tool.options.PagePreset = 0; // the first page
    // The answers are used in order: the first lets x_RemovedOk.pdf be replaced, the second is for
    // y. That a second question comes at all shows that the earlier overwrite does not reach a
    // source.
    exists.script.push_back(ScriptedExistsPrompt::Answer{ExistsOverwrite, QString()});
    exists.script.push_back(ScriptedExistsPrompt::Answer{ExistsAskNewName, QStringLiteral("fresh")});
    const QByteArray before = readFileBytes(yReduced);
    run(tool);
    ASSERT_EQ(exists.asked.size(), 2u);
    EXPECT_FALSE(exists.asked[0].DisableOverwrite);
    EXPECT_EQ(exists.asked[1].ExistingFileName, QStringLiteral("y_RemovedOk.pdf"));
    EXPECT_TRUE(exists.asked[1].DisableOverwrite);
    expectPages(src + QStringLiteral("/x_RemovedOk.pdf"), {{x, 2}});
    // The answer was just "fresh"; the extension is added to the new name.
    expectPages(src + QStringLiteral("/fresh.pdf"), {{y, 2}});
    EXPECT_EQ(readFileBytes(yReduced), before);
    expectPages(src + QStringLiteral("/y_RemovedOk_RemovedOk.pdf"), range(yReduced, 2, 3));
}

TEST_F(ToolJobTest, MergeOntoAnExistingFileWhoseQuestionIsCancelledWritesNothing)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 1);
    const QString merged = dir.writeFile(QStringLiteral("out/merged.pdf"), "old");
    // An empty answer stands for a question that was cancelled.
    exists.script.push_back(std::nullopt);
    const ToolJobResult result = run(page(PDFToolKind::Merge, {a}));
    EXPECT_EQ(readFileBytes(merged), QByteArray("old"));
    EXPECT_EQ(result.ConvertedCount, 0);
    // Cancelling the question is not cancelling the job: it runs to its end with nothing written.
    // The count of 0 is what keeps the success message away.
    EXPECT_EQ(result.End, ToolJobResult::Ending::Completed);
    EXPECT_NE(result.ClosingMessage().text, QStringLiteral("Merging source PDF files successful!"));
}

// ---------------------------------------------------------------------------
// Cancel, pause and failures: the closing message says what happened

TEST_F(ToolJobTest, CancelDuringOneFilePerPageFinishesThePageAtHandAndBeginsNoOther)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 8);
    FakeToolPage tool = page(PDFToolKind::Extract, {a});
    tool.options.ExtractMode = 0;
    tool.options.PageRangeMode = 1;
    tool.options.PagePreset = 0;
    FakeToolDialog dialog(PDFToolKind::Extract);
    // The first page line is the source's "0/8"; line 6 follows page 5.
    dialog.onPage = [&dialog](int line) {
        // The callback runs inside the job, so the cancel comes at a known place, after page 5 of
        // 8, and the number of files is exact rather than a matter of timing.
        if (line == 6)
            dialog.state.Set(dialog.codes.Cancel);
    };
    const ToolJobResult result = run(tool, dialog);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")).size(), 5);
    expectPages(outPath(QStringLiteral("a_5.pdf")), {{a, 5}});
    EXPECT_EQ(result.End, ToolJobResult::Ending::Cancelled);
    // The count in the message is of sources, not pages: the one source counts as processed
    // although three of its pages were not written.
    EXPECT_EQ(
        result.ClosingMessage().text,
        QStringLiteral("Extracting source PDF pages has been canceled.\n1 of 1 source PDF files have been processed."));
}

TEST_F(ToolJobTest, PauseHoldsTheWorkerUntilContinue)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 4);
    FakeToolPage tool = page(PDFToolKind::Merge, {a});
    FakeToolDialog dialog(PDFToolKind::Merge);
    dialog.onPage = [&dialog](int line) {
        // Pauses at the second line only, so that the job does not stop again once it is told to
        // go on.
        if (line == 2)
            dialog.state.Set(dialog.codes.Pause);
    };
    ToolJobResult result;
    // A paused job blocks its thread, so it runs on one of its own while the test thread watches
    // and later lets it go on. The result belongs to the worker until join; it is read only after
    // that.
    std::thread worker([&] { result = run(tool, dialog); });
    while (!dialog.state.IsHeld())
        std::this_thread::yield();
    // These are EXPECTs for a reason: an ASSERT would return before join, and destroying a thread
    // that can still be joined ends the whole test program.
    EXPECT_EQ(dialog.pageLines, 2);
    EXPECT_FALSE(QFile::exists(outPath(QStringLiteral("merged.pdf"))));
    // Must come before join, which would otherwise wait for a worker that is still held.
    dialog.state.Set(dialog.codes.Run);
    worker.join();
    EXPECT_EQ(result.End, ToolJobResult::Ending::Completed);
    expectPages(outPath(QStringLiteral("merged.pdf")), range(a, 1, 4));
}

TEST_F(ToolJobTest, DestinationThatCannotBeMadeStopsTheJobWithItsError)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 2);
    const QString b = makePdf(QStringLiteral("b.pdf"), 2);
    FakeToolPage tool = page(PDFToolKind::Remove, {a, b});
    // The folder is named but never made, so creating the output fails at the first source. One
    // message and "0 of 2" show that the second source was not tried after that.
    tool.options.DestinationLocation = dir.filePath(QStringLiteral("no such folder"));
    FakeToolDialog dialog(PDFToolKind::Remove);
    const ToolJobResult result = run(tool, dialog);
    EXPECT_EQ(result.End, ToolJobResult::Ending::Stopped);
    // Checked with ASSERT because first() on the next line needs a list that is not empty.
    ASSERT_EQ(dialog.messages.size(), 1) << dialog.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialog.messages.first().contains(QStringLiteral("Creating destination PDF file failed.")));
    EXPECT_EQ(result.ClosingMessage().text,
              QStringLiteral(
                  "Removing PDF pages stopped because of an error.\n0 of 2 source PDF files have been processed."));
}

TEST_F(ToolJobTest, DamagedSourceIsPassedOverQuietly)
{
    // 300 bytes of "x" are no PDF at all. The file must not be taken for a protected one, so no
    // password is asked for, and the merge goes on with the good source.
    const QString bad = dir.writeFile(QStringLiteral("src/bad.pdf"), QByteArray(300, 'x'));
    const QString a = makePdf(QStringLiteral("a.pdf"), 1);
    const ToolJobResult result = run(page(PDFToolKind::Merge, {bad, a}));
    expectPages(outPath(QStringLiteral("merged.pdf")), {{a, 1}});
    EXPECT_TRUE(passwords.askedFiles.isEmpty());
    EXPECT_EQ(result.ConvertedCount, 1);
}

// Fault guarded: a job that stopped on an error or was cancelled ended with
// its success message.
struct EndingCase {
    const char* name;
    ToolJobResult::Ending end;
    int converted;
    int errors;
    // Decides both the text and the icon: true asks for a text ending in "successful!" with the
    // information icon, false for another ending with the warning icon.
    bool success;
};

void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolJobEndingTest : public ::testing::TestWithParam<EndingCase>
{
};

TEST_P(ToolJobEndingTest, OnlyACleanJobThatWroteSomethingSaysSuccessful)
{
    const EndingCase& c = GetParam();
    for (PDFToolKind tool : {PDFToolKind::Merge, PDFToolKind::Split, PDFToolKind::Extract, PDFToolKind::Remove}) {
        // The result is filled in by hand, without a job, since ClosingMessage needs only these
        // values. Each case runs through the four tools, whose texts differ but must follow the
        // same rule.
        ToolJobResult result;
        result.Tool = tool;
        result.End = c.end;
        result.SourceCount = 3;
        result.ConvertedCount = c.converted;
        result.ErrorCount = c.errors;
        const MessageRequest message = result.ClosingMessage();
        EXPECT_EQ(message.text.endsWith(QStringLiteral("successful!")), c.success) << message.text.toStdString();
        EXPECT_EQ(message.icon, c.success ? MessageIcon::Information : MessageIcon::Warning);
        EXPECT_EQ(message.caption, ToolJobResult::ToolCaption(tool));
    }
}

// Success needs a completed job, at least one converted source and no reported error. One of three
// sources converted without an error is still a success; two converted with one error is not.
// Without a naming function the cases are numbered in the test names, and the name from PrintTo
// tells them apart in the output.
INSTANTIATE_TEST_SUITE_P(Endings, ToolJobEndingTest,
                         ::testing::Values(EndingCase{"Clean", ToolJobResult::Ending::Completed, 3, 0, true},
                                           EndingCase{"SomeSourcesFailed", ToolJobResult::Ending::Completed, 1, 0,
                                                      true},
                                           EndingCase{"NothingWritten", ToolJobResult::Ending::Completed, 0, 0, false},
                                           EndingCase{"ReportedErrors", ToolJobResult::Ending::Completed, 2, 1, false},
                                           EndingCase{"Cancelled", ToolJobResult::Ending::Cancelled, 2, 0, false},
                                           EndingCase{"Stopped", ToolJobResult::Ending::Stopped, 0, 1, false}));

// Pages of every kind (turned, cropped, annotated, sharing resources) come
// out of each tool looking as in their source: each tool copies its pages
// as they are.
struct CopiedPagesCase {
    const char* name;
    PDFToolKind kind;
    // Called for every case, so it must not be empty: an empty std::function would throw. The
    // merge case, which has nothing to set, passes a lambda that does nothing.
    std::function<void(ToolJobOptions&)> configure;
    // Page numbers count from 1; 0 stands for the single page of other.pdf, which only the merge
    // takes in.
    QList<std::pair<QString, QList<int>>> outputs; // file, source pages it shows
};

void PrintTo(const CopiedPagesCase& c, std::ostream* out)
{
    *out << c.name;
}

// ToolJobTest is a GoogleTest fixture already, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CopiedPagesTest : public ToolJobTest, public ::testing::WithParamInterface<CopiedPagesCase>
{
};

TEST_P(CopiedPagesTest, EachPageLooksAsInItsSource)
{
    const CopiedPagesCase& c = GetParam();
    const QString source = dir.writeFile(QStringLiteral("src/varied.pdf"), ImageFixtures::variedPdf());
    const QString other = makePdf(QStringLiteral("other.pdf"), 1);
    FakeToolPage tool = page(c.kind, c.kind == PDFToolKind::Merge ? QStringList{source, other} : QStringList{source});
    c.configure(tool.options);
    run(tool);
    for (const auto& [name, pages] : c.outputs) {
        const QString output = outPath(name);
        QString report;
        ASSERT_TRUE(PdfCheck::qpdfCheck(output, &report)) << name.toStdString() << ": " << report.toStdString();
        ASSERT_EQ(PdfCheck::pageCount(output), pages.size()) << name.toStdString();
        for (int i = 0; i < pages.size(); ++i) {
            // Turns the 0 of the table into the page of other.pdf; other numbers are pages of the
            // varied source.
            const Page shown = pages[i] > 0 ? Page{source, pages[i]} : Page{other, 1};
            const QImage rendering = PdfCheck::renderPage(output, i + 1, 24);
            // The pictures must have the same size before their channels can be compared. A page
            // that lost its turn or its crop would already fail here if that changes its outline.
            ASSERT_EQ(rendering.size(), rendered(shown).size()) << name.toStdString() << " page " << i + 1;
            EXPECT_LE(PdfCheck::maxChannelDifference(rendering, rendered(shown)), 48)
                << name.toStdString() << " page " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, CopiedPagesTest,
                         ::testing::Values(CopiedPagesCase{"Merge",
                                                           PDFToolKind::Merge,
                                                           [](ToolJobOptions&) {},
                                                           {{QStringLiteral("merged.pdf"), {1, 2, 3, 4, 0}}}},
                                           CopiedPagesCase{"Split",
                                                           PDFToolKind::Split,
                                                           [](ToolJobOptions& o) {
                                                               o.SplitByPartCount = false;
                                                               // One page per part, so the four pages of the source
                                                               // give four files.
                                                               o.SplitPagesPerPart = 1;
                                                           },
                                                           {{QStringLiteral("varied_1.pdf"), {1}},
                                                            {QStringLiteral("varied_2.pdf"), {2}},
                                                            {QStringLiteral("varied_3.pdf"), {3}},
                                                            {QStringLiteral("varied_4.pdf"), {4}}}},
                                           CopiedPagesCase{"Extract",
                                                           PDFToolKind::Extract,
                                                           [](ToolJobOptions& o) {
                                                               o.ExtractMode = 1;
                                                               o.PageRangeMode = 2;
                                                               // The order of the list is kept, so the output shows
                                                               // 4, 2, 3 and not the pages sorted.
                                                               o.PageNumberList = QStringLiteral("4, 2-3");
                                                           },
                                                           {{QStringLiteral("varied_ExtractedOk.pdf"), {4, 2, 3}}}},
                                           CopiedPagesCase{"Remove",
                                                           PDFToolKind::Remove,
                                                           [](ToolJobOptions& o) {
                                                               o.PageRangeMode = 2;
                                                               o.PageNumberList = QStringLiteral("1");
                                                           },
                                                           {{QStringLiteral("varied_RemovedOk.pdf"), {2, 3, 4}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hostile sources (made to crash, hang or exhaust the PDF layer) amid good
// ones: a merge and a split each end with their closing message, the good
// pages written and checked by qpdf, and no temporary file left; Cancel on
// the first page ends either at once, leaving nothing half-written.
struct HostileSource {
    // Serves as the test name and as the file name of the source, so it should keep to letters and
    // digits.
    const char* name;
    std::function<QByteArray()> make; // null: a FIFO
    // The tests below add this to the pages of the good files and also compare it with the number
    // of converted sources. Both hold only for 0 and 1, so a source that gives more pages needs
    // other checks.
    int pages; // pages it gives (once its damage is held in)
};

void PrintTo(const HostileSource& source, std::ostream* out)
{
    *out << source.name;
}

class HostileSourceTest : public ToolJobTest, public ::testing::WithParamInterface<HostileSource>
{
public:
    // Writes the hostile source of this case into src and gives its path. To be called once per
    // test, because mkfifo fails when the name exists.
    QString hostile()
    {
        const QString path = src + QLatin1Char('/') + QString::fromLatin1(GetParam().name) + QStringLiteral(".pdf");
        // Without a maker the source is a FIFO, which nobody writes to. Opening it for reading in
        // the ordinary way would wait without end, so a job that tries this hangs the test.
        if (GetParam().make)
            EXPECT_TRUE(HostileFiles::write(path, GetParam().make()));
        else
            EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    // Relies on unfinished output lying in "out" under a name with a leading dot; finished files
    // there have none.
    void expectNoTemporaryFile() const
    {
        for (const QString& name : dir.fileNames(QStringLiteral("out")))
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << "left behind: " << name.toStdString();
    }
};

TEST_P(HostileSourceTest, MergeAndSplitEndWithTheirMessageAndTheGoodPages)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 2);
    const QString bad = hostile();
    // A good source after the hostile one shows that the job went on past it and did not merely
    // keep what it had before.
    const QString b = makePdf(QStringLiteral("b.pdf"), 1);
    ToolJobResult merged = run(page(PDFToolKind::Merge, {a, bad, b}));
    EXPECT_EQ(merged.End, ToolJobResult::Ending::Completed);
    // Two good sources, plus the hostile one where it gives a page.
    EXPECT_EQ(merged.ConvertedCount, 2 + GetParam().pages);
    EXPECT_FALSE(merged.ClosingMessage().text.isEmpty());
    if (GetParam().pages == 0) {
        expectPages(outPath(QStringLiteral("merged.pdf")), {{a, 1}, {a, 2}, {b, 1}});
    } else {
        // Other readers cannot show the hostile source itself to compare.
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(QStringLiteral("merged.pdf")), &report)) << report.toStdString();
        // Two pages of a, one of b and one of the hostile source. Its look is not compared, only
        // the count and the soundness of the file.
        EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("merged.pdf"))), 4);
    }
    expectNoTemporaryFile();

    // The hostile file alone this time, so the split has no good source to hide behind: its count
    // is 0 or 1, and a closing message must come in either case.
    const ToolJobResult split = run(page(PDFToolKind::Split, {bad}));
    EXPECT_EQ(split.ConvertedCount, GetParam().pages);
    EXPECT_FALSE(split.ClosingMessage().text.isEmpty());
    expectNoTemporaryFile();
}

TEST_P(HostileSourceTest, CancelOnTheFirstPageEndsTheJob)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 3);
    // Made once, outside the loop, and used by both tools, since a FIFO cannot be made twice under
    // one name.
    const QString bad = hostile();
    for (PDFToolKind kind : {PDFToolKind::Merge, PDFToolKind::Split}) {
        // Each tool gets a new dialog, as the state of the former one is still set to Cancel and
        // would end the next job for the wrong reason.
        FakeToolDialog dialog(kind);
        // Asks for the cancel on every page line, the first included, so it comes while the good
        // source a is being worked on.
        dialog.onPage = [&dialog](int) { dialog.state.Set(dialog.codes.Cancel); };
        const ToolJobResult result = run(page(kind, {a, bad}), dialog);
        EXPECT_EQ(result.End, ToolJobResult::Ending::Cancelled);
        expectNoTemporaryFile();
    }
}

// Pages are 0 where the source is passed over as a whole and 1 where a page can still be taken
// from it. The makers are run inside the test, so the large files are not built while the cases
// are being registered.
INSTANTIATE_TEST_SUITE_P(
    Sources, HostileSourceTest,
    ::testing::Values(HostileSource{"PageTreeChain", [] { return HostileFiles::pageTreeChain(100000); }, 0},
                      HostileSource{"ResourceChain", [] { return HostileFiles::resourceChain(100000); }, 0},
                      HostileSource{"ResourcesIntoPageTree", [] { return HostileFiles::resourcesIntoPageTree(); }, 1},
                      HostileSource{"DuplicatedKids", [] { return HostileFiles::duplicatedKids(40); }, 1},
                      HostileSource{"ContentBomb", [] { return HostileFiles::contentBomb(3, 300); }, 0},
                      HostileSource{"Fifo", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
