#pragma once

#include "platform/CBoundedPathQuery.h"
#include "platform/ShellItemIdList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct stat;

// Attribute bits of a namespace item, with the values the file records use.
namespace ShellAttributes {
constexpr quint32 kReadOnly = 0x1;
constexpr quint32 kHidden = 0x2; // a dot name
constexpr quint32 kFolder = 0x10; // a folder, a volume or a virtual folder
constexpr quint32 kLink = 0x400; // a symbolic link (to a folder when kFolder is set too)
constexpr quint32 kBrokenLink = 0x800; // a link that leads nowhere
constexpr quint32 kOffline = 0x1000; // a link whose target's disk does not answer
} // namespace ShellAttributes

// A mounted volume as the browser shows it below Computer.
struct ShellVolume {
    enum class Kind { Local, Removable, Network, Optical };
    QString RootPath;
    QString DisplayName;
    Kind VolumeKind = Kind::Local;
    bool ReadOnly = false;
    quint64 TotalBytes = 0;
    quint64 FreeBytes = 0;
};

// One child of a namespace folder.
struct ShellChild {
    ShellItemId Id;
    QString DisplayName;
    QString Path; // empty for Computer
    quint32 Attributes = 0;
    quint64 Size = 0; // bytes of a file, total bytes of a volume
    QDateTime LastWriteTime;
    bool RegularFile = false; // a regular file, or a link to one
    ShellVolume::Kind VolumeKind = ShellVolume::Kind::Local;
};

// The browser's namespace: the desktop with Home, Computer and "/" below it,
// the mounted volumes below Computer, and the file system below those.
// Listing and volume queries touch the disk: call them on a worker thread.
class ShellNamespace
{
public:
    static QString HomePath();

    // The caption of Computer, and whether a text names it (case ignored).
    static QString ComputerCaption();
    static bool IsComputerName(const QString& text);

    // Mounted volumes, "/" first, at most 128.
    static std::vector<ShellVolume> Volumes();
    using VolumeSource = std::function<std::vector<ShellVolume>()>;
    // Replaces the system's volumes until reset with nullptr.
    static void SetVolumeSourceForTesting(VolumeSource source);

    // Makes Home and "/" stand for `folder`, and, with no volume source, the
    // folder the one volume, so that a test's namespace is a small tree;
    // an empty folder goes back to the system's.
    static void SetSandboxForTesting(const QString& folder);

    // The file-system path of an address; empty for the desktop and Computer.
    static QString PathOf(const ShellItemIdList& idList);
    // The address of a path below Computer: the volume whose root is the
    // longest prefix of the path (whole components, case included), then
    // the path's remaining components. "/" with no volumes at all.
    static ShellItemIdList IdListFromPath(const QString& path);
    // The path without "." and ".." steps, doubled or trailing separators.
    static QString NormalisePath(const QString& path);

    static QString DisplayName(const ShellItemIdList& idList);

    // The children of an address: virtual items and volumes at once, a
    // folder's entries in batches of at most `batchSize` (hidden ones
    // included, files only with `includeFiles`). Stops early when `cancel`
    // becomes true. False when the folder cannot be read. An entry another
    // file system is mounted on, and a link leading off the folder's file
    // system, come last, asked through the door on the place they lead to
    // (a folder, or a link marked kOffline, without details when it does
    // not answer); a batch comes before such entries: what came so far is
    // to be shown.
    using ChildSink = std::function<void(std::vector<ShellChild>&&)>;
    static bool ListChildren(const ShellItemIdList& idList, bool includeFiles, const ChildSink& sink,
                             const std::atomic<bool>* cancel = nullptr, int batchSize = 2000);

    // The entries of a file-system folder, as ListChildren gives them.
    static bool ListFolder(const QString& folder, bool includeFiles, const ChildSink& sink,
                           const std::atomic<bool>* cancel = nullptr, int batchSize = 2000);

    // The entries of a file-system folder, as ListFolder gives them, read
    // through the door (CBoundedPathQuery::SubmitInBites) in bites on the
    // worker of the folder's place: a slow disk is waited for while it
    // answers, one that does not answer ends the listing NoAnswer. Returns
    // at once. `sink` gets the batches, on the door's threads, one at a
    // time; the entries that lie elsewhere come last. `end` is called once,
    // after the last batch, on the door's threads (NoAnswer: a bite may
    // still be running, and its batch come later). A cancelled listing
    // ends Listed with what came. Both must own what they touch.
    enum class ListingOutcome { Listed, Unreadable, NoAnswer };
    using ListingEnd = std::function<void(ListingOutcome)>;
    static void ListFolderInBites(const QString& folder, bool includeFiles, ChildSink sink, ListingEnd end,
                                  std::shared_ptr<const std::atomic<bool>> cancel = nullptr, int batchSize = 2000);

    // A folder listed through the door (ListFolderInBites, files included)
    // and waited for to its end on the calling thread, which must be no
    // place's worker: it would wait for itself. A batch that comes after
    // the end (NoAnswer) is left out.
    struct DoorListing {
        ListingOutcome outcome = ListingOutcome::NoAnswer;
        bool atOnce = false; // ended before the listing was even sent
        std::vector<ShellChild> children;
    };
    static DoorListing ListThroughTheDoor(const QString& folder,
                                          std::shared_ptr<const std::atomic<bool>> cancel = nullptr);

    // The attributes, size (0 for a folder) and time of the entry `name`
    // (its bytes) from what stat says of it: of its target when `link`
    // says the folder holds a link that leads somewhere.
    static void DescribeEntry(const QByteArray& name, const struct stat& info, bool link, ShellChild& child);

    // Whether the folder `folder` holds a folder, read on the worker of its
    // place, a beat at each entry; nothing of another file system is asked.
    // `holds` at its first folder (an entry a file system is mounted on
    // counts, unasked, as a link to a folder on its own file system does);
    // else `linksElsewhere`: the paths of its links that leave its file
    // system, to be asked through the door on the places they lead to. An
    // unreadable folder holds none.
    struct SubfolderLook {
        bool holds = false;
        QStringList linksElsewhere;
    };
    static SubfolderLook LookForSubfolder(const QString& folder);

    // One entry of a folder as the listing gives it; false when it does not exist.
    static bool ReadEntry(const QString& path, ShellChild& child);
};
