#include "CFolderListingModel.h"

#include "CDisplayOrderEdits.h"
#include "CFileDragDrop.h"

#include <QMimeData>

#include <set>

#include "CFileListCells.h"
#include "CFileListComparer.h"
#include "CShellIcons.h"
#include "CShellItemModel.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <unordered_set>

namespace {

struct ColumnInfo {
    FileListColumn column;
    const char* title;
    int width;
};

constexpr ColumnInfo kColumns[CFolderListingModel::kColumnCount] = {
    {FileListColumn::Name, "Name", 300},
    {FileListColumn::Size, "Size", 80},
    {FileListColumn::Type, "Type", 180},
    {FileListColumn::LastModified, "Last Modified", 130},
    {FileListColumn::Rotation, "Rotation Degree", 160},
    {FileListColumn::PdfPages, "PDF Pages", 95},
    {FileListColumn::PdfSecurity, "PDF Security Status", 139},
    {FileListColumn::PdfTitle, "PDF Title", 125},
    {FileListColumn::PdfAuthor, "PDF Author", 125},
    {FileListColumn::PdfSubject, "PDF Subject", 125},
    {FileListColumn::PdfKeywords, "PDF Keywords", 125},
};

// Up to this many rows a sort costs less than the trip to the worker and back.
constexpr int kSortAtOnceRows = 2000;

bool isPdfColumn(int column)
{
    return column >= 5;
}

std::vector<CFileListComparer::Key> keysOf(const std::vector<const ShellNode*>& nodes, const CFileListComparer& less)
{
    std::vector<CFileListComparer::Key> keys;
    keys.reserve(nodes.size());
    for (const ShellNode* node : nodes)
        keys.push_back(less.KeyOf(node->Item));
    return keys;
}

} // namespace

std::array<int, CFolderListingModel::kColumnCount> CFolderListingModel::s_directions{1,  -1, -1, -1, -1, -1,
                                                                                     -1, -1, -1, -1, -1};

FileListColumn CFolderListingModel::ColumnAt(int column)
{
    return kColumns[column].column;
}

QString CFolderListingModel::ColumnTitle(int column)
{
    return QString::fromLatin1(kColumns[column].title);
}

int CFolderListingModel::ColumnWidth(int column)
{
    return kColumns[column].width;
}

int CFolderListingModel::SortDirection(int column)
{
    return s_directions[static_cast<size_t>(column)];
}

int CFolderListingModel::ActiveSortColumn()
{
    for (int column = 0; column < kColumnCount; ++column) {
        if (s_directions[static_cast<size_t>(column)] != -1)
            return column;
    }
    return -1;
}

void CFolderListingModel::ResetSortDirections()
{
    s_directions.fill(-1);
    s_directions[0] = 1;
}

CFolderListingModel::CFolderListingModel(CShellItemModel* source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    m_sortWorker.setMaxThreadCount(1);
    m_parentItem.FileName = QStringLiteral("..");
    m_parentItem.Attributes = ShellAttributes::kFolder;
    m_parentItem.RotationText.clear();
    connect(source, &QAbstractItemModel::rowsInserted, this, &CFolderListingModel::sourceRowsInserted);
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CFolderListingModel::sourceRowsAboutToBeRemoved);
    connect(source, &QAbstractItemModel::dataChanged, this, &CFolderListingModel::sourceDataChanged);
    connect(source, &CShellItemModel::folderLoaded, this, &CFolderListingModel::sourceFolderLoaded);
    connect(source, &CShellItemModel::pdfInfoFinished, this, [this] {
        if (isPdfColumn(ActiveSortColumn()))
            ResortByActiveColumn();
        emit pdfInfoFinished();
    });
}

CFolderListingModel::~CFolderListingModel()
{
    cancelBackgroundSort();
    m_sortWorker.waitForDone();
}

int CFolderListingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CFolderListingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

const DragDropFileItem& CFolderListingModel::Item(int row) const
{
    const ShellNode* node = m_rows[static_cast<size_t>(row)];
    return node ? node->Item : m_parentItem;
}

const ShellNode* CFolderListingModel::NodeAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

bool CFolderListingModel::IsFolderRow(int row) const
{
    return Item(row).Attributes & ShellAttributes::kFolder;
}

QVariant CFolderListingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ShellNode* node = m_rows[static_cast<size_t>(index.row())];
    const FileListColumn column = ColumnAt(index.column());
    if (node && (role == Qt::DecorationRole || column == FileListColumn::Type))
        m_source->EnsureType(node);
    const DragDropFileItem& item = Item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (!node && column == FileListColumn::Type)
            return QStringLiteral("Folder");
        return CFileListCells::CellText(item, column, m_computer);
    case Qt::EditRole: return item.FileName;
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        if (!node) {
            DragDropFileItem folder = m_parentItem;
            CShellIcons::Instance().Fetch(folder);
            return CShellIcons::Instance().Icon(folder.IconIndex);
        }
        return CShellIcons::Instance().Icon(item.IconIndex);
    case Qt::TextAlignmentRole: return QVariant::fromValue(CFileListCells::Alignment(column));
    case Qt::ToolTipRole: return index.column() == 0 ? item.FullPath : QVariant();
    default: return {};
    }
}

QVariant CFolderListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(CFileListCells::Alignment(ColumnAt(section)));
    return {};
}

Qt::ItemFlags CFolderListingModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!IsParentRow(index.row()))
        flags |= Qt::ItemIsDragEnabled;
    if (index.column() == 0 && !IsParentRow(index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QStringList CFolderListingModel::mimeTypes() const
{
    return {CFileDragDrop::UriListMimeType(), CFileDragDrop::MarkerMimeType()};
}

QMimeData* CFolderListingModel::mimeData(const QModelIndexList& indexes) const
{
    // ".." is never dragged: a file manager would copy the whole parent folder.
    std::set<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !IsParentRow(index.row()))
            rows.insert(index.row());
    }
    QStringList paths;
    for (int row : rows)
        paths << Item(row).FullPath;
    return CFileDragDrop::MakeDragData(paths);
}

Qt::DropActions CFolderListingModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

bool CFolderListingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The edit itself is never taken: the rename acts on disk and the folder is listed again.
    if (role == Qt::EditRole && index.isValid() && index.column() == 0 && !IsParentRow(index.row())) {
        const QString text = value.toString();
        if (!text.isEmpty() && text != Item(index.row()).FileName)
            emit renameRequested(index.row(), text);
    }
    return false;
}

QModelIndex CFolderListingModel::SourceFolder() const
{
    return m_source->IndexOf(m_folder);
}

QString CFolderListingModel::CurrentFolder() const
{
    return m_folder && !m_computer ? m_folder->Item.FullPath : QString();
}

bool CFolderListingModel::sourceLoaded() const
{
    return m_folder && m_folder->State == ShellNode::FetchState::Done;
}

bool CFolderListingModel::IsLoaded() const
{
    return sourceLoaded() && !m_sorting;
}

void CFolderListingModel::SetFolder(const QModelIndex& sourceFolder)
{
    m_folder = m_source->Node(sourceFolder);
    m_computer = m_folder->IsComputer();
    m_parentItem.FullPath = m_computer ? QString() : QFileInfo(m_folder->Item.FullPath).path();
    rebuild();
    if (m_source->canFetchMore(sourceFolder))
        m_source->fetchMore(sourceFolder);
    else if (sourceLoaded())
        sortInBackground();
    if (!m_computer)
        m_source->ReadPdfInfo(sourceFolder);
}

bool CFolderListingModel::accepts(const ShellNode* node) const
{
    if (node->Item.FileName.startsWith(QLatin1Char('.')) && !m_computer)
        return false;
    return !m_filterAutomatically || m_computer || m_filter.Passes(node->Item);
}

void CFolderListingModel::rebuild()
{
    cancelBackgroundSort();
    beginResetModel();
    m_loadedOnce = sourceLoaded();
    m_rows.clear();
    m_rowOfValid = false;
    if (!m_computer && m_folder->Item.FullPath != QLatin1String("/"))
        m_rows.push_back(nullptr);
    // Folders first, then files, each in the order the folder gave them.
    for (bool folders : {true, false}) {
        for (const auto& child : m_folder->Children) {
            if (child->IsFolder() == folders && accepts(child.get()))
                m_rows.push_back(child.get());
        }
    }
    endResetModel();
}

void CFolderListingModel::sortRows(int column, int direction)
{
    if (column < 0)
        return;
    const std::vector<const ShellNode*> nodes = rowsToSort(column);
    const CFileListComparer less(ColumnAt(column), direction == 1, m_computer);
    const std::vector<int> order = less.SortedOrder(keysOf(nodes, less));
    const size_t first = m_rows.size() - nodes.size();
    for (size_t row = 0; row < order.size(); ++row)
        m_rows[first + row] = nodes[static_cast<size_t>(order[row])];
    m_rowOfValid = false;
}

void CFolderListingModel::sortShownRows(int column, int direction)
{
    // Persistent indexes stay where they are: the selection keeps its rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortRows(column, direction);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<const ShellNode*> CFolderListingModel::rowsToSort(int column) const
{
    // ".." stays on top.
    std::vector<const ShellNode*> nodes(m_rows.begin() + (IsParentRow(0) ? 1 : 0), m_rows.end());
    if (ColumnAt(column) == FileListColumn::Type) {
        for (const ShellNode* node : nodes)
            m_source->EnsureType(node);
    }
    return nodes;
}

void CFolderListingModel::sortInBackground()
{
    cancelBackgroundSort();
    const int column = ActiveSortColumn();
    if (column < 0 || rowCount() < 2) {
        emit loaded();
        return;
    }
    if (rowCount() <= kSortAtOnceRows) {
        sortShownRows(column, SortDirection(column));
        emit loaded();
        return;
    }
    // The worker gets copies of the keys: the nodes stay the GUI thread's.
    const CFileListComparer less(ColumnAt(column), SortDirection(column) == 1, m_computer);
    auto nodes = std::make_shared<std::vector<const ShellNode*>>(rowsToSort(column));
    auto keys = std::make_shared<std::vector<CFileListComparer::Key>>(keysOf(*nodes, less));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_sortCancel = cancel;
    m_sorting = true;
    const quint64 serial = m_sortSerial;
    m_sortWorker.start([this, less, nodes, keys, cancel, serial] {
        const std::vector<int> order = less.SortedOrder(*keys, cancel.get());
        if (order.size() != nodes->size())
            return; // dropped
        auto sorted = std::make_shared<std::vector<const ShellNode*>>();
        sorted->reserve(order.size());
        for (int at : order)
            sorted->push_back((*nodes)[static_cast<size_t>(at)]);
        QMetaObject::invokeMethod(
            this, [this, serial, sorted] { takeSortedOrder(serial, *sorted); }, Qt::QueuedConnection);
    });
}

void CFolderListingModel::takeSortedOrder(quint64 serial, const std::vector<const ShellNode*>& sorted)
{
    if (serial != m_sortSerial || !m_sorting)
        return;
    m_sorting = false;
    m_sortCancel.reset();
    // Rows that went while the worker sorted are left out; rows that came
    // meanwhile follow in the order they came. Nothing is dereferenced here
    // but the rows still shown.
    std::unordered_set<const ShellNode*> shown;
    shown.reserve(m_rows.size());
    for (const ShellNode* node : m_rows) {
        if (node)
            shown.insert(node);
    }
    std::vector<const ShellNode*> rows;
    rows.reserve(m_rows.size());
    if (IsParentRow(0))
        rows.push_back(nullptr);
    for (const ShellNode* node : sorted) {
        if (shown.erase(node))
            rows.push_back(node);
    }
    for (const ShellNode* node : m_rows) {
        if (node && shown.count(node))
            rows.push_back(node);
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = std::move(rows);
    m_rowOfValid = false;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit loaded();
}

bool CFolderListingModel::cancelBackgroundSort()
{
    ++m_sortSerial;
    if (m_sortCancel)
        *m_sortCancel = true;
    m_sortCancel.reset();
    return std::exchange(m_sorting, false);
}

void CFolderListingModel::SortByColumn(int column)
{
    if (rowCount() < 2 || column < 0 || column >= kColumnCount)
        return;
    int& direction = s_directions[static_cast<size_t>(column)];
    direction = direction == -1 ? 1 : (direction ^ 1);
    for (int other = 0; other < kColumnCount; ++other) {
        if (other != column)
            s_directions[static_cast<size_t>(other)] = -1;
    }
    const bool wasSorting = cancelBackgroundSort();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sortShownRows(column, direction);
    QApplication::restoreOverrideCursor();
    emit sortIndicatorChanged(column, direction);
    if (wasSorting)
        emit loaded();
}

void CFolderListingModel::ResortByActiveColumn()
{
    const int column = ActiveSortColumn();
    if (column < 0 || rowCount() < 2)
        return;
    const bool wasSorting = cancelBackgroundSort();
    sortShownRows(column, SortDirection(column));
    if (wasSorting)
        emit loaded();
}

void CFolderListingModel::ApplyFilter()
{
    if (m_rows.empty() || m_computer)
        return;
    for (int row = rowCount() - 1; row >= 0; --row) {
        const ShellNode* node = m_rows[static_cast<size_t>(row)];
        if (!node || m_filter.Passes(node->Item))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
    m_rowOfValid = false;
}

int CFolderListingModel::rowOf(const ShellNode* node) const
{
    if (!m_rowOfValid) {
        m_rowOf.clear();
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row])
                m_rowOf.insert(m_rows[row], static_cast<int>(row));
        }
        m_rowOfValid = true;
    }
    return m_rowOf.value(node, -1);
}

int CFolderListingModel::RowOfName(const QString& name) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (Item(row).FileName == name)
            return row;
    }
    return -1;
}

void CFolderListingModel::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!m_folder || m_source->Node(parent) != m_folder)
        return;
    std::vector<const ShellNode*> added;
    for (int row = first; row <= last; ++row) {
        const ShellNode* node = m_folder->Children[static_cast<size_t>(row)].get();
        if (accepts(node))
            added.push_back(node);
    }
    if (added.empty())
        return;
    if (!sourceLoaded()) {
        // Still arriving: folders stay ahead of files.
        std::stable_partition(added.begin(), added.end(), [](const ShellNode* n) { return n->IsFolder(); });
    }
    const int at = rowCount();
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    m_rowOfValid = false;
    endInsertRows();
}

void CFolderListingModel::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (!m_folder)
        return;
    const ShellNode* parentNode = m_source->Node(parent);
    // The shown folder itself, or a folder above it, is going away.
    for (const ShellNode* up = m_folder; up; up = up->Parent) {
        if (up->Parent == parentNode && up->Row >= first && up->Row <= last) {
            cancelBackgroundSort();
            beginResetModel();
            m_rows.clear();
            m_folder = nullptr;
            m_rowOfValid = false;
            endResetModel();
            return;
        }
    }
    if (parentNode != m_folder)
        return;
    if (first == 0 && last == static_cast<int>(m_folder->Children.size()) - 1) {
        // The folder is listed afresh: keep only "..".
        cancelBackgroundSort();
        beginResetModel();
        std::erase_if(m_rows, [](const ShellNode* node) { return node != nullptr; });
        m_loadedOnce = false;
        m_rowOfValid = false;
        endResetModel();
        return;
    }
    for (int sourceRow = last; sourceRow >= first; --sourceRow) {
        const int row = rowOf(m_folder->Children[static_cast<size_t>(sourceRow)].get());
        if (row < 0)
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        m_rowOfValid = false;
        endRemoveRows();
    }
}

void CFolderListingModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_folder || topLeft.parent() != SourceFolder())
        return;
    for (int sourceRow = topLeft.row(); sourceRow <= bottomRight.row(); ++sourceRow) {
        const int row = rowOf(m_folder->Children[static_cast<size_t>(sourceRow)].get());
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
}

void CFolderListingModel::sourceFolderLoaded(const QModelIndex& folder)
{
    if (!m_folder || m_source->Node(folder) != m_folder)
        return;
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        sortInBackground();
    } else if (!m_sorting) {
        emit loaded(); // otherwise when the order is shown
    }
}

int CFolderListingModel::TotalFileCount() const
{
    return static_cast<int>(AllItemIndexes().size());
}

quint64 CFolderListingModel::TotalFileSize() const
{
    quint64 total = 0;
    for (int row : AllItemIndexes())
        total += Item(row).Size;
    return total;
}

std::vector<int> CFolderListingModel::AllItemIndexes() const
{
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (!IsFolderRow(row))
            rows.push_back(row);
    }
    return rows;
}

std::vector<int> CFolderListingModel::PdfItemIndexes() const
{
    std::vector<int> rows;
    for (int row : AllItemIndexes()) {
        if (CFileTypeFilter::IsPdfName(Item(row).FileName))
            rows.push_back(row);
    }
    return rows;
}

bool CFolderListingModel::MoveRows(std::vector<int>& selected, bool up)
{
    const int pinned = IsParentRow(0) ? 1 : 0;
    std::vector<const ShellNode*> rows = m_rows;
    const bool moved =
        up ? CDisplayOrderEdits::MoveUp(rows, selected, pinned) : CDisplayOrderEdits::MoveDown(rows, selected, pinned);
    if (!moved)
        return false;
    emit layoutAboutToBeChanged();
    m_rows = std::move(rows);
    m_rowOfValid = false;
    emit layoutChanged();
    return true;
}

int CFolderListingModel::RemoveRows(std::vector<int>& selected)
{
    const int pinned = IsParentRow(0) ? 1 : 0;
    std::vector<const ShellNode*> rows = m_rows;
    const int current = CDisplayOrderEdits::Remove(rows, selected, pinned);
    if (rows.size() == m_rows.size())
        return -1;
    beginResetModel();
    m_rows = std::move(rows);
    m_rowOfValid = false;
    endResetModel();
    return current;
}

void CFolderListingModel::SetRotation(const std::vector<int>& rows, const QString& degrees)
{
    for (int row : rows) {
        const ShellNode* node = NodeAt(row);
        // The model's nodes belong to the shell model, which lets its users
        // change a record's rotation; nothing else of the node changes.
        if (node && !node->IsFolder())
            const_cast<ShellNode*>(node)->Item.RotationText = degrees;
    }
    if (!rows.empty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
