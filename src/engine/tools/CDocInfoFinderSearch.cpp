#include "engine/tools/CDocInfoFinderSearch.h"

#include "engine/sources/FileRecord.h"
#include "engine/tools/CFinderFolderWalk.h"
#include "engine/tools/IDocInfoFinderProgress.h"
#include "platform/LocalFileName.h"
#include "platform/ShellNamespace.h"

#include <QFile>
#include <QThread>

namespace {

// A result takes its size and time from the file as it is now; a file
// that has gone, or is no regular file any more, gives no result.
bool refreshFromDisk(DragDropFileItem& item)
{
    return FileRecord::Refresh(item) && !(item.Attributes & ShellAttributes::kFolder);
}

} // namespace

CDocInfoFinderSearch::CDocInfoFinderSearch(IDocInfoFinderProgress& progress, QObject* parent)
    : QObject(parent)
    , m_progress(progress)
    , m_readerThreads(QThread::idealThreadCount())
    , m_read(CFinderInfoReaders::DefaultReadFunction([this] { return m_command == FinderCommandState::Cancel; }))
{
    connect(&m_timer, &QTimer::timeout, this, &CDocInfoFinderSearch::Tick);
}

CDocInfoFinderSearch::~CDocInfoFinderSearch()
{
    if (!m_running)
        return;
    m_command = FinderCommandState::Cancel;
    stopThreads();
}

void CDocInfoFinderSearch::SetWalkHooks(std::function<void(unsigned)> fileFound, std::function<void(int)> handedOver)
{
    m_fileFoundHook = std::move(fileFound);
    m_handedOverHook = std::move(handedOver);
}

void CDocInfoFinderSearch::Start(const DocInfoFinderRequest& request)
{
    if (m_running || m_readWorker.IsStarted())
        return;
    m_request = request;
    m_running = true;
    m_readTurn = 1;
    m_command = FinderCommandState::Pause;
    m_phase = FinderPhase::Idle;
    m_readers = std::make_unique<CFinderInfoReaders>(m_readerThreads, m_read, [this] { return CheckCancelled(); });
    m_readWorker.Start([this] { runWalk(); });
    m_findWorker.Start([this] { runFind(); });
    startTimer();
    requestTick();
}

// The turn passes at most once a tick. A tick never waits for a worker:
// while one holds the turn it is handing it over, and asks for a tick of
// its own once it lets go.
void CDocInfoFinderSearch::Tick()
{
    if (!m_running || m_ending)
        return;
    const std::unique_lock lock(m_turn, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (m_readTurn == 1 && m_findWorker.IsSuspended())
        SetCommandState(FinderCommandState::Run);
    else if (m_readTurn == 0 && m_readWorker.IsSuspended())
        SetFindPhase(FinderPhase::Run);
}

void CDocInfoFinderSearch::Pause()
{
    if (!m_running)
        return;
    std::lock_guard lock(m_turn);
    if (m_readWorker.IsRunning())
        m_readWorker.Suspend();
    FinderCommandState state = m_command;
    while (state != FinderCommandState::Cancel && !m_command.compare_exchange_weak(state, FinderCommandState::Pause)) {
    }
    stopTimer();
}

void CDocInfoFinderSearch::Continue()
{
    if (!m_running)
        return;
    std::lock_guard lock(m_turn);
    // A walk that has handed over its batch waits for the turn to come back.
    if (m_readWorker.IsSuspended() && m_readTurn == 1) {
        FinderCommandState state = m_command;
        while (state != FinderCommandState::Cancel
               && !m_command.compare_exchange_weak(state, FinderCommandState::Run)) { }
        m_readWorker.Resume();
    }
    startTimer();
}

void CDocInfoFinderSearch::Cancel()
{
    if (!m_running)
        return;
    std::lock_guard lock(m_turn);
    m_command = FinderCommandState::Cancel;
    m_phase = FinderPhase::Stop;
    if (m_readWorker.IsSuspended() && m_readTurn == 1)
        m_readWorker.Resume();
    startTimer();
}

void CDocInfoFinderSearch::SetCommandState(FinderCommandState state)
{
    FinderCommandState current = m_command;
    while (current != FinderCommandState::Cancel && !m_command.compare_exchange_weak(current, state)) { }
    if (state == FinderCommandState::Run) {
        if (m_readWorker.IsSuspended())
            m_readWorker.Resume();
    } else if (m_readWorker.IsRunning()) {
        m_readWorker.Suspend();
    }
}

void CDocInfoFinderSearch::SetFindPhase(FinderPhase phase)
{
    m_phase = phase;
    if (phase == FinderPhase::Run) {
        if (m_findWorker.IsSuspended())
            m_findWorker.Resume();
    } else if (m_findWorker.IsRunning()) {
        m_findWorker.Suspend();
    }
}

bool CDocInfoFinderSearch::CheckCancelled()
{
    m_readWorker.WaitWhileSuspended();
    return m_command == FinderCommandState::Cancel;
}

void CDocInfoFinderSearch::ListedFolderStarted(int index, int count)
{
    m_progress.SetFolderProgress(index + 1, count);
}

void CDocInfoFinderSearch::FolderEntered(const QString& path)
{
    m_progress.SetCurrentFolder(path);
}

void CDocInfoFinderSearch::FileFound(const QString& name, unsigned total)
{
    m_progress.SetCurrentFile(name);
    m_progress.SetTotalFiles(total);
    if (m_fileFoundHook)
        m_fileFoundHook(total);
}

void CDocInfoFinderSearch::HandOver(std::vector<DragDropFileItem>& batch)
{
    if (m_handedOverHook)
        m_handedOverHook(static_cast<int>(batch.size()));
    {
        std::lock_guard lock(m_turn);
        m_handed = &batch;
        m_readTurn = 0;
        SetCommandState(FinderCommandState::Pause);
    }
    requestTick();
    m_readWorker.WaitWhileSuspended();
}

void CDocInfoFinderSearch::runWalk()
{
    m_progress.SetFoundCount(0);
    {
        CFinderFolderWalk walk(*this, *m_readers, m_request.LookInSubfolders, m_batchLimit);
        walk.Run(m_request.Folders);
    }
    // The readers and the find worker end here, so that the GUI thread,
    // which joins them, never waits for a low-priority thread to be given
    // a core. The find worker rests at its gate: its last turn has ended.
    m_readers.reset();
    m_ending = true;
    m_phase = FinderPhase::Stop;
    m_findWorker.Release();
    QMetaObject::invokeMethod(
        this, [this] { end(); }, Qt::QueuedConnection);
}

void CDocInfoFinderSearch::runFind()
{
    if (m_ending)
        return;
    m_progress.ClearResults();
    m_found = 0;
    m_progress.SetFoundCount(0);
    for (;;) {
        if (std::vector<DragDropFileItem>* batch = m_handed.exchange(nullptr)) {
            matchBatch(*batch);
            batch->clear();
        }
        {
            std::lock_guard lock(m_turn);
            m_readTurn = 1;
            SetFindPhase(FinderPhase::Idle);
        }
        requestTick();
        m_findWorker.WaitWhileSuspended();
        if (m_ending)
            return;
    }
}

// One turn: the batch's PDF files that match, each with a fresh size and
// time. A turn stopped by Cancel adds nothing.
void CDocInfoFinderSearch::matchBatch(std::vector<DragDropFileItem>& batch)
{
    std::vector<size_t> pdfs;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (CDocInfoSearchTerms::IsPdfFileName(batch[i].FileName))
            pdfs.push_back(i);
    }
    const int count = static_cast<int>(pdfs.size());
    QList<DragDropFileItem> results;
    for (int done = 0; done < count; ++done) {
        if (m_phase == FinderPhase::Stop) {
            m_progress.SetFileProgress(0, count);
            return;
        }
        DragDropFileItem& item = batch[pdfs[static_cast<size_t>(done)]];
        if (m_request.Terms.MatchesSearchTerms(item) && refreshFromDisk(item))
            results.append(std::move(item));
        m_progress.SetFileProgress(done + 1, count);
    }
    m_progress.SetFileProgress(0, count);
    if (m_phase == FinderPhase::Stop || results.isEmpty())
        return;
    m_found += static_cast<unsigned>(results.size());
    m_progress.AppendResults(results);
    m_progress.SetFoundCount(m_found);
}

void CDocInfoFinderSearch::requestTick()
{
    if (m_interval <= 0)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_timerRunning)
                Tick();
        },
        Qt::QueuedConnection);
}

void CDocInfoFinderSearch::startTimer()
{
    if (m_timerRunning.exchange(true))
        return;
    if (m_interval > 0)
        m_timer.start(m_interval);
}

void CDocInfoFinderSearch::stopTimer()
{
    m_timerRunning = false;
    m_timer.stop();
}

void CDocInfoFinderSearch::end()
{
    stopTimer();
    m_phase = FinderPhase::Stop;
    stopThreads();
    m_progress.ShowLatest();
    emit finished(m_command == FinderCommandState::Cancel);
}

// The find worker first, so that no batch it matches is emptied under it.
void CDocInfoFinderSearch::stopThreads()
{
    m_ending = true;
    m_phase = FinderPhase::Stop;
    m_findWorker.Release();
    m_findWorker.Join();
    m_readWorker.Release();
    m_readWorker.Join();
    m_readers.reset();
    m_running = false;
}
