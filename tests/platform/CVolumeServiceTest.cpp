#include "platform/CVolumeService.h"

#include <gtest/gtest.h>

namespace {

MountFacts mount(const char* root, const char* type, const char* device = "/dev/sda1")
{
    MountFacts facts;
    facts.rootPath = QString::fromUtf8(root);
    facts.fileSystemType = type;
    facts.device = device;
    return facts;
}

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

TEST(CVolumeServiceTest, SkipsUnreadyMountsAndRepeatedMountPoints)
{
    MountFacts unready = mount("/mnt/gone", "ext4");
    unready.ready = false;
    MountFacts first = mount("/data", "ext4", "/dev/sdb1");
    first.label = QStringLiteral("Data");
    const QList<VolumeInfo> volumes =
        CVolumeService::FromMounts({unready, first, mount("/data", "ext4", "/dev/sdc1"), mount("/", "ext4")});
    ASSERT_EQ(roots(volumes), (QStringList{"/", "/data"}));
    EXPECT_EQ(volumes[1].displayName, QStringLiteral("Data"));
    EXPECT_EQ(volumes[0].displayName, QStringLiteral("/"));
}

TEST(CVolumeServiceTest, KeepsAtMostTheLimit)
{
    QList<MountFacts> mounts;
    for (int i = 0; i < CVolumeService::MaxVolumes + 20; ++i)
        mounts.append(mount(QStringLiteral("/mnt/v%1").arg(i, 3, 10, QChar(u'0')).toUtf8().constData(), "ext4"));
    mounts.append(mount("/", "ext4"));
    const QList<VolumeInfo> volumes = CVolumeService::FromMounts(mounts);
    ASSERT_EQ(volumes.size(), CVolumeService::MaxVolumes);
    EXPECT_EQ(volumes.first().rootPath, QStringLiteral("/"));
}

TEST(CVolumeServiceTest, CarriesFreeBytesAndReadOnly)
{
    MountFacts facts = mount("/", "ext4");
    facts.freeBytes = 123456789012LL;
    facts.readOnly = true;
    const VolumeInfo v = CVolumeService::FromMounts({facts}).first();
    EXPECT_EQ(v.freeBytes, 123456789012LL);
    EXPECT_TRUE(v.readOnly);
}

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
    const QList<VolumeInfo> volumes = CVolumeService::Volumes();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first().rootPath, QStringLiteral("/"));
    EXPECT_LE(volumes.size(), CVolumeService::MaxVolumes);
    for (const VolumeInfo& v : volumes)
        EXPECT_NE(v.rootPath, QStringLiteral("/proc"));
}
