// The checks before a tool's job, and the destination chooser's look, run
// beside the window's thread: with the destination on a disk whose looks
// are held, the window goes on taking input, a second start is ignored,
// and the job then runs as the disk allows; a disk that stopped answering
// is told with its message.
#include "controls/dialogs/CCommonDialogRunner.h"
#include "HeldPlace.h"
#include "NoThreadsToBeHad.h"
#include "PdfCheck.h"
#include "platform/CBoundedPathQuery.h"
#include "ToolPageFixture.h"
#include "tools/CPDFToolJobChecks.h"
#include "tools/CPDFToolProgressDialog.h"
#include "UserInput.h"

#include "controls/dialogs/CStallSafeFileDialog.h"

#include <QDir>
#include <QTimer>

namespace {

using Page = CPDFToolsPropertySheet::Page;

class ToolChecksOnAHeldDisk : public ToolPageFixture
{
public:
    void SetUp() override
    {
        // First: the window's own looks meet the disk too.
        place = std::make_unique<HeldPlace>();
        ToolPageFixture::SetUp();
        if (!place->mounted())
            GTEST_SKIP() << place->skipReason().toStdString();
        ASSERT_TRUE(QDir().mkpath(place->backed(QStringLiteral("out"))));
        location = place->path(QStringLiteral("out"));
    }
    void TearDown() override
    {
        CPDFToolProgressDialog::SetStartedHookForTesting(nullptr);
        ToolPageFixture::TearDown();
        place.reset();
    }

    // The merger with two sources and its destination on the disk.
    CPDFToolPage& merger()
    {
        CPDFToolPage& tool = page(Page::MergerPage);
        addFiles(tool, {makePdf(QStringLiteral("a.pdf"), 1), makePdf(QStringLiteral("b.pdf"), 2)});
        setDestination(tool, QStringLiteral("merged"), location);
        return tool;
    }

    std::unique_ptr<HeldPlace> place;
    QString location;
};

} // namespace

// Fault guarded: the location, the sources and the free space were looked
// at on the window's thread, which stood still while the disk was slow and
// took a disk slower than the door's bound for one that does not answer.
TEST_F(ToolChecksOnAHeldDisk, TheWindowAnswersWhileTheChecksWaitAndOneJobRuns)
{
    CPDFToolPage& tool = merger();
    int jobs = 0;
    CPDFToolProgressDialog::SetStartedHookForTesting([&](CPDFToolProgressDialog&) {
        ++jobs;
        place->Release();
    });
    bool checkingAtThePress = false;
    // While the checks wait: a key typed into a field, and Start again.
    QTimer::singleShot(0, &tool, [&] {
        checkingAtThePress = CPDFToolPage::IsChecking();
        QTest::keyClick(edit(&tool, "name"), Qt::Key_X);
        click(&tool, "startAll");
    });
    ASSERT_TRUE(place->Hold()) << "the disk's place never ran a look";
    click(&tool, "startAll");
    place->Release();

    EXPECT_TRUE(checkingAtThePress) << "the window's thread did not answer while the checks waited";
    EXPECT_EQ(edit(&tool, "name")->text(), QStringLiteral("mergedx"));
    EXPECT_GT(place->Answered(), 0) << "no look at the disk was held";
    EXPECT_EQ(jobs, 1);
    ASSERT_FALSE(prompts->requests().isEmpty());
    EXPECT_EQ(prompts->texts(), QStringList{QStringLiteral("Merging source PDF files successful!")});
    // The job takes the fields as they were at the press.
    const QString made = place->backed(QStringLiteral("out/merged.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(made, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(made), 3);
    EXPECT_EQ(tool.GetDestinationPDFFilePath(), location + QStringLiteral("/merged.pdf"));
}

// Fault guarded: the chooser's folder was looked at on the window's thread.
TEST_F(ToolChecksOnAHeldDisk, TheChosenLocationIsTakenOnceItsLookAnswers)
{
    CPDFToolPage& tool = page(Page::SplitterPage);
    UserInput::ModalScript script([this](QWidget* window) {
        auto* dialog = qobject_cast<CStallSafeFileDialog*>(window);
        if (!dialog)
            return false;
        dialog->setDirectory(place->root());
        dialog->selectFile(location);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(location);
        dialog->accept();
        return true;
    });
    ASSERT_TRUE(place->Hold()) << "the disk's place never ran a look";
    click(&tool, "browse");
    const bool taken = UserInput::waitFor([&] { return edit(&tool, "location")->text() == location; });
    place->Release();
    EXPECT_TRUE(script.done()) << "no folder chooser";
    ASSERT_TRUE(taken) << "the chosen folder never became the location";
    EXPECT_GT(place->Answered(), 0) << "no look at the disk was held";
}

// Answers the folder chooser with one folder while it lives.
class ChoosesFolder : public CCommonDialogRunner
{
public:
    explicit ChoosesFolder(QString folder)
        : m_folder(std::move(folder))
    {
        setCurrent(this);
    }
    ~ChoosesFolder() override { setCurrent(nullptr); }
    ChoosesFolder(const ChoosesFolder&) = delete;
    ChoosesFolder& operator=(const ChoosesFolder&) = delete;
    FolderAnswer ChooseFolder(CFolderDialog&) override { return {FolderAnswer::Chosen, m_folder}; }
    FileAnswer ChooseFiles(const FileRequest&) override { return {}; }

private:
    QString m_folder;
};

// Fault guarded: a destination folder chosen on a disk that had stopped
// answering since the chooser showed it was dropped without a word, and
// a look that got no thread would have been told as a silent disk.
TEST_F(ToolChecksOnAHeldDisk, AChosenLocationThatGetsNoAnswerIsTold)
{
    CPDFToolPage& tool = page(Page::SplitterPage);
    const ChoosesFolder chooser(location);
    const struct {
        const char* name;
        bool dead; // else no thread for the look
        QString text;
    } rows[] = {// First: the dead disk's place may stay silent a while after it answers again.
                {"no thread", false, CPDFToolJobChecks::NoThreadText(location)},
                {"dead disk", true, CBoundedPathQuery::NoAnswerText(location)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = prompts->requests().size();
        const auto told = [&] { return UserInput::waitFor([&] { return prompts->requests().size() > before; }); };
        bool said = false;
        if (row.dead) {
            place->disk().setAnswering(false);
            click(&tool, "browse");
            said = told();
            place->disk().setAnswering(true);
        } else {
            const NoThreadsToBeHad noThreads;
            click(&tool, "browse");
            said = told();
        }
        ASSERT_TRUE(said) << "nothing was said";
        ASSERT_EQ(prompts->requests().size(), before + 1) << prompts->texts().join(u'|').toStdString();
        EXPECT_EQ(prompts->requests().last().text, row.text);
        EXPECT_EQ(prompts->requests().last().caption, QStringLiteral("PDF File Splitter"));
        EXPECT_TRUE(edit(&tool, "location")->text().isEmpty());
    }
}

// Fault guarded: the checks waited on the window's thread for a disk that
// had stopped answering.
TEST_F(ToolChecksOnAHeldDisk, ADestinationWhoseDiskStoppedAnsweringIsRefusedWithItsMessage)
{
    CPDFToolPage& tool = merger();
    bool started = false;
    CPDFToolProgressDialog::SetStartedHookForTesting([&](CPDFToolProgressDialog&) { started = true; });
    bool checkingMeanwhile = false;
    QTimer::singleShot(0, &tool, [&] { checkingMeanwhile = CPDFToolPage::IsChecking(); });
    place->disk().setAnswering(false);
    click(&tool, "startAll");
    place->disk().setAnswering(true);

    EXPECT_TRUE(checkingMeanwhile) << "the window's thread did not answer while the checks waited";
    EXPECT_FALSE(started);
    ASSERT_EQ(prompts->requests().size(), 1) << prompts->texts().join(u'|').toStdString();
    EXPECT_EQ(prompts->requests().first().text, CBoundedPathQuery::NoAnswerText(location));
    EXPECT_EQ(prompts->requests().first().caption, QStringLiteral("PDF File Merger"));
}
