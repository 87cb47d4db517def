/*
 * Owns the records of a file list and keeps the rows shown as a separate vector of plain pointers
 * to them. Adding a record only stores it; it reaches the display when EndAddBatch appends the
 * batch to the rows saved by BeginAddBatch, or when ShowAllStoredItems rebuilds the order. Folder
 * entries also pass through a set of canonical keys that turns away duplicates.
 */
#include "filelists/CFileRecordStore.h"

#include "engine/sources/FileRecord.h"
#include "filelists/CFileRecordIntake.h"
#include "platform/ShellNamespace.h"

#include <algorithm>

CFileRecordStore::CFileRecordStore() = default;
CFileRecordStore::~CFileRecordStore() = default;

void CFileRecordStore::BeginAddBatch()
{
    // The display is kept as it is: records never move, so the rows
    // shown now stay valid however many records the batch adds.
    m_savedDisplay = m_display;
    // Records are only appended, so the batch is all from this index on: with 5 stored and 3
    // added, indexes 5 to 7.
    m_batchBase = m_records.size();
    m_inBatch = true;
}

void CFileRecordStore::add(std::unique_ptr<DragDropFileItem> item)
{
    // Growth of the vector moves the owning pointers, not the items, so the display's pointers
    // stay valid.
    m_records.push_back(std::move(item));
}

bool CFileRecordStore::AddFile(const QString& path)
{
    std::optional<DragDropFileItem> record = FileRecord::FromPath(path);
    if (record)
        add(std::make_unique<DragDropFileItem>(std::move(*record)));
    return record.has_value();
}

void CFileRecordStore::ReadFolder(const QString& folder, const RecordSink& take)
{
    // Hidden entries are listed so that only dot names are left out; special
    // files and broken links are not listed at all.
    // The entries are read by their bytes: Qt's own listing loses names
    // that are not UTF-8.
    std::atomic<bool> stop = false;
    ShellNamespace::ListFolder(
        folder, true,
        [&](std::vector<ShellChild>&& children) {
            for (ShellChild& child : children) {
                // The flag is tested here too, or the rest of this group would still reach `take`
                // after it refused one.
                if (stop || child.DisplayName.startsWith(QLatin1Char('.')) || !child.RegularFile)
                    continue;
                if (!take(std::make_unique<DragDropFileItem>(FileRecord::FromEntry(child))))
                    stop = true;
            }
        },
        &stop);
}

int CFileRecordStore::AddFolder(const QString& folder)
{
    int added = 0;
    ReadFolder(folder, [&](std::unique_ptr<DragDropFileItem> item) {
        add(std::move(item));
        ++added;
        return true;
    });
    return added;
}

void CFileRecordStore::AddDroppedPath(const QString& path, int kind)
{
    if (kind == kDroppedFile)
        AddFile(path);
    else if (kind == kDroppedFolder)
        AddFolder(path);
}

bool CFileRecordStore::HoldsFolder(const QString& folder) const
{
    return m_folderKeys.contains(CFileRecordIntake::FolderKey(folder));
}

bool CFileRecordStore::AddFolderEntryRecord(std::unique_ptr<DragDropFileItem> item, const QString& key)
{
    if (m_folderKeys.contains(key))
        return false;
    // Keys leave the set only in Clear, so a folder whose row was removed still counts as held.
    // AddFile, AddCopy and AddRecord enter no key.
    m_folderKeys.insert(key);
    add(std::move(item));
    return true;
}

bool CFileRecordStore::AddFolderEntry(const QString& folder)
{
    std::optional<DragDropFileItem> record = FileRecord::FromPath(folder);
    return record
           && AddFolderEntryRecord(std::make_unique<DragDropFileItem>(std::move(*record)),
                                   CFileRecordIntake::FolderKey(folder));
}

void CFileRecordStore::AddCopy(const DragDropFileItem& item)
{
    add(std::make_unique<DragDropFileItem>(item));
}

std::vector<DragDropFileItem*> CFileRecordStore::BatchRecords() const
{
    std::vector<DragDropFileItem*> batch;
    for (size_t i = std::min(m_batchBase, m_records.size()); i < m_records.size(); ++i)
        batch.push_back(m_records[i].get());
    return batch;
}

// Needs BeginAddBatch first: without it the saved order is empty and the earlier rows would be
// lost. Changes made to the display during the batch are discarded.
void CFileRecordStore::EndAddBatch()
{
    m_display = std::move(m_savedDisplay);
    m_savedDisplay.clear();
    for (DragDropFileItem* item : BatchRecords())
        m_display.push_back(item);
    m_inBatch = false;
}

void CFileRecordStore::ShowAllStoredItems()
{
    m_display.clear();
    m_display.reserve(m_records.size());
    for (const auto& record : m_records)
        m_display.push_back(record.get());
}

void CFileRecordStore::Clear()
{
    // The pointers go before the records they point to. If a batch was open, a later EndAddBatch
    // shows just what was added since.
    m_display.clear();
    m_savedDisplay.clear();
    m_records.clear();
    m_folderKeys.clear();
    m_batchBase = 0;
    m_inBatch = false;
}
