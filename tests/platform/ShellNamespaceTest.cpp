/*
 * Checks the item lists that name places in the shell's tree, their translation from and to paths,
 * and the listing of a folder's children. The list tests work on values alone. The path tests put
 * a fixed set of volumes in place first, so their results don't depend on what is mounted on the
 * machine. The listing tests build real files and links in a temporary folder and gather the
 * batches handed to a callback before they compare them.
 */
#include "platform/ShellNamespace.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

using Kind = ShellItemId::Kind;

// The base is taken by value and goes one level deeper with each name, so the caller's list is
// unchanged; Home with {"Docs"} gives a list of two items.
ShellItemIdList entries(ShellItemIdList base, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        base = base.ChildEntry(QString::fromUtf8(name));
    return base;
}

TEST(ShellItemIdList, WalksJoinsAndCopies)
{
    const ShellItemIdList desktop;
    const ShellItemIdList docs = entries(ShellItemIdList::Home(), {"Docs"});
    EXPECT_EQ(desktop.GetIdListSize(), 0);
    EXPECT_EQ(docs.GetIdListSize(), 2);
    EXPECT_EQ(docs.GetLastItemId(), (ShellItemId{Kind::Entry, "Docs"}));
    // Stepping on drops the first item: Home, Docs becomes Docs alone, and a list of one item
    // becomes the empty one, the desktop.
    EXPECT_EQ(docs.GetNextItemId(), ShellItemIdList({{Kind::Entry, "Docs"}}));
    EXPECT_TRUE(ShellItemIdList::Home().GetNextItemId().IsDesktop());
    // An empty parent and a one-item child give the child; the parent of one item is the desktop.
    EXPECT_EQ(desktop.ConcatIdLists(ShellItemIdList::Computer()), ShellItemIdList::Computer());
    EXPECT_TRUE(ShellItemIdList::Computer().CopyParentIdList().IsDesktop());
    EXPECT_EQ(docs.CopyParentIdList(), ShellItemIdList::Home());
    EXPECT_TRUE(docs.IsSameFirstItemId(ShellItemIdList::Home()));
    EXPECT_FALSE(docs.IsSameFirstItemId(ShellItemIdList::Computer()));
    // Two empty lists count as having the same first item, though neither has one.
    EXPECT_TRUE(desktop.IsSameFirstItemId(ShellItemIdList()));
}

class ShellNamespacePaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root stands second and /mnt before /mnt/data on purpose: code that kept this order,
        // or took the first prefix that fits, would fail the tests below.
        ShellNamespace::SetVolumeSourceForTesting([] {
            return std::vector<ShellVolume>{{"/mnt", "mnt"}, {"/", "/"}, {"/mnt/data", "Data"}};
        });
    }
    // The volume source is shared by the whole program, so it must not outlast the test that set
    // it.
    void TearDown() override { ShellNamespace::SetVolumeSourceForTesting(nullptr); }
};

TEST_F(ShellNamespacePaths, RootVolumeComesFirst)
{
    const std::vector<ShellVolume> volumes = ShellNamespace::Volumes();
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes.front().RootPath, "/");
}

TEST_F(ShellNamespacePaths, PathsMatchTheLongestVolumePrefixCaseIncluded)
{
    const std::map<QString, ShellItemIdList> cases{
        {"/mnt/data/scans", entries(ShellItemIdList::Volume("/mnt/data"), {"scans"})},
        {"/mnt/data", ShellItemIdList::Volume("/mnt/data")},
        // A trailing separator or a doubled one names the same folder.
        {"/mnt/data/scans/", entries(ShellItemIdList::Volume("/mnt/data"), {"scans"})},
        {"/mnt//data///scans", entries(ShellItemIdList::Volume("/mnt/data"), {"scans"})},
        // Case counts, and only whole components match.
        {"/mnt/Data/scans", entries(ShellItemIdList::Volume("/mnt"), {"Data", "scans"})},
        {"/mnt/database", entries(ShellItemIdList::Volume("/mnt"), {"database"})},
        {"/usr/share", entries(ShellItemIdList::Volume("/"), {"usr", "share"})},
        {"/", ShellItemIdList::Volume("/")},
    };
    // Each path is taken both ways. The way back is compared with the normalised path, since a
    // spelling such as /mnt//data///scans is not kept in the item list.
    for (const auto& [path, expected] : cases) {
        const ShellItemIdList idList = ShellNamespace::IdListFromPath(path);
        EXPECT_EQ(idList, expected) << path.toStdString();
        EXPECT_EQ(ShellNamespace::PathOf(idList), ShellNamespace::NormalisePath(path)) << path.toStdString();
    }
}

TEST(ShellNamespace, ComputerCaptionIgnoresCase)
{
    for (const char* text : {"Computer", "computer", "COMPUTER", "cOmPuTeR"})
        EXPECT_TRUE(ShellNamespace::IsComputerName(QString::fromUtf8(text))) << text;
    for (const char* text : {"", "Computers", "/Computer"})
        EXPECT_FALSE(ShellNamespace::IsComputerName(QString::fromUtf8(text))) << text;
}

TEST(ShellNamespace, DesktopHasHomeComputerAndRoot)
{
    std::vector<ShellChild> children;
    // The empty list is the desktop. Children are appended batch by batch, so the test holds
    // however many calls they come in.
    ASSERT_TRUE(ShellNamespace::ListChildren({}, false, [&](std::vector<ShellChild>&& batch) {
        children.insert(children.end(), batch.begin(), batch.end());
    }));
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].Path, ShellNamespace::HomePath());
    EXPECT_EQ(children[1].DisplayName, "Computer");
    // Computer is a place without a folder of its own, so its path is empty and callers can't use
    // the path to tell that it is there.
    EXPECT_TRUE(children[1].Path.isEmpty());
    EXPECT_EQ(children[2].Path, "/");
}

// Collects a listing by display name, because the order in which a folder's entries come is not
// part of what is tested. It also checks that no batch is larger than the caller asked for.
std::map<QString, ShellChild> listAll(const QString& folder, bool includeFiles, int batchSize)
{
    std::map<QString, ShellChild> byName;
    int batches = 0;
    const bool listed = ShellNamespace::ListChildren(
        ShellNamespace::IdListFromPath(folder), includeFiles,
        [&](std::vector<ShellChild>&& batch) {
            ++batches;
            EXPECT_LE(static_cast<int>(batch.size()), batchSize);
            for (ShellChild& child : batch)
                byName[child.DisplayName] = child;
        },
        nullptr, batchSize);
    EXPECT_TRUE(listed);
    return byName;
}

TEST(ShellNamespace, ListsEveryKindOfEntryWithItsAttributes)
{
    TempDir dir;
    dir.writeFile("a.pdf", "12345");
    dir.writeFile(".hidden", "x");
    dir.makeDir("sub");
    dir.makeDir(".dotdir");
    QFile::link(dir.filePath("a.pdf"), dir.filePath("link-to-file"));
    QFile::link(dir.filePath("sub"), dir.filePath("link-to-folder"));
    // The file "missing" is never made and the next link points to itself, so neither leads
    // anywhere and both must come out as broken links rather than be left out.
    QFile::link(dir.filePath("missing"), dir.filePath("dangling"));
    QFile::link(dir.filePath("loop"), dir.filePath("loop"));

    using namespace ShellAttributes;
    const std::map<QString, quint32> expected{{"a.pdf", 0},
                                              {".hidden", kHidden},
                                              {"sub", kFolder},
                                              {".dotdir", kFolder | kHidden},
                                              {"link-to-file", kLink},
                                              {"link-to-folder", kFolder | kLink},
                                              {"dangling", kLink | kBrokenLink},
                                              {"loop", kLink | kBrokenLink}};
    // With batches of at most 3, the eight entries need three calls or more, so entries lost
    // between batches would show.
    const auto all = listAll(dir.path(), true, 3);
    ASSERT_EQ(all.size(), expected.size());
    for (const auto& [name, attributes] : expected) {
        ASSERT_TRUE(all.count(name)) << name.toStdString();
        // The read-only bit is masked out, so the comparison doesn't depend on which entries carry
        // it.
        EXPECT_EQ(all.at(name).Attributes & ~kReadOnly, attributes) << name.toStdString();
        EXPECT_EQ(all.at(name).Path, dir.filePath(name));
    }
    EXPECT_EQ(all.at("a.pdf").Size, 5u);

    // Without files, a link is listed only if it leads to a folder; broken links go with the
    // files.
    const auto folders = listAll(dir.path(), false, 100);
    EXPECT_EQ(folders.size(), 3u); // sub, .dotdir, link-to-folder
}

TEST(ShellNamespace, AFolderThatCannotBeReadIsReported)
{
    TempDir dir;
    // The folder "gone" was never made. The false result is what tells it from an empty folder, as
    // neither hands over any children.
    EXPECT_FALSE(ShellNamespace::ListChildren(ShellNamespace::IdListFromPath(dir.filePath("gone")), true,
                                              [](std::vector<ShellChild>&&) {}));
}

} // namespace
