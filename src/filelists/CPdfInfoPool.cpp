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
    // A read still running when the program ends would meet the PDF
    // library's statics torn down: every read is waited for unless it is stuck.
    if (m_running->WaitForAllButStuck())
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
        m_pool->start([this, post = m_posts.Posts(), running = m_running, current, generation, batch, path] {
            // The reads leave the GUI thread a core of its own.
            CFinderWorker::LowerThisThreadsPriorityOnce();
            // Entered before the batch is looked at: a read the pool's end
            // does not see has not begun and never will.
            const CRunningTasks::Task reading = running->Begin(path);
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
