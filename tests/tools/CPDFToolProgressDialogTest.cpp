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
    auto* timer = new QTimer(sheet.get());
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<COwnerPasswordDialog*>(widget);
            if (!question || !question->isVisible())
                continue;
            if (!cancelled) {
                cancelled = true;
                open.start();
                GetParam().cancel(*progress);
            } else if (open.elapsed() > kEventWaitMs) {
                ADD_FAILURE() << "the question outlived the cancel";
                question->reject(); // a hang bound: the job ends either way
            }
        }
    });
    timer->start(20);
    click(&page(Page::MergerPage), "startAll");

    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(QLatin1Char('|')).toStdString();
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(merged(), &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(merged()), 2);
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("merged.pdf")});
}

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
