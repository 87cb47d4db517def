#include "platform/CFolderWalker.h"

#include "platform/LocalFileName.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Folders whose subfolders still wait keep their descriptor open, up to
// this many; a folder whose descriptor was closed for room is opened again
// from its nearest open ancestor, one name at a time.
constexpr int kKeptDescriptors = 128;

// Cancel is asked after this many entries of one folder's listing.
constexpr size_t kEntriesBetweenCancelChecks = 4096;

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Entry {
    QByteArray name;
    unsigned char type;
};

// One folder on the way down from the root.
struct Level {
    int fd = -1; // -1 when closed
    QByteArray name; // its name in its parent (the root's is empty)
    std::vector<QByteArray> waiting; // subfolders still to walk, the next one last
    qsizetype pathLength = 0; // of the path up to its "/"
    size_t pathBytes = 0; // the same path's length in bytes
};

using Entered = std::set<std::pair<dev_t, ino_t>>;

// The walk of one tree.
class Tree
{
public:
    Tree(const CFolderWalker::Options& options, const CFolderWalker::Handlers& handlers, Entered& entered)
        : m_options(options)
        , m_handlers(handlers)
        , m_entered(entered)
    {
    }

    ~Tree() { closeAll(); }

    // Depth first with a stack of our own: a deep tree needs no deep recursion.
    void walk(const QString& root)
    {
        if (cancelled())
            return;
        m_root = LocalFileName::Encode(root);
        const int fd = ::open(m_root.constData(), kOpenFolder);
        if (fd < 0) {
            report(root, {}, systemReason(errno));
            return;
        }
        m_rootName = root;
        m_path = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        enter(fd, {}, size_t(LocalFileName::Encode(m_path).size()));
        while (!m_levels.empty() && !cancelled())
            step();
        closeAll();
    }

private:
    bool cancelled() const { return m_handlers.Cancelled && m_handlers.Cancelled(); }

    // Walks into the next waiting subfolder of the deepest level, or leaves
    // that level when none waits.
    void step()
    {
        Level& top = m_levels.back();
        if (top.waiting.empty()) {
            close(top);
            m_levels.pop_back();
            return;
        }
        const QByteArray name = std::move(top.waiting.back());
        top.waiting.pop_back();
        const size_t bytes = top.pathBytes + size_t(name.size()) + 1;
        m_path.truncate(top.pathLength);
        m_path += LocalFileName::Decode(name);
        if (m_levels.size() >= size_t(CFolderWalker::kMaxDepth)) {
            report(m_path, {}, QStringLiteral("it lies more than %1 folders deep").arg(CFolderWalker::kMaxDepth));
            return;
        }
        const int parent = descriptor(m_levels.size() - 1);
        const int fd = parent < 0 ? -1 : ::openat(parent, name.constData(), kOpenFolder);
        const int error = errno;
        if (m_levels.back().waiting.empty())
            close(m_levels.back()); // no other subfolder needs it
        if (fd < 0) {
            report(m_path, {}, systemReason(parent < 0 ? m_reopenError : error));
            return;
        }
        m_path += QLatin1Char('/');
        enter(fd, name, bytes);
    }

    // Lists a folder just opened: takes its files, and keeps it as the
    // deepest level while its subfolders wait. A folder entered before (a
    // link to it, or named twice) is not walked again.
    void enter(int fd, const QByteArray& name, size_t pathBytes)
    {
        struct stat info {
        };
        if (::fstat(fd, &info) != 0 || !m_entered.insert({info.st_dev, info.st_ino}).second) {
            ::close(fd);
            return;
        }
        Level level{fd, name, {}, m_path.size(), pathBytes};
        list(level);
        if (level.waiting.empty()) {
            ::close(fd);
            return;
        }
        std::reverse(level.waiting.begin(), level.waiting.end());
        m_levels.push_back(std::move(level));
        ++m_open;
        keepDescriptorsBounded();
    }

    void list(Level& level)
    {
        DIR* dir = nullptr;
        const int listing = ::fcntl(level.fd, F_DUPFD_CLOEXEC, 0);
        if (listing < 0 || !(dir = ::fdopendir(listing))) {
            if (listing >= 0)
                ::close(listing);
            report(m_path, {}, systemReason(errno));
            return;
        }
        std::vector<Entry> entries;
        size_t read = 0;
        while (const dirent* entry = ::readdir(dir)) {
            // A folder of millions of entries takes seconds to read.
            if (++read % kEntriesBetweenCancelChecks == 0 && cancelled()) {
                ::closedir(dir);
                return;
            }
            if (entry->d_name[0] != '.')
                entries.push_back({QByteArray(entry->d_name), entry->d_type});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        if (m_handlers.FolderEntered)
            m_handlers.FolderEntered(m_levels.empty() ? m_rootName : m_path.left(m_path.size() - 1));
        for (const Entry& entry : entries) {
            if (entry.type == DT_DIR) {
                if (m_options.recursive)
                    level.waiting.push_back(entry.name);
                continue;
            }
            if (cancelled())
                break;
            file(::dirfd(dir), level, entry);
        }
        ::closedir(dir);
    }

    // An entry that the listing does not call a folder: its kind asked of
    // the file system (through a link) where the listing does not tell it.
    void file(int folder, Level& level, const Entry& entry)
    {
        struct stat info {
        };
        const bool ask = m_options.statEveryFile || entry.type == DT_LNK || entry.type == DT_UNKNOWN;
        if (ask && ::fstatat(folder, entry.name.constData(), &info, 0) != 0) {
            report(m_path, LocalFileName::Decode(entry.name), systemReason(errno));
            return;
        }
        const bool isFolder = ask ? S_ISDIR(info.st_mode) : entry.type == DT_DIR;
        if (isFolder) {
            if (m_options.recursive)
                level.waiting.push_back(entry.name);
            return;
        }
        const bool regular = ask ? S_ISREG(info.st_mode) : entry.type == DT_REG;
        if (!regular && m_options.takes == CFolderWalker::Takes::RegularFiles)
            return; // a FIFO, socket or device is no source
        if (level.pathBytes + size_t(entry.name.size()) >= size_t(PATH_MAX)) {
            static const QString tooLong = QStringLiteral("its path is longer than %1 bytes").arg(PATH_MAX - 1);
            report(m_path, LocalFileName::Decode(entry.name), tooLong);
            return;
        }
        if (m_handlers.Take)
            m_handlers.Take({m_path, entry.name, entry.type == DT_LNK, ask ? &info : nullptr});
    }

    // The descriptor of level `at`, opened again when it was closed for room.
    int descriptor(size_t at)
    {
        if (m_levels[at].fd >= 0)
            return m_levels[at].fd;
        m_reopenError = 0;
        size_t from = at;
        while (from > 0 && m_levels[from].fd < 0)
            --from;
        int fd = m_levels[from].fd >= 0 ? ::fcntl(m_levels[from].fd, F_DUPFD_CLOEXEC, 0)
                                        : ::open(m_root.constData(), kOpenFolder);
        for (size_t next = from + 1; fd >= 0 && next <= at; ++next) {
            const int below = ::openat(fd, m_levels[next].name.constData(), kOpenFolder);
            m_reopenError = errno;
            ::close(fd);
            fd = below;
        }
        if (fd < 0) {
            m_reopenError = m_reopenError ? m_reopenError : errno;
            return -1;
        }
        m_levels[at].fd = fd;
        ++m_open;
        m_trimFrom = std::min(m_trimFrom, at);
        keepDescriptorsBounded();
        return fd;
    }

    // Closes the shallowest descriptors first: their folders are the last
    // to be needed again.
    void keepDescriptorsBounded()
    {
        m_trimFrom = std::min(m_trimFrom, m_levels.size());
        while (m_open > kKeptDescriptors && m_trimFrom + 1 < m_levels.size())
            close(m_levels[m_trimFrom++]);
    }

    void close(Level& level)
    {
        if (level.fd < 0)
            return;
        ::close(level.fd);
        level.fd = -1;
        --m_open;
    }

    void closeAll()
    {
        for (Level& level : m_levels)
            close(level);
        m_levels.clear();
    }

    void report(const QString& folder, const QString& name, const QString& reason)
    {
        if (m_handlers.NotRead)
            m_handlers.NotRead(folder, name, reason);
    }

    const CFolderWalker::Options& m_options;
    const CFolderWalker::Handlers& m_handlers;
    Entered& m_entered;
    QByteArray m_root;
    QString m_rootName; // the root as the caller named it
    QString m_path; // the deepest level's path with its "/"
    std::vector<Level> m_levels;
    int m_open = 0;
    size_t m_trimFrom = 0; // no level above it holds a descriptor
    int m_reopenError = 0;
};

} // namespace

CFolderWalker::CFolderWalker(Options options, Handlers handlers)
    : m_options(options)
    , m_handlers(std::move(handlers))
{
}

void CFolderWalker::Walk(const QString& root)
{
    Tree(m_options, m_handlers, m_entered).walk(root);
}
