#include "filelists/CFileRecordIntake.h"

#include "engine/sources/FileRecord.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileRecordStore.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// The first rows come at once; the rest in larger steps, so that a large
// drop neither waits for its end nor floods the view with updates. A slow
// disk still shows what it has read every so often.
constexpr size_t kFirstBatch = 256;
constexpr size_t kLaterBatch = 4096;
constexpr qint64 kBatchMs = 100;

using Generation = std::shared_ptr<std::atomic<quint64>>;

// Reads one request on the worker and posts its records in batches.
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
        case Request::Dropped:
            switch (CFileDragDrop::DroppedKind(path)) {
            case CFileRecordStore::kDroppedFolder: readFolder(path); break;
            case CFileRecordStore::kDroppedNoAnswer: refuse(path); break;
            default: readFile(path); break;
            }
            break;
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

    void readFile(const QString& path)
    {
        if (std::optional<DragDropFileItem> record = FileRecord::FromPath(path))
            take(std::make_unique<DragDropFileItem>(std::move(*record)));
    }

    void readFolder(const QString& folder)
    {
        CFileRecordStore::ReadFolder(folder, [this](std::unique_ptr<DragDropFileItem> item) {
            take(std::move(item));
            return !Cancelled();
        });
    }

    void refuse(const QString& path)
    {
        const QString text = CBoundedPathQuery::NoAnswerText(path);
        if (!m_refusals.contains(text))
            m_refusals << text;
    }

    void readFolderEntry(const QString& path)
    {
        const int kind = CFileDragDrop::DroppedKind(path);
        if (kind == CFileRecordStore::kDroppedNoAnswer)
            refuse(path);
        if (kind != CFileRecordStore::kDroppedFolder)
            return;
        std::optional<DragDropFileItem> record = FileRecord::FromPath(path);
        if (!record)
            return;
        m_batch.FolderKeys << CFileRecordIntake::FolderKey(path);
        take(std::make_unique<DragDropFileItem>(std::move(*record)));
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

CFileRecordIntake::CFileRecordIntake(Sink sink, QObject* parent)
    : QObject(parent)
    , m_sink(std::move(sink))
{
    // One worker: requests end in the order they were made.
    m_pool.setMaxThreadCount(1);
}

CFileRecordIntake::~CFileRecordIntake()
{
    // No signal now: the receivers may be half destroyed.
    drop();
    m_pool.waitForDone();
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
    m_pool.start([this, current, generation, serial, paths, uriList, request] {
        RequestReader reader(serial, current, generation, [&](Batch& batch, bool last) {
            auto posted = std::make_shared<Batch>(std::move(batch));
            QMetaObject::invokeMethod(
                this, [this, generation, posted, last] { deliver(generation, *posted, last); }, Qt::QueuedConnection);
        });
        if (uriList.isEmpty())
            reader.Read(paths, request);
        else
            reader.ReadUriList(uriList, request);
        reader.Finish();
    });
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
    m_pool.clear();
    m_pending = 0;
}

void CFileRecordIntake::Cancel()
{
    const bool wasBusy = IsBusy();
    drop();
    if (wasBusy)
        emit finished();
}
