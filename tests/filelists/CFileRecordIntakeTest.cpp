#include "filelists/CFileRecordIntake.h"

#include "FileListFixture.h"
#include "filelists/CFileListModel.h"
#include "platform/CBoundedPathQuery.h"
#include "StalledFileSystem.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

QStringList rowPaths(const CFileListModel& model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.Item(row).FullPath;
    return paths;
}

// A path that is no source: made inside `folder`, its path returned.
struct NoSourceCase {
    const char* name;
    std::function<QString(const QString& folder)> make;
};

void PrintTo(const NoSourceCase& c, std::ostream* os)
{
    *os << c.name;
}

QString linkTo(const QString& target, const QString& link)
{
    return QFile::link(target, link) ? link : QString();
}

const NoSourceCase kNoSources[] = {
    // Opening a FIFO named ".pdf" would wait for a writer for ever.
    {"Fifo",
     [](const QString& folder) {
         const QString path = folder + "/pipe.pdf";
         return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
     }},
    {"LinkToADevice", [](const QString& folder) { return linkTo("/dev/zero", folder + "/zero.pdf"); }},
    {"BrokenLink", [](const QString& folder) { return linkTo(folder + "/gone.png", folder + "/dangling.png"); }},
    {"Vanished",
     [](const QString& folder) {
         const QString path = folder + "/vanished.png";
         QFile file(path);
         return file.open(QIODevice::WriteOnly) && file.remove() ? path : QString();
     }},
};

class DropOfNoSource : public ::testing::TestWithParam<NoSourceCase>
{
};

// Fault guarded: such a path was read on the GUI thread, and a FIFO or a
// link to a device became a record that a build would then try to open.
// Dropped alone or inside a dropped folder, it adds nothing, and the
// drop's other files still come, in order.
TEST_P(DropOfNoSource, AddsNothingAndTheRestArrives)
{
    FileListFixture fixture;
    const QString folder = fixture.dir().makeDir("drop");
    const QString inside = fixture.dir().writeFile("drop/inside.png", "png");
    const QString hostile = GetParam().make(folder);
    ASSERT_FALSE(hostile.isEmpty());
    CFileListModel model(CFileListConfig::DragDropFileList());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddDroppedPaths({fixture.filePath("wide.png"), hostile, folder, fixture.filePath("tall.jpg")});
    ASSERT_TRUE(waitForRecords(model));
    EXPECT_EQ(rowPaths(model), (QStringList{fixture.filePath("wide.png"), inside, fixture.filePath("tall.jpg")}));
    // Add files goes the same way.
    model.AddFiles({hostile});
    ASSERT_TRUE(waitForRecords(model));
    ASSERT_TRUE(waitFor([&] { return model.PdfInfoPending() == 0; }));
    EXPECT_EQ(model.rowCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Paths, DropOfNoSource, ::testing::ValuesIn(kNoSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Records arrive in batches (the first rows before the rest), in the drop's
// order, and a later drop's records after every record of the one before.
TEST(CFileRecordIntake, ALargeDropArrivesInBatchesInItsOrder)
{
    TempDir dir;
    QStringList first;
    for (int i = 0; i < 5000; ++i)
        first.prepend(dir.writeFile(QStringLiteral("f%1.png").arg(i, 4, 10, QLatin1Char('0')), {}));
    const QString later = dir.writeFile("later.jpg", "jpg");
    CFileListModel model(CFileListConfig::DragDropFileList());
    QSignalSpy batches(&model, &CFileListModel::batchAdded);
    model.AddDroppedPaths(first);
    model.AddDroppedPaths({later});
    EXPECT_TRUE(model.IsAdding());
    // Each dropped path is asked of its disk on a thread of its own: under
    // the sanitizers on a machine busy with 30 to 70 processes for its 8
    // cores, 5,000 of them took one to five minutes.
    ASSERT_TRUE(waitFor([&] { return !model.IsAdding(); }, 2 * kLargeWorkHangMs));
    EXPECT_EQ(rowPaths(model), first + QStringList{later});
    EXPECT_GT(batches.count(), 2);
    int firstRows = 0;
    for (const QList<QVariant>& batch : batches)
        firstRows += batch.at(0).toBool() ? 1 : 0;
    EXPECT_EQ(firstRows, 2); // one for each drop: the view selects the first row then only
}

// Clear drops the adds still being read: none of their records comes later.
TEST(CFileRecordIntake, ClearDropsTheAddsInFlight)
{
    TempDir dir;
    QStringList paths;
    for (int i = 0; i < 3000; ++i)
        paths << dir.writeFile(QStringLiteral("f%1.png").arg(i), {});
    const QString after = dir.writeFile("after.jpg", "jpg");
    CFileListModel model(CFileListConfig::DragDropFileList());
    QSignalSpy finished(&model, &CFileListModel::addingFinished);
    model.AddDroppedPaths(paths);
    ASSERT_TRUE(waitFor([&] { return model.rowCount() > 0; }));
    model.Clear();
    EXPECT_FALSE(model.IsAdding());
    EXPECT_EQ(finished.count(), 1);
    // Requests are read one after another: once this one's record is in,
    // whatever the cleared one still sent has come and been dropped.
    model.AddFiles({after});
    ASSERT_TRUE(waitForRecords(model));
    EXPECT_EQ(rowPaths(model), QStringList{after});
    EXPECT_EQ(model.StoredCount(), 1);
}

// A list that takes folder entries keeps one record a folder, however
// it is written and however many drops name it.
TEST(CFileRecordIntake, FolderEntriesComeOnceAndFilesAreLeftOut)
{
    FileListFixture fixture;
    CFileListConfig config = CFileListConfig::DragDropFileList();
    config.AcceptedDrops = CFileListConfig::Drops::FolderEntries;
    CFileListModel model(std::move(config));
    const QString sub = fixture.filePath("sub");
    EXPECT_TRUE(model.AddFolderEntry(sub));
    EXPECT_FALSE(model.AddFolderEntry(sub + "/../sub/"));
    model.AddDroppedPaths({fixture.filePath("wide.png"), sub + "/.", fixture.path()});
    model.AddDroppedPaths({fixture.path() + "/"});
    ASSERT_TRUE(waitForRecords(model));
    EXPECT_EQ(rowPaths(model), (QStringList{sub, fixture.path()}));
}

// A disk that does not answer (a network share whose server went away)
// beside paths that answer.
class DeadDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("a.png")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    FileListFixture fixture;
    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

// A drop that names paths on the dead disk, in both kinds of list.
class DropOntoADeadDisk : public DeadDisk, public ::testing::WithParamInterface<CFileListConfig::Drops>
{
};

// Fault guarded: the dropped paths were stat'ed without a bound, and the
// list's reader waited on the dead disk for good: nothing of the drop, nor
// of any later add, ever came, and closing the list waited for ever.
TEST_P(DropOntoADeadDisk, ItsPathsAreRefusedWithTheDisksMessageAndTheRestComes)
{
    CFileListConfig config = CFileListConfig::DragDropFileList();
    config.AcceptedDrops = GetParam();
    const bool entries = GetParam() == CFileListConfig::Drops::FolderEntries;
    CFileListModel model(std::move(config));
    QSignalSpy refusals(&model, &CFileListModel::dropRefused);
    const QString sub = fixture.filePath("sub");
    const QString good = entries ? sub : fixture.filePath("wide.png");
    model.AddDroppedPaths({dead->filePath("a.png"), good, dead->path()});
    ASSERT_TRUE(waitForRecords(model));
    EXPECT_EQ(rowPaths(model), QStringList{good});
    ASSERT_EQ(refusals.count(), 1);
    EXPECT_EQ(refusals.at(0).at(0).toString(), CBoundedPathQuery::NoAnswerText(dead->path()));
    // The disk is known not to answer now: a later drop is refused at once,
    // and what follows it still comes.
    model.AddDroppedPaths({dead->filePath("a.png")});
    model.AddDroppedPaths({entries ? fixture.path() : fixture.filePath("tall.jpg")});
    ASSERT_TRUE(waitForRecords(model));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(refusals.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DropOntoADeadDisk,
    ::testing::Values(CFileListConfig::Drops::FilesAndFolders, CFileListConfig::Drops::FolderEntries),
    [](const auto& info) {
        return std::string(info.param == CFileListConfig::Drops::FolderEntries ? "FolderEntries" : "FilesAndFolders");
    });

// Fault guarded: Add Folders listed the folder directly on the list's
// reader, which waited on the dead disk for good: nothing was said, no
// later add ever came, and closing the list waited for the reader for ever.
TEST_F(DeadDisk, AFolderAddedThereIsRefusedAndTheListsEndWaitsForNoReader)
{
    {
        CFileListModel closed(CFileListConfig::DragDropFileList());
        closed.AddFolder(dead->path());
        EXPECT_TRUE(closed.IsAdding());
    } // ends while its reader waits on the disk
    CFileListModel model(CFileListConfig::DragDropFileList());
    QSignalSpy refusals(&model, &CFileListModel::dropRefused);
    model.AddFolder(dead->path());
    model.AddFiles({fixture.filePath("wide.png")});
    ASSERT_TRUE(waitForRecords(model));
    EXPECT_EQ(rowPaths(model), QStringList{fixture.filePath("wide.png")});
    ASSERT_EQ(refusals.count(), 1);
    EXPECT_EQ(refusals.at(0).at(0).toString(), CBoundedPathQuery::NoAnswerText(dead->path()));
}

} // namespace
