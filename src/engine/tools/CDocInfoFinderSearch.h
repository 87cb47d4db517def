#pragma once

#include "engine/tools/CDocInfoSearchTerms.h"
#include "engine/tools/CFinderInfoReaders.h"
#include "engine/tools/CFinderWorker.h"
#include "engine/tools/FinderCommandState.h"
#include "engine/tools/IFinderWalkHost.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IDocInfoFinderProgress;

// What one Find searches.
struct DocInfoFinderRequest {
    QStringList Folders; // the listed folders, in display order
    bool LookInSubfolders = false;
    CDocInfoSearchTerms Terms;
};

// One search of the document-information finder, without a window.
//
// Two threads take turns on one batch of found files: the read-info worker
// walks the folders and reads the PDF files' information (on a small pool
// of readers), the find worker matches each batch it is handed and sends
// the matches to the result list. A tick on the GUI thread passes the turn:
// it resumes the walk while the read turn is 1 and the find worker rests,
// and the find worker while the read turn is 0 and the walk rests. Pause
// stops the timer and makes the walk wait at its next check; Continue and
// Cancel resume it only while it holds no handed-over batch. Cancel stays
// set until the search ends; the records read by then are still matched.
//
// Each worker waits at its own gate, so no wake-up is lost; the states are
// atomics. The start and each hand-over ask for a tick at once while the
// timer runs, so no batch waits idle for a whole interval. At the end the
// find worker is woken and both threads are joined before `finished`.
// One object serves one search.
class CDocInfoFinderSearch : public QObject, private IFinderWalkHost
{
    Q_OBJECT
public:
    static constexpr int kTickInterval = 1000; // milliseconds

    explicit CDocInfoFinderSearch(IDocInfoFinderProgress& progress, QObject* parent = nullptr);
    // Cancels a search still running and joins its threads.
    ~CDocInfoFinderSearch() override;

    // Seams for tests and benchmarks; set before Start.
    // 0: no timer and no ticks of its own; Tick is called by hand.
    void SetTickInterval(int milliseconds) { m_interval = milliseconds; }
    void SetBatchLimit(int records) { m_batchLimit = records; }
    void SetReaderThreads(int threads) { m_readerThreads = threads; }
    void SetReadFunction(CFinderInfoReaders::ReadFunction read) { m_read = std::move(read); }
    // Called on the walk's thread after each file it records, and with the
    // size of each batch it hands over.
    void SetWalkHooks(std::function<void(unsigned total)> fileFound, std::function<void(int records)> handedOver);

    // GUI thread.
    void Start(const DocInfoFinderRequest& request);
    void Tick();
    void Pause();
    void Continue();
    void Cancel();

    bool IsRunning() const { return m_running; }
    int ReadTurn() const { return m_readTurn.load(); }
    FinderCommandState CommandState() const { return m_command.load(); }
    FinderPhase FindPhase() const { return m_phase.load(); }
    bool IsTimerRunning() const { return m_timerRunning.load(); }
    const CFinderWorker& ReadInfoWorker() const { return m_readWorker; }
    const CFinderWorker& FindWorker() const { return m_findWorker; }

signals:
    // The search has ended and its threads are joined.
    void finished(bool cancelled);

private:
    // IFinderWalkHost, on the read-info worker.
    bool CheckCancelled() override;
    void ListedFolderStarted(int index, int count) override;
    void FolderEntered(const QString& path) override;
    void FileFound(const QString& name, unsigned total) override;
    void HandOver(std::vector<DragDropFileItem>& batch) override;

    // With m_turn held.
    void SetCommandState(FinderCommandState state);
    void SetFindPhase(FinderPhase phase);
    void runWalk();
    void runFind();
    void matchBatch(std::vector<DragDropFileItem>& batch);
    void requestTick();
    void startTimer();
    void stopTimer();
    void end();
    void stopThreads();

    IDocInfoFinderProgress& m_progress;
    int m_interval = kTickInterval;
    int m_batchLimit = 10000;
    int m_readerThreads;
    CFinderInfoReaders::ReadFunction m_read;
    std::function<void(unsigned)> m_fileFoundHook;
    std::function<void(int)> m_handedOverHook;

    DocInfoFinderRequest m_request;
    bool m_running = false;
    std::atomic<FinderCommandState> m_command{FinderCommandState::Pause};
    std::atomic<FinderPhase> m_phase{FinderPhase::Idle};
    std::atomic<int> m_readTurn{1};
    // Held while the turn changes hands (tick, hand-over, hand-back, the
    // buttons), so that a tick never resumes a walk that is handing over.
    std::mutex m_turn;
    std::atomic<bool> m_timerRunning{false};
    std::atomic<bool> m_ending{false};
    std::atomic<std::vector<DragDropFileItem>*> m_handed{nullptr};
    unsigned m_found = 0; // find worker only
    QTimer m_timer;
    std::unique_ptr<CFinderInfoReaders> m_readers;
    CFinderWorker m_readWorker;
    CFinderWorker m_findWorker;
};
