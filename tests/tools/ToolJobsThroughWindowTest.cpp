/*
 * Runs whole merge, split, extract and remove jobs through the window's own controls and judges
 * them by the files they leave. Each job test makes small sources, fills a page's list, sets
 * destination and options and presses a start button; the checks follow directly, because the
 * click returns when the job is over. Results are compared with their sources page by page as
 * pictures, and the last recorded message must tell how the job ended. Dialogs that appear during
 * a job have to be answered by something set up before the click.
 */
#include "controls/dialogs/CProgressGroup.h"
#include "engine/ui/CDestinationExistsDialog.h"
#include "engine/ui/COwnerPasswordDialog.h"
#include "PdfCheck.h"
#include "ToolPageFixture.h"
#include "tools/CPDFToolOptionsDialog.h"
#include "tools/CPDFToolProgressDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace {

using Page = CPDFToolsPropertySheet::Page;
using SourcePage = std::pair<QString, int>; // a file that shows the page, 1-based page

// Adds to the page fixture the steps and checks that the job tests share. Their ASSERT lines leave
// only the helper, so the calling test goes on after such a failure.
class ToolJobsThroughWindowTest : public ToolPageFixture
{
public:
    void setOwnerPassword(CPDFToolPage& tool, const QString& password)
    {
        CPDFToolOptionsDialog* options = tool.GetOptionsDialog();
        click(&tool, "options");
        options->findChild<QRadioButton*>(QStringLiteral("applyPassword"))->click();
        edit(options, "password")->setText(password);
        edit(options, "confirmation")->setText(password);
        // Return has to accept this dialog. That it is hidden afterwards shows that the password
        // and its confirmation were taken.
        QTest::keyClick(options, Qt::Key_Return);
        ASSERT_FALSE(options->isVisible());
    }

    // Every page of `path` looks like the source page at its place.
    void expectPages(const QString& path, const QList<SourcePage>& expected)
    {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(path, &report)) << report.toStdString();
        // The count is settled first, since the loop asks for each expected page by number and a
        // shorter file would have no such page.
        ASSERT_EQ(PdfCheck::pageCount(path), expected.size()) << path.toStdString();
        for (int k = 0; k < expected.size(); ++k) {
            // The list counts from 0 and pages count from 1, hence k + 1. Both pictures are made
            // with the same last argument, so that they can be compared pixel by pixel.
            const QImage made = PdfCheck::renderPage(path, k + 1, 36);
            const QImage source = PdfCheck::renderPage(expected[k].first, expected[k].second, 36);
            ASSERT_FALSE(made.isNull());
            // Less than one pixel in a hundred may differ, which leaves room for small drawing
            // differences but not for another page.
            EXPECT_LT(PdfCheck::differingPixelShare(made, source, 24), 0.01)
                << QFileInfo(path).fileName().toStdString() << " page " << k + 1;
        }
    }

    // Pairs one file with several page numbers in the order given: pages(a, {2, 1}) is page 2 of
    // a, then page 1. Lists joined with + describe a merged file.
    static QList<SourcePage> pages(const QString& path, const QList<int>& numbers)
    {
        QList<SourcePage> list;
        for (int n : numbers)
            list.append({path, n});
        return list;
    }

    // Looks at the last message only, because a job may have shown others before it. The texts are
    // compared as std::string so that a failure prints them readably.
    void expectClosingMessage(const QString& text, const QString& caption)
    {
        ASSERT_FALSE(prompts->requests().isEmpty());
        EXPECT_EQ(prompts->requests().last().text.toStdString(), text.toStdString());
        EXPECT_EQ(prompts->requests().last().caption, caption);
    }

    // The unlocked counterpart of a locked source with the same name; it is rendered for
    // comparison, since the locked file needs its password.
    QString plain(const QString& name) const { return dir.filePath(QStringLiteral("plain/") + name); }
    QString outFile(const QString& name) const { return out + QLatin1Char('/') + name; }
};

// The unlocked source stands between the two locked ones, so the password has to serve on both
// sides of it. The result has 1 + 2 + 2 = 5 pages in list order.
TEST_F(ToolJobsThroughWindowTest, MergesThreeWithThePasswordOfTheOptionsDialog)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 2);
    const QString rc4 = makeLockedPdf(QStringLiteral("rc4.pdf"), 1, QStringLiteral("secret"), false);
    const QString aes = makeLockedPdf(QStringLiteral("aes.pdf"), 2, QStringLiteral("secret"), true);
    CPDFToolPage& merger = page(Page::MergerPage);
    addFiles(merger, {rc4, a, aes});
    setDestination(merger, QStringLiteral("merged"), out);
    setOwnerPassword(merger, QStringLiteral("secret"));
    click(&merger, "startAll");

    expectClosingMessage(QStringLiteral("Merging source PDF files successful!"), QStringLiteral("PDF File Merger"));
    expectPages(outFile(QStringLiteral("merged.pdf")), pages(plain(QStringLiteral("rc4.pdf")), {1}) + pages(a, {1, 2})
                                                           + pages(plain(QStringLiteral("aes.pdf")), {1, 2}));
    EXPECT_TRUE(sheet->AreToolsEnabled());
}

TEST_F(ToolJobsThroughWindowTest, MergesThreeWithThePasswordTypedIntoItsDialog)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 1);
    const QString rc4 = makeLockedPdf(QStringLiteral("rc4.pdf"), 2, QStringLiteral("secret"), false);
    const QString aes = makeLockedPdf(QStringLiteral("aes.pdf"), 1, QStringLiteral("secret"), true);
    CPDFToolPage& merger = page(Page::MergerPage);
    addFiles(merger, {a, rc4, aes});
    // The location ends with a slash here, and the file must still be found as merged.pdf directly
    // in the folder.
    setDestination(merger, QStringLiteral("merged"), out + QStringLiteral("/"));
    // Must be arranged before the click, which does not return while a password question waits for
    // its answer.
    answerPasswordQuestions(QStringLiteral("secret"));
    click(&merger, "startAll");

    // At least one question proves that the password came from the dialog; whether the second
    // locked file asks again is left open.
    EXPECT_GE(passwordQuestions, 1);
    expectClosingMessage(QStringLiteral("Merging source PDF files successful!"), QStringLiteral("PDF File Merger"));
    expectPages(outFile(QStringLiteral("merged.pdf")), pages(a, {1}) + pages(plain(QStringLiteral("rc4.pdf")), {1, 2})
                                                           + pages(plain(QStringLiteral("aes.pdf")), {1}));
}

TEST_F(ToolJobsThroughWindowTest, MergesTheSelectedRowsInListOrder)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 1);
    const QString b = makePdf(QStringLiteral("b.pdf"), 1);
    const QString c = makePdf(QStringLiteral("c.pdf"), 2);
    CPDFToolPage& merger = page(Page::MergerPage);
    addFiles(merger, {c, b, a});
    // The rows are named backwards, 2 before 0, yet c must come before a in the result: the list's
    // order counts, not the order of selection. The unselected b contributes no page.
    selectRows(merger, {2, 0});
    setDestination(merger, QStringLiteral("picked"), out);
    click(&merger, "startSelected");
    expectPages(outFile(QStringLiteral("picked.pdf")), pages(c, {1, 2}) + pages(a, {1}));
}

// One way of splitting a ten-page source, with the pages expected in each part.
struct SplitCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    bool byParts;
    // The number of parts if byParts is set, otherwise the pages in each part.
    int number;
    int from; // 0: the whole source
    // Read only when from is above 0; it may lie below from, or past the last page.
    int to;
    // One inner list per expected file, in file order: the k-th list, counted from 1, belongs to
    // Report_k.pdf.
    QList<QList<int>> parts;
};

class SplitThroughWindowTest : public ToolJobsThroughWindowTest, public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P(SplitThroughWindowTest, WritesTheParts)
{
    const SplitCase& row = GetParam();
    const QString report = makePdf(QStringLiteral("Report.pdf"), 10);
    CPDFToolPage& splitter = page(Page::SplitterPage);
    addFiles(splitter, {report});
    setDestination(splitter, QString(), out);
    CPDFToolOptionsDialog* options = splitter.GetOptionsDialog();
    click(&splitter, "options");
    options->findChild<QRadioButton*>(QString::fromLatin1(row.byParts ? "byParts" : "byPages"))->click();
    edit(options, row.byParts ? "partCount" : "pagesPerPart")->setText(QString::number(row.number));
    // With from at 0 the range controls are left alone and the whole source is split.
    if (row.from > 0) {
        options->findChild<QRadioButton*>(QStringLiteral("rangeFromTo"))->click();
        edit(options, "fromPage")->setText(QString::number(row.from));
        edit(options, "toPage")->setText(QString::number(row.to));
    }
    click(options, "ok");
    click(&splitter, "startAll");

    expectClosingMessage(QStringLiteral("Splitting source PDF files successful!"), QStringLiteral("PDF File Splitter"));
    QStringList expectedNames;
    for (int k = 0; k < row.parts.size(); ++k) {
        const QString name = QStringLiteral("Report_%1.pdf").arg(k + 1);
        expectedNames << name;
        expectPages(outFile(name), pages(report, row.parts[k]));
    }
    // The two name lists are compared in order, and sorting is by text: a tenth part would come
    // before the second.
    expectedNames.sort();
    // Comparing the whole folder also catches a part too many, which the loop above would not
    // notice.
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), expectedNames);
}

// The part size is rounded up: 10 pages in 3 parts make 4 per part, leaving 2 for the last. The
// range 9 to 40 ends at page 10, so parts of 3 pages give a single file with 2.
INSTANTIATE_TEST_SUITE_P(
    Splits, SplitThroughWindowTest,
    ::testing::Values(SplitCase{"IntoThreeParts", true, 3, 0, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10}}},
                      SplitCase{"IntoPartsOfFourPages", false, 4, 0, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10}}},
                      // "N parts" may give fewer: 10 pages in 6 parts are 5 parts of 2.
                      SplitCase{"SixPartsGiveFive", true, 6, 0, 0, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}},
                      SplitCase{"DescendingRange", true, 1, 5, 2, {{5, 4, 3, 2}}},
                      // Out-of-range pages mean the last page.
                      SplitCase{"RangePastTheEnd", false, 3, 9, 40, {{9, 10}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolJobsThroughWindowTest, ExtractsOneFilePerPageAndAllInOne)
{
    const QString source = makePdf(QStringLiteral("src.pdf"), 10);
    CPDFToolPage& extractor = page(Page::PageExtractorPage);
    addFiles(extractor, {source});
    setDestination(extractor, QString(), out);
    CPDFToolOptionsDialog* options = extractor.GetOptionsDialog();
    click(&extractor, "options");
    options->findChild<QRadioButton*>(QStringLiteral("rangeList"))->click();
    // The entries cover a single page, an end past the last page, a descending range, an open
    // start and an open end.
    edit(options, "pageList")->setText(QStringLiteral("1, 3, 6-20, 8-2, -18, 6-"));
    click(options, "ok");
    click(&extractor, "startAll");
    expectClosingMessage(QStringLiteral("Extracting source PDF pages successful!"),
                         QStringLiteral("PDF Page Extractor"));
    // With 10 pages, 6-20 gives 6 to 10, 8-2 counts down from 8 to 2, -18 gives 1 to 10 and 6-
    // gives 6 to 10. With the single pages 1 and 3 that makes 2 + 5 + 7 + 10 + 5 = 29 entries;
    // repeated pages are kept.
    const QList<int> chosen = {1, 3, 6, 7, 8, 9, 10, 8, 7,  6, 5, 4, 3, 2, 1,
                               2, 3, 4, 5, 6, 7, 8,  9, 10, 6, 7, 8, 9, 10};
    expectPages(outFile(QStringLiteral("src_ExtractedOk.pdf")), pages(source, chosen));

    // One file per page, with a prefix.
    click(&extractor, "options");
    // Only the kind of output changes; the page list committed before the first job still applies.
    options->findChild<QRadioButton*>(QStringLiteral("pagePerFile"))->click();
    click(options, "ok");
    auto* naming = extractor.findChild<QComboBox*>(QStringLiteral("naming"));
    naming->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    emit naming->activated(1);
    edit(&extractor, "name")->setText(QStringLiteral("Each"));
    click(&extractor, "startAll");
    // File numbers follow the place in the list, not the source page: file 8 shows page 8, file 15
    // page 1 and file 29, the last, page 10.
    for (int k : {1, 8, 15, 29})
        expectPages(outFile(QStringLiteral("Each_src_%1.pdf").arg(k)), pages(source, {chosen[k - 1]}));
    // The 29 single pages join the one file of the first job, which is still in the folder, so 30
    // are expected.
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")).size(), 1 + chosen.size());
}

TEST_F(ToolJobsThroughWindowTest, RemovesByPresetAndByList)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 5);
    const QString b = makePdf(QStringLiteral("b.pdf"), 3);
    CPDFToolPage& remover = page(Page::PageRemoverPage);
    addFiles(remover, {a, b});
    setDestination(remover, QString(), out);
    // The default preset removes the first page.
    click(&remover, "startAll");
    expectClosingMessage(QStringLiteral("Removing PDF pages successful!"), QStringLiteral("PDF Page Remover"));
    expectPages(outFile(QStringLiteral("a_RemovedOk.pdf")), pages(a, {2, 3, 4, 5}));
    expectPages(outFile(QStringLiteral("b_RemovedOk.pdf")), pages(b, {2, 3}));

    // By list, only the selected source: 8-2 removes pages 2 to 8.
    CPDFToolOptionsDialog* options = remover.GetOptionsDialog();
    click(&remover, "options");
    options->findChild<QRadioButton*>(QStringLiteral("rangeList"))->click();
    // A descending range removes the same pages as an ascending one: 4-2 takes out 4, 3 and 2, so
    // the five-page source keeps 1 and 5.
    edit(options, "pageList")->setText(QStringLiteral("4-2"));
    click(options, "ok");
    selectRows(remover, {0});
    auto* naming = remover.findChild<QComboBox*>(QStringLiteral("naming"));
    naming->setCurrentIndex(1);
    emit naming->activated(1);
    edit(&remover, "name")->setText(QStringLiteral("L"));
    click(&remover, "startSelected");
    expectPages(outFile(QStringLiteral("L_a_RemovedOk.pdf")), pages(a, {1, 5}));
    // Row 0 alone was selected, so b.pdf must get no file under the new prefix, although the first
    // job did write one for it.
    EXPECT_FALSE(QFileInfo::exists(outFile(QStringLiteral("L_b_RemovedOk.pdf"))));
}

// Fault guarded: the worker said "successful" after the PDF library had
// failed on a source, and a damaged source was passed over without a word;
// the damage is told and the closing message says what happened.
TEST_F(ToolJobsThroughWindowTest, ErrorsAreNeverFollowedByTheSuccessMessage)
{
    const QString good = makePdf(QStringLiteral("good.pdf"), 2);
    // The name ends in .pdf but the content is plain text, so the file is accepted into the list
    // and fails only when the job reads it.
    const QString damaged = dir.writeFile(QStringLiteral("src/damaged.pdf"), QByteArray("plain text, no PDF here\n"));
    CPDFToolPage& remover = page(Page::PageRemoverPage);
    // The damaged file comes first, so the good one's result shows that the job went on after the
    // error.
    addFiles(remover, {damaged, good});
    setDestination(remover, QString(), out);
    click(&remover, "startAll");

    const QList<MessageRequest> shown = prompts->requests();
    // At least two messages are needed: the error naming the damaged file first, and the closing
    // one last, as a warning.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.first().icon, MessageIcon::Error);
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("damaged.pdf")));
    EXPECT_NE(shown.last().text, QStringLiteral("Removing PDF pages successful!"));
    EXPECT_EQ(shown.last().caption, QStringLiteral("PDF Page Remover"));
    EXPECT_EQ(shown.last().icon, MessageIcon::Warning);
    expectPages(outFile(QStringLiteral("good_RemovedOk.pdf")), pages(good, {2}));
    EXPECT_FALSE(QFileInfo::exists(outFile(QStringLiteral("damaged_RemovedOk.pdf"))));
}

// A part named like a later source of the same job asks for a new name
// with Overwrite disabled; the source keeps every byte.
TEST_F(ToolJobsThroughWindowTest, SplitPartNamedLikeALaterSourceNeverReplacesIt)
{
    const QString a = makePdf(QStringLiteral("a.pdf"), 2);
    const QString later = makePdf(QStringLiteral("a_1.pdf"), 1);
    const QByteArray laterBytes = readFileBytes(later);
    CPDFToolPage& splitter = page(Page::SplitterPage);
    addFiles(splitter, {a, later});
    // The sources' own folder is the destination, so the first part of a.pdf would be named
    // a_1.pdf, which is the second source.
    setDestination(splitter, QString(), src);
    bool asked = false;
    // Starts as true, so the test also fails if no overwrite button is found in the question.
    bool overwriteOffered = true;
    auto* timer = new QTimer(sheet.get());
    // The question appears in the middle of the job, while the click below has not returned. The
    // timer still fires in the dialog's event loop, looks for a visible question and answers it
    // there.
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<CDestinationExistsDialog*>(widget);
            if (!question || !question->isVisible())
                continue;
            asked = true;
            for (QRadioButton* radio : question->findChildren<QRadioButton*>()) {
                // Without its first letter the word matches both "Overwrite" and "overwrite".
                if (radio->text().contains(QStringLiteral("verwrite")))
                    overwriteOffered = radio->isEnabled();
            }
            // The choice of a new name is made before the name is given and the dialog accepted;
            // the extension is left out, and the file is expected as a_part.pdf.
            question->SetChoice(ExistsAskNewName);
            question->SetNewFileName(QStringLiteral("a_part"));
            question->accept();
        }
    });
    timer->start(20);
    click(&splitter, "startAll");

    EXPECT_TRUE(asked);
    EXPECT_FALSE(overwriteOffered);
    EXPECT_EQ(readFileBytes(later), laterBytes);
    expectPages(src + QStringLiteral("/a_part.pdf"), pages(a, {1, 2}));
    // The second source is then split as usual: its own name already ends in _1, so its part is
    // a_1_1.pdf.
    expectPages(src + QStringLiteral("/a_1_1.pdf"), pages(later, {1}));
}

} // namespace
