#include "platform/ReplaceTarget.h"

#include "platform/CAtomicFileWriter.h"
#include "SharedPathScene.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

// Fault guarded: only the last name of a path was checked for a planted
// link. Another user's link "shared/dir -> the victim's home" made the
// victim's "Save" of "shared/dir/important.txt" replace his own
// important.txt in a folder the planter chose. Every writer (project
// files, the profile, the key file, scripts; PDF output in PdfWriteTest)
// resolves names through the same rule. Needs root to act as two users.
namespace {

enum class Outcome { Written, Refused };

struct PlantedLink {
    const char* where; // inside the scene
    const char* target; // "@x" is the scene's x, anything else the link's text
    uid_t owner;
};

struct FolderLinkCase {
    const char* name;
    std::vector<PlantedLink> links;
    const char* destination;
    Outcome outcome;
};

constexpr uid_t kAttacker = SharedPathScene::kAttacker;
constexpr uid_t kVictim = SharedPathScene::kVictim;
constexpr uid_t kRoot = 0;

const FolderLinkCase kFolderLinkCases[] = {
    {"AnotherUsersFolderLinkInASharedFolder",
     {{"shared/dir", "@home", kAttacker}},
     "shared/dir/important.txt",
     Outcome::Refused},
    {"AnotherUsersFolderLinkLeftByParent",
     {{"shared/dir", "@home/sub", kAttacker}},
     "shared/dir/../important.txt",
     Outcome::Refused},
    {"OwnFileLinkLeadingThroughAnotherUsersFolderLink",
     {{"shared/dir", "@home", kAttacker}, {"home/mine.txt", "@shared/dir/important.txt", kVictim}},
     "home/mine.txt",
     Outcome::Refused},
    {"AnotherUsersFolderLinkBehindOwnFolderLink",
     {{"shared/dir", "@home", kAttacker}, {"home/toshared", "@shared", kVictim}},
     "home/toshared/dir/important.txt",
     Outcome::Refused},
    {"AnotherUsersFolderLinkReachedByARelativeLink",
     {{"shared/dir", "@home", kAttacker}, {"home/rel", "../shared/dir", kVictim}},
     "home/rel/important.txt",
     Outcome::Refused},
    {"OwnFolderLinkInASharedFolder",
     {{"shared/mine", "@home", kVictim}},
     "shared/mine/important.txt",
     Outcome::Written},
    {"RootsFolderLinkInASharedFolder",
     {{"shared/roots", "@home", kRoot}},
     "shared/roots/important.txt",
     Outcome::Written},
    {"AnotherUsersFolderLinkInAFolderThatIsNotSticky",
     {{"open/dir", "@home", kAttacker}},
     "open/dir/important.txt",
     Outcome::Written},
    {"OwnRelativeFolderLinksInAChain",
     {{"shared/a", "b", kVictim}, {"shared/b", "../home/sub/..", kVictim}},
     "shared/a/important.txt",
     Outcome::Written},
};

class WriterThroughFolderLink : public testing::TestWithParam<FolderLinkCase>
{
};

} // namespace

TEST_P(WriterThroughFolderLink, RefusesOnlyAnotherUsersLinkInASharedFolder)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to act as two users (the victim and the one planting the link)";
    const FolderLinkCase& c = GetParam();
    const SharedPathScene scene;
    for (const PlantedLink& link : c.links) {
        const QString text = QString::fromUtf8(link.target);
        ASSERT_TRUE(scene.link(QString::fromUtf8(link.where), text.startsWith(u'@') ? scene.path(text.mid(1)) : text,
                               link.owner));
    }
    const QString destination = scene.path(QString::fromUtf8(c.destination));

    // 0: written; 1: refused as a link another user made; 2: failed otherwise.
    const int result = scene.runAsVictim([&] {
        QString error;
        if (CAtomicFileWriter::writeWhole(destination, "new", &error))
            return 0;
        return error.contains(QStringLiteral("another user made in a shared folder")) ? 1 : 2;
    });
    const bool refused = c.outcome == Outcome::Refused;
    EXPECT_EQ(result, refused ? 1 : 0) << "1: refused as planted; 2: failed for another reason";
    EXPECT_EQ(scene.important(), QByteArray(refused ? "old" : "new"));
    for (const PlantedLink& link : c.links)
        EXPECT_TRUE(QFileInfo(scene.path(QString::fromUtf8(link.where))).isSymLink()) << link.where;
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterThroughFolderLink, testing::ValuesIn(kFolderLinkCases),
                         [](const testing::TestParamInfo<FolderLinkCase>& info) { return info.param.name; });

// The target is the file itself, with no link left on its way.
TEST(ReplaceTargetTest, TargetNamesTheFileWithoutTheLinksOnItsWay)
{
    if (!SharedPathScene::available())
        GTEST_SKIP() << "needs root to make the scene's shared folder";
    const SharedPathScene scene;
    ASSERT_TRUE(scene.link(QStringLiteral("shared/mine"), scene.path(QStringLiteral("home/sub")), kRoot));
    ASSERT_TRUE(scene.link(QStringLiteral("home/sub/dangling"), QStringLiteral("nowhere/x"), kRoot));
    // The scene's folders as the kernel names them (/tmp may be a link).
    const auto real = [&](const QString& folder, const QString& name) {
        return QFileInfo(scene.path(folder)).canonicalFilePath() + name;
    };
    const struct {
        QString destination;
        QString target;
    } rows[] = {
        {scene.path(QStringLiteral("shared/mine/../important.txt")),
         real(QStringLiteral("home"), QStringLiteral("/important.txt"))},
        {scene.path(QStringLiteral("shared/mine/new.txt")),
         real(QStringLiteral("home/sub"), QStringLiteral("/new.txt"))},
        {scene.path(QStringLiteral("shared/mine/dangling")),
         real(QStringLiteral("home/sub"), QStringLiteral("/dangling"))},
        {scene.path(QStringLiteral("shared/mine/")), real(QStringLiteral("home/sub"), QStringLiteral("/"))},
    };
    for (const auto& row : rows) {
        std::string target;
        ASSERT_EQ(ResolveReplaceTarget(row.destination.toStdString(), target), ReplaceTargetError::None);
        EXPECT_EQ(QString::fromStdString(target), row.target) << row.destination.toStdString();
    }
}
