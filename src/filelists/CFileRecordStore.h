#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The records of one file list: every record in the order it was added,
// and the display order, which names some of them in any order. Records
// keep their address for their life; removing, moving and filtering change
// only the display order, and only Clear (or the store's end) frees them.
//
// Records are added in batches: the new ones follow the rows that were
// shown when the batch began, whatever those rows were; records removed or
// filtered out before stay hidden. GUI thread only.
class CFileRecordStore
{
public:
    // The kinds of a dropped path.
    static constexpr int kDroppedFile = 1532;
    static constexpr int kDroppedFolder = 1534;
    // A path whose disk does not answer: nothing is added for it.
    static constexpr int kDroppedNoAnswer = 0;

    CFileRecordStore();
    ~CFileRecordStore();
    CFileRecordStore(const CFileRecordStore&) = delete;
    CFileRecordStore& operator=(const CFileRecordStore&) = delete;

    void BeginAddBatch();
    // A record of the file (or folder) at the path, taken whole; false when
    // nothing that can be a source is there (FileRecord::FromPath).
    bool AddFile(const QString& path);
    // Records of the files directly in the folder (no subfolders, no dot
    // names) in the order the folder lists them; returns how many. A folder
    // that cannot be read adds nothing.
    int AddFolder(const QString& folder);
    // kDroppedFile adds the path with AddFile, kDroppedFolder with
    // AddFolder; other kinds do nothing.
    void AddDroppedPath(const QString& path, int kind);
    // The folder itself as one record, unless the store holds it
    // (HoldsFolder); false when it was not added.
    bool AddFolderEntry(const QString& folder);
    // A stored folder entry names the same folder: canonical paths compared,
    // case included (a path that cannot be resolved compares as written).
    // Each entry is resolved once, when it is added.
    bool HoldsFolder(const QString& folder) const;
    // A folder entry made elsewhere with its canonical path; false (and
    // the record dropped) when the store holds that folder.
    bool AddFolderEntryRecord(std::unique_ptr<DragDropFileItem> item, const QString& key);
    // A copy of a record made elsewhere.
    void AddCopy(const DragDropFileItem& item);
    // A record made elsewhere (by the intake's worker).
    void AddRecord(std::unique_ptr<DragDropFileItem> item) { add(std::move(item)); }
    // The rows shown when the batch began, then the batch's records.
    void EndAddBatch();
    bool InBatch() const { return m_inBatch; }
    // The records of the current (or last) batch, in the order added.
    std::vector<DragDropFileItem*> BatchRecords() const;

    // Every stored record shown, in stored order.
    void ShowAllStoredItems();
    // Frees every record; the display becomes empty and nothing of the old
    // order is kept for a later batch.
    void Clear();

    int StoredCount() const { return int(m_records.size()); }
    int DisplayCount() const { return int(m_display.size()); }
    DragDropFileItem* ItemAt(int row) const { return m_display.at(size_t(row)); }
    std::vector<DragDropFileItem*>& Display() { return m_display; }
    const std::vector<DragDropFileItem*>& Display() const { return m_display; }

    // The records of the files directly in the folder (no subfolders, no
    // dot names, regular files and links to them only) in the order the
    // folder lists them, each handed to `take`, which returns false to
    // stop. A folder that cannot be read gives none. Any thread.
    using RecordSink = std::function<bool(std::unique_ptr<DragDropFileItem>)>;
    static void ReadFolder(const QString& folder, const RecordSink& take);

private:
    void add(std::unique_ptr<DragDropFileItem> item);

    std::vector<std::unique_ptr<DragDropFileItem>> m_records;
    std::vector<DragDropFileItem*> m_display;
    std::vector<DragDropFileItem*> m_savedDisplay;
    QSet<QString> m_folderKeys;
    size_t m_batchBase = 0;
    bool m_inBatch = false;
};
