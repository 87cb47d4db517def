#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What kind of medium a mounted volume lives on.
enum class VolumeKind { Local, Removable, Network, Optical };

// One mounted volume, as the program shows it in place of a drive.
struct VolumeInfo {
    QString rootPath; // the mount point, "/" for the root file system
    QString displayName; // the volume's label, else its mount point
    VolumeKind kind = VolumeKind::Local;
    bool readOnly = false;
};

// The facts about one mount that decide whether and how it is listed.
struct MountFacts {
    QString rootPath;
    QString label;
    QByteArray fileSystemType;
    QByteArray device;
    bool removableDevice = false; // the block device says it is removable
    bool readOnly = false;
};

// The mounted volumes that stand for drives: pseudo and virtual file
// systems are left out, "/" comes first and the rest follow by mount
// point, at most MaxVolumes of them. Reads the kernel's mount table each
// call and nothing of the mounted file systems themselves, so a volume
// that does not answer (a dead network mount) never holds the caller; its
// sizes are CVolumeSizes' business.
class CVolumeService
{
public:
    static constexpr int MaxVolumes = 128;

    static QList<VolumeInfo> Volumes();

    // The mount point of the file system that holds `path`, any file
    // system (pseudo ones too), from the mount table alone ("/" at least).
    static QString MountRootOf(const QString& path);
    static QString MountRootOf(const QString& path, const QList<MountFacts>& mounts);
    // Whether an automounter governs the mount point `root` (an autofs
    // mount on it, or on the folder that holds it): asking its file system
    // anything (statfs) would mount it, or keep it from expiring. Looking
    // it up in the mount table does neither.
    static bool IsAutomounted(const QString& root, const QList<MountFacts>& mounts);
    // The kernel's mount table as it stands, without labels.
    static QList<MountFacts> Mounts();
    // The mount points a listing of `folder` meets, from the mount table
    // alone: the one that holds the folder, then those of its entries
    // (mounts directly inside it), whose stat goes to their own file system.
    static QStringList MountRootsMetListing(const QString& folder);
    // The same from the given mounts.
    static QStringList MountRootsMetListing(const QString& folder, const QList<MountFacts>& mounts);

    // The mounts a mount table (in /proc/self/mountinfo's form) names, in
    // its order; labels from `labels` (device path -> label).
    static QList<MountFacts> ParseMountInfo(const QByteArray& table, const QHash<QByteArray, QString>& labels = {});

    // The pure part of Volumes(): filters, classifies and orders mounts.
    static QList<VolumeInfo> FromMounts(const QList<MountFacts>& mounts);

    // Whether a mount of this type is a real volume ("/" always is).
    static bool IsPseudoFileSystem(const QByteArray& fileSystemType);
    static VolumeKind Classify(const MountFacts& mount);
};
