// The user's config folder lies on a disk that does not answer, so the
// program reads and writes a stand-in folder of its own: the programs it
// starts get the user's own environment, and the stand-in goes at the
// forced end too.

#include "EventWait.h"
#include "platform/CDesktopApplications.h"
#include "platform/CProfileStore.h"
#include "ScopedEnv.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct StandInCase {
    const char* name;
    bool userNamesTheFolder; // XDG_CONFIG_HOME set, else ~/.config
};

void PrintTo(const StandInCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigStandInTest : public testing::TestWithParam<StandInCase>
{
};

} // namespace

// Fault guarded: a viewer or an Open With program inherited
// XDG_CONFIG_HOME=/tmp/velmora-config-..., which was removed while it still
// ran; and a forced end left the folder in /tmp.
TEST_P(ConfigStandInTest, ChildrenGetTheUsersOwnFolderAndTheStandInGoesAtTheForcedEnd)
{
    TempDir dir;
    const QString home = dir.makeDir(QStringLiteral("home"));
    const std::unique_ptr<StalledFileSystem> dead =
        StalledFileSystem::dead(dir.makeDir(QStringLiteral("home/.config")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the file system could not be mounted";
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home));
    const ScopedEnv temporary("TMPDIR", QFile::encodeName(dir.makeDir(QStringLiteral("tmp"))));
    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dead->path()));
    if (!GetParam().userNamesTheFolder)
        qunsetenv("XDG_CONFIG_HOME");

    ASSERT_TRUE(CProfileStore::StandInForASilentConfigFolder());
    const QString standIn = qEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_TRUE(standIn.startsWith(dir.filePath(QStringLiteral("tmp/velmora-config-")))) << standIn.toStdString();

    // A program started as Open With starts it, writing down what it heard.
    const QString script =
        dir.writeFile(QStringLiteral("viewer"), "#!/bin/sh\n"
                                                "if [ -n \"${XDG_CONFIG_HOME+set}\" ]; then\n"
                                                "  printf 'set:%s' \"$XDG_CONFIG_HOME\" > \"$1.tmp\"\n"
                                                "else\n"
                                                "  printf 'unset' > \"$1.tmp\"\n"
                                                "fi\n"
                                                "mv \"$1.tmp\" \"$1\"\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    CDesktopApplications::Application viewer;
    viewer.Exec = script + QStringLiteral(" %f");
    const QString heard = dir.filePath(QStringLiteral("heard"));
    ASSERT_TRUE(CDesktopApplications::Launch(viewer, heard));
    ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(heard); })) << "the program never ran";
    const QByteArray expected =
        GetParam().userNamesTheFolder ? QByteArray("set:") + QFile::encodeName(dead->path()) : QByteArray("unset");
    EXPECT_EQ(readFileBytes(heard), expected);

    CProfileStore::RemoveConfigStandInAtForcedEnd();
    EXPECT_FALSE(QFileInfo::exists(standIn));
    CProfileStore::RemoveConfigStandIn(); // the ordinary end after it finds nothing
}

INSTANTIATE_TEST_SUITE_P(Users, ConfigStandInTest,
                         testing::Values(StandInCase{"NamedFolder", true}, StandInCase{"HomeConfig", false}),
                         [](const testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });
