#include "filelists/CPdfInfoPool.h"

#include "engine/sources/CPdfFileInfoReader.h"
#include "engine/tools/CFinderWorker.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

#include <algorithm>

CPdfInfoPool::CPdfInfoPool(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<PdfFileInfo>("PdfFileInfo");
    m_pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

CPdfInfoPool::~CPdfInfoPool()
{
    Cancel();
    // A read still running when the program ends would meet the PDF
    // library's statics torn down: wait for every read unless one is stuck
    // (its disk does not answer, or it has run far longer than any read).
    while (!m_pool->waitForDone(CDetachedWorkers::kSettleMs)) {
        if (readStuckOnASilentDisk())
            return; // the pool is left to the stuck read
    }
    delete m_pool;
}

bool CPdfInfoPool::readStuckOnASilentDisk() const
{
    std::vector<std::pair<QString, std::chrono::steady_clock::time_point>> reads;
    {
        const std::lock_guard lock(m_reading->mutex);
        reads = m_reading->reads;
    }
    const auto now = std::chrono::steady_clock::now();
    CVolumeSizes& volumes = CVolumeSizes::Instance();
    return std::any_of(reads.cbegin(), reads.cend(), [&](const auto& read) {
        return now - read.second > kStuckAfter
               || !volumes.ReadWithin(CBoundedPathQuery::VolumeRootOf(read.first)).has_value();
    });
}

void CPdfInfoPool::Cancel()
{
    ++*m_generation;
    m_pool->clear();
    m_pending = 0;
}

void CPdfInfoPool::Start(quint64 batch)
{
    Cancel();
    m_batch = batch;
}

void CPdfInfoPool::Add(const QStringList& paths)
{
    m_pending += static_cast<int>(paths.size());
    const quint64 generation = *m_generation;
    const quint64 batch = m_batch;
    for (const QString& path : paths) {
        auto current = m_generation;
        m_pool->start([this, post = m_posts.Posts(), reading = m_reading, current, generation, batch, path] {
            // The reads leave the GUI thread a core of its own.
            CFinderWorker::LowerThisThreadsPriorityOnce();
            if (*current != generation)
                return;
            {
                const std::lock_guard lock(reading->mutex);
                reading->reads.emplace_back(path, std::chrono::steady_clock::now());
            }
            PdfFileInfo info;
            // Only a regular file is opened: a pipe or device named ".pdf" would never end.
            if (LocalFileName::IsFile(path))
                CPdfFileInfoReader::ReadPdfFileInfo(path, info);
            else
                info.SetInfoCannotAccess();
            {
                const std::lock_guard lock(reading->mutex);
                auto& reads = reading->reads;
                reads.erase(
                    std::find_if(reads.begin(), reads.end(), [&](const auto& read) { return read.first == path; }));
            }
            post([=, this] { report(generation, batch, path, info); });
        });
    }
}

void CPdfInfoPool::report(quint64 generation, quint64 batch, const QString& path, const PdfFileInfo& info)
{
    if (generation != *m_generation)
        return;
    emit infoRead(batch, path, info);
    if (--m_pending == 0)
        emit finished(batch);
}
