/*
 * Setters called by a search's worker threads change one shared record under a mutex, then ask the
 * pacer to run the delivery, which copies that record to the one the GUI reads and emits it.
 * Result calls bypass the pacer and go through the event queue of the relay's own thread.
 */
#include "engine/tools/CFinderProgressRelay.h"

#include <QMetaObject>

CFinderProgressRelay::CFinderProgressRelay(QObject* parent)
    : QObject(parent)
{
}

template <typename Change>
void CFinderProgressRelay::update(Change change)
{
    {
        std::lock_guard lock(m_mutex);
        change(m_latest);
    }
    // Posted once the lock is gone, because deliver takes the same non-recursive mutex.
    m_pace.Post(0, [this] { deliver(); });
}

void CFinderProgressRelay::deliver()
{
    {
        std::lock_guard lock(m_mutex);
        m_delivered = m_latest;
    }
    // Emitted outside the lock, so a slot that calls a setter or Reset does not deadlock.
    emit textsChanged(m_delivered);
}

void CFinderProgressRelay::ShowLatest()
{
    m_pace.Flush();
}

void CFinderProgressRelay::Reset()
{
    std::lock_guard lock(m_mutex);
    m_latest = m_delivered = FinderProgressTexts();
}

void CFinderProgressRelay::SetCurrentFolder(const QString& path)
{
    update([&](FinderProgressTexts& texts) { texts.Folder = path; });
}

void CFinderProgressRelay::SetCurrentFile(const QString& name)
{
    update([&](FinderProgressTexts& texts) { texts.File = name; });
}

void CFinderProgressRelay::SetTotalFiles(unsigned count)
{
    update([&](FinderProgressTexts& texts) { texts.TotalFiles = count; });
}

void CFinderProgressRelay::SetFoundCount(unsigned count)
{
    update([&](FinderProgressTexts& texts) { texts.Found = count; });
}

void CFinderProgressRelay::SetFolderProgress(int done, int count)
{
    // Both numbers change under one lock, so no delivery pairs a new done with an old count.
    update([&](FinderProgressTexts& texts) {
        texts.FoldersDone = done;
        texts.FolderCount = count;
    });
}

void CFinderProgressRelay::SetFileProgress(int done, int count)
{
    update([&](FinderProgressTexts& texts) {
        texts.FilesDone = done;
        texts.FileCount = count;
    });
}

void CFinderProgressRelay::ClearResults()
{
    QMetaObject::invokeMethod(
        this, [this] { emit resultsCleared(); }, Qt::QueuedConnection);
}

void CFinderProgressRelay::AppendResults(const QList<DragDropFileItem>& results)
{
    // The list is captured by value, since the lambda runs after the caller's reference may have
    // ended.
    QMetaObject::invokeMethod(
        this, [this, results] { emit resultsAdded(results); }, Qt::QueuedConnection);
}
