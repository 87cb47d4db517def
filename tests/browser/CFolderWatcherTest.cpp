#include "browser/CFolderWatcher.h"
#include "EventWait.h"
#include "TempDir.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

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
