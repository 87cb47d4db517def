#include "platform/CVolumeSizes.h"

#include "BlockingVolumeReader.h"
#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "platform/ShellNamespace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr CVolumeSizes::Sizes kAnswer{7'000'000'000ULL, 3'000'000'000ULL};

} // namespace

// Fault guarded: the sizes were read where they were asked for, on the
// GUI thread, and a volume that never answered held it for good.
TEST(CVolumeSizesTest, AVolumeThatDoesNotAnswerIsNotReadyUntilItAnswersLate)
{
    BlockingVolumeReader reader(kAnswer);
    CVolumeSizes& sizes = CVolumeSizes::Instance();
    sizes.Request({QStringLiteral("/dead")}); // returns while the read waits
    ASSERT_TRUE(pollUntil([&] { return reader.reads() == 1; }));
    EXPECT_FALSE(sizes.Known(QStringLiteral("/dead")));
    ASSERT_TRUE(
        pollUntil([&] { return sizes.StateOf(QStringLiteral("/dead")) == CVolumeSizes::State::NotResponding; }));
    // The stuck read, and the stand-in that asks the volume once in its
    // place. Asked again meanwhile: neither is joined by another.
    ASSERT_TRUE(pollUntil([&] { return reader.reads() == CPlaceGates::kThreadsPerPlace; }));
    sizes.Request({QStringLiteral("/dead")});
    EXPECT_EQ(reader.reads(), CPlaceGates::kThreadsPerPlace);
    reader.release();
    ASSERT_TRUE(pollUntil([&] { return sizes.StateOf(QStringLiteral("/dead")) == CVolumeSizes::State::Ready; }));
    ASSERT_TRUE(sizes.Known(QStringLiteral("/dead")));
    EXPECT_EQ(sizes.Known(QStringLiteral("/dead"))->Total, kAnswer.Total);
    EXPECT_EQ(sizes.Known(QStringLiteral("/dead"))->Free, kAnswer.Free);
}

// Fault guarded: listing the volumes read each one's size in place, so
// every look-up of a path among the volumes waited on a dead one.
TEST(CVolumeSizesTest, TheVolumesAreListedWhileTheirSizesWait)
{
    BlockingVolumeReader reader(kAnswer);
    const std::vector<ShellVolume> volumes = ShellNamespace::Volumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().RootPath, QStringLiteral("/"));
    for (const ShellVolume& volume : volumes)
        EXPECT_EQ(volume.TotalBytes, 0u) << volume.RootPath.toStdString();
    EXPECT_EQ(ShellNamespace::IdListFromPath(QStringLiteral("/")).GetLastItemId().Name, QStringLiteral("/"));
    reader.release();
    ASSERT_TRUE(pollUntil([&] { return ShellNamespace::Volumes().front().TotalBytes == kAnswer.Total; }));
    EXPECT_EQ(ShellNamespace::Volumes().front().FreeBytes, kAnswer.Free);
}

// Once a volume is known not to answer, a question about a path on it ends
// at once, without another thread left waiting on it.
TEST(CVolumeSizesTest, APathOnAVolumeThatDoesNotAnswerHasNoAnswer)
{
    TempDir dir;
    EXPECT_EQ(CBoundedPathQuery::KindOf(dir.path()), CBoundedPathQuery::Kind::Folder);
    BlockingVolumeReader reader(kAnswer);
    const QString root = CBoundedPathQuery::VolumeRootOf(dir.path());
    CVolumeSizes::Instance().Request({root});
    ASSERT_TRUE(
        pollUntil([&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::NotResponding; }));
    EXPECT_EQ(CBoundedPathQuery::KindOf(dir.path()), CBoundedPathQuery::Kind::NoAnswer);
    EXPECT_EQ(CBoundedPathQuery::KindOf(dir.filePath(QStringLiteral("missing"))), CBoundedPathQuery::Kind::NoAnswer);
    reader.release();
    ASSERT_TRUE(pollUntil([&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::Ready; }));
    EXPECT_EQ(CBoundedPathQuery::KindOf(dir.filePath(QStringLiteral("missing"))), CBoundedPathQuery::Kind::Missing);
}
