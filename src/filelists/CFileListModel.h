#pragma once

#include "filelists/CFileListConfig.h"
#include "filelists/CFileRecordIntake.h"
#include "filelists/CFileRecordStore.h"
#include "filelists/CFileTypeFilter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class CPdfInfoPool;
struct PdfFileInfo;
class QTimer;

// The model of one copy of the drag-and-drop list design: the record store
// shown in the display order, with the copy's columns, its class-wide sort
// state, its filter and its drops. Edits of the display order go through
// the model and return the selection they leave; sorting keeps the
// selection on its rows. Added paths are read in the background and their
// records arrive in batches, in the order the paths were given, each batch
// after the rows shown when it arrives; PDF information is read in the
// background too and fills the records as each read ends.
class CFileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CFileListModel(CFileListConfig config, QObject* parent = nullptr);
    ~CFileListModel() override;

    const CFileListConfig& Config() const { return m_config; }
    const CFileRecordStore& Store() const { return m_store; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drag and drop: file URLs in display order and the marker out; file URLs in.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    const DragDropFileItem& Item(int row) const { return *m_store.ItemAt(row); }
    const std::vector<DragDropFileItem*>& DisplayOrder() const { return m_store.Display(); }
    int StoredCount() const { return m_config.OwnsRecords ? m_store.StoredCount() : 0; }
    QStringList PathsOf(const std::vector<int>& rows) const;

    // Adding: the calls return at once; the records follow (IsAdding,
    // batchAdded, addingFinished), each batch then filtered. Dropped paths
    // are folders or files by what they are on disk
    // (CFileDragDrop::DroppedKind); a list that takes folder entries takes
    // each dropped folder it does not hold as one record.
    void AddDroppedPaths(const QStringList& paths);
    // The file URLs of a drop's data, read on the worker too.
    void AddDroppedData(const QMimeData* data);
    void AddFiles(const QStringList& paths);
    void AddFolder(const QString& folder);
    // At once, on this thread: the folder as one entry unless the list
    // holds it; false when it was not added.
    bool AddFolderEntry(const QString& folder);
    // Added paths still being read.
    bool IsAdding() const { return m_intake->IsBusy(); }
    // Copies of records made elsewhere, in the order of `rows`; the list
    // shows them after a clear, and never frees the originals.
    void SetItemsFromVector(const std::vector<DragDropFileItem>& records, const std::vector<int>& rows);
    // Copies of records made elsewhere, with the information they carry,
    // after the rows shown (one batch, then the filter).
    void AddCopies(const QList<DragDropFileItem>& records);

    // A column click: ascending first, then toggling; other columns lose
    // their direction. Nothing with fewer than two rows. False when nothing happened.
    bool SortByColumn(int column);
    void ResortByActiveColumn();
    int SortDirection(int column) const;

    // Display-order edits; `selected` (ascending) becomes what they leave selected.
    bool MoveUp(std::vector<int>& selected) { return moveSelection(selected, true); }
    bool MoveDown(std::vector<int>& selected) { return moveSelection(selected, false); }
    int Remove(std::vector<int>& selected);
    // Every stored record shown again, sorted by the active column, filtered.
    void Restore();
    // Frees every record, and drops the adds still being read.
    void Clear();
    // The rotation text of the selected files (folders keep theirs).
    void SetRotation(const std::vector<int>& rows, const QString& degrees);

    CFileTypeFilter& Filter() { return m_filter; }
    const CFileTypeFilter& Filter() const { return m_filter; }
    // Hides the rows the filter rejects (records stay stored).
    void ApplyFilter();

    // PDF reads still running.
    int PdfInfoPending() const;

signals:
    // Records have been added: `first` for the first rows of an add, when
    // the view selects the first row.
    void batchAdded(bool first);
    // Every add has ended (or was dropped by Clear).
    void addingFinished();
    // Dropped paths were not taken: why, one line for each disk that
    // does not answer.
    void dropRefused(const QString& text);
    void sortIndicatorChanged(int column, int direction);
    // Every PDF read of the list has ended.
    void pdfInfoFinished();

private:
    template <typename Edit>
    void editOrder(Edit edit);
    bool moveSelection(std::vector<int>& selected, bool up);
    void endBatch(bool readAndFilter = true, bool firstRows = true);
    void takeIntake(CFileRecordIntake::Batch& batch);
    void readPdfInfo(const std::vector<DragDropFileItem*>& records);
    void pdfInfoRead(quint64 batch, const QString& path, const PdfFileInfo& info);
    void sortRows(int column, int direction);
    QString cellText(const DragDropFileItem& item, int column) const;

    CFileListConfig m_config;
    CFileRecordStore m_store;
    CFileTypeFilter m_filter;
    CPdfInfoPool* m_pdfPool;
    QTimer* m_pdfRepaint;
    QHash<QString, std::vector<DragDropFileItem*>> m_pdfPending;
    quint64 m_pdfBatch = 0;
    quint64 m_shownRequest = 0; // the add whose first rows were shown last
    std::unique_ptr<CFileRecordIntake> m_intake; // last: its worker ends before the store goes
};
