/*
 * Turns paths into rows of a Qt table and keeps those rows sorted, filtered and filled with PDF
 * information. Added paths go to the intake, whose batches come back through takeIntake into the
 * store; endBatch announces the new rows, queues their PDF reads and applies the filter. Results
 * of those reads return through pdfInfoRead, which finds the waiting records by path. Sorting,
 * moving and hiding rearrange or drop pointers in the store's display order, while the records
 * stay stored, so Restore can show them again. The sort direction lives outside the model, in
 * state shared by lists of the same kind.
 */
#include "filelists/CFileListModel.h"

#include "filelists/CDisplayOrderEdits.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileListCells.h"
#include "filelists/CFileListComparer.h"
#include "filelists/CPdfInfoPool.h"
#include "filelists/CShellIcons.h"
#include "platform/CFileTypes.h"
#include "platform/ShellNamespace.h"

#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <set>

namespace {

// Repaints of rows whose PDF information arrived are gathered this long.
constexpr int kPdfRepaintMs = 40;

bool isFolder(const DragDropFileItem& item)
{
    return item.Attributes & ShellAttributes::kFolder;
}

} // namespace

// m_config is declared first in the class, so it already holds the moved configuration when
// m_filter is initialized from it. `config` itself is moved from by then and must not be read
// here.
CFileListModel::CFileListModel(CFileListConfig config, QObject* parent)
    : QAbstractTableModel(parent)
    , m_config(std::move(config))
    , m_filter(m_config.InitialFilter)
    , m_pdfPool(new CPdfInfoPool(this))
    , m_pdfRepaint(new QTimer(this))
    , m_intake(std::make_unique<CFileRecordIntake>([this](CFileRecordIntake::Batch& batch) { takeIntake(batch); }))
{
    // Sorting indexes Directions with column numbers that were only checked against the column
    // count, so the two sizes have to match.
    Q_ASSERT(m_config.SortState && m_config.SortState->Directions.size() == m_config.Columns.size());
    m_pdfRepaint->setSingleShot(true);
    m_pdfRepaint->setInterval(kPdfRepaintMs);
    connect(m_pdfRepaint, &QTimer::timeout, this, [this] {
        // An empty list has no last row, so there would be no valid bottom index to report.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(m_intake.get(), &CFileRecordIntake::finished, this, &CFileListModel::addingFinished);
    // Rows drawn before the type table arrived are drawn again with their types.
    connect(&CFileTypes::Instance(), &CFileTypes::arrived, this, [this](bool replaced) {
        if (replaced) {
            for (DragDropFileItem* item : m_store.Display())
                CShellIcons::Forget(*item);
        }
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(m_pdfPool, &CPdfInfoPool::infoRead, this, &CFileListModel::pdfInfoRead);
    connect(m_pdfPool, &CPdfInfoPool::finished, this, [this] {
        // Restarts the timer with no delay, so the last information is drawn on the next pass of
        // the event loop instead of after the remaining wait.
        m_pdfRepaint->start(0);
        emit pdfInfoFinished();
    });
}

CFileListModel::~CFileListModel() = default;

int CFileListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_store.DisplayCount();
}

int CFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_config.Columns.size());
}

QString CFileListModel::cellText(const DragDropFileItem& item, int column) const
{
    // The layout's own text function wins over the field. Otherwise a type cell needs Fetch first,
    // which takes a writable record; the cast is possible because the store hands out its records
    // as non-const.
    const FileListColumnLayout& layout = m_config.Columns[size_t(column)];
    if (layout.Text)
        return layout.Text(item);
    if (layout.Column == FileListColumn::Type)
        CShellIcons::Instance().Fetch(const_cast<DragDropFileItem&>(item));
    return CFileListCells::CellText(item, layout.Column);
}

QVariant CFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    DragDropFileItem& item = *m_store.ItemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return cellText(item, index.column());
    case Qt::DecorationRole:
        // Only the first column carries an icon. It is fetched when a view asks for it, before
        // IconIndex is read, so rows that are never drawn cost no lookup here.
        if (index.column() != 0)
            return {};
        CShellIcons::Instance().Fetch(item);
        return CShellIcons::Instance().Icon(item.IconIndex);
    case Qt::TextAlignmentRole: return int(m_config.Columns[size_t(index.column())].Alignment);
    default: return {};
    }
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_config.Columns[size_t(section)].Title;
    if (role == Qt::TextAlignmentRole)
        return int(m_config.Columns[size_t(section)].Alignment);
    return {};
}

Qt::ItemFlags CFileListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the list itself. Rows do not get the drop flag below, so a drop
    // is offered to the list as a whole and not to a single row.
    if (!index.isValid())
        return m_config.AcceptedDrops == CFileListConfig::Drops::Ignore ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemNeverHasChildren | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_config.DragsOut)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// ---------------------------------------------------------------------------
// Drag and drop

QStringList CFileListModel::mimeTypes() const
{
    return {CFileDragDrop::UriListMimeType(), CFileDragDrop::MarkerMimeType()};
}

QStringList CFileListModel::PathsOf(const std::vector<int>& rows) const
{
    QStringList paths;
    for (int row : rows) {
        if (row >= 0 && row < rowCount())
            paths << Item(row).FullPath;
    }
    return paths;
}

QMimeData* CFileListModel::mimeData(const QModelIndexList& indexes) const
{
    // A view passes one index per selected cell. The set keeps each row once and in ascending
    // order: cells (4,0), (4,1) and (2,0) give rows 2 and 4, so the paths leave in display order.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        rows.insert(index.row());
    return CFileDragDrop::MakeDragData(PathsOf({rows.begin(), rows.end()}));
}

Qt::DropActions CFileListModel::supportedDragActions() const
{
    // With copy as the only action, a finished drag is never a move, after which Qt's view would
    // remove the dragged rows.
    return m_config.DragsOut ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropActions CFileListModel::supportedDropActions() const
{
    return m_config.AcceptedDrops == CFileListConfig::Drops::Ignore ? Qt::IgnoreAction : Qt::CopyAction;
}

bool CFileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return m_config.AcceptedDrops != CFileListConfig::Drops::Ignore && CFileDragDrop::HasDroppedFiles(data);
}

bool CFileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    // The drop position is not used, since new rows go after those shown. True means that the data
    // was handed to the intake, not that any record was added.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    AddDroppedData(data);
    return true;
}

// ---------------------------------------------------------------------------
// Adding

namespace {

CFileRecordIntake::Request droppedRequest(const CFileListConfig& config)
{
    // Ignore falls into the second case as well; refusing drops for such a list is the work of
    // canDropMimeData, not of this choice.
    return config.AcceptedDrops == CFileListConfig::Drops::FolderEntries ? CFileRecordIntake::Request::FolderEntries
                                                                         : CFileRecordIntake::Request::Dropped;
}

} // namespace

void CFileListModel::AddDroppedPaths(const QStringList& paths)
{
    m_intake->Add(paths, droppedRequest(m_config));
}

void CFileListModel::AddDroppedData(const QMimeData* data)
{
    if (data)
        m_intake->AddUriList(data->data(CFileDragDrop::UriListMimeType()), droppedRequest(m_config));
}

void CFileListModel::AddFiles(const QStringList& paths)
{
    m_intake->Add(paths, CFileRecordIntake::Request::Files);
}

void CFileListModel::AddFolder(const QString& folder)
{
    m_intake->Add({folder}, CFileRecordIntake::Request::Folders);
}

bool CFileListModel::AddFolderEntry(const QString& folder)
{
    m_store.BeginAddBatch();
    // The result is taken before endBatch applies the filter, so it says whether the store took
    // the folder, not whether its row is still shown.
    const bool added = m_store.AddFolderEntry(folder);
    endBatch();
    return added;
}

void CFileListModel::takeIntake(CFileRecordIntake::Batch& batch)
{
    if (!batch.Refusals.isEmpty())
        emit dropRefused(batch.Refusals.join(u'\n'));
    if (batch.Records.empty())
        return;
    // FolderKeys runs parallel to Records when the batch holds folder entries. Three records with
    // three keys are entries; three records with no keys are ordinary ones. Records is not empty
    // here, so two empty lists cannot match.
    const bool entries = batch.FolderKeys.size() == qsizetype(batch.Records.size());
    m_store.BeginAddBatch();
    for (size_t i = 0; i < batch.Records.size(); ++i) {
        if (entries)
            m_store.AddFolderEntryRecord(std::move(batch.Records[i]), batch.FolderKeys[qsizetype(i)]);
        else
            m_store.AddRecord(std::move(batch.Records[i]));
    }
    // Asked before endBatch closes the batch. The store may have taken none of the records, and
    // then the add still has its first rows to come.
    const bool added = !m_store.BatchRecords().empty();
    // Only the first batch of an add that brings rows reports firstRows. If add 5 arrives in three
    // batches that all bring rows, batchAdded gets true, false, false, so the view does not jump
    // back to the first row each time.
    endBatch(true, batch.Serial != m_shownRequest);
    if (added)
        m_shownRequest = batch.Serial;
}

void CFileListModel::SetItemsFromVector(const std::vector<DragDropFileItem>& records, const std::vector<int>& rows)
{
    // Also cancels adds and PDF reads still running, so their late results cannot mix with the
    // copies.
    Clear();
    m_store.BeginAddBatch();
    for (int row : rows) {
        if (row >= 0 && row < int(records.size()))
            m_store.AddCopy(records[size_t(row)]);
    }
    // The copies keep the information they came with, and are shown as handed over.
    endBatch(false);
}

void CFileListModel::AddCopies(const QList<DragDropFileItem>& records)
{
    m_store.BeginAddBatch();
    for (const DragDropFileItem& record : records)
        m_store.AddCopy(record);
    // Passing false skips the PDF reads along with the filter, so the filter is applied
    // separately. Here batchAdded is therefore emitted before rows are hidden.
    endBatch(false);
    ApplyFilter();
}

void CFileListModel::endBatch(bool readAndFilter, bool firstRows)
{
    const int first = m_store.DisplayCount(); // the batch follows the rows shown when it began
    // A copy of the pointers, because they are still needed for the PDF reads after the batch is
    // closed.
    const std::vector<DragDropFileItem*> batch = m_store.BatchRecords();
    // An empty batch must still be closed, but announcing it would give Qt a last row before the
    // first.
    if (batch.empty()) {
        m_store.EndAddBatch();
        return;
    }
    // Qt must hear of the rows before the display order grows, which EndAddBatch does. With 5 rows
    // shown and 3 in the batch, the new rows are 5 to 7.
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    m_store.EndAddBatch();
    endInsertRows();
    if (readAndFilter) {
        // Reads are queued before filtering, so records the filter hides get their information too
        // and have it when Restore shows them.
        readPdfInfo(batch);
        ApplyFilter();
    }
    emit batchAdded(firstRows);
}

void CFileListModel::readPdfInfo(const std::vector<DragDropFileItem*>& records)
{
    QStringList paths;
    for (DragDropFileItem* record : records) {
        if (isFolder(*record) || !CFileTypeFilter::IsPdfName(record->FileName))
            continue;
        // One path can have several records waiting, but only the first queues a read. A record
        // added while its path is being read joins the list and is filled by the same result.
        std::vector<DragDropFileItem*>& waiting = m_pdfPending[record->FullPath];
        if (waiting.empty())
            paths << record->FullPath;
        waiting.push_back(record);
    }
    if (paths.isEmpty())
        return;
    // An idle pool starts under a new batch number; a busy one takes the paths into the batch it
    // is running, so results already on their way stay valid.
    if (m_pdfPool->Pending() == 0)
        m_pdfPool->Start(++m_pdfBatch);
    m_pdfPool->Add(paths);
}

void CFileListModel::pdfInfoRead(quint64 batch, const QString& path, const PdfFileInfo& info)
{
    if (batch != m_pdfBatch)
        return;
    // Taking the entry out lets a later add of the same path queue a new read. After Clear the
    // path has no entry, so a late result touches no freed record.
    for (DragDropFileItem* record : m_pdfPending.take(path))
        info.CopyTo(*record);
    // A running timer is left alone; restarting it for each result would let a steady stream keep
    // postponing the repaint.
    if (!m_pdfRepaint->isActive())
        m_pdfRepaint->start();
}

int CFileListModel::PdfInfoPending() const
{
    return m_pdfPool->Pending();
}

// ---------------------------------------------------------------------------
// Sorting

int CFileListModel::SortDirection(int column) const
{
    const std::vector<int>& directions = m_config.SortState->Directions;
    return column >= 0 && column < int(directions.size()) ? directions[size_t(column)] : -1;
}

void CFileListModel::sortRows(int column, int direction)
{
    const FileListColumnLayout& layout = m_config.Columns[size_t(column)];
    std::vector<DragDropFileItem*>& order = m_store.Display();
    // Types are otherwise fetched as cells are drawn, so rows not yet scrolled into view may have
    // none to compare.
    if (layout.Column == FileListColumn::Type && !layout.Less) {
        for (DragDropFileItem* item : order)
            CShellIcons::Instance().Fetch(*item);
    }
    const bool ascending = direction == 1;
    emit layoutAboutToBeChanged();
    if (layout.Less) {
        // The sort is stable, so rows that compare equal keep their previous order: sorting by
        // name and then by type leaves names in order within each type.
        std::stable_sort(order.begin(), order.end(), [&](const DragDropFileItem* a, const DragDropFileItem* b) {
            return layout.Less(*a, *b, ascending);
        });
    } else {
        std::stable_sort(order.begin(), order.end(), CFileListComparer(layout.Column, ascending));
    }
    // The selection stays on its rows, as the persistent indexes do.
    emit layoutChanged();
}

bool CFileListModel::SortByColumn(int column)
{
    // Leaving early also keeps the shared direction as it was, so a click on a list with one row
    // does not flip the next sort.
    if (rowCount() < 2 || column < 0 || column >= columnCount())
        return false;
    std::vector<int>& directions = m_config.SortState->Directions;
    // Both no direction and descending lead to ascending. From {-1, 1, -1}, a click on column 1
    // gives {-1, 0, -1}, and a click on column 2 then gives {-1, -1, 1}. Lists sharing the state
    // continue from there.
    const int direction = directions[size_t(column)] == 1 ? 0 : 1;
    std::fill(directions.begin(), directions.end(), -1);
    directions[size_t(column)] = direction;
    sortRows(column, direction);
    emit sortIndicatorChanged(column, direction);
    return true;
}

void CFileListModel::ResortByActiveColumn()
{
    // Repeats the current direction without toggling it.
    const int column = m_config.SortState->ActiveColumn();
    if (column >= 0 && rowCount() > 0)
        sortRows(column, SortDirection(column));
}

// ---------------------------------------------------------------------------
// Display-order edits

template <typename Edit>
void CFileListModel::editOrder(Edit edit)
{
    // These edits can change the number of rows, so the model is reset. Views lose their selection
    // with it, which is why callers hand back the rows to select.
    beginResetModel();
    edit(m_store.Display());
    endResetModel();
}

bool CFileListModel::moveSelection(std::vector<int>& selected, bool up)
{
    // The move is tried on a copy, so one that changes nothing returns without any signal to the
    // views. The row count stays the same, so a layout change is enough and no reset is needed.
    std::vector<DragDropFileItem*> order = m_store.Display();
    if (!(up ? CDisplayOrderEdits::MoveUp(order, selected) : CDisplayOrderEdits::MoveDown(order, selected)))
        return false;
    emit layoutAboutToBeChanged();
    m_store.Display() = std::move(order);
    emit layoutChanged();
    return true;
}

int CFileListModel::Remove(std::vector<int>& selected)
{
    if (selected.empty())
        return -1;
    int current = -1;
    editOrder([&](std::vector<DragDropFileItem*>& order) { current = CDisplayOrderEdits::Remove(order, selected); });
    return current;
}

void CFileListModel::ApplyFilter()
{
    if (rowCount() == 0)
        return;
    const std::vector<DragDropFileItem*>& order = m_store.Display();
    // Looks before editing because a reset costs the view its selection, and this runs after every
    // added batch that is filtered.
    const bool hides = std::any_of(order.begin(), order.end(),
                                   [this](const DragDropFileItem* item) { return !m_filter.Passes(*item); });
    if (!hides)
        return;
    editOrder([this](std::vector<DragDropFileItem*>& order) {
        CDisplayOrderEdits::RemoveIf(order, [this](const DragDropFileItem* item) { return !m_filter.Passes(*item); });
    });
}

void CFileListModel::Restore()
{
    // Tests the stored records, not the rows, so a list whose rows were all hidden or removed can
    // still be restored. Lists that do not own their records report zero and stop here.
    if (StoredCount() == 0)
        return;
    editOrder([this](std::vector<DragDropFileItem*>&) { m_store.ShowAllStoredItems(); });
    // Rows come back in the store's order, so sorting follows, and the filter then drops rejected
    // rows without disturbing that order.
    ResortByActiveColumn();
    ApplyFilter();
}

void CFileListModel::Clear()
{
    m_intake->Cancel();
    m_pdfPool->Cancel();
    // The waiting lists hold bare pointers to records, so they are emptied before the store frees
    // them.
    m_pdfPending.clear();
    editOrder([this](std::vector<DragDropFileItem*>&) { m_store.Clear(); });
}

void CFileListModel::SetRotation(const std::vector<int>& rows, const QString& degrees)
{
    for (int row : rows) {
        if (row >= 0 && row < rowCount() && !isFolder(Item(row)))
            m_store.ItemAt(row)->RotationText = degrees;
    }
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
