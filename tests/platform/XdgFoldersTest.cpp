/*
 * Checks which data, configuration and type folders follow from the environment, and which paths
 * count as shared rather than the user's own. Each test sets the variables it depends on before it
 * asks, so the machine's own settings don't show in the results. The expected lists are in order
 * of priority, so the order is tested along with the members.
 */
#include "platform/XdgFolders.h"
#include "platform/CFileTypes.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

struct FoldersCase {
    const char* name;
    const char* dataHome;
    const char* dataDirs;
    QStringList data;
};

class XdgFoldersTest : public testing::TestWithParam<FoldersCase>
{
};

} // namespace

TEST_P(XdgFoldersTest, DataFoldersComeByPriorityEachOnce)
{
    const FoldersCase& c = GetParam();
    // A fixed home makes the default data folder /h/.local/share in each row that gives no usable
    // XDG_DATA_HOME.
    const ScopedEnv home("HOME", "/h");
    const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    const ScopedEnv dataDirs("XDG_DATA_DIRS", c.dataDirs);
    EXPECT_EQ(XdgFolders::Data(), c.data);
}

// In the last row "rel" is relative and one piece is empty, so both are dropped; /a/ is /a once
// more, and /h/.local/share already stands first as the user's own folder. That leaves the user's
// folder, /a and /b.
INSTANTIATE_TEST_SUITE_P(
    Environments, XdgFoldersTest,
    testing::Values(FoldersCase{"Defaults", "", "", {"/h/.local/share", "/usr/local/share", "/usr/share"}},
                    FoldersCase{"RelativeHomeIsIgnored", "share", "/usr/share", {"/h/.local/share", "/usr/share"}},
                    FoldersCase{"GivenHome", "/d/", "/usr/share", {"/d", "/usr/share"}},
                    FoldersCase{"RelativeAndRepeatedListEntriesAreDropped",
                                "",
                                "/a:rel:/a/:/h/.local/share::/b",
                                {"/h/.local/share", "/a", "/b"}}),
    [](const testing::TestParamInfo<FoldersCase>& info) { return std::string(info.param.name); });

TEST(XdgFolders, ConfigFoldersDefaultToHomeThenTheSharedOne)
{
    const ScopedEnv home("HOME", "/h");
    const ScopedEnv configHome("XDG_CONFIG_HOME", "");
    const ScopedEnv configDirs("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(XdgFolders::Config(), (QStringList{"/h/.config", "/etc/xdg"}));
}

// The user's own data folder is read with home's folders (after the others,
// through the door) even when it lies outside home; a shared folder under
// home goes with them.
TEST(XdgFolders, TypeFoldersSplitBetweenHomeAndTheRest)
{
    const ScopedEnv home("HOME", "/h");
    const ScopedEnv dataHome("XDG_DATA_HOME", "/tmp/d");
    // /h/share lies under home, while /hx only begins with the same letters: folders must be
    // compared by whole components.
    const ScopedEnv dataDirs("XDG_DATA_DIRS", "/usr/share:/h/share:/hx");
    EXPECT_EQ(CFileTypes::HomeFolders(), (QStringList{"/tmp/d/mime", "/h/share/mime"}));
    EXPECT_EQ(CFileTypes::SystemFolders(), (QStringList{"/usr/share/mime", "/hx/mime"}));
}

TEST(XdgFolders, SharedPathsLeaveOutTheUsersOwnFolders)
{
    const ScopedEnv home("HOME", "/h");
    const ScopedEnv dataHome("XDG_DATA_HOME", "/data");
    const ScopedEnv configHome("XDG_CONFIG_HOME", "/conf");
    // /database and /hx are kept although they begin like /data and /h. /data and /conf are left
    // out because the variables name them, not because of where they lie, and the Qt resource path
    // ":/icons" stays.
    EXPECT_EQ(XdgFolders::Shared({"/h/.icons", "/h", "/data/icons", "/data", "/database/icons", "/conf/x",
                                  "/usr/share/icons", ":/icons", "/hx/icons"}),
              (QStringList{"/database/icons", "/usr/share/icons", ":/icons", "/hx/icons"}));
}
