#include "filelists/CFileRecordIntake.h"

#include "engine/sources/FileRecord.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileRecordStore.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"
#include "platform/ShellNamespace.h"

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {

// The first rows come at once; the rest in larger steps, so that a large
// drop neither waits for its end nor floods the view with updates. A slow
// disk still shows what it has read every so often.
constexpr size_t kFirstBatch = 256;
constexpr size_t kLaterBatch = 4096;
constexpr qint64 kBatchMs = 100;
// How often a reader waiting for a folder's listing sees whether it was cancelled.
constexpr std::chrono::milliseconds kCancelCheck{50};

using Generation = std::shared_ptr<std::atomic<quint64>>;

// What one look through the door found at a path.
struct PathLook {
    int kind = CFileRecordStore::kDroppedNoAnswer;
    std::optional<DragDropFileItem> record;
    QString folderKey;
};

// A folder's entries as the door's listing hands them over, taken by the
// reader that waits for them; shared with the listing, which may outlive it.
struct FolderListing {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<ShellChild>> batches;
    std::optional<ShellNamespace::ListingOutcome> end;
};

// Reads one request on the intake's worker and posts its records in
// batches. Every look at the disk goes through the door.
class RequestReader
{
public:
    using Post = std::function<void(CFileRecordIntake::Batch&, bool last)>;

    RequestReader(quint64 serial, Generation current, quint64 generation, Post post)
        : m_current(std::move(current))
        , m_generation(generation)
        , m_post(std::move(post))
    {
        m_batch.Serial = serial;
        m_clock.start();
    }

    bool Cancelled() const { return *m_current != m_generation; }

    void Read(const QStringList& paths, CFileRecordIntake::Request request)
    {
        for (const QString& path : paths) {
            if (!readPath(path, request))
                return;
        }
    }

    // A drop's URLs are parsed as they are read, so the first rows need not
    // wait for the last URL.
    void ReadUriList(const QByteArray& uriList, CFileRecordIntake::Request request)
    {
        CFileDragDrop::ForEachUriListPath(uriList, [&](const QString& path) { return readPath(path, request); });
    }

    void Finish()
    {
        m_batch.Refusals = m_refusals;
        if (!Cancelled())
            m_post(m_batch, true);
    }

private:
    bool readPath(const QString& path, CFileRecordIntake::Request request)
    {
        using Request = CFileRecordIntake::Request;
        if (Cancelled())
            return false;
        switch (request) {
        case Request::Dropped: readDropped(path); break;
        case Request::Files: readFile(path); break;
        case Request::Folders: readFolder(path); break;
        case Request::FolderEntries: readFolderEntry(path); break;
        }
        return true;
    }

    void take(std::unique_ptr<DragDropFileItem> item)
    {
        m_batch.Records.push_back(std::move(item));
        if (m_batch.Records.size() >= m_limit || m_clock.elapsed() >= kBatchMs)
            post();
    }

    void post()
    {
        if (m_batch.Records.empty() || Cancelled())
            return;
        CFileRecordIntake::Batch next;
        next.Serial = m_batch.Serial;
        std::swap(next, m_batch);
        m_post(next, false);
        m_limit = kLaterBatch;
        m_clock.restart();
    }

    // What the path is, its record, and for a folder entry its key, in one
    // look on the worker of the path's place.
    static PathLook look(const QString& path, bool folderKey)
    {
        return CBoundedPathQuery::Ask<PathLook>(path,
                                                [path, folderKey] {
                                                    PathLook found;
                                                    found.kind = CFileDragDrop::DroppedKind(path);
                                                    found.record = FileRecord::FromPath(path);
                                                    if (folderKey && found.kind == CFileRecordStore::kDroppedFolder)
                                                        found.folderKey = CFileRecordIntake::FolderKey(path);
                                                    return found;
                                                })
            .value_or(PathLook());
    }

    void readDropped(const QString& path)
    {
        PathLook found = look(path, false);
        if (found.kind == CFileRecordStore::kDroppedFolder)
            readFolder(path);
        else if (found.kind == CFileRecordStore::kDroppedNoAnswer)
            refuse(path);
        else if (found.record)
            take(std::make_unique<DragDropFileItem>(std::move(*found.record)));
    }

    void readFile(const QString& path)
    {
        PathLook found = look(path, false);
        if (found.kind == CFileRecordStore::kDroppedNoAnswer)
            refuse(path);
        else if (found.record)
            take(std::make_unique<DragDropFileItem>(std::move(*found.record)));
    }

    // The folder's files (no subfolders, no dot names, regular files and
    // links to them only) in the order the door's listing gives them.
    void readFolder(const QString& folder)
    {
        const auto listing = std::make_shared<FolderListing>();
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        ShellNamespace::ListFolderInBites(
            folder, true,
            [listing](std::vector<ShellChild>&& children) {
                const std::lock_guard lock(listing->mutex);
                listing->batches.push_back(std::move(children));
                listing->changed.notify_all();
            },
            [listing](ShellNamespace::ListingOutcome outcome) {
                const std::lock_guard lock(listing->mutex);
                listing->end = outcome;
                listing->changed.notify_all();
            },
            stop);
        // Left to end on its own once cancelled: it holds what it owns.
        for (std::vector<ShellChild> children; nextBatch(*listing, children);) {
            for (const ShellChild& child : children) {
                if (!child.DisplayName.startsWith(QLatin1Char('.')) && child.RegularFile)
                    take(std::make_unique<DragDropFileItem>(FileRecord::FromEntry(child)));
            }
        }
        *stop = true;
        const std::lock_guard lock(listing->mutex);
        if (listing->end == ShellNamespace::ListingOutcome::NoAnswer && !Cancelled())
            refuse(folder);
    }

    // The listing's next batch; false once it has ended and all came, or
    // the request was cancelled.
    bool nextBatch(FolderListing& listing, std::vector<ShellChild>& children)
    {
        std::unique_lock lock(listing.mutex);
        while (listing.batches.empty() && !listing.end) {
            if (Cancelled())
                return false;
            listing.changed.wait_for(lock, kCancelCheck);
        }
        if (listing.batches.empty() || Cancelled())
            return false;
        children = std::move(listing.batches.front());
        listing.batches.pop_front();
        return true;
    }

    void refuse(const QString& path)
    {
        const QString text = CBoundedPathQuery::NoAnswerText(path);
        if (!m_refusals.contains(text))
            m_refusals << text;
    }

    void readFolderEntry(const QString& path)
    {
        PathLook found = look(path, true);
        if (found.kind == CFileRecordStore::kDroppedNoAnswer)
            refuse(path);
        if (found.kind != CFileRecordStore::kDroppedFolder || !found.record)
            return;
        m_batch.FolderKeys << (found.folderKey.isEmpty() ? path : found.folderKey);
        take(std::make_unique<DragDropFileItem>(std::move(*found.record)));
    }

    Generation m_current;
    quint64 m_generation;
    Post m_post;
    CFileRecordIntake::Batch m_batch;
    QStringList m_refusals;
    size_t m_limit = kFirstBatch;
    QElapsedTimer m_clock;
};

} // namespace

// The requests waiting for the worker, shared with it: the worker may
// outlive the intake, and ends once the queue is empty.
struct CFileRecordIntake::Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> requests;
    bool serving = false;

    // Runs the queued requests one after another until none is left.
    static void Serve(const std::shared_ptr<Queue>& queue)
    {
        for (;;) {
            std::function<void()> request;
            {
                const std::lock_guard lock(queue->mutex);
                if (queue->requests.empty()) {
                    queue->serving = false;
                    return;
                }
                request = std::move(queue->requests.front());
                queue->requests.pop_front();
            }
            request();
        }
    }
};

CFileRecordIntake::CFileRecordIntake(Sink sink, QObject* parent)
    : QObject(parent)
    , m_sink(std::move(sink))
    , m_queue(std::make_shared<Queue>())
{
}

CFileRecordIntake::~CFileRecordIntake()
{
    // No signal now: the receivers may be half destroyed. A request still
    // being read is not waited for: it ends at its next look, or when its
    // disk answers, and posts nothing (m_workers cuts it off).
    drop();
}

QString CFileRecordIntake::FolderKey(const QString& folder)
{
    const QString canonical = LocalFileName::CanonicalPath(folder);
    return canonical.isEmpty() ? folder : canonical;
}

quint64 CFileRecordIntake::Add(const QStringList& paths, Request request)
{
    return paths.isEmpty() ? 0 : queue(paths, {}, request);
}

quint64 CFileRecordIntake::AddUriList(const QByteArray& uriList, Request request)
{
    return uriList.isEmpty() ? 0 : queue({}, uriList, request);
}

quint64 CFileRecordIntake::queue(const QStringList& paths, const QByteArray& uriList, Request request)
{
    ++m_pending;
    const quint64 serial = ++m_serial;
    const quint64 generation = *m_generation;
    Generation current = m_generation;
    const CDetachedWorkers::Poster& posts = m_workers.Posts();
    auto read = [this, posts, current, generation, serial, paths, uriList, request] {
        RequestReader reader(serial, current, generation, [&](Batch& batch, bool last) {
            auto posted = std::make_shared<Batch>(std::move(batch));
            // Runs only while the intake lives: `this` is safe there.
            posts([this, generation, posted, last] { deliver(generation, *posted, last); });
        });
        if (uriList.isEmpty())
            reader.Read(paths, request);
        else
            reader.ReadUriList(uriList, request);
        reader.Finish();
    };
    bool start = false;
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->requests.push_back(std::move(read));
        start = !std::exchange(m_queue->serving, true);
    }
    if (start && !m_workers.Start({}, [queue = m_queue](const CDetachedWorkers::Poster&, CRunningTasks::Task&) {
            Queue::Serve(queue);
        })) {
        // No thread to be had: the request ends with nothing, this time.
        {
            const std::lock_guard lock(m_queue->mutex);
            m_queue->requests.clear();
            m_queue->serving = false;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, serial] {
                Batch none;
                none.Serial = serial;
                deliver(generation, none, true);
            },
            Qt::QueuedConnection);
    }
    return serial;
}

void CFileRecordIntake::deliver(quint64 generation, Batch& batch, bool last)
{
    if (generation != *m_generation)
        return;
    if (!batch.Records.empty() || !batch.Refusals.isEmpty())
        m_sink(batch);
    if (last && --m_pending == 0)
        emit finished();
}

void CFileRecordIntake::drop()
{
    ++*m_generation;
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->requests.clear();
    }
    m_pending = 0;
}

void CFileRecordIntake::Cancel()
{
    const bool wasBusy = IsBusy();
    drop();
    if (wasBusy)
        emit finished();
}
