/*
 * Turns the kernel's mount table into the list of volumes shown as drives, and tells from the same
 * table which mount holds a path. Volumes reads the table once, parses its lines into MountFacts,
 * adds what /dev and /sys say of the devices (labels, removable flags) and hands them to
 * FromMounts, which filters, names, classifies and sorts. The path questions use the parsed mounts
 * without labels or flags and only compare strings. Nothing read is kept between calls, so a
 * caller with several questions can fetch Mounts once and pass it along.
 */
#include "platform/CVolumeService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QByteArrayList& pseudoTypes()
{
    // Compared with the whole type name. FromMounts drops these except at "/", so an overlay that
    // is the root is still listed.
    static const QByteArrayList types = {
        "proc",        "sysfs",           "devtmpfs",    "devpts",     "tmpfs",      "ramfs",   "cgroup",   "cgroup2",
        "securityfs",  "pstore",          "debugfs",     "tracefs",    "configfs",   "fusectl", "mqueue",   "hugetlbfs",
        "binfmt_misc", "autofs",          "bpf",         "efivarfs",   "rpc_pipefs", "nsfs",    "squashfs", "overlay",
        "selinuxfs",   "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "nfsd",       "none"};
    return types;
}

const QByteArrayList& networkTypes()
{
    // These only choose the kind in Classify and hide nothing. A FUSE type carries its helper's
    // name after the dot, so each helper needs an entry.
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
    // Links are resolved because /sys goes by the kernel's own name: a /dev/mapper entry that
    // links to /dev/dm-0 gives "dm-0". A device that does not exist gives an empty name.
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(u'/', -1);
    if (name.isEmpty())
        return false;
    // A partition's own folder sits inside its disk's folder.
    const QString partition = QStringLiteral("/sys/class/block/") + name;
    // For sdb1 this leads to a folder ending in /sdb/sdb1. The "partition" file there marks it as
    // a partition, so one step up is the disk, which has the "removable" file.
    QString disk = QFileInfo(partition).canonicalFilePath();
    if (QFile::exists(disk + QStringLiteral("/partition")))
        disk = QFileInfo(disk).path();
    QFile flag(disk + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

// The kernel writes a space, tab, line break and backslash of a mount
// point as a backslash and three octal digits.
QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Three more bytes must follow the backslash. "My\040Disk" gives octal 040 = 32, a space,
        // and the loop goes on at "D"; "\777" would be 511, more than a byte, and stays as
        // written.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// udev names a label's link with "\x20" for a space and the like.
QString unescapeLabel(const QString& name)
{
    // Collected as bytes and decoded only at the end, since one character may be spread over
    // several escapes: "\xc3\xa9" is a single "é".
    QByteArray out;
    const QByteArray bytes = QFile::encodeName(name);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\\' && i + 3 < bytes.size() && bytes.at(i + 1) == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(bytes.at(i));
    }
    return QString::fromUtf8(out);
}

// Device path -> label, from udev's links in /dev (never from the volumes).
QHash<QByteArray, QString> deviceLabels()
{
    QHash<QByteArray, QString> labels;
    const QDir folder(QStringLiteral("/dev/disk/by-label"));
    // The links lead to device nodes, which the listing would leave out without QDir::System.
    for (const QFileInfo& link : folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString device = link.canonicalFilePath();
        if (!device.isEmpty())
            labels.insert(QFile::encodeName(device), unescapeLabel(link.fileName()));
    }
    return labels;
}

QString labelOf(const QByteArray& device, const QHash<QByteArray, QString>& labels)
{
    // Without labels, as from Mounts, this returns before it looks up any path.
    if (labels.isEmpty() || !device.startsWith("/dev/"))
        return {};
    if (const auto found = labels.constFind(device); found != labels.constEnd())
        return *found;
    // /dev/mapper/x and /dev/disk/by-uuid/y are links to the device itself.
    const QString canonical = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
    return labels.value(QFile::encodeName(canonical));
}

QByteArray mountTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

bool isUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash test keeps "/mnt/usb2" from counting as under "/mnt/usb". An equal path has
    // already matched, so there is a character at that index.
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

bool hasOption(const QByteArray& options, const char* option)
{
    // Whole options are compared: "errors=remount-ro" must not count as "ro".
    return options.split(',').contains(QByteArray(option));
}

// One line of the mount table; false for a line it cannot read.
bool parseMountLine(const QByteArray& line, const QHash<QByteArray, QString>& labels, MountFacts& facts)
{
    const QList<QByteArray> fields = line.split(' ');
    // Six fixed fields come first, then optional ones up to a lone "-", then the type, the source
    // and the file system's own options. Without optional fields that is 6 + 1 + 3 = 10, the least
    // accepted.
    const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
    if (fields.size() < 10 || separator < 0 || separator + 3 > fields.size())
        return false;
    facts.rootPath = QFile::decodeName(unescapeMountField(fields.at(4)));
    facts.fileSystemType = unescapeMountField(fields.at(separator + 1));
    facts.device = unescapeMountField(fields.at(separator + 2));
    // Either this mount or the file system itself may be read-only; value() gives an empty field
    // when the last one is absent.
    facts.readOnly = hasOption(fields.at(5), "ro") || hasOption(fields.value(separator + 3), "ro");
    facts.label = labelOf(facts.device, labels);
    return true;
}

} // namespace

QList<MountFacts> CVolumeService::ParseMountInfo(const QByteArray& table, const QHash<QByteArray, QString>& labels)
{
    QList<MountFacts> mounts;
    for (const QByteArray& line : table.split('\n')) {
        MountFacts facts;
        if (parseMountLine(line, labels, facts))
            mounts.append(facts);
    }
    return mounts;
}

bool CVolumeService::IsPseudoFileSystem(const QByteArray& fileSystemType)
{
    return pseudoTypes().contains(fileSystemType);
}

VolumeKind CVolumeService::Classify(const MountFacts& mount)
{
    // The order decides: a disc or a network share mounted under /media is Optical or Network,
    // because the path test for Removable comes last.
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
        // Done before the duplicate test, so that an autofs entry does not take the place of the
        // real file system mounted on the same point.
        if (mount.rootPath.isEmpty() || (!root && IsPseudoFileSystem(mount.fileSystemType)))
            continue;
        if (std::any_of(volumes.cbegin(), volumes.cend(),
                        [&](const VolumeInfo& v) { return v.rootPath == mount.rootPath; }))
            continue; // a mount point mounted over keeps its first entry
        const QString name = mount.label.isEmpty() ? mount.rootPath : mount.label;
        volumes.append({mount.rootPath, name, Classify(mount), mount.readOnly});
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const VolumeInfo& a, const VolumeInfo& b) {
        const bool aRoot = a.rootPath == QStringLiteral("/");
        const bool bRoot = b.rootPath == QStringLiteral("/");
        if (aRoot != bRoot)
            return aRoot;
        return a.rootPath < b.rootPath;
    });
    // Cut only after sorting, so that "/" stays wherever the table had it.
    if (volumes.size() > MaxVolumes)
        volumes.resize(MaxVolumes);
    return volumes;
}

QList<MountFacts> CVolumeService::Mounts()
{
    return ParseMountInfo(mountTable());
}

QString CVolumeService::MountRootOf(const QString& path)
{
    return MountRootOf(path, Mounts());
}

QString CVolumeService::MountRootOf(const QString& path, const QList<MountFacts>& mounts)
{
    return MountRootsMetListing(path, mounts).constFirst();
}

bool CVolumeService::IsAutomounted(const QString& root, const QList<MountFacts>& mounts)
{
    const qsizetype slash = root.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : root.left(slash);
    // An automounter's own mount sits on the mount point (a direct map) or
    // on the folder that holds it (an indirect map, as under /net).
    return std::any_of(mounts.cbegin(), mounts.cend(), [&](const MountFacts& mount) {
        return mount.fileSystemType == "autofs"
               && (mount.rootPath == root || (mount.rootPath == parent && root != QLatin1String("/")));
    });
}

QStringList CVolumeService::MountRootsMetListing(const QString& folder)
{
    return MountRootsMetListing(folder, ParseMountInfo(mountTable()));
}

QStringList CVolumeService::MountRootsMetListing(const QString& folder, const QList<MountFacts>& mounts)
{
    QString root = QStringLiteral("/");
    QStringList entries;
    for (const MountFacts& mount : mounts) {
        // The longest mount point above the folder wins. With "/", "/mnt" and "/mnt/usb" mounted,
        // "/mnt" gives "/mnt" first and then "/mnt/usb" as an entry. Paths are compared as text:
        // links in `folder` are not followed, and a slash at its end would match no entry's
        // parent.
        if (mount.rootPath.size() > root.size() && isUnder(folder, mount.rootPath))
            root = mount.rootPath;
        const qsizetype slash = mount.rootPath.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash <= 0 ? QStringLiteral("/") : mount.rootPath.left(slash);
        if (slash >= 0 && mount.rootPath != QLatin1String("/") && parent == folder && !entries.contains(mount.rootPath))
            entries << mount.rootPath;
    }
    return QStringList{root} + entries;
}

QList<VolumeInfo> CVolumeService::Volumes()
{
    const QByteArray table = mountTable();
    if (table.isEmpty())
        return {};
    QList<MountFacts> mounts = ParseMountInfo(table, deviceLabels());
    // Parsing leaves this flag false, and FromMounts classifies by it, so it has to be set in
    // between.
    for (MountFacts& mount : mounts) {
        if (!IsPseudoFileSystem(mount.fileSystemType))
            mount.removableDevice = blockDeviceIsRemovable(mount.device);
    }
    return FromMounts(mounts);
}
