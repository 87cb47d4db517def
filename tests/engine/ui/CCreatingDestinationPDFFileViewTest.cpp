/*
 * Drives the build progress dialog on top of a job made with a fake sheet and file list, and
 * checks what a user would notice: tray menu states, windows hidden or minimised in the
 * background, closing that cancels, and progress sent from another thread. Each test builds its
 * own view over the fixture's job, so the view is gone before the job is destroyed. Where a worker
 * thread takes part, the GUI thread keeps serving events until the worker reports that it is done,
 * and joins it only then.
 */
#include "engine/ui/CCreatingDestinationPDFFileView.h"

#include "BuildJobFakes.h"
#include "controls/dialogs/CElidedPathLabel.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "FakeTrayArea.h"
#include "MidBuildProgress.h"
#include "ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Finds an entry by the command number kept in its data, so the tests depend on neither its text
// nor its position. The result is null when no entry carries the command.
QAction* trayAction(CCreatingDestinationPDFFileView& view, unsigned command)
{
    for (QAction* action : view.TrayMenu()->actions()) {
        if (action->data().toUInt() == command)
            return action;
    }
    return nullptr;
}

// Several rounds give events posted while others are handled a chance to be served too. It does
// not wait, so a timer that is not yet due stays pending.
void settle()
{
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
}

class ViewTest : public ::testing::Test
{
protected:
    FakeSheet sheet;
    FakeFileList list;
    // Declared last because it takes the addresses of both fakes: members are built in this order
    // and destroyed in reverse, so the fakes outlive the job.
    CCreatingDestinationPDFFileDlg job{&sheet, &list, false};
};

} // namespace

TEST_F(ViewTest, TrayMenuFollowsTheJobAndTheDialog)
{
    QWidget main;
    CCreatingDestinationPDFFileView view(&job, &list, &main);
    view.show();
    view.UpdateTrayMenu();
    // These pointers are used again after later UpdateTrayMenu calls, so an update has to change
    // the existing actions and not rebuild the menu.
    QAction* pause = trayAction(view, CCreatingDestinationPDFFileView::TrayPause);
    QAction* resume = trayAction(view, CCreatingDestinationPDFFileView::TrayContinue);
    QAction* cancel = trayAction(view, CCreatingDestinationPDFFileView::TrayCancel);
    // The entry for the current state is checked and disabled, so it cannot be chosen twice. After
    // Pause the two entries swap roles.
    EXPECT_TRUE(resume->isChecked());
    EXPECT_FALSE(resume->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(trayAction(view, CCreatingDestinationPDFFileView::TrayRestore)->isEnabled());
    EXPECT_TRUE(trayAction(view, CCreatingDestinationPDFFileView::TrayMinimise)->isEnabled());

    pause->trigger();
    EXPECT_EQ(job.GetBuildState(), BuildPaused);
    view.UpdateTrayMenu();
    EXPECT_TRUE(pause->isChecked());
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(resume->isEnabled());

    cancel->trigger();
    view.UpdateTrayMenu();
    EXPECT_EQ(job.GetBuildState(), BuildCancelled);
    EXPECT_FALSE(cancel->isEnabled());
}

// Without a notification area, background mode must leave every window
// reachable: they are minimised, not hidden.
TEST_F(ViewTest, BackgroundWithoutNotificationAreaMinimisesInsteadOfHiding)
{
    // Made before the view, so the fake answer about the notification area holds for the view's
    // whole life.
    FakeTrayArea area(false);
    QWidget main;
    main.show();
    CCreatingDestinationPDFFileView view(&job, &list, &main);
    view.show();
    view.OnBackground();
    EXPECT_TRUE(job.IsBackground());
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMinimized());

    view.RestoreWindows(false);
    settle();
    EXPECT_FALSE(view.isMinimized());
    EXPECT_FALSE(main.isMinimized());
}

TEST_F(ViewTest, BackgroundWithNotificationAreaHidesAndAnimatesUntilPaused)
{
    FakeTrayArea area(true);
    QWidget main;
    main.show();
    CCreatingDestinationPDFFileView view(&job, &list, &main);
    view.show();
    view.OnBackground();
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(view.Tray().IsShown());
    EXPECT_TRUE(view.Tray().IsAnimating());
    // The animation follows the job's state while the windows stay hidden: pausing stops it and
    // continuing starts it again.
    view.OnPause();
    EXPECT_FALSE(view.Tray().IsAnimating());
    view.OnContinue();
    EXPECT_TRUE(view.Tray().IsAnimating());

    // Restore brings back the dialog only; the end of the job brings back the rest.
    trayAction(view, CCreatingDestinationPDFFileView::TrayRestore)->trigger();
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(main.isVisible());
    // Called directly here in place of a job that runs to its end.
    view.RestoreWindows(false);
    settle();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(view.Tray().IsAnimating());
}

TEST_F(ViewTest, CloseAndEscapeCancelButDoNotEndTheDialog)
{
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    view.show();
    view.close();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(job.GetBuildState(), BuildCancelled);
    job.OnContinue();
    // QDialog routes the Escape key to reject(), so this covers the key without sending one.
    view.reject();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(job.GetBuildState(), BuildCancelled);
    // Unlike close() and reject(), this really takes the dialog off the screen. Events are served
    // before the check.
    view.Finish();
    settle();
    EXPECT_FALSE(view.isVisible());
}

// The worker's calls reach the widgets on the GUI thread; its questions
// wait there for the answer.
TEST_F(ViewTest, WorkerCallsAreServedOnTheGuiThread)
{
    ScriptedPrompts prompts;
    // The scripted answer is No with the check box ticked; both parts must come back through the
    // worker's reply.
    prompts.push(MessageResult::No, true);
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    view.show();
    MessageReply reply;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        view.SetFileRange(4);
        ProgressLine line;
        line.position = 2;
        line.name = QStringLiteral("/photos/b.png");
        line.count = QStringLiteral("2/4");
        line.percent = QStringLiteral("50%");
        view.ShowFiles(line);
        MessageRequest request;
        request.text = QStringLiteral("question");
        request.buttons = MessageButtons::YesNo;
        reply = view.Ask(request);
        done.store(true);
    });
    // Joining first would deadlock: Ask holds the worker until the GUI thread has answered, and
    // that needs events to be served here. The worker writes the reply before it sets the flag,
    // and the reply is read only after the join.
    while (!done.load())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    settle();
    EXPECT_EQ(reply.result, MessageResult::No);
    EXPECT_TRUE(reply.checked);
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* label : labels)
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("2/4")));
    EXPECT_TRUE(texts.contains(QStringLiteral("50%")));
    // The file progress bar comes first among the children, and its value is the position sent, 2
    // of 4.
    EXPECT_EQ(view.findChildren<QProgressBar*>().first()->value(), 2);
}

namespace {

// Counts the paths a label was given (each sets its tool tip).
class PathChanges : public QObject
{
public:
    int count = 0;

protected:
    // Qt sends this event to the widget whose tool tip is set. The filter only counts and passes
    // the event on, and it runs on the GUI thread, so the plain int needs no lock.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

QString pagePath(int page)
{
    return QStringLiteral("/scans/page %1.pdf").arg(page);
}

} // namespace

// A worker's burst of page updates is shown a few times, not once each;
// when the job ends the dialog shows its last state at once, without
// waiting for the next turn of the pace.
TEST_F(ViewTest, BurstOfUpdatesIsShownCalmlyAndTheLastStateAtTheEnd)
{
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    view.show();
    settle();
    // Page progress sits in the second group box. Another group placed before it would shift this
    // index and make the test look at the wrong widgets.
    auto* pages = view.findChildren<QGroupBox*>().at(1);
    auto* name = pages->findChild<CElidedPathLabel*>();
    PathChanges changes;
    name->installEventFilter(&changes);
    constexpr int kPages = 5000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        view.SetPageRange(kPages);
        // Integer division keeps the percentage whole: page 49 gives 4900 / 5000 = 0, and page
        // 5000 gives exactly 100.
        for (int k = 1; k <= kPages; ++k)
            view.ShowPages(progressLine(k, pagePath(k), QStringLiteral("%1/%2").arg(k).arg(kPages),
                                        QStringLiteral("%1%").arg(k * 100 / kPages)));
        view.Finish();
        done.store(true);
    });
    // Both conditions are needed: the flag tells that the worker has made its last call, the
    // visibility that the GUI thread has carried out the closing.
    while (!done.load() || view.isVisible())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    // The closing call was the last one served: nothing more is needed.
    EXPECT_EQ(name->Path(), pagePath(kPages));
    EXPECT_EQ(pages->findChild<QProgressBar*>()->value(), kPages);
    QStringList texts;
    for (QLabel* label : pages->findChildren<QLabel*>())
        texts.append(label->text());
    // One arg() call replaces both markers, as they have the same number, giving "5000/5000".
    EXPECT_TRUE(texts.contains(QStringLiteral("%1/%1").arg(kPages)));
    EXPECT_TRUE(texts.contains(QStringLiteral("100%")));
    EXPECT_GE(changes.count, 1);
    // The limit is 5000 / 50 = 100, so fewer than 100 path changes may result from 5000 updates.
    // The lower bound of one rules out a dialog that showed nothing.
    EXPECT_LT(changes.count, kPages / 50) << "an update is not shown on its own";
}

// The dialog in the middle of a build, both groups busy, can be pictured.
TEST_F(ViewTest, ScreenshotMidBuild)
{
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    showMidBuild(view);
    view.show();
    settle();
    // grab() renders the widget into a pixmap itself, so nothing is read from the screen.
    const QPixmap picture = view.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 250);
}
