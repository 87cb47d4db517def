/*
 * Checks how mount facts become the list of volumes shown to the user. Most tests build the facts
 * by hand or parse a literal mount table, so their results don't depend on the machine; two ask
 * for the real volumes and can assert only what holds on any Linux system. Facts pass through
 * filtering, ordering and limiting in FromMounts, while Classify, MountRootsMetListing and
 * IsAutomounted answer separate questions from the same facts. The tests share no state, and the
 * two parameterized suites run one body over a table of cases.
 */
#include "platform/CVolumeService.h"

#include <gtest/gtest.h>

namespace {

// Sets only the path, type and device; a test that needs a label, the read-only flag or the
// removable flag sets it on the returned facts.
MountFacts mount(const char* root, const char* type, const char* device = "/dev/sda1")
{
    MountFacts facts;
    facts.rootPath = QString::fromUtf8(root);
    facts.fileSystemType = type;
    facts.device = device;
    return facts;
}

// Keeps the order of the volumes, so comparing the result with a list checks the sorting as well
// as the selection.
QStringList roots(const QList<VolumeInfo>& volumes)
{
    QStringList list;
    for (const VolumeInfo& v : volumes)
        list << v.rootPath;
    return list;
}

} // namespace

TEST(CVolumeServiceTest, LeavesOutPseudoFileSystemsAndPutsRootFirst)
{
    // The input is deliberately out of order: "/" comes fifth and "/home" precedes "/boot/efi",
    // yet the expected list is "/", "/boot/efi", "/home". The root is an overlay without a disk
    // device, as in a container, and must still be kept, so a filter that demanded a device under
    // /dev would break this.
    const QList<MountFacts> mounts = {mount("/home", "ext4"),
                                      mount("/proc", "proc", "proc"),
                                      mount("/sys", "sysfs", "sysfs"),
                                      mount("/run/user/1000", "tmpfs", "tmpfs"),
                                      mount("/", "overlay", "overlay"),
                                      mount("/boot/efi", "vfat"),
                                      mount("/dev", "devtmpfs", "udev"),
                                      mount("/sys/fs/cgroup", "cgroup2", "cgroup2"),
                                      mount("/snap/core/1", "squashfs", "/dev/loop0")};
    EXPECT_EQ(roots(CVolumeService::FromMounts(mounts)), (QStringList{"/", "/boot/efi", "/home"}));
}

TEST(CVolumeServiceTest, SkipsRepeatedMountPoints)
{
    // Only the first of the two "/data" mounts carries a label, so the display name "Data" proves
    // that the earlier entry wins. The root has no label and falls back to its path.
    MountFacts first = mount("/data", "ext4", "/dev/sdb1");
    first.label = QStringLiteral("Data");
    const QList<VolumeInfo> volumes =
        CVolumeService::FromMounts({first, mount("/data", "ext4", "/dev/sdc1"), mount("/", "ext4")});
    ASSERT_EQ(roots(volumes), (QStringList{"/", "/data"}));
    EXPECT_EQ(volumes[1].displayName, QStringLiteral("Data"));
    EXPECT_EQ(volumes[0].displayName, QStringLiteral("/"));
}

TEST(CVolumeServiceTest, KeepsAtMostTheLimit)
{
    QList<MountFacts> mounts;
    // Zero-padded numbers give distinct paths such as /mnt/v007, so no entry drops out as a repeat
    // and the limit alone shortens the list.
    for (int i = 0; i < CVolumeService::MaxVolumes + 20; ++i)
        mounts.append(mount(QStringLiteral("/mnt/v%1").arg(i, 3, 10, QChar(u'0')).toUtf8().constData(), "ext4"));
    // Appended last, behind more mounts than the limit admits: the root survives only if it is
    // moved to the front before the list is cut.
    mounts.append(mount("/", "ext4"));
    const QList<VolumeInfo> volumes = CVolumeService::FromMounts(mounts);
    ASSERT_EQ(volumes.size(), CVolumeService::MaxVolumes);
    EXPECT_EQ(volumes.first().rootPath, QStringLiteral("/"));
}

TEST(CVolumeServiceTest, CarriesReadOnly)
{
    MountFacts facts = mount("/", "ext4");
    facts.readOnly = true;
    EXPECT_TRUE(CVolumeService::FromMounts({facts}).first().readOnly);
}

// One set of facts and the kind expected of it. The removable flag is separate from the path and
// type, so a case can make these hints disagree.
struct KindCase {
    const char* root;
    const char* type;
    const char* device;
    bool removableDevice;
    VolumeKind kind;
};

class CVolumeServiceKindTest : public testing::TestWithParam<KindCase>
{
};

TEST_P(CVolumeServiceKindTest, Classifies)
{
    const KindCase& c = GetParam();
    MountFacts facts = mount(c.root, c.type, c.device);
    facts.removableDevice = c.removableDevice;
    EXPECT_EQ(CVolumeService::Classify(facts), c.kind);
}

// The removable flag suffices under /mnt, and a path under /media or /run/media suffices without
// the flag. The DVD case has both hints and is still Optical, so the disc's file system type must
// outrank them; the network cases are likewise told by type.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CVolumeServiceKindTest,
    testing::Values(KindCase{"/", "ext4", "/dev/nvme0n1p2", false, VolumeKind::Local},
                    KindCase{"/mnt/stick", "vfat", "/dev/sdb1", true, VolumeKind::Removable},
                    KindCase{"/media/ann/CAMERA", "exfat", "/dev/sdc1", false, VolumeKind::Removable},
                    KindCase{"/run/media/ann/USB", "vfat", "/dev/sdd1", false, VolumeKind::Removable},
                    KindCase{"/net/share", "nfs4", "server:/export", false, VolumeKind::Network},
                    KindCase{"/mnt/office", "cifs", "//server/office", false, VolumeKind::Network},
                    KindCase{"/home/ann/remote", "fuse.sshfs", "ann@host:", false, VolumeKind::Network},
                    KindCase{"/media/ann/DVD", "iso9660", "/dev/sr0", true, VolumeKind::Optical},
                    KindCase{"/mnt/bluray", "udf", "/dev/sr1", false, VolumeKind::Optical}));

TEST(CVolumeServiceTest, RealMountTableHasRootFirst)
{
    // Reads the machine's real mounts, so only the root's place, the limit and the absence of
    // /proc can be asserted.
    const QList<VolumeInfo> volumes = CVolumeService::Volumes();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first().rootPath, QStringLiteral("/"));
    EXPECT_LE(volumes.size(), CVolumeService::MaxVolumes);
    for (const VolumeInfo& v : volumes)
        EXPECT_NE(v.rootPath, QStringLiteral("/proc"));
}

// The volumes come from the kernel's mount table alone: its escapes, the
// optional fields before "-", read-only mounts and labels by device.
TEST(CVolumeServiceTest, ReadsTheMountTable)
{
    // The doubled backslash puts the text \040 in the table, octal for a space. Read-only can
    // stand in either option list: the third line has "ro" before the "-", the fourth only after
    // it, and both must count. The last line lacks the fields and is dropped, leaving four mounts
    // from five lines.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 8:17 / /media/My\\040Disk rw,nosuid master:3 shared:9 - vfat /dev/sdb1 rw\n"
                             "41 22 0:50 / /mnt/share ro,relatime - nfs4 server:/export rw\n"
                             "42 22 0:51 / /mnt/old rw - ext4 /dev/sdc1 ro,errors=continue\n"
                             "broken line\n";
    const QHash<QByteArray, QString> labels = {{"/dev/sdb1", QStringLiteral("My Disk")}};
    const QList<MountFacts> mounts = CVolumeService::ParseMountInfo(table, labels);
    // Fatal on a mismatch, because the indexing below needs all four entries.
    ASSERT_EQ(mounts.size(), 4);
    EXPECT_EQ(mounts[1].rootPath, QStringLiteral("/media/My Disk"));
    EXPECT_EQ(mounts[1].fileSystemType, "vfat");
    EXPECT_EQ(mounts[1].device, "/dev/sdb1");
    EXPECT_EQ(mounts[1].label, QStringLiteral("My Disk"));
    EXPECT_FALSE(mounts[1].readOnly);
    EXPECT_EQ(mounts[2].device, "server:/export");
    EXPECT_TRUE(mounts[2].readOnly);
    EXPECT_TRUE(mounts[3].readOnly);
    EXPECT_EQ(roots(CVolumeService::FromMounts(mounts)),
              (QStringList{"/", "/media/My Disk", "/mnt/old", "/mnt/share"}));
}

// The process's own table holds "/" at least: the volumes list it first.
TEST(CVolumeServiceTest, ListsThisProcesssVolumesRootFirst)
{
    const QList<VolumeInfo> volumes = CVolumeService::Volumes();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first().rootPath, QStringLiteral("/"));
}

// The mounts a listing meets: the one that holds the folder, then those on
// its entries, each of which is asked of its own file system, which may not
// answer (the listing asks those through the bounded door).
TEST(CVolumeServiceTest, AListingMeetsTheVolumesMountedOnItsEntries)
{
    // "/home/annex" begins with the text "/home/ann" but does not lie in that folder, so a plain
    // prefix comparison would wrongly report it. "/home/ann/nas/deep" is two levels down and is
    // met only when "/home/ann/nas" itself is listed.
    const QList<MountFacts> mounts = {mount("/", "ext4"),
                                      mount("/home", "ext4"),
                                      mount("/home/ann/nas", "nfs4"),
                                      mount("/home/ann/nas/deep", "nfs4"),
                                      mount("/home/annex", "ext4"),
                                      mount("/mnt", "tmpfs", "tmpfs")};
    EXPECT_EQ(CVolumeService::MountRootsMetListing(QStringLiteral("/home/ann"), mounts),
              (QStringList{"/home", "/home/ann/nas"}));
    // A folder that is itself a mount point is held by its own mount, not by "/home".
    EXPECT_EQ(CVolumeService::MountRootsMetListing(QStringLiteral("/home/ann/nas"), mounts),
              (QStringList{"/home/ann/nas", "/home/ann/nas/deep"}));
    EXPECT_EQ(CVolumeService::MountRootsMetListing(QStringLiteral("/"), mounts), (QStringList{"/", "/home", "/mnt"}));
    // A path with no mounts beneath it yields just the mount that holds it.
    EXPECT_EQ(CVolumeService::MountRootsMetListing(QStringLiteral("/home/ann/file.pdf"), mounts),
              (QStringList{"/home"}));
}

struct AutomountCase {
    const char* name;
    const char* root;
    bool automounted;
};

class CVolumeServiceAutomountTest : public testing::TestWithParam<AutomountCase>
{
};

// An automounter's mounts as the kernel's table shows them: /net by an
// indirect map (a share mounted on /net/host), /mnt/nas by a direct map
// (systemd's, its share mounted over the trigger), beside plain mounts.
// Asking an automounted file system anything (statfs) mounts it, or keeps
// it from expiring: the table alone tells them apart.
TEST_P(CVolumeServiceAutomountTest, TellsAutomountedMountPointsFromTheMountTable)
{
    // "/mnt/nas" appears twice, first as autofs and then as the nfs4 share over it, so looking
    // only at the topmost mount would miss the automounter. "/net/other" has no row at all and is
    // recognized by lying under the autofs mount on "/net".
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "30 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
                             "50 22 0:45 / /net rw,relatime shared:30 - autofs /etc/auto.net rw,fd=7,pgrp=1\n"
                             "60 50 0:60 / /net/host rw,relatime shared:40 - nfs4 host:/ rw\n"
                             "51 22 0:46 / /mnt/nas rw,relatime shared:31 - autofs systemd-1 rw,fd=8,direct\n"
                             "61 51 0:61 / /mnt/nas rw,relatime shared:41 - nfs4 nas:/export rw\n"
                             "62 22 0:62 / /mnt/office rw,relatime shared:42 - cifs //server/office rw\n";
    const QList<MountFacts> mounts = CVolumeService::ParseMountInfo(table);
    const AutomountCase& c = GetParam();
    EXPECT_EQ(CVolumeService::IsAutomounted(QString::fromUtf8(c.root), mounts), c.automounted) << c.root;
}

INSTANTIATE_TEST_SUITE_P(Roots, CVolumeServiceAutomountTest,
                         testing::Values(AutomountCase{"IndirectMapItself", "/net", true},
                                         AutomountCase{"MountedByAnIndirectMap", "/net/host", true},
                                         AutomountCase{"NotMountedYet", "/net/other", true},
                                         AutomountCase{"DirectMapMountedOver", "/mnt/nas", true},
                                         AutomountCase{"MountedForGood", "/mnt/office", false},
                                         AutomountCase{"LocalDisk", "/home", false}, AutomountCase{"Root", "/", false}),
                         [](const testing::TestParamInfo<AutomountCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the suite and hold only letters, digits or underscores; the
                             // paths would not do.
                             return std::string(info.param.name);
                         });
