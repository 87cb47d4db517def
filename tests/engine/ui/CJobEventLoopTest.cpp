#include "engine/ui/CJobEventLoop.h"

#include "BuildRun.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/base/CGuiThreadCall.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "FakeTrayArea.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/CTerminationSignal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

const QString kCanceled = QStringLiteral("Building process has been canceled.");

// Waits (20 s at most) on a worker thread until `done` holds.
void waitUntil(const std::function<bool()>& done)
{
    for (int n = 0; n < 20000 && !done(); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs `step` on the GUI thread each few milliseconds until it returns true.
class GuiSteps
{
public:
    void add(std::function<bool()> step) { m_steps.append(std::move(step)); }
    void start()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_steps.isEmpty() && m_steps.first()())
                m_steps.removeFirst();
        });
        m_timer.start(5);
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    QList<std::function<bool()>> m_steps;
    QTimer m_timer;
};

CCreatingDestinationPDFFileView* buildDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<CCreatingDestinationPDFFileView*>(top))
            return view;
    }
    return nullptr;
}

QAction* trayAction(unsigned command)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* view = qobject_cast<CCreatingDestinationPDFFileView*>(top);
        if (!view)
            continue;
        for (QAction* action : view->TrayMenu()->actions()) {
            if (action->data().toUInt() == command)
                return action;
        }
    }
    return nullptr;
}

QPushButton* button(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

class BuildDialogRunTest : public BuildRunTest
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(ImageFixtures::writeImage(source(QStringLiteral("p%1.png").arg(k)),
                                                  ImageFixtures::pattern(60, 40, k), "PNG"));
            list.add(source(QStringLiteral("p%1.png").arg(k)));
        }
        // The second source waits until the test lets it go.
        composer.beforeSource = [this](const BuildSource& s, IBuildHost&) {
            if (s.Index != 1)
                return;
            entered.store(true);
            waitUntil([this] { return release.load(); });
        };
    }

    // Every file in "out" is a valid PDF.
    void expectValidFiles()
    {
        for (const QString& name : dir.fileNames(QStringLiteral("out")))
            EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
};

} // namespace

TEST(CJobEventLoopTest, ServesEventsUntilTheWorkerFinishesAndHoldsAQuitBackTillThen)
{
    int cancels = 0;
    CJobEventLoop loop([&cancels] { ++cancels; });
    std::thread worker;
    bool quitAfterwards = false;
    QTimer::singleShot(0, [&] {
        loop.Run();
        // The request comes again once the loop is done: exec() ends by it.
        quitAfterwards = true;
    });
    QTimer::singleShot(5, [&] { // served by the loop
        QCoreApplication::quit();
        QCoreApplication::quit(); // a second request cancels nothing more
        worker = std::thread([&loop] { loop.Finished(); });
    });
    const int result = QApplication::exec();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(quitAfterwards);
    EXPECT_TRUE(loop.IsFinished());
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_EQ(cancels, 1);
}

TEST(CJobEventLoopTest, FinishedBeforeRunReturnsAtOnce)
{
    CJobEventLoop loop(nullptr);
    loop.Finished();
    loop.Run();
    EXPECT_FALSE(loop.QuitRequested());
}

// Fault guarded: DoModal ended with the dialog's exec(), so Background (the
// dialog hidden into the notification area) left the GUI thread waiting for
// a worker that waited for its final message.
TEST_F(BuildDialogRunTest, BackgroundThenTrayRestoreAndCancelReachTheFinalMessage)
{
    FakeTrayArea tray(true);
    GuiSteps steps;
    bool hidden = false;
    bool restored = false;
    steps.add([&] {
        QWidget* dialog = buildDialog();
        if (!dialog || !entered.load())
            return false;
        button(dialog, QStringLiteral("&Background"))->click();
        hidden = !dialog->isVisible();
        return true;
    });
    steps.add([&] {
        trayAction(CCreatingDestinationPDFFileView::TrayRestore)->trigger();
        restored = buildDialog() && buildDialog()->isVisible();
        trayAction(CCreatingDestinationPDFFileView::TrayCancel)->trigger();
        release.store(true);
        return true;
    });
    steps.start();
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(restored);
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), (QStringList{QStringLiteral("p0.pdf"), QStringLiteral("p1.pdf")}));
    expectValidFiles();
}

// Fault guarded: a quit request mid-build ended the dialog's exec() and the
// GUI thread then waited for the worker, which waited for the GUI thread.
// The request comes from quit() itself, from SIGTERM (which the program turns
// into the main window's close and quit(), as here), or from the main
// window's close (its close box, Alt+F4, File > Exit), which the dialog's
// modality used to keep from the window. No box is left waiting: the final
// message is not shown, and the main window closes after the worker.
enum class QuitRequest { Quit, Sigterm, MainWindowClose };

class BuildDialogQuitTest : public BuildDialogRunTest, public ::testing::WithParamInterface<QuitRequest>
{
};

TEST_P(BuildDialogQuitTest, MidBuildCancelsAndTheProgramEndsAfterTheWorker)
{
    QMainWindow mainWindow;
    mainWindow.show();
    bool mainClosedEarly = false;
    QObject signalOwner;
    ASSERT_TRUE(CTerminationSignal::Install(&signalOwner, [&mainWindow] {
        mainWindow.close();
        QCoreApplication::quit();
    }));
    std::unique_ptr<CCreatingDestinationPDFFileDlg> job = makeJob();
    bool returned = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, &mainWindow));
        returned = true;
    });
    GuiSteps steps;
    steps.add([&] {
        if (!entered.load())
            return false;
        // Nothing modal stands between the desktop and the main window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        switch (GetParam()) {
        case QuitRequest::Quit: QCoreApplication::quit(); break;
        case QuitRequest::Sigterm: ::raise(SIGTERM); break;
        case QuitRequest::MainWindowClose: mainWindow.close(); break;
        }
        return true;
    });
    steps.add([&] {
        // The main window waits for the worker, which the cancel lets go.
        mainClosedEarly = !mainWindow.isVisible();
        release.store(true);
        return true;
    });
    steps.start();
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(returned) << "the program ended before the build";
    EXPECT_FALSE(mainClosedEarly);
    if (GetParam() != QuitRequest::Quit) {
        EXPECT_FALSE(mainWindow.isVisible()) << "closed once the worker had finished";
    }
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), (QStringList{QStringLiteral("p0.pdf"), QStringLiteral("p1.pdf")}));
    expectValidFiles();
}

INSTANTIATE_TEST_SUITE_P(Requests, BuildDialogQuitTest,
                         ::testing::Values(QuitRequest::Quit, QuitRequest::Sigterm, QuitRequest::MainWindowClose),
                         [](const ::testing::TestParamInfo<QuitRequest>& info) {
                             switch (info.param) {
                             case QuitRequest::Quit: return std::string("Quit");
                             case QuitRequest::Sigterm: return std::string("Sigterm");
                             case QuitRequest::MainWindowClose: break;
                             }
                             return std::string("MainWindowClose");
                         });

// While a build runs, the main window hears the desktop's close request but
// takes no input: a click on it reaches none of its widgets.
TEST_F(BuildDialogRunTest, MainWindowTakesNoInputWhileTheBuildRuns)
{
    QMainWindow mainWindow;
    auto* startAgain = new QPushButton(QStringLiteral("Build"), &mainWindow);
    mainWindow.setCentralWidget(startAgain);
    mainWindow.show();
    int clicks = 0;
    QObject::connect(startAgain, &QPushButton::clicked, [&clicks] { ++clicks; });
    GuiSteps steps;
    steps.add([&] {
        if (!entered.load())
            return false;
        QTest::mouseClick(startAgain, Qt::LeftButton);
        QTest::keyClick(startAgain, Qt::Key_Space);
        QWidget* dialog = buildDialog();
        button(dialog, QStringLiteral("Ca&ncel"))->click();
        release.store(true);
        return true;
    });
    steps.start();
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, &mainWindow));
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
}

namespace {

// A question the job's worker asks while the loop runs, with Yes and No.
class QuestionDuringJob : public ::testing::Test
{
protected:
    void ask()
    {
        worker = std::thread([this] {
            MessageRequest request;
            request.text =
                QStringLiteral("Can't load image file \"a.png\".\nDo you want to continue building next file?");
            request.caption = QStringLiteral("Building...");
            request.buttons = MessageButtons::YesNo;
            CallOnGuiThread([&] { reply = CMessageBox::Show(&mainWindow, request); });
            loop.Finished();
        });
    }

    static QMessageBox* openBox()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    void TearDown() override
    {
        if (worker.joinable())
            worker.join();
        // The close and the quit the loop made again go nowhere now, not
        // into a later test's exec().
        QCoreApplication::processEvents();
    }

    QMainWindow mainWindow;
    int cancels = 0;
    CJobEventLoop loop{[this] { ++cancels; }};
    MessageReply reply{MessageResult::Yes, false};
    std::thread worker;
};

} // namespace

// The question is no modal window, so the desktop's close request reaches
// the main window: the job is cancelled and the question answered as its
// No. Fault guarded: the question was modal and Qt dropped the main
// window's close box and Alt+F4 while it was open.
TEST_F(QuestionDuringJob, MainWindowClosedWhileTheQuestionIsOpenCancelsTheJob)
{
    mainWindow.show();
    GuiSteps steps;
    bool modal = true;
    steps.add([&] {
        if (!openBox())
            return false;
        modal = QGuiApplication::modalWindow() != nullptr;
        mainWindow.close();
        return true;
    });
    steps.start();
    ask();
    loop.Run();
    worker.join();
    EXPECT_FALSE(modal) << "a modal question keeps the close request from the main window";
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_EQ(reply.result, MessageResult::No);
    EXPECT_EQ(openBox(), nullptr);
}

// Its own close box answers as No does; meanwhile the main window takes no
// input but its menu bar, where File > Exit stays within reach.
TEST_F(QuestionDuringJob, ClosedByItsCloseBoxItAnswersNo)
{
    auto* button = new QPushButton(QStringLiteral("Build"), &mainWindow);
    mainWindow.setCentralWidget(button);
    QMenu* file = mainWindow.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    mainWindow.show();
    QDialog jobWindow(&mainWindow);
    loop.SetJobWindow(&jobWindow);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    GuiSteps steps;
    bool menuOpened = false;
    steps.add([&] {
        QMessageBox* box = openBox();
        if (!box)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        QMenuBar* bar = mainWindow.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        menuOpened = file->isVisible();
        file->hide();
        box->close();
        return true;
    });
    steps.start();
    ask();
    loop.Run();
    worker.join();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(menuOpened) << "the menu bar took no click";
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(loop.QuitRequested());
    EXPECT_EQ(reply.result, MessageResult::No);
}
