#include "browser/CFolderWatcher.h"
#include "EventWait.h"
#include "FolderWatches.h"
#include "HeldRequest.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// An entry made after a folder was listed but before its watch began is seen
// by neither: the watcher tells once it has begun, so the folder is looked
// at again. A busy machine makes that gap long.
TEST(CFolderWatcherTest, TellsOnceAFolderIsWatchedAndOfEveryChangeAfter)
{
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("watched"));
    dir.writeFile(QStringLiteral("watched/made-before.pdf"), "x");

    CFolderWatcher watcher;
    QSignalSpy told(&watcher, &CFolderWatcher::folderChanged);
    watcher.Watch(folder);
    ASSERT_TRUE(told.wait(kEventWaitMs) || !told.isEmpty());
    EXPECT_EQ(told.first().first().toString(), folder);

    told.clear();
    dir.writeFile(QStringLiteral("watched/made-after.pdf"), "x");
    ASSERT_TRUE(told.wait(kEventWaitMs) || !told.isEmpty());
    EXPECT_EQ(told.first().first().toString(), folder);
}

// Fault guarded: a folder's watch was kept for the program's life, however
// many folders the user went through.
TEST(CFolderWatcherTest, AFolderNoLongerShownIsNoLongerWatched)
{
    TempDir dir;
    const QString kept = dir.makeDir(QStringLiteral("kept"));
    const QString left = dir.makeDir(QStringLiteral("left"));
    CFolderWatcher watcher;
    const qint64 self = QCoreApplication::applicationPid();
    watcher.Watch(kept);
    watcher.Watch(left);
    ASSERT_TRUE(pollUntil([&] { return FolderWatches::Watches(self, kept) && FolderWatches::Watches(self, left); }));
    watcher.Unwatch(left);
    ASSERT_TRUE(pollUntil([&] { return !FolderWatches::Watches(self, left); })) << "the watch was kept";
    EXPECT_TRUE(FolderWatches::Watches(self, kept));
    // Watched again when shown again.
    watcher.Watch(left);
    EXPECT_TRUE(pollUntil([&] { return FolderWatches::Watches(self, left); }));
}

// The watcher goes while its thread waits on a disk: the thread is left to
// end by itself once the disk answers, its objects with it.
TEST(CFolderWatcherTest, AWatcherGoneWhileItsDiskHoldsItsThreadLeavesTheThreadToEnd)
{
    TempDir backing;
    TempDir mounts;
    backing.makeDir(QStringLiteral("slow"));
    const std::unique_ptr<RecordingFileSystem> disk =
        HeldRequest::mount(mounts.makeDir(QStringLiteral("disk")), backing.path());
    if (!disk->mounted())
        GTEST_SKIP() << disk->skipReason().toStdString();
    const QString folder = disk->path() + QStringLiteral("/slow");
    {
        HeldRequest held(*disk, folder);
        {
            CFolderWatcher watcher;
            watcher.Watch(folder);
            ASSERT_TRUE(pollUntil([&] { return held.holding(); })) << "the watch never asked the disk";
        }
        EXPECT_TRUE(held.holding()) << "the watcher's end waited for its disk";
    }
    const auto watcherThreads = [] {
        int count = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Folder watcher")
                ++count;
        }
        return count;
    };
    EXPECT_TRUE(pollUntil([&] { return watcherThreads() == 0; })) << "the watcher's thread never ended";
}
