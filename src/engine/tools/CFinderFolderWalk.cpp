#include "CFinderFolderWalk.h"

#include "CDocInfoSearchTerms.h"
#include "CFinderInfoReaders.h"
#include "FileRecord.h"
#include "IFinderWalkHost.h"
#include "LocalFileName.h"

#include <QFile>

#include <algorithm>
#include <cassert>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a directory entry is, asking the file system only when the listing
// does not say (and for links, which are followed).
unsigned char entryType(int folder, const char* name, unsigned char listed)
{
    if (listed != DT_UNKNOWN && listed != DT_LNK)
        return listed;
    struct stat info {
    };
    if (::fstatat(folder, name, &info, 0) != 0)
        return DT_UNKNOWN;
    if (S_ISREG(info.st_mode))
        return DT_REG;
    return S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
}

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

CFinderFolderWalk::CFinderFolderWalk(IFinderWalkHost& host, CFinderInfoReaders& readers, bool recursive, int batchLimit)
    : m_host(host)
    , m_readers(readers)
    , m_recursive(recursive)
    , m_batchLimit(std::max(batchLimit, 1))
{
}

void CFinderFolderWalk::Run(const QStringList& folders)
{
    m_total = 0;
    m_entered.clear();
    m_batch.clear();
    // The readers hold pointers into the batch: it never grows past this.
    m_batch.reserve(static_cast<size_t>(m_batchLimit));
    const int count = static_cast<int>(folders.size());
    for (int i = 0; i < count && !m_host.CheckCancelled(); ++i) {
        m_host.ListedFolderStarted(i, count);
        walkTree(folders.at(i));
    }
    if (!m_batch.empty())
        handOver();
}

void CFinderFolderWalk::walkTree(const QString& root)
{
    std::vector<QString> pending{root};
    std::vector<QString> subfolders;
    while (!pending.empty()) {
        const QString folder = std::move(pending.back());
        pending.pop_back();
        if (m_host.CheckCancelled())
            return;
        subfolders.clear();
        walkFolder(folder, subfolders);
        // Depth first, in listing order.
        pending.insert(pending.end(), std::make_move_iterator(subfolders.rbegin()),
                       std::make_move_iterator(subfolders.rend()));
    }
}

bool CFinderFolderWalk::enterOnce(int fd)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return false;
    return m_entered.insert({info.st_dev, info.st_ino}).second;
}

void CFinderFolderWalk::walkFolder(const QString& path, std::vector<QString>& subfolders)
{
    const int fd = ::open(LocalFileName::Encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    if (!enterOnce(fd)) {
        ::close(fd);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            entries.push_back({entry->d_name, entry->d_type});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    m_host.FolderEntered(path);
    const QString prefix = withSlash(path);
    for (const Entry& entry : entries) {
        const unsigned char type = entryType(::dirfd(dir), entry.name.c_str(), entry.type);
        if (type == DT_DIR && m_recursive)
            subfolders.push_back(prefix + LocalFileName::Decode(entry.name.c_str()));
        if (type != DT_REG)
            continue;
        if (m_host.CheckCancelled())
            break;
        record(prefix, entry.name);
    }
    ::closedir(dir);
}

void CFinderFolderWalk::record(const QString& folder, const std::string& name)
{
    assert(m_batch.size() < m_batch.capacity());
    DragDropFileItem& item = m_batch.emplace_back(FileRecord::FromName(folder, QByteArray(name.c_str())));
    if (CDocInfoSearchTerms::IsPdfFileName(item.FileName))
        m_readers.Submit(&item);
    m_host.FileFound(item.FileName, ++m_total);
    if (static_cast<int>(m_batch.size()) >= m_batchLimit)
        handOver();
}

void CFinderFolderWalk::handOver()
{
    m_readers.WaitDone();
    m_host.HandOver(m_batch);
    m_batch.clear();
}
