// Putting a file at a name without replacing what has it, on every kind of
// file system: one with the exclusive rename, one without it (NFS), one
// with neither it nor hard links (FUSE file systems such as FAT), played by
// the test seam on a real folder and met for real on a FUSE FAT file system.

#include "platform/NoReplaceRename.h"

#include "FatFileSystem.h"
#include "TempDir.h"
#include "ThreadFileRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

namespace {

enum class Ground { Plain, NoExclusiveRename, NoHardLinks, Fat };

const char* groundName(Ground ground)
{
    switch (ground) {
    case Ground::Plain: return "Plain";
    case Ground::NoExclusiveRename: return "NoExclusiveRename";
    case Ground::NoHardLinks: return "NoHardLinks";
    case Ground::Fat: return "Fat";
    }
    return "";
}

NoReplaceRenameFault faultOf(Ground ground)
{
    switch (ground) {
    case Ground::NoExclusiveRename: return NoReplaceRenameFault::NoExclusiveRename;
    case Ground::NoHardLinks: return NoReplaceRenameFault::NoHardLinks;
    default: return NoReplaceRenameFault::None;
    }
}

struct FaultScope {
    explicit FaultScope(NoReplaceRenameFault fault) { SetNoReplaceRenameFaultForTesting(fault); }
    ~FaultScope() { SetNoReplaceRenameFaultForTesting(NoReplaceRenameFault::None); }
};

struct Scene {
    const char* name;
    // Made in the folder before the rename of "from" to "to".
    void (*prepare)(const QString& folder);
    int error; // what the rename answers
};

void PrintTo(const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

void PrintTo(Ground ground, std::ostream* os)
{
    *os << groundName(ground);
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

const Scene kScenes[] = {
    {"FileToAFreeName", [](const QString& f) { write(f + "/from", "mine"); }, 0},
    // Empty: fusefat itself loses what a folder it renames holds.
    {"FolderToAFreeName", [](const QString& f) { QDir(f).mkdir("from"); }, 0},
    {"FileToATakenName",
     [](const QString& f) {
         write(f + "/from", "mine");
         write(f + "/to", "theirs");
     },
     EEXIST},
    {"FileToANameOfAFolder",
     [](const QString& f) {
         write(f + "/from", "mine");
         QDir(f).mkdir("to");
     },
     EEXIST},
    {"FolderToATakenName",
     [](const QString& f) {
         QDir(f).mkdir("from");
         write(f + "/from/inside", "mine");
         write(f + "/to", "theirs");
     },
     EEXIST},
    {"MissingFile", [](const QString&) {}, ENOENT},
};

class NoReplaceRenameTest : public ::testing::TestWithParam<std::tuple<Ground, Scene>>
{
public:
    static void TearDownTestSuite() { s_fat.reset(); }

protected:
    // A fresh folder on the row's ground; "" (after a skip) when there is none.
    QString folder()
    {
        if (std::get<0>(GetParam()) != Ground::Fat)
            return m_dir.makeDir(QStringLiteral("f"));
        if (!s_fat)
            s_fat = std::make_unique<FatFileSystem>(); // one for the suite's rows on FAT
        if (!s_fat->mounted())
            return {};
        return s_fat->makeDir(QStringLiteral("f%1").arg(++s_folders));
    }

    static std::unique_ptr<FatFileSystem> s_fat;
    static int s_folders;
    TempDir m_dir;
};

std::unique_ptr<FatFileSystem> NoReplaceRenameTest::s_fat;
int NoReplaceRenameTest::s_folders = 0;

QString describe(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("none");
    if (info.isDir())
        return QStringLiteral("folder:") + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',');
    return QStringLiteral("file:") + QString::fromUtf8(readFileBytes(path));
}

// Fault guarded: on FUSE file systems without the exclusive rename and
// without hard links (FAT, exFAT, phones, FUSE network shares) and on NFS,
// which refuses every rename flag, nothing could be renamed or put in
// place: the link fallback's EPERM reached the user as "no permission".
TEST_P(NoReplaceRenameTest, AnswersAlikeOnEveryFileSystem)
{
    const auto& [ground, scene] = GetParam();
    const QString at = folder();
    if (at.isEmpty())
        GTEST_SKIP() << s_fat->skipReason().toStdString();
    scene.prepare(at);
    const QString from = at + "/from";
    const QString to = at + "/to";
    const QString fromBefore = describe(from);
    const QString toBefore = describe(to);
    const FaultScope fault(faultOf(ground));
    const NoReplaceRenameResult result = RenameWithoutReplacing(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                                                QFile::encodeName(to).constData());
    EXPECT_EQ(result.error, scene.error) << std::strerror(result.error);
    EXPECT_EQ(result.oldNameKept, 0);
    if (scene.error == 0) {
        EXPECT_EQ(describe(to), fromBefore);
        EXPECT_EQ(describe(from), QStringLiteral("none"));
    } else {
        EXPECT_EQ(describe(to), toBefore);
        EXPECT_EQ(describe(from), fromBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, NoReplaceRenameTest,
                         ::testing::Combine(::testing::Values(Ground::Plain, Ground::NoExclusiveRename,
                                                              Ground::NoHardLinks, Ground::Fat),
                                            ::testing::ValuesIn(kScenes)),
                         [](const auto& info) {
                             return std::string(groundName(std::get<0>(info.param))) + "_"
                                    + std::get<1>(info.param).name;
                         });

// Fault guarded: when the old name could not be removed after the link,
// the file stayed under both names without a word.
TEST(NoReplaceRenameFaultTest, OldNameThatStaysIsSaid)
{
    TempDir dir;
    const QString from = dir.writeFile(QStringLiteral("from"), "mine");
    const QString to = dir.filePath(QStringLiteral("to"));
    const FaultScope fault(NoReplaceRenameFault::OldNameStays);
    const NoReplaceRenameResult result = RenameWithoutReplacing(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                                                QFile::encodeName(to).constData());
    EXPECT_TRUE(result.placed());
    EXPECT_EQ(result.oldNameKept, EPERM);
    EXPECT_EQ(readFileBytes(to), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo::exists(from));
}

class NoReplaceRenamePermissionTest : public ::testing::TestWithParam<Ground>
{
};

// A real refusal stays one, whichever way was taken: the missing feature's
// EPERM never stands for it, and the file stays where it was.
TEST_P(NoReplaceRenamePermissionTest, RefusalIsThePlainRenamesOwn)
{
    if (const QString reason = ThreadFileRights::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("theirs"));
    const QString from = dir.writeFile(QStringLiteral("theirs/from"), "theirs");
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(ThreadFileRights::giveToOtherUser(folder));
    const FaultScope fault(faultOf(GetParam()));
    NoReplaceRenameResult result;
    bool dropped = false;
    std::thread user([&] {
        dropped = ThreadFileRights::dropOverridesOnThisThread();
        result = RenameWithoutReplacing(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                        QFile::encodeName(folder + "/to").constData());
    });
    user.join();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(result.error, EACCES) << std::strerror(result.error);
    EXPECT_EQ(readFileBytes(from), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/to"));
}

INSTANTIATE_TEST_SUITE_P(Grounds, NoReplaceRenamePermissionTest,
                         ::testing::Values(Ground::Plain, Ground::NoExclusiveRename, Ground::NoHardLinks),
                         [](const auto& info) { return std::string(groundName(info.param)); });

} // namespace
