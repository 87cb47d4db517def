/*
 * Translates between paths and addresses of the browser's namespace, names them, and lists their
 * children in batches handed to a sink. The desktop and Computer are answered without reading a
 * folder; other addresses become a path whose folder is read entry by entry. Entries on the
 * folder's own file system are described at once, while mount points and links leading off it are
 * set aside and asked last through CBoundedPathQuery. A folder is read either whole for a waiting
 * caller or in bites with an end callback. The volume source and the sandbox folder are shared
 * state behind one mutex.
 */
#include "platform/ShellNamespace.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CFolderEntries.h"
#include "platform/CPlaceGates.h"
#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"
#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Applied in Volumes after "/" has been moved to the front, so the cut cannot drop it.
constexpr int kMaxVolumes = 128;

// Guards volumeSource() and sandbox(). It is not recursive, so code holding it must not call
// HomePath, PathOf or Volumes, which may lock it themselves.
std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

ShellNamespace::VolumeSource& volumeSource()
{
    static ShellNamespace::VolumeSource source;
    return source;
}

QString& sandbox()
{
    static QString folder;
    return folder;
}

// The browser's volumes are the volume service's, the same the Go menu
// shows, with the sizes they last answered with: asked for again here,
// beside the caller, never waited for. A volume an automounter governs is
// not asked, which would keep it mounted.
std::vector<ShellVolume> systemVolumes()
{
    std::vector<ShellVolume> volumes;
    QStringList roots;
    const QList<MountFacts> mounts = CVolumeService::Mounts();
    CVolumeSizes& sizes = CVolumeSizes::Instance();
    for (const VolumeInfo& info : CVolumeService::Volumes()) {
        ShellVolume volume;
        volume.RootPath = info.rootPath;
        volume.DisplayName = info.rootPath == QLatin1String("/") ? info.rootPath : info.displayName;
        // The cast carries the number over, so both enums must give each kind the same value.
        volume.VolumeKind = static_cast<ShellVolume::Kind>(info.kind);
        volume.ReadOnly = info.readOnly;
        if (const std::optional<CVolumeSizes::Sizes> known = sizes.Known(info.rootPath)) {
            volume.TotalBytes = known->Total;
            volume.FreeBytes = known->Free;
        }
        if (!CVolumeService::IsAutomounted(info.rootPath, mounts))
            roots << info.rootPath;
        volumes.push_back(volume);
    }
    sizes.Request(roots);
    return volumes;
}

bool isUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // Once startsWith holds and the two differ, `path` is longer than `root`, so at() stays in
    // range. The slash test keeps "/mnt/ab" out of "/mnt/a"; for the root "/" it would fail on
    // "/home", hence the case above.
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

QDateTime timeOf(const struct stat& st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// What a link in the open folder `dirFd` leads to, when it stays on the
// folder's own file system: nothing of another one (a dead mount perhaps)
// is asked. EXDEV when it leaves it; ENOSYS where the kernel cannot say.
int statLinkTargetHere(int dirFd, const QByteArray& name, struct stat& target)
{
    open_how how{};
    // O_PATH gives a handle that fstat accepts without opening the target itself, so a pipe or
    // device there is not set in motion.
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_XDEV;
    const long fd = ::syscall(SYS_openat2, dirFd, name.constData(), &how, sizeof how);
    if (fd < 0)
        return errno;
    // errno is saved before close, which may overwrite it.
    const int result = ::fstat(int(fd), &target) == 0 ? 0 : errno;
    ::close(int(fd));
    return result;
}

enum class Entry { Gone, Described, Elsewhere };

// Fills a child from the entry `name` of the open folder `dirFd`: a link
// that leads off the folder's file system is Elsewhere, to be asked
// through the door.
Entry statEntry(int dirFd, const QByteArray& name, ShellChild& child)
{
    struct stat st {
    };
    if (fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
        return Entry::Gone;
    const bool link = S_ISLNK(st.st_mode);
    bool broken = false;
    if (link) {
        struct stat target {
        };
        const int error = statLinkTargetHere(dirFd, name, target);
        // `child` is still untouched here. On a kernel without openat2 every link takes this way,
        // since whether it stays on the file system cannot be told.
        if (error == EXDEV || error == ENOSYS)
            return Entry::Elsewhere;
        // Any other error, such as a missing target or a circle of links, leaves `st` with the
        // link's own facts and marks the link broken.
        if (error == 0)
            st = target;
        else
            broken = true;
    }
    ShellNamespace::DescribeEntry(name, st, link, child);
    if (broken)
        child.Attributes |= ShellAttributes::kBrokenLink;
    return Entry::Described;
}

QString joinPath(const QString& folder, const QString& name)
{
    // "/" and "home" give "/home", not "//home".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Where the open folder `fd` really is (links followed), from the kernel's
// own record of it: nothing of the file system is asked.
QString realPathOf(int fd)
{
    QByteArray path(4096, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = readlink(link.constData(), path.data(), size_t(path.size()));
    // readlink adds no final zero, so its length says where the path ends; a failure or an empty
    // result gives an empty string.
    return size > 0 ? LocalFileName::Decode(path.left(size)) : QString();
}

// The names of the folder's entries another file system is mounted on:
// asking about one goes to that file system, which may not answer.
QSet<QByteArray> mountedEntries(int fd)
{
    QSet<QByteArray> names;
    const QString folder = realPathOf(fd);
    if (folder.isEmpty())
        return names;
    const QStringList roots = CVolumeService::MountRootsMetListing(folder);
    // Starts at 1, so the first root is not taken for an entry of this folder. Only the last part
    // of each path is kept, as bytes, to match the names that reading the folder gives.
    for (qsizetype at = 1; at < roots.size(); ++at)
        names.insert(LocalFileName::Encode(roots.at(at).section(QLatin1Char('/'), -1)));
    return names;
}

ShellChild elsewhereChild(const QString& path, const QString& name)
{
    ShellChild child;
    child.DisplayName = name;
    child.Id = {ShellItemId::Kind::Entry, name};
    child.Path = path;
    return child;
}

// The entry a mount sits on, read on the mount's own place.
std::optional<ShellChild> readMounted(const QString& path)
{
    ShellChild entry;
    return ShellNamespace::ReadEntry(path, entry) ? std::optional<ShellChild>(entry) : std::nullopt;
}

// What stat says of a link's target, read on the place it leads to; none
// when it leads nowhere.
std::optional<struct stat> statTarget(const QString& path)
{
    struct stat info {
    };
    if (::stat(LocalFileName::Encode(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// An entry a mount sits on, from the door's answer: one on a disk that does
// not answer is the folder it is, without details; an empty name when it
// went meanwhile.
ShellChild mountedChild(const QString& path, const QString& name, bool answered, const std::optional<ShellChild>& found)
{
    // An answer without an entry becomes a child with an empty name, which addAsked drops.
    if (answered)
        return found.value_or(ShellChild());
    ShellChild child = elsewhereChild(path, name);
    child.Attributes = ShellAttributes::kFolder;
    return child;
}

// A link leading off its folder's file system (`own`: what lstat said of
// it), from the door's answer: one whose target's disk does not answer is
// a link marked kOffline, without details.
ShellChild linkChild(const QString& path, const QString& name, const struct stat& own, bool answered,
                     const std::optional<struct stat>& target)
{
    ShellChild child = elsewhereChild(path, name);
    if (!answered) {
        // Without kFolder, so a listing of folders only leaves this link out.
        child.Attributes = ShellAttributes::kLink | ShellAttributes::kOffline;
        return child;
    }
    ShellNamespace::DescribeEntry(LocalFileName::Encode(name), target.value_or(own), true, child);
    if (!target)
        child.Attributes |= ShellAttributes::kBrokenLink;
    return child;
}

// A folder read in bites on its place's worker (ListFolderInBites). The
// bites run one at a time; the entries that lie elsewhere are asked last,
// each through the door on its own place, and the listing ends with the
// last of their answers.
class FolderBites : public std::enable_shared_from_this<FolderBites>
{
public:
    // Call bite until it returns true, then askElsewhere or askElsewhereNow once. askElsewhere
    // uses shared_from_this, so it needs an object held by a shared_ptr; the one listFolder keeps
    // on its stack may only use askElsewhereNow.
    FolderBites(const QString& folder, bool includeFiles, ShellNamespace::ChildSink sink,
                ShellNamespace::ListingEnd end, std::shared_ptr<const std::atomic<bool>> cancel, int batchSize)
        : m_folder(folder)
        , m_includeFiles(includeFiles)
        , m_sink(std::move(sink))
        , m_end(std::move(end))
        , m_cancel(std::move(cancel))
        , m_batchSize(std::max(1, batchSize))
    {
    }

    // One bite: true once every entry of the folder has been read.
    bool bite(std::chrono::steady_clock::time_point until)
    {
        // The folder is opened by the first bite, on the thread that runs it. If that fails,
        // m_opened stays false, from which finish and listFolder tell that the folder was
        // unreadable.
        if (!m_entries.IsOpen() && !open())
            return true;
        // The clock is read after an entry, so a bite whose time is already over still gets one
        // entry further and the reading cannot stall.
        do {
            if (cancelled() || !readOne()) {
                m_entries.Close();
                flush();
                return true;
            }
        } while (std::chrono::steady_clock::now() < until);
        // What came in this bite is shown while the rest is read.
        flush();
        return false;
    }

    // After the last bite: the entries that lie elsewhere, then the end.
    void askElsewhere()
    {
        // A cancelled listing also ends here, and finish reports it as Listed once the folder was
        // opened, so whoever cancelled must look at the flag.
        if (!m_opened || cancelled() || (m_mountedHere.isEmpty() && m_linksElsewhere.empty())) {
            finish();
            return;
        }
        // The slots and the count must stand before the first look is sent, as an answer may come
        // on another thread while the loops still run. Two mounts and one link give slots 0 to 2
        // and m_left 3.
        m_asked.resize(static_cast<size_t>(m_mountedHere.size()) + m_linksElsewhere.size());
        m_left = static_cast<int>(m_asked.size());
        size_t at = 0;
        for (const QString& name : std::as_const(m_mountedHere))
            askMount(at++, name);
        for (const auto& [name, own] : m_linksElsewhere)
            askLink(at++, name, own);
    }

    // The same, waited for on the calling thread; on a place's worker each
    // look runs there.
    void askElsewhereNow()
    {
        for (const QString& name : std::as_const(m_mountedHere)) {
            if (cancelled())
                return;
            const QString path = joinPath(m_folder, name);
            // Two optionals are nested: the outer one is empty when the place did not answer, the
            // inner one when the entry could not be read.
            const auto found =
                CBoundedPathQuery::Ask<std::optional<ShellChild>>(path, [path] { return readMounted(path); });
            addAsked(mountedChild(path, name, found.has_value(), found.value_or(std::nullopt)));
        }
        for (const auto& [name, own] : m_linksElsewhere) {
            if (cancelled())
                return;
            const QString path = joinPath(m_folder, name);
            const auto target =
                CBoundedPathQuery::Ask<std::optional<struct stat>>(path, [path] { return statTarget(path); });
            addAsked(linkChild(path, name, own, target.has_value(), target.value_or(std::nullopt)));
        }
        flush();
    }

    bool opened() const { return m_opened; }
    void noAnswer() { m_end(ShellNamespace::ListingOutcome::NoAnswer); }

private:
    // Without a flag, or with the null pointer listFolder may be given, the listing cannot be
    // cancelled.
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    bool open()
    {
        if (!m_entries.Open(LocalFileName::Encode(m_folder)))
            return false;
        m_opened = true;
        // Taken from the open descriptor rather than from m_folder, so it concerns the folder
        // being read even if the path now leads elsewhere.
        m_mounted = mountedEntries(m_entries.Descriptor());
        return true;
    }

    // Reads the next entry; false at the folder's end.
    bool readOne()
    {
        QByteArray name;
        if (!m_entries.Next(name))
            return false;
        // Tested before any stat, because a stat of a mount point is answered by the file system
        // mounted on it.
        if (m_mounted.contains(name)) {
            m_mountedHere << LocalFileName::Decode(name);
            return true;
        }
        ShellChild child;
        const int fd = m_entries.Descriptor();
        const Entry facts = statEntry(fd, name, child);
        CPlaceGates::Beat();
        if (facts == Entry::Elsewhere) {
            // Its own facts are taken here, on the folder's disk.
            struct stat own {
            };
            if (fstatat(fd, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0)
                m_linksElsewhere.emplace_back(LocalFileName::Decode(name), own);
            return true;
        }
        if (facts == Entry::Described) {
            child.DisplayName = LocalFileName::Decode(name);
            child.Id = {ShellItemId::Kind::Entry, child.DisplayName};
            child.Path = joinPath(m_folder, child.DisplayName);
            add(std::move(child));
        }
        // Also for an entry that went meanwhile: false would end the whole listing.
        return true;
    }

    void add(ShellChild&& child)
    {
        if (!m_includeFiles && !(child.Attributes & ShellAttributes::kFolder))
            return;
        m_batch.push_back(std::move(child));
        if (static_cast<int>(m_batch.size()) >= m_batchSize)
            flush();
    }

    void flush()
    {
        // The exchange empties m_batch before the sink runs, and an empty batch is never handed
        // on.
        if (!m_batch.empty())
            m_sink(std::exchange(m_batch, {}));
    }

    void askMount(size_t at, const QString& name)
    {
        const QString path = joinPath(m_folder, name);
        // The look writes its result into a slot it shares with the answer, and needs nothing of
        // this object. When `answered` is false, mountedChild does not read the slot.
        auto found = std::make_shared<std::optional<ShellChild>>();
        CBoundedPathQuery::Submit(
            path, [path, found] { *found = readMounted(path); },
            [self = shared_from_this(), at, name, path, found](bool answered) {
                self->asked(at, mountedChild(path, name, answered, *found));
            });
    }

    void askLink(size_t at, const QString& name, const struct stat& own)
    {
        const QString path = joinPath(m_folder, name);
        // Works like askMount; `own` is copied along so that a link leading nowhere can still be
        // described.
        auto target = std::make_shared<std::optional<struct stat>>();
        CBoundedPathQuery::Submit(
            path, [path, target] { *target = statTarget(path); },
            [self = shared_from_this(), at, name, path, own, target](bool answered) {
                self->asked(at, linkChild(path, name, own, answered, *target));
            });
    }

    // One entry asked elsewhere has its answer; the last one ends the
    // listing, on the thread that brought it.
    void asked(size_t at, ShellChild&& child)
    {
        {
            // The lock makes the write and the count one step, so exactly one answer sees m_left
            // reach 0 and goes on.
            const std::lock_guard lock(m_askedMutex);
            m_asked[at] = std::move(child);
            if (--m_left > 0)
                return;
        }
        // No lock is needed from here, as every slot has been filled and no further answer is due.
        // Entries go out in slot order, mounts before links, whatever order the answers came in.
        for (ShellChild& entry : m_asked)
            addAsked(std::move(entry));
        flush();
        finish();
    }

    void addAsked(ShellChild&& child)
    {
        if (!child.DisplayName.isEmpty())
            add(std::move(child));
    }

    void finish()
    {
        if (m_end)
            m_end(m_opened ? ShellNamespace::ListingOutcome::Listed : ShellNamespace::ListingOutcome::Unreadable);
    }

    const QString m_folder;
    const bool m_includeFiles;
    const ShellNamespace::ChildSink m_sink;
    const ShellNamespace::ListingEnd m_end;
    const std::shared_ptr<const std::atomic<bool>> m_cancel;
    const int m_batchSize;
    CFolderEntries m_entries;
    bool m_opened = false;
    QSet<QByteArray> m_mounted;
    // Those of m_mounted that the reading came across; only these are asked.
    QStringList m_mountedHere;
    std::vector<std::pair<QString, struct stat>> m_linksElsewhere;
    std::vector<ShellChild> m_batch;
    // Guards m_asked and m_left while the answers come in.
    std::mutex m_askedMutex;
    std::vector<ShellChild> m_asked;
    int m_left = 0;
};

// The folder read whole on the calling thread.
bool listFolder(const QString& folder, bool includeFiles, const ShellNamespace::ChildSink& sink,
                const std::atomic<bool>* cancel, int batchSize)
{
    // The flag stays the caller's: no owner is shared.
    FolderBites reading(folder, includeFiles, sink, nullptr,
                        std::shared_ptr<const std::atomic<bool>>(std::shared_ptr<void>(), cancel), batchSize);
    // With no time limit, one bite reads the folder to its end or to a cancel.
    while (!reading.bite(std::chrono::steady_clock::time_point::max())) { }
    if (!reading.opened())
        return false;
    reading.askElsewhereNow();
    return true;
}

ShellChild virtualChild(ShellItemId::Kind kind)
{
    ShellChild child;
    child.Id = {kind, {}};
    child.DisplayName = ShellNamespace::DisplayName(ShellItemIdList({child.Id}));
    child.Path = ShellNamespace::PathOf(ShellItemIdList({child.Id}));
    child.Attributes = ShellAttributes::kFolder;
    return child;
}

ShellChild volumeChild(const ShellVolume& volume)
{
    ShellChild child;
    child.Id = {ShellItemId::Kind::Volume, volume.RootPath};
    child.DisplayName = volume.DisplayName;
    child.Path = volume.RootPath;
    child.Attributes = ShellAttributes::kFolder | (volume.ReadOnly ? ShellAttributes::kReadOnly : 0);
    child.Size = volume.TotalBytes;
    child.VolumeKind = volume.VolumeKind;
    return child;
}

} // namespace

QString ShellNamespace::HomePath()
{
    std::lock_guard lock(sourceMutex());
    return sandbox().isEmpty() ? QDir::homePath() : sandbox();
}

void ShellNamespace::SetSandboxForTesting(const QString& folder)
{
    std::lock_guard lock(sourceMutex());
    // An empty folder ends the sandbox, since the readers test for an empty string.
    sandbox() = folder;
}

static QString fileSystemRoot()
{
    std::lock_guard lock(sourceMutex());
    return sandbox().isEmpty() ? QStringLiteral("/") : sandbox();
}

QString ShellNamespace::ComputerCaption()
{
    return QStringLiteral("Computer");
}

bool ShellNamespace::IsComputerName(const QString& text)
{
    return text.compare(ComputerCaption(), Qt::CaseInsensitive) == 0;
}

std::vector<ShellVolume> ShellNamespace::Volumes()
{
    VolumeSource source;
    QString sandboxed;
    {
        // Copied out so that the lock is free while the source or the volume service runs; a
        // source that asks for HomePath would otherwise block on it.
        std::lock_guard lock(sourceMutex());
        source = volumeSource();
        sandboxed = sandbox();
    }
    std::vector<ShellVolume> volumes;
    if (source)
        volumes = source();
    else if (!sandboxed.isEmpty())
        volumes.push_back({sandboxed, QStringLiteral("Sandbox")});
    else
        volumes = systemVolumes();
    // Only "/" changes its place: /mnt/a, /, /mnt/b become /, /mnt/a, /mnt/b.
    std::stable_partition(volumes.begin(), volumes.end(),
                          [](const ShellVolume& v) { return v.RootPath == QLatin1String("/"); });
    if (volumes.size() > kMaxVolumes)
        volumes.resize(kMaxVolumes);
    return volumes;
}

void ShellNamespace::SetVolumeSourceForTesting(VolumeSource source)
{
    std::lock_guard lock(sourceMutex());
    volumeSource() = std::move(source);
}

QString ShellNamespace::PathOf(const ShellItemIdList& idList)
{
    QString path;
    // Each item that starts a place sets the path anew, and Entry items add to it: Computer,
    // Volume "/mnt/usb", Entry "a" go from "" over "/mnt/usb" to "/mnt/usb/a". The desktop gives
    // an empty path.
    for (const ShellItemId& item : idList.Items()) {
        switch (item.kind) {
        case ShellItemId::Kind::Home: path = HomePath(); break;
        case ShellItemId::Kind::Computer: path.clear(); break;
        case ShellItemId::Kind::FileSystemRoot: path = fileSystemRoot(); break;
        case ShellItemId::Kind::Volume: path = item.Name; break;
        case ShellItemId::Kind::Entry: path = joinPath(path, item.Name); break;
        }
    }
    return path;
}

QString ShellNamespace::NormalisePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    // cleanPath works on the text alone: "/a/./b/../c" becomes "/a/c" even if b is a link that
    // leads elsewhere.
    return QDir::cleanPath(path);
}

ShellItemIdList ShellNamespace::IdListFromPath(const QString& rawPath)
{
    const QString path = NormalisePath(rawPath);
    QString root;
    // The longest root that holds the path wins, so "/mnt/usb/a" belongs to "/mnt/usb" and not to
    // "/". With "/" among the volumes, an absolute path starts at a Volume; FileSystemRoot is used
    // where no volume holds it.
    for (const ShellVolume& volume : Volumes()) {
        if (volume.RootPath.size() > root.size() && isUnder(path, volume.RootPath))
            root = volume.RootPath;
    }
    ShellItemIdList idList = root.isEmpty() ? ShellItemIdList::FileSystemRoot() : ShellItemIdList::Volume(root);
    if (root.isEmpty())
        root = QStringLiteral("/");
    // Leaves "/a/b" below "/mnt/usb" but "a/b" below "/"; skipping empty parts makes both split
    // alike. The path must be absolute, since the root's length is cut off without a further test.
    const QString rest = path.mid(root.size());
    for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        idList = idList.ChildEntry(name);
    return idList;
}

QString ShellNamespace::DisplayName(const ShellItemIdList& idList)
{
    if (idList.IsDesktop())
        return QStringLiteral("Desktop");
    const ShellItemId last = idList.GetLastItemId();
    switch (last.kind) {
    case ShellItemId::Kind::Home: return QStringLiteral("Home");
    case ShellItemId::Kind::Computer: return ComputerCaption();
    case ShellItemId::Kind::FileSystemRoot: return QStringLiteral("File System");
    case ShellItemId::Kind::Volume:
        for (const ShellVolume& volume : Volumes()) {
            if (volume.RootPath == last.Name)
                return volume.DisplayName;
        }
        return last.Name;
    case ShellItemId::Kind::Entry: break;
    }
    return last.Name;
}

bool ShellNamespace::ListChildren(const ShellItemIdList& idList, bool includeFiles, const ChildSink& sink,
                                  const std::atomic<bool>* cancel, int batchSize)
{
    if (idList.IsDesktop()) {
        // The desktop and Computer go out in one batch each, whatever includeFiles, cancel and
        // batchSize say.
        sink({virtualChild(ShellItemId::Kind::Home), virtualChild(ShellItemId::Kind::Computer),
              virtualChild(ShellItemId::Kind::FileSystemRoot)});
        return true;
    }
    if (idList.GetLastItemId().kind == ShellItemId::Kind::Computer) {
        std::vector<ShellChild> children;
        for (const ShellVolume& volume : Volumes())
            children.push_back(volumeChild(volume));
        sink(std::move(children));
        return true;
    }
    // False only when the folder cannot be opened; a cancelled reading also gives true.
    return listFolder(PathOf(idList), includeFiles, sink, cancel, std::max(1, batchSize));
}

void ShellNamespace::DescribeEntry(const QByteArray& name, const struct stat& info, bool link, ShellChild& child)
{
    // Overwrites the attributes, so a mark such as kBrokenLink must be added afterwards. For a
    // link that leads somewhere the callers pass the target's facts, which gives a link to a
    // folder both kLink and kFolder.
    child.Attributes = link ? ShellAttributes::kLink : 0;
    if (S_ISDIR(info.st_mode))
        child.Attributes |= ShellAttributes::kFolder;
    child.RegularFile = S_ISREG(info.st_mode);
    if (name.startsWith('.'))
        child.Attributes |= ShellAttributes::kHidden;
    // Tests the owner's write bit alone: mode 0444 is read-only and 0644 is not, whoever runs the
    // program.
    if (!(info.st_mode & S_IWUSR))
        child.Attributes |= ShellAttributes::kReadOnly;
    child.Size = S_ISDIR(info.st_mode) ? 0 : static_cast<quint64>(info.st_size);
    child.LastWriteTime = timeOf(info);
}

ShellNamespace::SubfolderLook ShellNamespace::LookForSubfolder(const QString& folder)
{
    SubfolderLook look;
    CFolderEntries entries;
    if (!entries.Open(LocalFileName::Encode(folder)))
        return look;
    const int fd = entries.Descriptor();
    // Asked at the first entry whose kind the folder does not say: what
    // stat says of a mounted one comes from its own file system.
    std::optional<QSet<QByteArray>> mounted;
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
    // Stops at the first folder, since one is enough for the answer. Where the folder itself
    // records an entry's kind, that spares a stat.
    while (!look.holds && entries.Next(name, &type)) {
        if (type == DT_UNKNOWN) {
            if (!mounted)
                mounted = mountedEntries(fd);
            struct stat own {
            };
            // An entry with a mount on it counts as a folder without being asked. DT_REG stands
            // for whatever is neither folder nor link, and a failed stat leaves DT_UNKNOWN, which
            // is passed over below.
            if (mounted->contains(name))
                type = DT_DIR;
            else if (fstatat(fd, name.constData(), &own, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0)
                type = S_ISDIR(own.st_mode) ? DT_DIR : S_ISLNK(own.st_mode) ? DT_LNK : DT_REG;
            CPlaceGates::Beat();
        }
        if (type == DT_DIR) {
            look.holds = true;
        } else if (type == DT_LNK) {
            struct stat target {
            };
            const int error = statLinkTargetHere(fd, name, target);
            CPlaceGates::Beat();
            // Links with another error, such as broken ones, count for nothing. Those leading off
            // the file system are left for the caller to ask.
            if (error == 0)
                look.holds = S_ISDIR(target.st_mode);
            else if (error == EXDEV || error == ENOSYS)
                look.linksElsewhere << joinPath(folder, LocalFileName::Decode(name));
        }
    }
    if (look.holds)
        look.linksElsewhere.clear();
    return look;
}

bool ShellNamespace::ReadEntry(const QString& path, ShellChild& child)
{
    // Splits the path so that the entry is looked up by name in its opened parent: "/mnt/usb" is
    // "usb" in "/mnt". A path ending in "/" has no name and is not found. `child` is filled only
    // when the result is true.
    const QFileInfo info(path);
    const QByteArray folder = LocalFileName::Encode(info.path());
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray name = LocalFileName::Encode(info.fileName());
    bool found = false;
    switch (statEntry(fd, name, child)) {
    case Entry::Gone: break;
    case Entry::Described: found = true; break;
    case Entry::Elsewhere: {
        // Its caller looks at this one path, through the door where it must.
        struct stat target {
        };
        struct stat own {
        };
        // Follows the link onto the other file system and may wait there. Only if that fails is
        // the link itself looked at, to tell a broken link from one that is gone.
        const bool leads = fstatat(fd, name.constData(), &target, AT_NO_AUTOMOUNT) == 0;
        found = leads || fstatat(fd, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0;
        if (found)
            ShellNamespace::DescribeEntry(name, leads ? target : own, true, child);
        if (found && !leads)
            child.Attributes |= ShellAttributes::kBrokenLink;
        break;
    }
    }
    close(fd);
    if (found) {
        child.DisplayName = info.fileName();
        child.Id = {ShellItemId::Kind::Entry, child.DisplayName};
        child.Path = path;
    }
    return found;
}

bool ShellNamespace::ListFolder(const QString& folder, bool includeFiles, const ChildSink& sink,
                                const std::atomic<bool>* cancel, int batchSize)
{
    return listFolder(folder, includeFiles, sink, cancel, batchSize);
}

void ShellNamespace::ListFolderInBites(const QString& folder, bool includeFiles, ChildSink sink, ListingEnd end,
                                       std::shared_ptr<const std::atomic<bool>> cancel, int batchSize)
{
    // Both callbacks share the reading, and the answers askElsewhere waits for hold it too, so it
    // lives until the last of them is done.
    auto reading = std::make_shared<FolderBites>(folder, includeFiles, std::move(sink), std::move(end),
                                                 std::move(cancel), batchSize);
    CBoundedPathQuery::SubmitInBites(
        folder, [reading](std::chrono::steady_clock::time_point until) { return reading->bite(until); },
        [reading](bool answered) {
            if (answered)
                reading->askElsewhere();
            else
                reading->noAnswer();
        });
}

ShellNamespace::DoorListing ShellNamespace::ListThroughTheDoor(const QString& folder,
                                                               std::shared_ptr<const std::atomic<bool>> cancel)
{
    struct Listing {
        std::mutex mutex;
        std::condition_variable ended;
        std::vector<ShellChild> children;
        std::optional<ListingOutcome> outcome;
    };
    // Shared with the callbacks, so a batch that comes after this call has returned still finds it
    // alive.
    const auto listing = std::make_shared<Listing>();
    ListFolderInBites(
        folder, true,
        [listing](std::vector<ShellChild>&& batch) {
            const std::lock_guard lock(listing->mutex);
            // After the outcome the children may have been moved to the caller, so a late batch is
            // dropped.
            if (!listing->outcome)
                std::move(batch.begin(), batch.end(), std::back_inserter(listing->children));
        },
        [listing](ListingOutcome outcome) {
            const std::lock_guard lock(listing->mutex);
            listing->outcome = outcome;
            listing->ended.notify_all();
        },
        std::move(cancel));
    std::unique_lock lock(listing->mutex);
    // Read under the lock before the wait: tells whether the listing had already ended when this
    // thread got here.
    const bool atOnce = listing->outcome.has_value();
    // The condition covers an end that came before the wait, whose notify nobody heard. There is
    // no time limit, so this relies on the end being called in every case, NoAnswer included.
    listing->ended.wait(lock, [&] { return listing->outcome.has_value(); });
    return {*listing->outcome, atOnce, std::move(listing->children)};
}
