#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QList>
#include <QString>

// What a document-information search shows while it runs: the finder
// progress dialog's texts, bars and counters, and the result list. Called
// on the search's worker threads; an implementation hands everything to
// the GUI thread without waiting for it.
class IDocInfoFinderProgress
{
public:
    virtual ~IDocInfoFinderProgress() = default;

    virtual void SetCurrentFolder(const QString& path) = 0;
    virtual void SetCurrentFile(const QString& name) = 0;
    virtual void SetTotalFiles(unsigned count) = 0;
    virtual void SetFoundCount(unsigned count) = 0;
    // The listed folders done (bar 1081) and the records of the current
    // turn done (bar 1219).
    virtual void SetFolderProgress(int done, int count) = 0;
    virtual void SetFileProgress(int done, int count) = 0;
    // The result list: emptied at the search's first turn, then one call
    // for each turn that found files, in found order.
    virtual void ClearResults() = 0;
    virtual void AppendResults(const QList<DragDropFileItem>& results) = 0;
    // GUI thread, once the workers have ended: what is shown less often
    // than it changes is shown as it stands now.
    virtual void ShowLatest() { }
};
