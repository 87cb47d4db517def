/*
 * Checks CFileRecordStore against real files from a FileListFixture: what a record holds, how a
 * folder is expanded, and how the displayed rows can differ from the stored ones. Rows go in
 * between BeginAddBatch and EndAddBatch, through addFiles or a batch the test opens itself, and
 * are read back through Display, ItemAt and the two counts. Each test builds its own fixture and
 * store, so no rows carry over from one to the next.
 */
#include "filelists/CFileRecordStore.h"

#include "FileListFixture.h"
#include "platform/ShellNamespace.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QStringList names(const std::vector<DragDropFileItem*>& rows)
{
    QStringList list;
    for (const DragDropFileItem* item : rows)
        list << item->FileName;
    return list;
}

void addFiles(CFileRecordStore& store, const FileListFixture& fixture, const QStringList& files)
{
    store.BeginAddBatch();
    for (const QString& file : files)
        store.AddFile(fixture.filePath(file));
    store.EndAddBatch();
}

TEST(CFileRecordStore, AddedFileRecordHoldsTheEntry)
{
    FileListFixture fixture;
    CFileRecordStore store;
    addFiles(store, fixture, {"wide.png", "missing.png", "sub"});
    ASSERT_EQ(store.DisplayCount(), 2); // a missing path adds nothing
    const DragDropFileItem& file = *store.ItemAt(0);
    EXPECT_EQ(file.FullPath, fixture.filePath("wide.png"));
    EXPECT_EQ(file.FileName, "wide.png");
    EXPECT_EQ(file.Size, quint64(QFileInfo(file.FullPath).size()));
    EXPECT_EQ(file.RotationText, "0");
    EXPECT_EQ(file.IconIndex, -1);
    EXPECT_TRUE(file.LastWriteTime.isValid());
    // A directory given to AddFile becomes one row of its own with the folder bit set and size
    // zero; its inner.png is not added.
    EXPECT_TRUE(store.ItemAt(1)->Attributes & ShellAttributes::kFolder);
    EXPECT_EQ(store.ItemAt(1)->Size, 0u);
}

TEST(CFileRecordStore, FolderAddsItsDirectFilesWithoutDotNames)
{
    FileListFixture fixture;
    CFileRecordStore store;
    store.BeginAddBatch();
    store.AddDroppedPath(fixture.path(), CFileRecordStore::kDroppedFolder);
    store.EndAddBatch();
    QStringList added = names(store.Display());
    // Sorted so that the result does not depend on the order in which the folder was read.
    added.sort();
    // The fixture also holds .hidden.png and sub/inner.png; neither may appear, nor may a row for
    // sub itself.
    EXPECT_EQ(added, (QStringList{"garbage.pdf", "info.pdf", "locked.pdf", "plain.pdf", "square.bmp", "tall.jpg",
                                  "wide.png"}));
    for (const DragDropFileItem* item : store.Display())
        EXPECT_EQ(item->FullPath, fixture.filePath(item->FileName));
}

TEST(CFileRecordStore, RecordsKeepTheirAddressAcrossBatches)
{
    FileListFixture fixture;
    CFileRecordStore store;
    addFiles(store, fixture, {"wide.png"});
    const DragDropFileItem* first = store.ItemAt(0);
    store.BeginAddBatch();
    // Storage that moved its records while growing would change the address taken above and leave
    // the pointers in Display dangling.
    for (int i = 0; i < 3000; ++i)
        store.AddFile(fixture.filePath("tall.jpg")); // the same file twice gives two records
    store.EndAddBatch();
    EXPECT_EQ(store.ItemAt(0), first);
    EXPECT_EQ(store.StoredCount(), 3001);
}

TEST(CFileRecordStore, RemovedRowsStayHiddenAndNewRowsFollowTheShownOnes)
{
    FileListFixture fixture;
    CFileRecordStore store;
    addFiles(store, fixture, {"wide.png", "tall.jpg", "square.bmp"});
    // Display holds pointers, so erasing one hides the row while its record stays in the store.
    store.Display().erase(store.Display().begin() + 1); // "tall.jpg" removed from the display
    std::swap(store.Display()[0], store.Display()[1]); // and the rest reordered
    addFiles(store, fixture, {"info.pdf"});
    EXPECT_EQ(names(store.Display()), (QStringList{"square.bmp", "wide.png", "info.pdf"}));
    // Goes back to the order of adding, which brings back the erased row and undoes the swap.
    store.ShowAllStoredItems();
    EXPECT_EQ(names(store.Display()), (QStringList{"wide.png", "tall.jpg", "square.bmp", "info.pdf"}));
}

// Fault guarded: the next batch after "Clear list" restored the display
// order saved before the clear, naming freed records.
TEST(CFileRecordStore, ClearForgetsTheSavedOrder)
{
    FileListFixture fixture;
    CFileRecordStore store;
    addFiles(store, fixture, {"wide.png", "tall.jpg"});
    store.BeginAddBatch(); // a batch saves the order shown
    store.AddFile(fixture.filePath("square.bmp"));
    store.EndAddBatch();
    store.Clear();
    EXPECT_EQ(store.StoredCount(), 0);
    addFiles(store, fixture, {"info.pdf"});
    addFiles(store, fixture, {"plain.pdf"});
    EXPECT_EQ(names(store.Display()), (QStringList{"info.pdf", "plain.pdf"}));
}

// Fault guarded: dropped paths were cut to 1,023 characters and could name another folder.
TEST(CFileRecordStore, LongPathIsTakenWhole)
{
    FileListFixture fixture;
    QString relative;
    // Each round adds 41 characters, so 27 rounds give 1,107, while every single folder name stays
    // at 40 and within the usual limit for one name.
    while (relative.size() < 1100)
        relative += QStringLiteral("a-rather-long-folder-name-of-forty-chars/");
    const QString file = fixture.dir().writeFile(relative + QStringLiteral("deep.png"), "png");
    ASSERT_GT(file.size(), 1024);
    CFileRecordStore store;
    store.BeginAddBatch();
    store.AddDroppedPath(file, CFileRecordStore::kDroppedFile);
    // The folder's only direct file is deep.png, so the same path comes in a second time and gets
    // a second row.
    store.AddDroppedPath(QFileInfo(file).path(), CFileRecordStore::kDroppedFolder);
    store.EndAddBatch();
    ASSERT_EQ(store.DisplayCount(), 2);
    EXPECT_EQ(store.ItemAt(0)->FullPath, file);
    EXPECT_EQ(store.ItemAt(1)->FullPath, file);
}

// Folders are the same by their canonical path, case included: another
// spelling of a listed folder is refused, a folder differing in case is not.
TEST(CFileRecordStore, FolderEntryIsAddedOncePerCanonicalPath)
{
    FileListFixture fixture;
    // The fixture already has "sub"; this makes a second directory only where the file system
    // tells case apart, which the last expectation relies on.
    const QString upper = fixture.filePath("SUB");
    QDir().mkpath(upper);
    CFileRecordStore store;
    store.BeginAddBatch();
    EXPECT_TRUE(store.AddFolderEntry(fixture.filePath("sub")));
    EXPECT_FALSE(store.AddFolderEntry(fixture.filePath("sub") + "/../sub/."));
    EXPECT_FALSE(store.AddFolderEntry(fixture.filePath("sub") + "/"));
    EXPECT_TRUE(store.AddFolderEntry(upper));
    store.EndAddBatch();
    EXPECT_EQ(store.DisplayCount(), 2);
}

} // namespace
