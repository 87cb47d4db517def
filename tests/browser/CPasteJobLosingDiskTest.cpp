// Pastes onto a disk that loses what a rename carried: fusefat (a real FAT
// image served through FUSE) and the recording file system told to empty
// each renamed folder, as fusefat does. Every file must arrive whole under
// its final name, and a move may remove only sources whose copies are seen
// there.

#include "browser/CPasteJob.h"
#include "BrowserFixture.h"
#include "FatFileSystem.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A disk that loses what a rename carried.
class LosingDisk
{
public:
    explicit LosingDisk(bool fat)
    {
        if (fat) {
            m_fat = std::make_unique<FatFileSystem>();
            return;
        }
        m_recording = std::make_unique<RecordingFileSystem>(m_mounts.makeDir(QStringLiteral("disk")),
                                                            m_backing.makeDir(QStringLiteral("backing")));
        m_recording->setEmptiesRenamedFolders(true);
    }
    bool mounted() const { return m_fat ? m_fat->mounted() : m_recording->mounted(); }
    QString skipReason() const { return m_fat ? m_fat->skipReason() : m_recording->skipReason(); }
    QString path() const { return m_fat ? m_fat->path() : m_recording->path(); }

private:
    TempDir m_mounts; // outlives the disk mounted in it
    TempDir m_backing;
    std::unique_ptr<FatFileSystem> m_fat;
    std::unique_ptr<RecordingFileSystem> m_recording;
};

// Names a FAT disk keeps as they are written (long names, not 8.3).
const QMap<QString, QByteArray> kAlbum = {
    {QStringLiteral("first photo.jpg"), QByteArray(300 * 1024, 'a')},
    {QStringLiteral("inner folder/second photo.jpg"), QByteArray("second")},
    {QStringLiteral("inner folder/deeper folder/third photo.jpg"), QByteArray(70 * 1024, 'c')},
};

void writeAlbum(const QString& album)
{
    for (auto file = kAlbum.cbegin(); file != kAlbum.cend(); ++file) {
        const QString path = album + u'/' + file.key();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(out.write(file.value()), file.value().size());
    }
    ASSERT_TRUE(QDir().mkpath(album + QStringLiteral("/empty folder")));
}

struct LosingCase {
    const char* name;
    bool fat; // else the recording file system that empties renamed folders
    bool move;
    bool fromTheSameDisk; // the album lies on the disk itself, in another folder
};

void PrintTo(const LosingCase& c, std::ostream* out)
{
    *out << c.name;
}

class LosingDiskPasteTest : public testing::TestWithParam<LosingCase>
{
};

} // namespace

// Fault guarded: a folder cut onto a FAT stick was copied under a hidden
// name and renamed into place, which emptied it; the source was then
// removed without a look at what arrived: the stick held an empty folder
// and the photos were gone. Moved within the stick, the folder was renamed
// and emptied the same way.
TEST_P(LosingDiskPasteTest, EveryFileArrivesWholeAndOnlyWhatArrivedLeavesTheSource)
{
    const LosingCase& c = GetParam();
    LosingDisk disk(c.fat);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    TempDir local;
    const QString from = c.fromTheSameDisk ? disk.path() + QStringLiteral("/from folder") : local.path();
    const QString into = disk.path() + QStringLiteral("/into folder");
    ASSERT_TRUE(QDir().mkpath(from));
    ASSERT_TRUE(QDir().mkpath(into));
    const QString album = from + QStringLiteral("/Summer Album");
    writeAlbum(album);
    const QStringList before = everythingBelow(album);

    const CPasteJob::Result result = paste({album}, into, c.move);

    EXPECT_EQ(result.Pasted, QStringList{QStringLiteral("Summer Album")});
    EXPECT_TRUE(result.Failures.isEmpty()) << result.Failures.join(u'\n').toStdString();
    EXPECT_TRUE(result.Kept.isEmpty()) << result.Kept.join(u'\n').toStdString();
    EXPECT_FALSE(result.Cancelled);
    const QString arrived = into + QStringLiteral("/Summer Album");
    EXPECT_EQ(everythingBelow(arrived), before);
    for (auto file = kAlbum.cbegin(); file != kAlbum.cend(); ++file)
        EXPECT_TRUE(readFileBytes(arrived + u'/' + file.key()) == file.value())
            << "not whole on the disk: " << file.key().toStdString();
    EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Summer Album")})
        << "a hidden name was left";
    if (c.move)
        EXPECT_FALSE(QFileInfo::exists(album)) << "the moved folder stayed";
    else
        EXPECT_EQ(everythingBelow(album), before) << "the copied folder was touched";
}

INSTANTIATE_TEST_SUITE_P(Pastes, LosingDiskPasteTest,
                         testing::Values(LosingCase{"CopyOntoFusefat", true, false, false},
                                         LosingCase{"MoveOntoFusefat", true, true, false},
                                         LosingCase{"MoveWithinFusefat", true, true, true},
                                         LosingCase{"CopyOntoAnEmptyingDisk", false, false, false},
                                         LosingCase{"MoveOntoAnEmptyingDisk", false, true, false},
                                         LosingCase{"MoveWithinAnEmptyingDisk", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });
