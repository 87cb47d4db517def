#include "platform/CFileTypes.h"

#include "EventWait.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until `done` holds (a hang: the bound).
bool waitFor(const std::function<bool()>& done)
{
    return pollUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

QString typeOf(const CFileTypes& types, const char* name)
{
    const std::shared_ptr<const CFileTypeTable> table = types.Current();
    return table ? table->TypeOfFileName(QString::fromUtf8(name)).name : QString();
}

} // namespace

// Home's own types are read through the disk door and win over the
// system's; until they come the system's answer, and `arrived` says when
// the table grew.
TEST(CFileTypesTest, HomesTypesArriveAfterTheSystemsAndWin)
{
    TempDir home;
    home.writeFile(QStringLiteral("mime/globs2"), "50:application/x-own-pdf:*.pdf\n");
    CFileTypes types(CFileTypes::SystemFolders(), {home.filePath(QStringLiteral("mime"))});
    QSignalSpy arrived(&types, &CFileTypes::arrived);
    EXPECT_EQ(types.Current(), nullptr); // nothing is read before it is started
    types.Start();
    ASSERT_TRUE(waitFor([&] { return arrived.count() == 2; })); // the system's, then home's
    EXPECT_EQ(typeOf(types, "a.pdf"), QStringLiteral("application/x-own-pdf"));
    EXPECT_EQ(typeOf(types, "b.png"), QStringLiteral("image/png"));
}

// Fault guarded: the window froze in the toolkit's type database, which
// looked at a home folder on a disk that stopped answering. The table
// gives the system's types while home's folder never answers.
TEST(CFileTypesTest, AHomeOnADeadDiskGivesTheSystemsTypesWithoutWaitingForIt)
{
    TempDir folder;
    const std::unique_ptr<StalledFileSystem> dead = StalledFileSystem::dead(folder.makeDir(QStringLiteral("home")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    {
        CFileTypes types(CFileTypes::SystemFolders(), {dead->filePath(QStringLiteral(".local/share/mime"))});
        QSignalSpy arrived(&types, &CFileTypes::arrived);
        types.Start();
        ASSERT_TRUE(waitFor([&] { return arrived.count() > 0; }));
        EXPECT_EQ(typeOf(types, "a.pdf"), QStringLiteral("application/pdf"));
        EXPECT_EQ(typeOf(types, "b.png"), QStringLiteral("image/png"));
    } // gone while home's read is still held: its answer touches nothing of it
}
