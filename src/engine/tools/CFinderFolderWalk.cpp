#include "engine/tools/CFinderFolderWalk.h"

#include "engine/sources/FileRecord.h"
#include "engine/tools/CDocInfoSearchTerms.h"
#include "engine/tools/CFinderInfoReaders.h"
#include "engine/tools/IFinderWalkHost.h"
#include "platform/CFolderWalker.h"
#include "platform/LocalFileName.h"
#include <QFile>

#include <algorithm>
#include <cassert>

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
    m_batch.clear();
    // The readers hold pointers into the batch: it never grows past this.
    m_batch.reserve(static_cast<size_t>(m_batchLimit));
    CFolderWalker::Options options;
    options.recursive = m_recursive;
    // A file is recorded by its name: the listing tells a regular file
    // without a stat, and a result reads its size and time when it is shown.
    CFolderWalker walker(options, {[this] { return m_host.CheckCancelled(); },
                                   [this](const QString& path) { m_host.FolderEntered(path); },
                                   [this](const CFolderWalker::File& file) { record(file.folder, file.name); },
                                   {}});
    const int count = static_cast<int>(folders.size());
    for (int i = 0; i < count && !m_host.CheckCancelled(); ++i) {
        m_host.ListedFolderStarted(i, count);
        walker.Walk(folders.at(i));
    }
    if (!m_batch.empty())
        handOver();
}

void CFinderFolderWalk::record(const QString& folder, const QByteArray& name)
{
    assert(m_batch.size() < m_batch.capacity());
    DragDropFileItem& item = m_batch.emplace_back(FileRecord::FromName(folder, name));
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
