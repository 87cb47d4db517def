// Recursive building: the walk, its dialog, and builds that take (or do
// not take) the walked files, checked with qpdf and poppler.

#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CRecursiveBuildingDialog.h"
#include "app/lists/CRecursiveFileWalker.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/LocalFileName.h"
#include "platform/ShellNamespace.h"
#include "RawNames.h"
#include "RealJobRunner.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// root: a.png, .dot.png, .hidden/x.png, sub1/ (b.jpg, deeper/ (c.bmp, up -> sub1), loop -> root)
class WalkTree
{
public:
    WalkTree()
    {
        dir.makeDir("root/.hidden");
        dir.makeDir("root/sub1/deeper");
        ImageFixtures::writeImage(dir.filePath("root/a.png"), ImageFixtures::pattern(100, 60, 1), "PNG");
        ImageFixtures::writeImage(dir.filePath("root/.dot.png"), ImageFixtures::pattern(10, 10, 1), "PNG");
        ImageFixtures::writeImage(dir.filePath("root/.hidden/x.png"), ImageFixtures::pattern(10, 10, 1), "PNG");
        ImageFixtures::writeImage(dir.filePath("root/sub1/b.jpg"), ImageFixtures::pattern(200, 60, 2), "JPEG");
        ImageFixtures::writeImage(dir.filePath("root/sub1/deeper/c.bmp"), ImageFixtures::pattern(300, 60, 3), "BMP");
        QFile::link(dir.filePath("root/sub1"), dir.filePath("root/sub1/deeper/up"));
        QFile::link(dir.filePath("root"), dir.filePath("root/sub1/loop"));
    }
    QString root() const { return dir.filePath("root"); }
    TempDir dir;
};

DragDropFileItem folderRecord(const QString& path)
{
    DragDropFileItem item;
    item.FullPath = path;
    item.FileName = QFileInfo(path).fileName();
    item.Attributes = ShellAttributes::kFolder;
    return item;
}

QStringList names(const std::vector<DragDropFileItem>& items)
{
    QStringList list;
    for (const DragDropFileItem& item : items)
        list << item.FileName;
    return list;
}

// Fault guarded: the walk followed symbolic links into loops without end.
TEST(CRecursiveFileWalker, TakesEachFileOnceFilesBeforeSubfoldersThroughLinkLoops)
{
    WalkTree tree;
    std::atomic<bool> cancel{false};
    DragDropFileItem single;
    single.FullPath = tree.dir.filePath("root/a.png");
    single.FileName = "a.png";
    single.RotationText = "90";
    const std::vector<DragDropFileItem> found =
        CRecursiveFileWalker::Walk({folderRecord(tree.root()), single, folderRecord(tree.root() + "/sub1")}, cancel);
    // The second naming of sub1 is a folder already entered.
    EXPECT_EQ(names(found), (QStringList{"a.png", "b.jpg", "c.bmp", "a.png"}));
    EXPECT_EQ(found[1].FullPath, tree.root() + "/sub1/b.jpg");
    EXPECT_EQ(found[3].RotationText, "90");
}

TEST(CRecursiveFileWalker, CancelKeepsWhatWasFound)
{
    WalkTree tree;
    std::atomic<bool> cancel{false};
    const std::vector<DragDropFileItem> found = CRecursiveFileWalker::Walk(
        {folderRecord(tree.root())}, cancel, [&](const QString&, int total) { cancel = total >= 2; });
    EXPECT_EQ(names(found), (QStringList{"a.png", "b.jpg"}));
}

// Fault guarded: in a folder of names that are not UTF-8 the walk kept 4
// of 10 files, silently, under names that led nowhere.
TEST(CRecursiveFileWalker, KeepsNamesThatAreNotUtf8)
{
    TempDir dir;
    RawNames::Sweeper sweeper{dir.path()};
    const QString root = RawNames::join(dir.path(), "dir\xff");
    const QString sub = RawNames::join(root, "sub\xfe");
    ASSERT_EQ(::mkdir(LocalFileName::Encode(root).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(LocalFileName::Encode(sub).constData(), 0700), 0);
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        const QString made = dir.writeFile(QStringLiteral("made"), QByteArray(200, char('a' + i)));
        const QByteArray name = "f" + QByteArray::number(i) + char(0x80 + i) + ".png";
        expected.append((i < 10 ? root : sub) + u'/' + LocalFileName::Decode(name));
        ASSERT_TRUE(RawNames::moveTo(made, expected.last()));
    }
    std::atomic<bool> cancel{false};
    const std::vector<DragDropFileItem> found = CRecursiveFileWalker::Walk({folderRecord(root)}, cancel);
    QStringList paths;
    for (const DragDropFileItem& item : found) {
        paths.append(item.FullPath);
        EXPECT_TRUE(LocalFileName::IsFile(item.FullPath)) << LocalFileName::Display(item.FullPath).toStdString();
        EXPECT_EQ(item.Size, 200u);
    }
    paths.sort();
    expected.sort();
    EXPECT_EQ(paths, expected);
}

// A chain of folders "d" under `root`, `depth` deep, with the file "f<level>"
// of 1 + level % 7 bytes in each. Its paths pass PATH_MAX, so it is made
// and removed one name at a time from a folder's descriptor.
class DeepTree
{
public:
    DeepTree(const QString& root, int depth)
        : m_root(LocalFileName::Encode(root))
    {
        int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; fd >= 0 && level < depth; ++level) {
            const QByteArray name = "f" + QByteArray::number(level);
            const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            const QByteArray bytes(1 + level % 7, 'x');
            made += file >= 0 && ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
            ::close(file);
            const int below =
                ::mkdirat(fd, "d", 0700) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            ::close(fd);
            fd = below;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Lifts the second level up, one step at a time, and removes the first.
    ~DeepTree()
    {
        const int root = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; root >= 0; ++level) {
            const int top = ::openat(root, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (top < 0)
                break;
            const bool deeper = ::renameat(top, "d", root, "next") == 0;
            ::unlinkat(top, ("f" + QByteArray::number(level + 1)).constData(), 0);
            ::close(top);
            ::unlinkat(root, "d", AT_REMOVEDIR);
            if (!deeper || ::renameat(root, "next", root, "d") != 0)
                break;
        }
        ::close(root);
    }
    int made = 0;

private:
    QByteArray m_root;
};

// Fault guarded: the walk took a canonical path of every folder on an ever
// longer path (136 s for 10,000 levels) and dropped, without a word, the
// files whose paths passed PATH_MAX.
TEST(CRecursiveFileWalker, ReadsATenThousandLevelTreeQuicklyAndNamesWhatItCannotTake)
{
    TempDir dir;
    const QString root = dir.makeDir("deep");
    constexpr int kDepth = 10000;
    DeepTree tree(root, kDepth);
    ASSERT_EQ(tree.made, kDepth);
    std::atomic<bool> cancel{false};
    QStringList tooLong;
    QElapsedTimer clock;
    clock.start();
    const std::vector<DragDropFileItem> found = CRecursiveFileWalker::Walk(
        {folderRecord(root)}, cancel, {}, [&](const QString& folder, const QString& name, const QString& reason) {
            EXPECT_TRUE(reason.contains("longer than")) << reason.toStdString();
            EXPECT_GE(folder.size() + name.size(), PATH_MAX); // the names are ASCII
            tooLong << name;
        });
    // A hang bound, not a speed check (the bench measures the walk): the
    // walk that resolved every folder's whole path took 136 s; a sound one
    // stays far below this on any machine, however busy.
    EXPECT_LT(clock.elapsed(), kEventWaitMs);
    std::vector<bool> seen(kDepth, false);
    QString expectedPath = root + u'/';
    for (const DragDropFileItem& item : found) {
        const int level = item.FileName.mid(1).toInt();
        ASSERT_EQ(item.FullPath, expectedPath + item.FileName);
        EXPECT_EQ(item.Size, quint64(1 + level % 7));
        seen[size_t(level)] = true;
        expectedPath += QStringLiteral("d/");
    }
    EXPECT_TRUE(LocalFileName::IsFile(found.back().FullPath));
    for (const QString& name : std::as_const(tooLong))
        seen[size_t(name.mid(1).toInt())] = true;
    EXPECT_GT(found.size(), 1000u);
    EXPECT_EQ(found.size() + size_t(tooLong.size()), size_t(kDepth));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kDepth);
}

// Fault guarded: a folder whose subfolders wait keeps its descriptor; a deep
// tree that branches at every level must not run out of descriptors.
TEST(CRecursiveFileWalker, BranchingDeepTreeIsReadWhole)
{
    TempDir dir;
    constexpr int kDepth = 400;
    QString folder = dir.makeDir("branch");
    const QString root = folder;
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_TRUE(QDir(folder).mkpath("b"));
        QFile leaf(folder + "/b/leaf" + QString::number(level));
        ASSERT_TRUE(leaf.open(QIODevice::WriteOnly));
        leaf.write("x");
        folder += "/a";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    std::atomic<bool> cancel{false};
    QStringList notRead;
    const std::vector<DragDropFileItem> found = CRecursiveFileWalker::Walk(
        {folderRecord(root)}, cancel, {},
        [&](const QString& folder, const QString& name, const QString&) { notRead << folder + name; });
    EXPECT_TRUE(notRead.isEmpty()) << notRead.first().toStdString();
    ASSERT_EQ(found.size(), size_t(kDepth));
    // Depth first: the deepest leaf comes first, the top one last.
    EXPECT_EQ(found.front().FileName, "leaf" + QString::number(kDepth - 1));
    EXPECT_EQ(found.back().FullPath, root + "/b/leaf0");
    for (const DragDropFileItem& item : found)
        EXPECT_TRUE(LocalFileName::IsFile(item.FullPath)) << item.FullPath.toStdString();
}

// The build's message names what the walk could not take; the rest is built.
TEST(CRecursiveBuildingDialog, ReportsWhatTheWalkCouldNotRead)
{
    TempDir dir;
    const QString root = dir.makeDir("deep");
    DeepTree tree(root, 2100);
    CRecursiveBuildingDialog dialog;
    const std::vector<DragDropFileItem> found = dialog.Run({folderRecord(root)});
    EXPECT_EQ(found.size() + size_t(dialog.NotReadCount()), 2100u);
    const QString report = dialog.NotReadReport();
    EXPECT_TRUE(report.startsWith("Some files or folders could not be read and are not built:\n"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("its path is longer than 4095 bytes")) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("and %1 more.").arg(dialog.NotReadCount() - 20)))
        << report.toStdString();
}

TEST(CRecursiveBuildingDialog, CloseBoxActsAsCancelAndTheDialogEndsWithTheWalk)
{
    WalkTree tree;
    CRecursiveBuildingDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Recursive Building");
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    const std::vector<DragDropFileItem> found = dialog.Run({folderRecord(tree.root())});
    EXPECT_LE(found.size(), 3u);
    EXPECT_EQ(dialog.TotalFilesField()->text(), QString::number(found.size()));
}

class RecursiveBuild : public testing::Test
{
protected:
    void SetUp() override
    {
        GeneralSettingsValues& general = sheet.snapshot.General;
        general.DestinationPDFFilePathOptions = 1;
        general.DestinationPDFFilePathString = out.path();
        general.BuildMode = 1;
        general.DestinationPDFFileNameOptions = 1;
        general.SkipUnsupportedFile = 1;
        frame.HandOff().SetJobRunner(
            [this](bool allItems) { runRealJob(sheet, frame.GetRightFileListView(), allItems); });
    }
    QList<int> imageWidths(const QString& name) const
    {
        QList<int> widths;
        for (const PdfCheck::ImageEntry& image : PdfCheck::images(out.filePath(name)))
            widths << image.width;
        return widths;
    }

    TempProfile profile;
    ScriptedPrompts prompts;
    WalkTree tree;
    TempDir out;
    FakeSheet sheet;
    CMainFrame frame;
};

// Fault guarded: records of an earlier recursive walk fed later builds
// whatever the option; they now serve only the job that walked them.
TEST_F(RecursiveBuild, BuildsEachWalkedFileOnceAndALaterBuildTakesNoneOfThem)
{
    CRightFileListView* list = frame.GetRightFileListView();
    ASSERT_TRUE(browseTo(frame, tree.root()));
    ASSERT_TRUE(frame.RunCommand(Cmd::RecursiveBuilding));
    EXPECT_TRUE(frame.IsRecursiveBuildingOn());
    sheet.snapshot.General.DestinationPDFFileNameString = "walked";
    frame.HandOff().Build(true);
    const QString walked = out.filePath("walked.pdf");
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(walked, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(walked), 3);
    EXPECT_EQ(imageWidths("walked.pdf"), (QList<int>{100, 200, 300}));
    EXPECT_FALSE(list->IsRecursiveBuildingOn());
    EXPECT_EQ(list->GetRecursiveItemCount(), 0);

    ASSERT_TRUE(frame.RunCommand(Cmd::RecursiveBuilding));
    EXPECT_FALSE(frame.IsRecursiveBuildingOn());
    sheet.snapshot.General.DestinationPDFFileNameString = "flat";
    frame.HandOff().Build(true);
    EXPECT_EQ(PdfCheck::pageCount(out.filePath("flat.pdf")), 1);
    EXPECT_EQ(imageWidths("flat.pdf"), (QList<int>{100}));
}

TEST_F(RecursiveBuild, NoFolderShownWarnsAndBuildsNothing)
{
    frame.RunCommand(Cmd::RecursiveBuilding);
    bool ran = false;
    frame.HandOff().SetJobRunner([&](bool) { ran = true; });
    frame.HandOff().Build(true);
    EXPECT_FALSE(ran);
    ASSERT_FALSE(prompts.requests().empty());
    EXPECT_EQ(prompts.requests().back().text, "Please select source image files or folders you want to convert.");
    EXPECT_EQ(prompts.requests().back().caption, "Building...");
}

} // namespace
