#include "tools/CPDFToolProgressDialog.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/base/CProgressCoalescer.h"
#include "engine/ui/COwnerPasswordDialog.h"
#include "EventWait.h"
#include "PdfCheck.h"
#include "ToolPageFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace {

using Page = CPDFToolsPropertySheet::Page;

class ProgressDialogTest : public ToolPageFixture
{
public:
    // A merge of a plain two-page source and a locked one, whose password
    // question is the moment at which the test acts on the running job.
    void arrangeMerge()
    {
        plainSource = makePdf(QStringLiteral("a.pdf"), 2);
        locked = makeLockedPdf(QStringLiteral("locked.pdf"), 3, QStringLiteral("secret"), true);
        CPDFToolPage& merger = page(Page::MergerPage);
        addFiles(merger, {plainSource, locked});
        setDestination(merger, QStringLiteral("merged"), out);
        CPDFToolProgressDialog::SetStartedHookForTesting(
            [this](CPDFToolProgressDialog& dialog) { progress = &dialog; });
    }
    QString pageCounter() const
    {
        return progress->findChild<QWidget*>(QStringLiteral("pages"))->findChildren<QLabel*>().at(1)->text();
    }
    QString merged() const { return out + QStringLiteral("/merged.pdf"); }

    void TearDown() override
    {
        CPDFToolProgressDialog::SetStartedHookForTesting(nullptr);
        ToolPageFixture::TearDown();
    }

    QString plainSource;
    QString locked;
    CPDFToolProgressDialog* progress = nullptr;
};

TEST_F(ProgressDialogTest, ReturnPausesNoPageIsPlacedAndContinueResumes)
{
    arrangeMerge();
    int heldChecks = 0;
    QString heldCounter;
    CPDFToolProgressDialog::SetStartedHookForTesting([&](CPDFToolProgressDialog& dialog) {
        progress = &dialog;
        // The Pause button has the focus when the dialog opens.
        QTest::keyClick(&dialog, Qt::Key_Return);
        auto* timer = new QTimer(&dialog);
        QObject::connect(timer, &QTimer::timeout, &dialog, [&, timer] {
            if (!dialog.JobState().IsHeld())
                return;
            // Held: no page is placed, the counter stays and nothing is
            // written, however long. The worker starts with the dialog: it
            // may have placed pages before the key reaches the dialog, and
            // the counter shows them once the waiting progress is applied.
            // (The count of pages to place may still arrive.)
            for (QObject* child : dialog.children()) {
                if (auto* waiting = dynamic_cast<CProgressCoalescer*>(child); waiting && heldCounter.isEmpty())
                    waiting->Flush();
            }
            const QString placed = pageCounter().section(u'/', 0, 0);
            if (heldCounter.isEmpty())
                heldCounter = placed;
            EXPECT_EQ(placed, heldCounter);
            EXPECT_FALSE(QFileInfo::exists(merged()));
            if (++heldChecks < 5)
                return;
            timer->stop();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("continue")), Qt::LeftButton);
        });
        timer->start(30);
    });
    answerPasswordQuestions(QStringLiteral("secret"));
    click(&page(Page::MergerPage), "startAll");

    EXPECT_EQ(heldChecks, 5);
    EXPECT_EQ(PdfCheck::pageCount(merged()), 5);
    EXPECT_EQ(prompts->texts(), QStringList{QStringLiteral("Merging source PDF files successful!")});
}

struct CancelCase {
    const char* label;
    std::function<void(CPDFToolProgressDialog&)> cancel;
};

class CancelTest : public ProgressDialogTest, public ::testing::WithParamInterface<CancelCase>
{
};

// Cancelled while the second source's password is asked: the job stops
// before that source's first page, says nothing, and the merged file holds
// the pages placed before, whole.
TEST_P(CancelTest, StopsBeforeTheNextPageWithoutAMessage)
{
    arrangeMerge();
    answerPasswordQuestions(QStringLiteral("secret"), [this] { GetParam().cancel(*progress); });
    click(&page(Page::MergerPage), "startAll");

    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(QLatin1Char('|')).toStdString();
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(merged(), &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(merged()), 2);
    EXPECT_TRUE(sheet->AreToolsEnabled());
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("merged.pdf")});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(CancelCase{"CancelButton",
                                 [](CPDFToolProgressDialog& dialog) {
                                     dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
                                 }},
                      CancelCase{"CloseBox", [](CPDFToolProgressDialog& dialog) { dialog.close(); }},
                      CancelCase{"Escape",
                                 [](CPDFToolProgressDialog& dialog) {
                                     QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                     QApplication::sendEvent(&dialog, &escape);
                                 }},
                      // Cancel while paused resumes the worker, which then stops.
                      CancelCase{"CancelWhilePaused",
                                 [](CPDFToolProgressDialog& dialog) {
                                     dialog.findChild<QPushButton*>(QStringLiteral("pause"))->click();
                                     dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
                                 }}),
    [](const auto& info) { return std::string(info.param.label); });

// Cancelled while the second source's password question waits, which the
// user leaves unanswered: the question closes as its own Cancel would, and
// the job stops with the pages placed before. Fault guarded: the worker
// waited for the answer, so Cancel and the close box did nothing until the
// user had answered the question.
TEST_P(CancelTest, ClosesTheOpenQuestion)
{
    arrangeMerge();
    bool cancelled = false;
    QElapsedTimer open;
    onPasswordQuestion([&](COwnerPasswordDialog& question) {
        if (!cancelled) {
            cancelled = true;
            open.start();
            GetParam().cancel(*progress);
        } else if (open.elapsed() > kEventWaitMs) {
            ADD_FAILURE() << "the question outlived the cancel";
            question.reject(); // a hang bound: the job ends either way
        }
    });
    click(&page(Page::MergerPage), "startAll");

    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(QLatin1Char('|')).toStdString();
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(merged(), &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(merged()), 2);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("merged.pdf")});
}

struct ToolCase {
    const char* label;
    Page page;
    const char* destination; // the merged file's name; the others name theirs after the source
};

class CancelAtTheInvalidPasswordTest : public ProgressDialogTest, public ::testing::WithParamInterface<ToolCase>
{
};

// A protected source and a wrong password typed into its question: the job
// is cancelled while "Current owner password is invalid, please enter
// again." is open. The job ends there; no question opens again, in every
// tool. Fault guarded: the password exchange went on without looking at
// the job's state, and asked again after the Cancel.
TEST_P(CancelAtTheInvalidPasswordTest, NoQuestionOpensAgain)
{
    const QString locked = makeLockedPdf(QStringLiteral("locked.pdf"), 3, QStringLiteral("secret"), true);
    const QString plain = makePdf(QStringLiteral("plain.pdf"), 2);
    CPDFToolPage& tool = page(GetParam().page);
    addFiles(tool, {locked, plain});
    setDestination(tool, QString::fromLatin1(GetParam().destination), out);
    CPDFToolProgressDialog::SetStartedHookForTesting([this](CPDFToolProgressDialog& dialog) { progress = &dialog; });
    const QString invalid = QStringLiteral("Current owner password is invalid, please enter again.");
    prompts->onRequest([&](const MessageRequest& request) {
        if (request.text == invalid)
            progress->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    // A wrong password at each question; past the third the question is
    // cancelled instead, so that a job that asks for ever still ends.
    int questions = 0;
    onPasswordQuestion([&](COwnerPasswordDialog& question) {
        if (++questions > 3) {
            question.reject();
            return;
        }
        QTest::keyClicks(question.PasswordEdit(), QStringLiteral("wrong"));
        QTest::keyClicks(question.ConfirmationEdit(), QStringLiteral("wrong"));
        QTest::keyClick(question.ConfirmationEdit(), Qt::Key_Return);
    });
    click(&tool, "startAll");

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(prompts->texts(), QStringList{invalid});
    EXPECT_TRUE(sheet->AreToolsEnabled());
    // Nothing of the protected source was written.
    for (const QString& name : dir.fileNames(QStringLiteral("out")))
        EXPECT_FALSE(name.startsWith(QStringLiteral("locked"))) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tools, CancelAtTheInvalidPasswordTest,
                         ::testing::Values(ToolCase{"Merger", Page::MergerPage, "merged"},
                                           ToolCase{"Splitter", Page::SplitterPage, ""},
                                           ToolCase{"Extractor", Page::PageExtractorPage, ""},
                                           ToolCase{"Remover", Page::PageRemoverPage, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

// The closing message shows over the job's last state, however calm the
// pace at which the progress is shown.
TEST_F(ProgressDialogTest, ClosingMessageShowsOverTheLastState)
{
    arrangeMerge();
    answerPasswordQuestions(QStringLiteral("secret"));
    QStringList shownAtMessage;
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        const QString files =
            progress->findChild<QWidget*>(QStringLiteral("files"))->findChildren<QLabel*>().at(1)->text();
        shownAtMessage = {request.text, files, pageCounter()};
        return MessageReply{MessageResult::Ok, false};
    });
    click(&page(Page::MergerPage), "startAll");
    EXPECT_EQ(shownAtMessage, (QStringList{QStringLiteral("Merging source PDF files successful!"),
                                           QStringLiteral("2/2"), QStringLiteral("3/3")}));
}

TEST_F(ProgressDialogTest, EachJobHasAFreshDialogAndWorker)
{
    arrangeMerge();
    QList<CPDFToolProgressDialog*> dialogs;
    CPDFToolProgressDialog::SetStartedHookForTesting([&](CPDFToolProgressDialog& dialog) { dialogs.append(&dialog); });
    CPDFToolPage& merger = page(Page::MergerPage);
    answerPasswordQuestions(QStringLiteral("secret"));
    click(&merger, "startAll");
    setDestination(merger, QStringLiteral("again"), out);
    answerPasswordQuestions(QStringLiteral("secret"));
    click(&merger, "startAll");
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_EQ(PdfCheck::pageCount(out + QStringLiteral("/again.pdf")), 5);
    EXPECT_EQ(prompts->texts().size(), 2);
}

} // namespace
