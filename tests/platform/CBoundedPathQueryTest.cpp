#include "platform/CBoundedPathQuery.h"

#include "EventWait.h"
#include "platform/CBoundedCall.h"
#include "platform/CDetachedWorkers.h"
#include "platform/CPlaceGates.h"
#include "platform/CVolumeSizes.h"
#include "platform/ShellNamespace.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Kind = CBoundedPathQuery::Kind;

// A folder that holds a dead mount ("mnt/nas", a network share whose server
// went away) and, beside it, a link to it ("NAS", as a user keeps in home).
class DeadMountLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(folder.makeDir(QStringLiteral("mnt/nas")), {QStringLiteral("photos/")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
        link = folder.filePath(QStringLiteral("NAS"));
        ASSERT_TRUE(QFile::link(dead->path(), link));
    }

    // The threads of this process held in the kernel by the dead mount.
    static int stuckThreads() { return StalledFileSystem::threadsWaitingOnFuse(::getpid()); }

    TempDir folder;
    std::unique_ptr<StalledFileSystem> dead;
    QString link;
};

// While the thread-start seam is on, every thread start fails as when the
// system has none left to give; off again in every outcome.
class NoThreads
{
public:
    NoThreads() { CBoundedCall::FailThreadStartsForTesting(true); }
    ~NoThreads() { CBoundedCall::FailThreadStartsForTesting(false); }
    NoThreads(const NoThreads&) = delete;
    NoThreads& operator=(const NoThreads&) = delete;
};

// A look that needs a thread of its own: what it answers without one, and
// whether it answers again once threads can be had.
struct NoThreadCase {
    const char* name;
    std::function<bool(const QString& folder)> answered;
};

class LookWithoutThreadTest : public testing::TestWithParam<NoThreadCase>
{
};

bool doorAnswers(const QString& folder)
{
    return CBoundedPathQuery::KindOf(folder) == Kind::Folder;
}

bool volumeSizeAnswers(const QString& folder)
{
    return CVolumeSizes::Instance().ReadWithin(CBoundedPathQuery::VolumeRootOf(folder), kEventWaitMs).has_value();
}

bool workerRuns(const QString& folder)
{
    QObject receiver;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        CDetachedWorkers workers(&receiver);
        if (!workers.Start(folder, [ran](const CDetachedWorkers::Poster&, CRunningTasks::Task&) { *ran = true; }))
            return false;
    } // the owner waits for its task
    return *ran;
}

} // namespace

// Fault guarded: a link into a dead mount was taken for a path on the
// link's own volume, which answers: every look at it started another
// thread that stayed in the kernel, and waited the whole bound again.
TEST_F(DeadMountLinkTest, TheSecondLookThroughALinkEndsWithoutASecondThreadLeftInTheDeadMount)
{
    // Two looks at once: one goes into the dead mount, the other waits for it.
    Kind besideAnswer = Kind::Folder;
    std::thread beside([&] { besideAnswer = CBoundedPathQuery::KindOf(link); });
    EXPECT_EQ(CBoundedPathQuery::KindOf(link), Kind::NoAnswer);
    beside.join();
    EXPECT_EQ(besideAnswer, Kind::NoAnswer);
    ASSERT_TRUE(pollUntil([] { return stuckThreads() >= 1; })) << "no look ever reached the dead mount";
    // The stuck look, and the stand-in that asks whether the disk answers.
    EXPECT_LE(stuckThreads(), CPlaceGates::kThreadsPerPlace);

    // Known now by where the link leads: a look given the longest bound
    // would leave a second thread there if it went in.
    EXPECT_EQ(CBoundedPathQuery::KindOf(link + QStringLiteral("/photos"), kEventWaitMs), Kind::NoAnswer);
    EXPECT_LE(stuckThreads(), CPlaceGates::kThreadsPerPlace);
    // A name typed a key at a time (a file dialog asks at each): the same.
    const QString typed = QStringLiteral("photos/new.pdf");
    for (qsizetype end = 1; end <= typed.size(); ++end)
        EXPECT_EQ(CBoundedPathQuery::KindOf(link + QLatin1Char('/') + typed.left(end), kEventWaitMs), Kind::NoAnswer);
    EXPECT_LE(stuckThreads(), CPlaceGates::kThreadsPerPlace);
    EXPECT_EQ(CBoundedPathQuery::PlaceOf(link + QStringLiteral("/photos")), dead->path());
    EXPECT_TRUE(CBoundedPathQuery::MeetsASilentVolume(link + QStringLiteral("/photos")));
    EXPECT_TRUE(CBoundedPathQuery::FolderStands(link)) << "a folder that does not answer counts as there";

    // The link's own folder answers as ever.
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.path()), Kind::Folder);
    EXPECT_FALSE(CBoundedPathQuery::MeetsASilentVolume(folder.path()));
}

// Fault guarded: a listing of a folder holding a link into a dead mount
// followed the link: it never came ("Not responding", no entries), and
// each refresh left one more thread in the kernel. The folder lists, the
// link as a link whose target does not answer, without size or date; the
// threads in the dead mount stay within the place's bound however often
// it is listed; the message names the disk the link leads to.
TEST_F(DeadMountLinkTest, AFolderHoldingALinkIntoADeadMountListsAndRefreshesStrandNoThread)
{
    folder.writeFile(QStringLiteral("notes.txt"), "hello");
    folder.makeDir(QStringLiteral("photos"));
    ASSERT_TRUE(QFile::link(dead->path() + QStringLiteral("/photos/a.jpg"), folder.filePath(QStringLiteral("a.jpg"))));
    for (int refresh = 0; refresh < 8; ++refresh) {
        // Listed at once and through the door in bites, in turn.
        std::vector<ShellChild> children;
        if (refresh % 2 == 0) {
            ASSERT_TRUE(ShellNamespace::ListFolder(folder.path(), true, [&](std::vector<ShellChild>&& batch) {
                children.insert(children.end(), batch.begin(), batch.end());
            }));
        } else {
            ShellNamespace::DoorListing listed = ShellNamespace::ListThroughTheDoor(folder.path());
            ASSERT_EQ(listed.outcome, ShellNamespace::ListingOutcome::Listed);
            children = std::move(listed.children);
        }
        QHash<QString, ShellChild> byName;
        for (const ShellChild& child : children)
            byName.insert(child.DisplayName, child);
        ASSERT_TRUE(byName.contains(QStringLiteral("notes.txt")));
        EXPECT_EQ(byName.value(QStringLiteral("notes.txt")).Size, 5u);
        EXPECT_TRUE(byName.value(QStringLiteral("photos")).Attributes & ShellAttributes::kFolder);
        // The mount itself lies one folder down: not listed here.
        for (const QString& name : {QStringLiteral("NAS"), QStringLiteral("a.jpg")}) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(byName.contains(name));
            const ShellChild& link = byName.value(name);
            EXPECT_EQ(link.Attributes & (ShellAttributes::kLink | ShellAttributes::kOffline),
                      ShellAttributes::kLink | ShellAttributes::kOffline);
            EXPECT_EQ(link.Size, 0u);
            EXPECT_FALSE(link.LastWriteTime.isValid());
        }
        EXPECT_LE(stuckThreads(), CPlaceGates::kThreadsPerPlace);
    }
    EXPECT_LE(CPlaceGates::Instance().ThreadsOf(dead->path()), CPlaceGates::kThreadsPerPlace);
    EXPECT_TRUE(CBoundedPathQuery::NoAnswerText(folder.filePath(QStringLiteral("a.jpg"))).contains(dead->path()));
}

// Fault guarded: a walk whose place was judged silent got "no answer", and
// then, when its stuck worker came back and the walk went on to another
// place, "answered" too: its caller was told twice, the second time after
// it had moved on.
TEST_F(DeadMountLinkTest, AWalkJudgedSilentThatGoesOnElsewhereIsAnsweredOnce)
{
    const QString beside = folder.writeFile(QStringLiteral("mnt/beside.txt"), "x");
    // Into the dead mount and out again: the walk's last name lies beside it.
    const QString path = dead->path() + QStringLiteral("/photos/../../beside.txt");
    struct Told {
        std::mutex mutex;
        std::vector<bool> answers;
    };
    const auto told = std::make_shared<Told>();
    CBoundedPathQuery::Submit(
        path, [] {},
        [told](bool answered) {
            const std::lock_guard lock(told->mutex);
            told->answers.push_back(answered);
        });
    ASSERT_TRUE(pollUntil([&] {
        const std::lock_guard lock(told->mutex);
        return !told->answers.empty();
    })) << "the look into the dead mount was never answered";

    // The disk answers: the stuck worker goes on with the walk.
    dead->answerFromNow();
    // Both the stuck worker and the stand-in came back, and one of them
    // has left: the walk has gone as far as it goes.
    ASSERT_TRUE(pollUntil([&] {
        return !CBoundedPathQuery::IsSilentPlace(dead->path()) && CPlaceGates::Instance().ThreadsOf(dead->path()) <= 1
               && stuckThreads() == 0;
    }));
    // A look beside waits its turn behind whatever the walk sent there.
    EXPECT_EQ(CBoundedPathQuery::KindOf(beside), Kind::Other);
    const std::lock_guard lock(told->mutex);
    EXPECT_EQ(told->answers, std::vector<bool>{false});
}

// Fault guarded: a long listing held its place's worker from its first
// entry to its last, so a look at the same disk (a file's type, the
// address bar's check) waited for the whole listing. A look in bites lets
// the looks sent meanwhile go between its bites.
TEST(CBoundedPathQueryBites, ALongLookLetsALookAtTheSamePlaceGoBetweenItsBites)
{
    TempDir folder;
    struct Shared {
        std::atomic<bool> started = false;
        std::atomic<bool> otherAnswered = false;
        std::atomic<bool> otherBeforeEnd = false;
        std::atomic<int> ended = 0;
        std::atomic<bool> silentMeanwhile = false;
    };
    const auto shared = std::make_shared<Shared>();
    const QString place = CBoundedPathQuery::PlaceOf(folder.path());
    // The look ends once the other look has been answered, at the latest
    // after bites enough for the hang bound.
    constexpr int kMostBites = kEventWaitMs / int(CBoundedPathQuery::kBite.count());
    auto bites = std::make_shared<std::atomic<int>>(0);
    CBoundedPathQuery::SubmitInBites(
        folder.path(),
        [shared, bites, place](std::chrono::steady_clock::time_point until) {
            shared->started = true;
            while (std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                CPlaceGates::Beat();
            }
            if (CBoundedPathQuery::IsSilentPlace(place))
                shared->silentMeanwhile = true;
            return shared->otherAnswered || ++*bites >= kMostBites;
        },
        [shared](bool answered) {
            shared->otherBeforeEnd = shared->otherAnswered.load();
            shared->ended = answered ? 1 : -1;
        });
    ASSERT_TRUE(pollUntil([&] { return shared->started.load(); }));
    CBoundedPathQuery::Submit(
        folder.path(), [] {}, [shared](bool answered) { shared->otherAnswered = answered; });
    ASSERT_TRUE(pollUntil([&] { return shared->ended != 0; }, 2 * kEventWaitMs));
    EXPECT_EQ(shared->ended, 1);
    EXPECT_TRUE(shared->otherBeforeEnd) << "the other look waited for the whole long look";
    EXPECT_FALSE(shared->silentMeanwhile);
}

// Fault guarded: a thread that could not be made ended the program (an
// exception nobody caught) or left the volume taken for one that does not
// answer for the rest of the run; it is no answer for that look alone.
TEST_P(LookWithoutThreadTest, IsNoAnswerThisTimeOnly)
{
    const TempDir folder;
    CVolumeSizes::SetReaderForTesting([](const QString&) { return std::optional(CVolumeSizes::Sizes{1000, 500}); });
    {
        const NoThreads none;
        EXPECT_FALSE(GetParam().answered(folder.path()));
    }
    EXPECT_TRUE(GetParam().answered(folder.path()));
    CVolumeSizes::SetReaderForTesting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, LookWithoutThreadTest,
                         testing::Values(NoThreadCase{"Door", doorAnswers},
                                         NoThreadCase{"VolumeSize", volumeSizeAnswers},
                                         NoThreadCase{"Worker", workerRuns}),
                         [](const testing::TestParamInfo<NoThreadCase>& info) { return std::string(info.param.name); });

// The nearest folder that stands, for a folder not made yet and for one
// that has gone, as the build and the browser ask it.
TEST(CBoundedPathQueryTest, NearestStandingFolderClimbsToAFolderThatIsThere)
{
    const TempDir folder;
    const QString sub = folder.makeDir(QStringLiteral("a/b"));
    folder.writeFile(QStringLiteral("a/file.txt"), "x");
    EXPECT_EQ(CBoundedPathQuery::NearestStandingFolder(sub), sub);
    EXPECT_EQ(CBoundedPathQuery::NearestStandingFolder(sub + QStringLiteral("/not/made/yet")), sub);
    EXPECT_EQ(CBoundedPathQuery::NearestStandingFolder(folder.filePath(QStringLiteral("a/file.txt/x"))),
              folder.filePath(QStringLiteral("a")));
    EXPECT_EQ(CBoundedPathQuery::NearestStandingFolder(sub + QStringLiteral("/../b/./")), sub);
    EXPECT_EQ(CBoundedPathQuery::NearestStandingFolder(QStringLiteral("/")), QStringLiteral("/"));
}

// Links are followed where they lead, relative and absolute ones, and
// through "..": the kind is that of the target. A looping link is there,
// as a listing shows it, but nothing lies beyond it; the walk ends.
TEST(CBoundedPathQueryTest, LinksAreFollowedToWhatTheyNameAndALoopEnds)
{
    const TempDir folder;
    const QString target = folder.makeDir(QStringLiteral("real/inner"));
    folder.writeFile(QStringLiteral("real/inner/doc.pdf"), "x");
    ASSERT_TRUE(QFile::link(QStringLiteral("real/inner"), folder.filePath(QStringLiteral("relative"))));
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("absolute"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop"), folder.filePath(QStringLiteral("loop"))));
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.filePath(QStringLiteral("relative"))), Kind::Folder);
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.filePath(QStringLiteral("relative/doc.pdf"))), Kind::Other);
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.filePath(QStringLiteral("absolute/../inner/doc.pdf"))), Kind::Other);
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.filePath(QStringLiteral("absolute/gone.pdf"))), Kind::Missing);
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.filePath(QStringLiteral("loop"))), Kind::Other);
    EXPECT_EQ(CBoundedPathQuery::KindOf(folder.filePath(QStringLiteral("loop/x"))), Kind::Missing);
}
