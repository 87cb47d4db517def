#pragma once

#include "engine/base/CProgressCoalescer.h"
#include "engine/tools/IDocInfoFinderProgress.h"

#include <QObject>

#include <mutex>
#include <optional>

// The texts and counters a search shows, as one value.
struct FinderProgressTexts {
    QString Folder;
    QString File;
    std::optional<unsigned> TotalFiles; // empty until the first file
    unsigned Found = 0;
    int FoldersDone = 0;
    int FolderCount = 0;
    int FilesDone = 0;
    int FileCount = 0;
};

// Carries a search's progress from its worker threads to the GUI thread.
// Texts and counters are coalesced: however often the workers write them,
// the GUI thread is told the latest values at most every
// CProgressCoalescer::kIntervalMs. Result calls are queued one for one, in
// order. Never waits for the GUI thread; the GUI thread waits for a worker
// only while it copies the values.
class CFinderProgressRelay : public QObject, public IDocInfoFinderProgress
{
    Q_OBJECT
public:
    explicit CFinderProgressRelay(QObject* parent = nullptr);

    void SetCurrentFolder(const QString& path) override;
    void SetCurrentFile(const QString& name) override;
    void SetTotalFiles(unsigned count) override;
    void SetFoundCount(unsigned count) override;
    void SetFolderProgress(int done, int count) override;
    void SetFileProgress(int done, int count) override;
    void ClearResults() override;
    void AppendResults(const QList<DragDropFileItem>& results) override;

    // GUI thread: the values as last delivered.
    const FinderProgressTexts& Texts() const { return m_delivered; }
    // GUI thread, between searches: every value back to its start.
    void Reset();
    // GUI thread: delivers the latest values at once (the search's end).
    void ShowLatest() override;

signals:
    void textsChanged(const FinderProgressTexts& texts);
    void resultsCleared();
    void resultsAdded(const QList<DragDropFileItem>& results);

private:
    template <typename Change>
    void update(Change change);
    void deliver();

    std::mutex m_mutex;
    FinderProgressTexts m_latest;
    FinderProgressTexts m_delivered;
    CProgressCoalescer m_pace;
};
