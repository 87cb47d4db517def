#include "platform/CPathLookReplies.h"

#include "EventWait.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>

namespace {

using Kind = CBoundedPathQuery::Kind;

bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, kEventWaitMs);
}

// What a look waits on until the test opens it: a disk that is slow to
// answer. The look ends the wait in a hang's bound at the latest.
class Gate
{
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Whether every look sent to the place of `path` before now has been
// answered, and its reply posted: the place answers in the order looks
// came. Waited for without running the event loop, so nothing posted runs.
bool answeredBefore(const QString& path)
{
    const auto done = std::make_shared<std::atomic<bool>>(false);
    CBoundedPathQuery::Submit(
        path, [] {}, [done](bool) { *done = true; });
    return pollUntil([&] { return done->load(); });
}

struct KindCase {
    const char* name;
    QString (*path)(const TempDir& dir);
    Kind kind;
};

const KindCase kKindCases[] = {
    {"Folder", [](const TempDir& dir) { return dir.filePath(QStringLiteral("a")); }, Kind::Folder},
    {"File", [](const TempDir& dir) { return dir.filePath(QStringLiteral("a/doc.pdf")); }, Kind::Other},
    {"Missing", [](const TempDir& dir) { return dir.filePath(QStringLiteral("a/gone")); }, Kind::Missing},
    {"Empty", [](const TempDir&) { return QString(); }, Kind::Missing},
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

class CPathLookRepliesKindTest : public testing::TestWithParam<KindCase>
{
};

} // namespace

// The reply comes later, on the asker's thread, never within the call;
// the look itself runs on a worker.
TEST_P(CPathLookRepliesKindTest, IsRepliedOnTheAskersThreadAfterTheCall)
{
    TempDir dir;
    dir.writeFile(QStringLiteral("a/doc.pdf"), "x");
    QObject asker;
    CPathLookReplies replies(&asker);
    std::optional<Kind> replied;
    QThread* repliedOn = nullptr;
    replies.KindOf(GetParam().path(dir), [&](Kind kind) {
        replied = kind;
        repliedOn = QThread::currentThread();
    });
    EXPECT_FALSE(replied.has_value()) << "replied while the caller waited";
    ASSERT_TRUE(waitFor([&] { return replied.has_value(); }));
    EXPECT_EQ(*replied, GetParam().kind);
    EXPECT_EQ(repliedOn, asker.thread());

    std::optional<Qt::HANDLE> lookedOn;
    replies.Ask<Qt::HANDLE>(
        dir.path(), [] { return QThread::currentThreadId(); },
        [&](std::optional<Qt::HANDLE> thread) { lookedOn = thread.value_or(nullptr); });
    ASSERT_TRUE(waitFor([&] { return lookedOn.has_value(); }));
    EXPECT_NE(*lookedOn, nullptr);
    EXPECT_NE(*lookedOn, QThread::currentThreadId());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CPathLookRepliesKindTest, testing::ValuesIn(kKindCases),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The nearest standing folder, as the blocking form finds it, each step a
// look of its own.
TEST(CPathLookRepliesTest, NearestStandingFolderIsTheBlockingFormsAnswer)
{
    const TempDir folder;
    const QString sub = folder.makeDir(QStringLiteral("a/b"));
    folder.writeFile(QStringLiteral("a/file.txt"), "x");
    QObject asker;
    CPathLookReplies replies(&asker);
    for (const QString& path :
         {sub, sub + QStringLiteral("/not/made/yet"), folder.filePath(QStringLiteral("a/file.txt/x")),
          sub + QStringLiteral("/../b/./"), QStringLiteral("/"), QStringLiteral("relative/path"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        std::optional<std::pair<QString, Kind>> replied;
        replies.NearestStandingFolder(path, [&](const QString& folder, Kind kind) { replied.emplace(folder, kind); });
        ASSERT_TRUE(waitFor([&] { return replied.has_value(); }));
        EXPECT_EQ(replied->first, CBoundedPathQuery::NearestStandingFolder(path));
        EXPECT_EQ(replied->second, replied->first.isEmpty() ? Kind::Missing : Kind::Folder);
    }
}

// Fault guarded: an answer that came after its window had gone was
// delivered to the freed window. Whether the asker has gone, or only the
// replies its owner kept (an owner going ends them first), and whether the
// reply was still to come or already on its way: it is never run, and what
// it held is let go.
TEST(CPathLookRepliesTest, AReplyForAnAskerThatHasGoneIsDroppedAndWhatItHeldLetGo)
{
    enum class Gone { Asker, RepliesBeforeTheAnswer, RepliesAfterTheAnswer };
    for (const Gone gone : {Gone::Asker, Gone::RepliesBeforeTheAnswer, Gone::RepliesAfterTheAnswer}) {
        SCOPED_TRACE(int(gone));
        const TempDir dir;
        auto asker = std::make_unique<QObject>();
        auto replies = std::make_unique<CPathLookReplies>(asker.get());
        const auto gate = std::make_shared<Gate>();
        const auto held = std::make_shared<int>(0);
        bool ran = false;
        replies->Ask<int>(
            dir.path(),
            [gate] {
                gate->pass();
                return 1;
            },
            [&ran, held](std::optional<int>) { ran = true; });
        if (gone == Gone::Asker) {
            replies.reset();
            asker.reset();
        } else if (gone == Gone::RepliesBeforeTheAnswer) {
            replies.reset();
        }
        gate->open();
        ASSERT_TRUE(answeredBefore(dir.path()));
        replies.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
        EXPECT_EQ(held.use_count(), 1) << "the dropped reply was kept";
    }
}

// A look at a disk that does not answer is replied to as such, while the
// asker's thread goes on.
TEST(CPathLookRepliesTest, ADiskThatDoesNotAnswerIsRepliedAsSuch)
{
    TempDir mounts;
    auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    {
        QObject asker;
        CPathLookReplies replies(&asker);
        std::optional<Kind> kind;
        std::optional<std::optional<int>> asked;
        replies.KindOf(dead->path() + QStringLiteral("/a.pdf"), [&](Kind answer) { kind = answer; });
        replies.Ask<int>(
            dead->path(), [] { return 1; }, [&](std::optional<int> answer) { asked = answer; });
        ASSERT_TRUE(waitFor([&] { return kind && asked; }));
        EXPECT_EQ(*kind, Kind::NoAnswer);
        EXPECT_EQ(*asked, std::nullopt);
    }
    dead.reset();
}
