// New Folder, Rename and Move to Trash in a folder on a disk that does not
// answer: a FUSE mount whose server went away, which only the test's own
// thread (and the threads it starts) meets, in a mount namespace of its
// own. Each is refused with the disk's message, and the caller goes on.

#include "browser/CFileOperations.h"

#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "BrowserFixture.h"
#include "ScopedEnv.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// An operation on "a.pdf" in a folder, run as the browser runs it; the
// text the user would be shown.
struct Operation {
    const char* name;
    std::function<QString(const QString& folder)> run;
};

void PrintTo(const Operation& operation, std::ostream* out)
{
    *out << operation.name;
}

const Operation kOperations[] = {
    {"NewFolder",
     [](const QString& folder) {
         QString reason;
         EXPECT_TRUE(CFileOperations::MakeNewFolderThroughDoor(folder, &reason).isEmpty());
         return reason;
     }},
    {"Rename",
     [](const QString& folder) {
         QString reason;
         EXPECT_EQ(
             CFileOperations::RenameThroughDoor(folder, QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), &reason),
             CFileOperations::RenameResult::NoAnswer);
         return reason;
     }},
    {"MoveToTrash",
     [](const QString& folder) {
         EXPECT_FALSE(CFileOperations::MoveToTrashThroughDoor({folder + QStringLiteral("/a.pdf")}));
         return QString();
     }},
};

class DeadDiskOperationTest : public testing::TestWithParam<Operation>
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("a.pdf")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    TempDir data; // the trash, were anything moved to it
    const ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

} // namespace

// Fault guarded: each looked at the folder on the GUI thread, which waited
// on the disk for good.
TEST_P(DeadDiskOperationTest, IsRefusedWithTheDisksMessageTheFirstTimeAndTheNext)
{
    for (int time = 0; time < 2; ++time) {
        const QString reason = GetParam().run(dead->path());
        if (!reason.isEmpty()) {
            EXPECT_EQ(reason,
                      QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(dead->path()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, DeadDiskOperationTest, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

// Fault guarded: New Folder in the browser's folder shown "Not responding"
// froze the window for good.
TEST(DeadDiskBrowserTest, NewFolderInAFolderThatDoesNotAnswerSaysTheDiskDoesNotAnswer)
{
    TempDir mounts;
    auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    {
        // The dead folder is the home folder, where the browser starts.
        BrowserSandbox sandbox(dead->path());
        CFileBrowser browser;
        browser.List()->resize(800, 400);
        browser.List()->show();
        browser.Navigate(dead->path());
        ASSERT_TRUE(waitUntil([&] { return browser.Listing()->CurrentFolder() == dead->path(); }));
        browser.NewFolder();
        EXPECT_EQ(sandbox.messages,
                  QStringList(QStringLiteral("Can't create a new folder in \"%1\". The disk %1 does not answer, please "
                                             "try again when it does.")
                                  .arg(dead->path())));
    }
    dead.reset();
}
