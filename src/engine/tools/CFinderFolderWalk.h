#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CFinderInfoReaders;
class IFinderWalkHost;

// The folder walk of a document-information search: lists the folders,
// with or without their subfolders, records every regular file in a batch
// in found order (the information of each PDF file read by the readers),
// and hands each batch of at most the batch limit to its host.
//
// The folders are walked by CFolderWalker: names that start with a dot
// are passed over, and so is everything that is neither a regular file nor
// a folder (a FIFO, socket or device is never opened); a link is followed,
// but each folder is entered at most once per walk, so link loops end and
// a linked folder gives its files once; the depth is bounded. A folder
// that cannot be listed is passed over without a word.
class CFinderFolderWalk
{
public:
    static constexpr int kBatchLimit = 10000;

    CFinderFolderWalk(IFinderWalkHost& host, CFinderInfoReaders& readers, bool recursive, int batchLimit = kBatchLimit);

    // Walks the listed folders in their order; hands over what is left at
    // the end. Returns at once after a cancel, handing over what was read.
    void Run(const QStringList& folders);

private:
    void record(const QString& folder, const QByteArray& name);
    void handOver();

    IFinderWalkHost& m_host;
    CFinderInfoReaders& m_readers;
    const bool m_recursive;
    const int m_batchLimit;
    std::vector<DragDropFileItem> m_batch;
    unsigned m_total = 0;
};
