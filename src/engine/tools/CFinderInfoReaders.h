#pragma once

#include "engine/sources/PdfFileInfo.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct DragDropFileItem;

// A small pool that reads the document information of the PDF files a
// folder walk finds, so that the walk lists on while files are parsed.
// The records stay where the walk keeps them; it must not move them
// before WaitDone has returned. The readers run at the search's low
// priority (CFinderWorker::kNice).
class CFinderInfoReaders
{
public:
    using ReadFunction = std::function<bool(const QString& path, PdfFileInfo& info)>;
    // Called before each read on a reader thread: waits while the search
    // is paused; true when it is cancelled (the read is then left out and
    // the record keeps empty information).
    using CancelCheck = std::function<bool()>;

    CFinderInfoReaders(int threads, ReadFunction read, CancelCheck cancelled);
    // Drops what is queued and joins the threads.
    ~CFinderInfoReaders();
    CFinderInfoReaders(const CFinderInfoReaders&) = delete;
    CFinderInfoReaders& operator=(const CFinderInfoReaders&) = delete;

    // Queues the read of `record`'s file into its page-count, security and
    // information texts.
    void Submit(DragDropFileItem* record);
    // Returns when every submitted read has ended.
    void WaitDone();

    // The reader the finder uses: CPdfFileInfoReader::ReadPdfFileInfo,
    // which gives up a large file once `stopped` (asked often, so it must
    // not wait) says true.
    static ReadFunction DefaultReadFunction(std::function<bool()> stopped = {});

private:
    void serve();
    void read(DragDropFileItem& record);

    ReadFunction m_read;
    CancelCheck m_cancelled;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<DragDropFileItem*> m_queue;
    int m_pending = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
