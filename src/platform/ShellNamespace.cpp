#include "platform/ShellNamespace.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace {

constexpr int kMaxVolumes = 128;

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
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_XDEV;
    const long fd = ::syscall(SYS_openat2, dirFd, name.constData(), &how, sizeof how);
    if (fd < 0)
        return errno;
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
        if (error == EXDEV || error == ENOSYS)
            return Entry::Elsewhere;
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
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Where the open folder `fd` really is (links followed), from the kernel's
// own record of it: nothing of the file system is asked.
QString realPathOf(int fd)
{
    QByteArray path(4096, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = readlink(link.constData(), path.data(), size_t(path.size()));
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
    for (qsizetype at = 1; at < roots.size(); ++at)
        names.insert(LocalFileName::Encode(roots.at(at).section(QLatin1Char('/'), -1)));
    return names;
}

// The target of a link that leads off its folder's file system, found on
// the place it leads to (the door's workers): what stat says of it, or its
// error.
struct LinkTarget {
    int error = 0;
    struct stat info {
    };
};

// An entry a mount sits on, or a link leading elsewhere, asked about through
// the door: one on a disk that does not answer is listed without its
// details, a mount as the folder it is, a link as a link whose target does
// not answer.
ShellChild askedChild(const QString& folder, const QString& name, bool link)
{
    const QString path = joinPath(folder, name);
    ShellChild child;
    child.DisplayName = name;
    child.Id = {ShellItemId::Kind::Entry, name};
    child.Path = path;
    if (link) {
        const std::optional<LinkTarget> target = CBoundedPathQuery::Ask<LinkTarget>(path, [path] {
            LinkTarget found;
            if (::stat(LocalFileName::Encode(path).constData(), &found.info) != 0)
                found.error = errno;
            return found;
        });
        if (!target) {
            child.Attributes = ShellAttributes::kLink | ShellAttributes::kOffline;
            return child;
        }
        struct stat own {
        };
        if (target->error != 0 && ::lstat(LocalFileName::Encode(path).constData(), &own) != 0)
            return {}; // gone meanwhile
        ShellNamespace::DescribeEntry(LocalFileName::Encode(name), target->error == 0 ? target->info : own, true,
                                      child);
        if (target->error != 0)
            child.Attributes |= ShellAttributes::kBrokenLink;
        return child;
    }
    const auto found = CBoundedPathQuery::Ask<std::optional<ShellChild>>(path, [path] {
        ShellChild entry;
        return ShellNamespace::ReadEntry(path, entry) ? std::optional<ShellChild>(entry) : std::nullopt;
    });
    if (found)
        return found->value_or(ShellChild());
    child.Attributes = ShellAttributes::kFolder;
    return child;
}

bool listFolder(const QString& folder, bool includeFiles, const ShellNamespace::ChildSink& sink,
                const std::atomic<bool>* cancel, int batchSize)
{
    const QByteArray encoded = LocalFileName::Encode(folder);
    DIR* dir = opendir(encoded.constData());
    if (!dir)
        return false;
    const int fd = dirfd(dir);
    const QSet<QByteArray> mounted = mountedEntries(fd);
    QStringList mountedHere;
    QStringList linksElsewhere;
    std::vector<ShellChild> batch;
    const auto add = [&](ShellChild&& child) {
        if (!includeFiles && !(child.Attributes & ShellAttributes::kFolder))
            return;
        batch.push_back(std::move(child));
        if (static_cast<int>(batch.size()) >= batchSize) {
            sink(std::move(batch));
            batch.clear();
        }
    };
    while (const dirent* entry = readdir(dir)) {
        if (cancel && cancel->load())
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (mounted.contains(name)) {
            mountedHere << LocalFileName::Decode(name); // asked last, each within the bound
            continue;
        }
        ShellChild child;
        const Entry entryFacts = statEntry(fd, name, child);
        if (entryFacts == Entry::Gone)
            continue;
        if (entryFacts == Entry::Elsewhere) {
            linksElsewhere << LocalFileName::Decode(name); // asked last, on the place it leads to
            continue;
        }
        child.DisplayName = LocalFileName::Decode(name);
        child.Id = {ShellItemId::Kind::Entry, child.DisplayName};
        child.Path = joinPath(folder, child.DisplayName);
        add(std::move(child));
    }
    closedir(dir);
    if (!mountedHere.isEmpty() || !linksElsewhere.isEmpty()) {
        // What came so far is shown before the mounted entries' answers,
        // which may take the whole bound; an empty batch says as much.
        sink(std::move(batch));
        batch.clear();
    }
    const auto askLast = [&](const QStringList& names, bool links) {
        for (const QString& name : names) {
            if (cancel && cancel->load())
                return;
            ShellChild child = askedChild(folder, name, links);
            if (!child.DisplayName.isEmpty())
                add(std::move(child));
        }
    };
    askLast(mountedHere, false);
    askLast(linksElsewhere, true);
    if (!batch.empty())
        sink(std::move(batch));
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

QString ShellNamespace::DesktopPath()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Through the door: the home folder may be on a disk that does not answer.
    if (desktop.isEmpty() || CBoundedPathQuery::KindOf(desktop) != CBoundedPathQuery::Kind::Folder)
        return HomePath();
    return desktop;
}

QString ShellNamespace::HomePath()
{
    std::lock_guard lock(sourceMutex());
    return sandbox().isEmpty() ? QDir::homePath() : sandbox();
}

void ShellNamespace::SetSandboxForTesting(const QString& folder)
{
    std::lock_guard lock(sourceMutex());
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
    return QDir::cleanPath(path);
}

ShellItemIdList ShellNamespace::IdListFromPath(const QString& rawPath)
{
    const QString path = NormalisePath(rawPath);
    QString root;
    for (const ShellVolume& volume : Volumes()) {
        if (volume.RootPath.size() > root.size() && isUnder(path, volume.RootPath))
            root = volume.RootPath;
    }
    ShellItemIdList idList = root.isEmpty() ? ShellItemIdList::FileSystemRoot() : ShellItemIdList::Volume(root);
    if (root.isEmpty())
        root = QStringLiteral("/");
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
    return listFolder(PathOf(idList), includeFiles, sink, cancel, std::max(1, batchSize));
}

void ShellNamespace::DescribeEntry(const QByteArray& name, const struct stat& info, bool link, ShellChild& child)
{
    child.Attributes = link ? ShellAttributes::kLink : 0;
    if (S_ISDIR(info.st_mode))
        child.Attributes |= ShellAttributes::kFolder;
    child.RegularFile = S_ISREG(info.st_mode);
    if (name.startsWith('.'))
        child.Attributes |= ShellAttributes::kHidden;
    if (!(info.st_mode & S_IWUSR))
        child.Attributes |= ShellAttributes::kReadOnly;
    child.Size = S_ISDIR(info.st_mode) ? 0 : static_cast<quint64>(info.st_size);
    child.LastWriteTime = timeOf(info);
}

bool ShellNamespace::ReadEntry(const QString& path, ShellChild& child)
{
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
