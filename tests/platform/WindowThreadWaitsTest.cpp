/*
 * Checks which blocking waits are reported when they happen on the window's thread, and what a
 * report holds. Each row runs a small function that waits in some setting: inside the event loop,
 * before it, on a worker thread or under a guard object that marks the wait. The fixture turns the
 * check on and collects reports through a watch, and forms() cuts each one down to the name of the
 * wait, which is compared with the row's list.
 */
#include "platform/WindowThreadWaits.h"

#include "WindowWaitReport.h"

#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CEventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>

namespace {

// Runs `call` from an event loop of the test's thread, the application's.
void fromTheLoop(const std::function<void()>& call)
{
    QEventLoop loop;
    // The zero timer fires only once exec() runs, so the call is made with the loop already
    // running; quit() then lets exec() return.
    QTimer::singleShot(0, &loop, [&] {
        call();
        loop.quit();
    });
    loop.exec();
}

void ask()
{
    CBoundedPathQuery::KindOf(QDir::tempPath());
}

struct WaitCase {
    const char* name;
    // A plain function pointer, so a row's lambda can't capture anything and makes its guards and
    // waits itself.
    void (*run)();
    QList<QByteArray> reported; // the forms reported, in order
};

void PrintTo(const WaitCase& waitCase, std::ostream* out)
{
    *out << waitCase.name;
}

const QByteArray kLook = "CBoundedPathQuery::Look";

const WaitCase kCases[] = {
    {"AskFromTheLoop", [] { fromTheLoop(ask); }, {kLook}},
    {"AskBeforeAnyLoop", ask, {}},
    {"AskOnAWorkerWhileTheLoopRuns", [] { fromTheLoop([] { std::thread(ask).join(); }); }, {}},
    {"AskInADeliberateWait",
     [] {
         fromTheLoop([] {
             const DeliberateWindowWait wait("the test's own");
             ask();
         });
     },
     {}},
    {"AskInAKnownWait",
     [] {
         fromTheLoop([] {
             const KnownWindowWait wait("the test's own");
             ask();
         });
     },
     {}},
    // Fault guarded: a marked wait let through every wait of what its loop ran.
    {"AskFromTheLoopADeliberateWaitServes",
     [] {
         fromTheLoop([] {
             const DeliberateWindowWait meant("the test's own");
             CEventLoopWait wait;
             // This ask() runs from the loop that Wait() starts, while the guard is still alive.
             // It must be reported all the same, and Wait() itself must not be, so exactly one
             // form is expected. Without done() the wait would have nothing to end it here.
             QTimer::singleShot(0, QCoreApplication::instance(), [done = wait.DoneCall()] {
                 ask();
                 done();
             });
             wait.Wait();
         });
     },
     {kLook}},
    {"AskAfterADeliberateWaitEnded",
     [] {
         fromTheLoop([] {
             {
                 // The guard is destroyed at the end of this inner block, before ask() runs, so it
                 // no longer covers that wait.
                 const DeliberateWindowWait wait("the test's own");
             }
             ask();
         });
     },
     {kLook}},
    {"RunWithinFromTheLoop",
     [] { fromTheLoop([] { CBoundedCall::RunWithin([] {}, 60000); }); },
     {"CBoundedCall::Running::WaitUntil"}},
    {"KindsOfFromTheLoop",
     [] { fromTheLoop([] { CEventLoopWait::KindsOf({QDir::tempPath()}); }); },
     {"CEventLoopWait::Wait"}},
    // A wait made again and again from one place is told once.
    {"AskTwiceFromOnePlace",
     [] {
         fromTheLoop([] {
             // Both turns wait from the same call, so the second adds no report.
             for (int k = 0; k < 2; ++k)
                 ask();
         });
     },
     {kLook}},
};

class WindowThreadWaitsTest : public testing::TestWithParam<WaitCase>
{
protected:
    void SetUp() override
    {
        WindowThreadWaits::SetCheckForTesting(true);
        // The watch holds a pointer to this fixture, so TearDown must remove it before the fixture
        // is destroyed.
        WindowThreadWaits::SetReportWatchForTesting([this](const QByteArray& report) { reports << report; });
    }
    void TearDown() override
    {
        WindowThreadWaits::SetReportWatchForTesting(nullptr);
        WindowThreadWaits::SetCheckForTesting(false);
    }

    // The form each report names.
    QList<QByteArray> forms() const
    {
        QList<QByteArray> named;
        // The form is the rest of a report's first line. The sizeof counts the closing null of the
        // fixed text, so one character after that text is skipped too.
        for (const QByteArray& report : reports)
            named << report.left(report.indexOf('\n')).mid(qsizetype(sizeof WindowThreadWaits::kReportLine));
        return named;
    }

    QList<QByteArray> reports;
};

} // namespace

TEST_P(WindowThreadWaitsTest, ReportsTheWindowThreadsWaitsFromItsLoop)
{
    GetParam().run();
    EXPECT_EQ(forms(), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Waits, WindowThreadWaitsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// A report names the code that waited, so the wait can be found.
TEST_F(WindowThreadWaitsTest, AReportShowsTheCallersStack)
{
    // The query is called from a lambda in this source file, so the file's name must turn up among
    // the callers.
    fromTheLoop([] { CBoundedPathQuery::KindOf(QDir::tempPath()); });
    ASSERT_EQ(reports.size(), 1);
    const QString found = WindowWaitReport::Found(reports.constFirst(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(found.contains(QStringLiteral("WindowThreadWaitsTest.cpp"))) << found.toStdString();
}

// Off, as in every run the environment does not ask for it: nothing is told.
TEST_F(WindowThreadWaitsTest, ReportsNothingWhenOff)
{
    // SetUp turned the check on. The watch stays in place, so an empty list means that nothing was
    // reported, not that nobody listened.
    WindowThreadWaits::SetCheckForTesting(false);
    fromTheLoop(ask);
    EXPECT_TRUE(reports.isEmpty());
}
