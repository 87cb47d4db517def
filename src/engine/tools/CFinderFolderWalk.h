#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>
#include <QStringList>

#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class CFinderInfoReaders;
class IFinderWalkHost;

// The folder walk of a document-information search: lists the folders,
// with or without their subfolders, records every regular file in a batch
// in found order (the information of each PDF file read by the readers),
// and hands each batch of at most the batch limit to its host.
//
// Names that start with a dot are passed over, and so is everything that
// is neither a regular file nor a folder: a FIFO, socket or device is never
// opened. A link is followed, but each folder (device, inode) is entered at
// most once per walk, so link loops end and a linked folder gives its files
// once. A folder that cannot be listed is passed over without a word. No
// recursion: subfolders wait on a stack of their own.
class CFinderFolderWalk
{
public:
    static constexpr int kBatchLimit = 10000;

    CFinderFolderWalk(IFinderWalkHost& host, CFinderInfoReaders& readers, bool recursive, int batchLimit = kBatchLimit);

    // Walks the listed folders in their order; hands over what is left at
    // the end. Returns at once after a cancel, handing over what was read.
    void Run(const QStringList& folders);

private:
    struct Entry {
        std::string name;
        unsigned char type;
    };

    void walkTree(const QString& root);
    // Lists one folder: records its files and puts its subfolders into
    // `subfolders` in listing order.
    void walkFolder(const QString& path, std::vector<QString>& subfolders);
    bool enterOnce(int fd);
    void record(const QString& folder, const std::string& name);
    void handOver();

    IFinderWalkHost& m_host;
    CFinderInfoReaders& m_readers;
    const bool m_recursive;
    const int m_batchLimit;
    std::vector<DragDropFileItem> m_batch;
    std::set<std::pair<dev_t, ino_t>> m_entered;
    unsigned m_total = 0;
};
