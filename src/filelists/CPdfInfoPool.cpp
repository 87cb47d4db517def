#include "filelists/CPdfInfoPool.h"

#include "engine/sources/CPdfFileInfoReader.h"
#include "engine/tools/CFinderWorker.h"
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
    if (m_pool->waitForDone(CDetachedWorkers::kSettleMs))
        delete m_pool;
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
        m_pool->start([this, post = m_posts.Posts(), current, generation, batch, path] {
            // The reads leave the GUI thread a core of its own.
            CFinderWorker::LowerThisThreadsPriorityOnce();
            if (*current != generation)
                return;
            PdfFileInfo info;
            // Only a regular file is opened: a pipe or device named ".pdf" would never end.
            if (LocalFileName::IsFile(path))
                CPdfFileInfoReader::ReadPdfFileInfo(path, info);
            else
                info.SetInfoCannotAccess();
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
