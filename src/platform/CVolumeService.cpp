#include "platform/CVolumeService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

const QByteArrayList& pseudoTypes()
{
    static const QByteArrayList types = {
        "proc",        "sysfs",           "devtmpfs",    "devpts",     "tmpfs",      "ramfs",   "cgroup",   "cgroup2",
        "securityfs",  "pstore",          "debugfs",     "tracefs",    "configfs",   "fusectl", "mqueue",   "hugetlbfs",
        "binfmt_misc", "autofs",          "bpf",         "efivarfs",   "rpc_pipefs", "nsfs",    "squashfs", "overlay",
        "selinuxfs",   "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "nfsd",       "none"};
    return types;
}

const QByteArrayList& networkTypes()
{
    static const QByteArrayList types = {"nfs",        "nfs4",  "cifs",        "smb3",      "smbfs",
                                         "9p",         "afs",   "ceph",        "glusterfs", "fuse.sshfs",
                                         "fuse.davfs", "davfs", "fuse.rclone", "fuse.s3fs"};
    return types;
}

// /dev/sdb1 -> the "removable" flag of /sys/block/sdb.
bool blockDeviceIsRemovable(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return false;
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(u'/', -1);
    if (name.isEmpty())
        return false;
    // A partition's own folder sits inside its disk's folder.
    const QString partition = QStringLiteral("/sys/class/block/") + name;
    QString disk = QFileInfo(partition).canonicalFilePath();
    if (QFile::exists(disk + QStringLiteral("/partition")))
        disk = QFileInfo(disk).path();
    QFile flag(disk + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

} // namespace

bool CVolumeService::IsPseudoFileSystem(const QByteArray& fileSystemType)
{
    return pseudoTypes().contains(fileSystemType);
}

VolumeKind CVolumeService::Classify(const MountFacts& mount)
{
    if (networkTypes().contains(mount.fileSystemType) || mount.device.startsWith("//"))
        return VolumeKind::Network;
    if (mount.fileSystemType == "iso9660" || mount.fileSystemType == "udf" || mount.device.startsWith("/dev/sr"))
        return VolumeKind::Optical;
    if (mount.removableDevice || mount.rootPath.startsWith(QStringLiteral("/media/"))
        || mount.rootPath.startsWith(QStringLiteral("/run/media/")))
        return VolumeKind::Removable;
    return VolumeKind::Local;
}

QList<VolumeInfo> CVolumeService::FromMounts(const QList<MountFacts>& mounts)
{
    QList<VolumeInfo> volumes;
    for (const MountFacts& mount : mounts) {
        const bool root = mount.rootPath == QStringLiteral("/");
        if (!mount.ready || mount.rootPath.isEmpty() || (!root && IsPseudoFileSystem(mount.fileSystemType)))
            continue;
        if (std::any_of(volumes.cbegin(), volumes.cend(),
                        [&](const VolumeInfo& v) { return v.rootPath == mount.rootPath; }))
            continue; // a mount point mounted over keeps its first entry
        const QString name = mount.label.isEmpty() ? mount.rootPath : mount.label;
        volumes.append({mount.rootPath, name, Classify(mount), mount.readOnly, mount.freeBytes});
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const VolumeInfo& a, const VolumeInfo& b) {
        const bool aRoot = a.rootPath == QStringLiteral("/");
        const bool bRoot = b.rootPath == QStringLiteral("/");
        if (aRoot != bRoot)
            return aRoot;
        return a.rootPath < b.rootPath;
    });
    if (volumes.size() > MaxVolumes)
        volumes.resize(MaxVolumes);
    return volumes;
}

MountFacts CVolumeService::FactsOf(const QStorageInfo& storage)
{
    MountFacts facts;
    facts.rootPath = storage.rootPath();
    facts.label = storage.name();
    facts.fileSystemType = storage.fileSystemType();
    facts.device = storage.device();
    facts.readOnly = storage.isReadOnly();
    facts.freeBytes = std::max<qint64>(0, storage.bytesAvailable());
    facts.ready = storage.isValid() && storage.isReady() && QFileInfo(facts.rootPath).isDir();
    if (!IsPseudoFileSystem(facts.fileSystemType))
        facts.removableDevice = blockDeviceIsRemovable(facts.device);
    return facts;
}

QList<VolumeInfo> CVolumeService::Volumes()
{
    QList<MountFacts> mounts;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        mounts.append(FactsOf(storage));
    return FromMounts(mounts);
}
