// Cancel while the disk holds the paste, in each of its phases: the
// recording file system holds the first request of the phase from the
// paste's worker until the test lets it go. The job ends though its worker
// waits, the message names what was not pasted, the hidden name is noted
// as unfinished, and once the disk answers the worker undoes the item it
// was pasting and leaves no hidden name behind.

#include "browser/CPasteJob.h"
#include "BrowserFixture.h"
#include "platform/CUnfinishedWrites.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

struct HeldCase {
    const char* name;
    bool sourceOnTheDisk; // else the folder pasted into lies on it
    bool move;
    const char* operation; // the paste's first request of this kind is held
    bool afterRename; // held only once the copy was renamed into place
    bool partNoted; // the hidden name is noted as unfinished while held
    bool removing; // held while the moved source is removed: the copy is in place
    bool slow; // every request of the paste takes two seconds instead
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

// Holds the paste's requests as the row says, on the file system's own
// holder thread.
class Hold
{
public:
    explicit Hold(const HeldCase& row, QString finalPath)
        : m_row(row)
        , m_finalPath(std::move(finalPath))
    {
    }

    QString whileHeld(const RecordingFileSystem::Request& request)
    {
        std::unique_lock lock(m_mutex);
        if (m_row.slow) {
            if (request.operation == QLatin1String("WRITE"))
                m_holding = true;
            m_changed.wait_for(lock, std::chrono::seconds(2), [this] { return m_released; });
            return {};
        }
        if (request.operation.startsWith(QLatin1String("RENAME")))
            m_renamed = true;
        if (m_holding || !matches(request))
            return {};
        m_holding = true;
        m_changed.wait(lock, [this] { return m_released; });
        return QStringLiteral("held");
    }

    bool holding() const
    {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    bool matches(const RecordingFileSystem::Request& request) const
    {
        if (m_row.afterRename)
            return m_renamed && request.path == m_finalPath
                   && (request.operation == QLatin1String("LOOKUP") || request.operation == QLatin1String("GETATTR"));
        return request.operation.startsWith(QLatin1String(m_row.operation));
    }

    const HeldCase m_row;
    const QString m_finalPath;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_renamed = false;
    bool m_released = false;
};

class HeldPasteTest : public testing::TestWithParam<HeldCase>
{
protected:
    void TearDown() override { CPasteJob::SetEntryHookForTesting({}); }
};

const QString kWaited = QStringLiteral(": the paste was cancelled while it waited for the disk");

} // namespace

// Fault guarded: Cancel did nothing while the disk held the paste:
// "Pasting..." stayed until the program was closed, and a paste cancelled
// or closed that way left its hidden ".NAME.part-PID-N" in the folder.
TEST_P(HeldPasteTest, CancelEndsTheJobAndTheWorkerUndoesItsItemWhenTheDiskAnswers)
{
    const HeldCase& row = GetParam();
    TempDir mounts;
    TempDir backing;
    TempDir local;
    auto disk = std::make_unique<RecordingFileSystem>(mounts.makeDir(QStringLiteral("disk")),
                                                      backing.makeDir(QStringLiteral("backing")));
    if (!disk->mounted())
        GTEST_SKIP() << disk->skipReason().toStdString();
    const QByteArray bytes(512 * 1024, 'p');
    const QString from = row.sourceOnTheDisk ? disk->path() + QStringLiteral("/from") : local.makeDir("from");
    const QString folder = row.sourceOnTheDisk ? local.makeDir(QStringLiteral("into")) : disk->path() + "/into";
    ASSERT_TRUE(QDir().mkpath(from) && QDir().mkpath(folder));
    const QString source = from + QStringLiteral("/a.jpg");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    Hold hold(row, folder + QStringLiteral("/a.jpg"));
    std::atomic<bool> hooked{false};
    RecordingFileSystem* const held = disk.get();
    CPasteJob::SetEntryHookForTesting([&hooked, &hold, held](const QString&) {
        if (!hooked.exchange(true))
            held->holdFrom(qint64(::syscall(SYS_gettid)),
                           [&hold](const RecordingFileSystem::Request& request) { return hold.whileHeld(request); });
    });
    auto job = std::make_unique<CPasteJob>(QStringList{source}, folder, row.move);
    bool finished = false;
    QObject::connect(job.get(), &CPasteJob::finished, [&] { finished = true; });
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return hold.holding(); })) << "the paste never came to the held request";
    if (row.partNoted) {
        EXPECT_TRUE(CUnfinishedWrites::Any()) << "the hidden name is not noted as unfinished";
    }

    job->Cancel();
    const bool ended = waitUntil([&] { return finished; });
    hold.release(); // whatever happens, the worker is let go
    ASSERT_TRUE(ended) << "Cancel did not end the job while the disk held it";
    const CPasteJob::Result result = job->GetResult();
    job.reset(); // returns: the worker is left to the disk
    EXPECT_TRUE(result.Cancelled);
    if (row.removing) {
        EXPECT_EQ(result.Pasted, QStringList{QStringLiteral("a.jpg")});
        EXPECT_EQ(result.Kept, QStringList{source
                                           + QStringLiteral(": not all removed: the move was cancelled while "
                                                            "it waited for the disk")});
        EXPECT_TRUE(result.Failures.isEmpty()) << result.Failures.join(u'\n').toStdString();
    } else {
        EXPECT_TRUE(result.Pasted.isEmpty()) << result.Pasted.join(u'\n').toStdString();
        ASSERT_EQ(result.Failures.size(), 1);
        if (row.slow)
            EXPECT_TRUE(result.Failures.first().startsWith(source + QStringLiteral(": the paste was cancelled")))
                << result.Failures.first().toStdString();
        else
            EXPECT_EQ(result.Failures.first(), source + kWaited);
    }

    ASSERT_TRUE(waitUntil([] { return CPasteJob::RunningWorkers() == 0; })) << "the worker never ended";
    disk->holdFrom(0, {});
    EXPECT_FALSE(CUnfinishedWrites::Any());
    const QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (row.removing) {
        EXPECT_EQ(left, QStringList{QStringLiteral("a.jpg")});
        EXPECT_TRUE(readFileBytes(folder + QStringLiteral("/a.jpg")) == bytes);
    } else {
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        EXPECT_TRUE(readFileBytes(source) == bytes) << "the source was touched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, HeldPasteTest,
    testing::Values(HeldCase{"Reading", true, false, "READ", false, true, false, false},
                    HeldCase{"Writing", false, false, "WRITE", false, true, false, false},
                    HeldCase{"Naming", false, false, "RENAME", false, true, false, false},
                    HeldCase{"LookingAtThePlacedCopy", false, true, "", true, false, false, false},
                    HeldCase{"RemovingTheMovedSource", true, true, "UNLINK", false, false, true, false},
                    HeldCase{"OnADiskAnsweringEveryTwoSeconds", false, false, "", false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });
