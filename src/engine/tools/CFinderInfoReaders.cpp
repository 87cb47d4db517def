/*
 * Runs a fixed set of threads that take records from one queue and fill in their PDF texts. The
 * mutex guards the queue, the pending count and the stop flag, while the reads themselves run
 * outside it, in parallel.
 */
#include "engine/tools/CFinderInfoReaders.h"

#include "engine/sources/CPdfFileInfoReader.h"
#include "engine/sources/DragDropFileItem.h"
#include "engine/tools/CFinderWorker.h"

#include <algorithm>

CFinderInfoReaders::CFinderInfoReaders(int threads, ReadFunction read, CancelCheck cancelled)
    : m_read(std::move(read))
    , m_cancelled(std::move(cancelled))
{
    for (int i = 0; i < std::max(threads, 1); ++i)
        m_threads.emplace_back([this] { serve(); });
}

CFinderInfoReaders::~CFinderInfoReaders()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Dropped records leave the count too; a read under way is still counted down by its own
        // thread.
        m_pending -= static_cast<int>(m_queue.size());
        m_queue.clear();
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

CFinderInfoReaders::ReadFunction CFinderInfoReaders::DefaultReadFunction(std::function<bool()> stopped)
{
    return [stopped = std::move(stopped)](const QString& path, PdfFileInfo& info) {
        return CPdfFileInfoReader::ReadPdfFileInfo(path, info, stopped);
    };
}

void CFinderInfoReaders::Submit(DragDropFileItem* record)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(record);
        // Counts queued records and those being read, so an empty queue alone does not let
        // WaitDone return.
        ++m_pending;
    }
    m_work.notify_one();
}

void CFinderInfoReaders::WaitDone()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
}

void CFinderInfoReaders::serve()
{
    CFinderWorker::LowerThisThreadsPriority();
    for (;;) {
        DragDropFileItem* record = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // An empty queue after the wait means the pool is stopping.
            if (m_queue.empty())
                return;
            record = m_queue.front();
            m_queue.pop_front();
        }
        // A cancelled record is still counted down below; otherwise WaitDone would wait forever.
        if (!m_cancelled())
            read(*record);
        std::lock_guard lock(m_mutex);
        if (--m_pending == 0)
            m_done.notify_all();
    }
}

void CFinderInfoReaders::read(DragDropFileItem& record)
{
    PdfFileInfo info;
    // The result is not looked at: `info` is copied either way, with empty texts if the read set
    // none.
    m_read(record.FullPath, info);
    info.CopyTo(record);
}
