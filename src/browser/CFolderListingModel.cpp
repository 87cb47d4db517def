/*
 * Presents one folder of the shell item model as a flat table with its own row order, and with a
 * ".." row on top that is held as a null pointer. SetFolder chooses the folder and fills the rows;
 * the source's signals then append, remove or repaint them. A sort copies the values on the GUI
 * thread, orders large listings on a worker, and takes the order back only while its serial is
 * current. The row table maps source rows to shown rows and has to follow each change of m_rows.
 * The sort directions are static, so all instances share them.
 */
#include "browser/CFolderListingModel.h"

#include "filelists/CDisplayOrderEdits.h"
#include "filelists/CFileDragDrop.h"

#include <QMimeData>

#include <set>

#include "browser/CShellItemModel.h"
#include "engine/tools/CFinderWorker.h"
#include "filelists/CFileListCells.h"
#include "filelists/CFileListComparer.h"
#include "filelists/CShellIcons.h"
#include "platform/CFileTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace {

struct ColumnInfo {
    FileListColumn column;
    const char* title;
    int width;
};

// The position in this array is the model's column number. isPdfColumn and s_directions count on
// the same numbers, so moving an entry changes what they refer to.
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
// Rows a listing shows before it has arrived whole.
constexpr int kShownWhileArriving = 2000;

// Columns 0 to 4 are Name to Rotation, and PdfPages is 5. The -1 of ActiveSortColumn gives false.
bool isPdfColumn(int column)
{
    return column >= 5;
}

} // namespace

// -1 marks a column that does not sort; 1 and 0 are the two directions. One column at a time
// differs from -1, at first the name column.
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
    // With one thread the orders run one after another, so a cancelled order has to end before the
    // next one begins.
    m_sortWorker.setMaxThreadCount(1);
    m_copyTimer.setSingleShot(true);
    // An interval of 0 fires on a later turn of the event loop, which lets the window handle its
    // events between two slices of copying.
    m_copyTimer.setInterval(0);
    connect(&m_copyTimer, &QTimer::timeout, this, &CFolderListingModel::copySortValues);
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setInterval(0);
    connect(&m_restartTimer, &QTimer::timeout, this, &CFolderListingModel::restartSort);
    m_arrivalTimer.setSingleShot(true);
    m_arrivalTimer.setInterval(250);
    connect(&m_arrivalTimer, &QTimer::timeout, this, &CFolderListingModel::showArrivals);
    m_loadingDelay.setSingleShot(true);
    m_loadingDelay.setInterval(kLoadingNoteDelayMs);
    connect(&m_loadingDelay, &QTimer::timeout, this, &CFolderListingModel::loadingNoteDue);
    // The ".." record is made up here, as no source node stands for it; SetFolder gives it the
    // path of the parent.
    m_parentItem.FileName = QStringLiteral("..");
    m_parentItem.Attributes = ShellAttributes::kFolder;
    m_parentItem.RotationText.clear();
    connect(source, &QAbstractItemModel::rowsInserted, this, &CFolderListingModel::sourceRowsInserted);
    // m_rows holds plain pointers to the source's nodes, so the rows have to go while those nodes
    // still exist, before the source removes them.
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CFolderListingModel::sourceRowsAboutToBeRemoved);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &CFolderListingModel::sourceRowsRemoved);
    connect(source, &QAbstractItemModel::dataChanged, this, &CFolderListingModel::sourceDataChanged);
    // Rows ordered by type while the type table was unread are ordered again.
    connect(&CFileTypes::Instance(), &CFileTypes::arrived, this, [this] {
        if (const int column = ActiveSortColumn(); column >= 0 && ColumnAt(column) == FileListColumn::Type)
            ResortByActiveColumn();
    });
    connect(source, &CShellItemModel::folderLoaded, this, &CFolderListingModel::sourceFolderLoaded);
    connect(source, &CShellItemModel::pdfInfoFinished, this, [this] {
        // Rows ordered by a PDF column were ordered before these values had been read.
        if (isPdfColumn(ActiveSortColumn()))
            ResortByActiveColumn();
        emit pdfInfoFinished();
    });
}

// The worker's lambda uses `this`, so the object has to outlive it. Cancelling first lets a
// running order end early instead of holding up the wait.
CFolderListingModel::~CFolderListingModel()
{
    cancelSort();
    m_sortWorker.waitForDone();
}

QModelIndex CFolderListingModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= kColumnCount
        || static_cast<size_t>(row) >= m_rows.size())
        return {};
    return createIndex(row, column);
}

int CFolderListingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CFolderListingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// The row is not checked, so it must be one that is shown. The reference stays good only as long
// as the node does.
const DragDropFileItem& CFolderListingModel::Item(int row) const
{
    const ShellNode* node = m_rows[static_cast<size_t>(row)];
    return node ? node->Item : m_parentItem;
}

// Null means either ".." or a row out of range; callers that must tell them apart need
// IsParentRow.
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
    // Type and icon are looked up when a cell asks for them, so rows that are never painted cost
    // nothing. It has to come before the text or icon is taken from the record.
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
            // m_parentItem is const in this method, so the icon is fetched into a copy.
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
    const auto row = static_cast<size_t>(index.row());
    // A row past the end counts as an ordinary one here. Only the null row is kept from being
    // dragged or edited.
    if (row >= m_rows.size() || m_rows[row]) { // not ".."
        flags |= Qt::ItemIsDragEnabled;
        if (index.column() == 0)
            flags |= Qt::ItemIsEditable;
    }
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
    // The list has one index per selected cell, so a row with eleven selected columns comes eleven
    // times. The set reduces that to one path per row, in the order shown.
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
        // An empty or unchanged name ends the edit without a request.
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

// A complete listing does not count as loaded while its order is being made or is waiting to be
// made again.
bool CFolderListingModel::IsLoaded() const
{
    return sourceLoaded() && !m_sorting && !m_restartSort;
}

// Listed also covers the time before the delay has run out, so that no note appears yet. A folder
// that does not respond is reported at once, without the delay.
CFolderListingModel::Progress CFolderListingModel::ListingProgress() const
{
    if (!m_folder || sourceLoaded())
        return Progress::Listed;
    if (m_folder->NotResponding)
        return Progress::NotResponding;
    return m_loadingDue ? Progress::Listing : Progress::Listed;
}

void CFolderListingModel::awaitListing()
{
    m_loadingDue = false;
    // A folder that answers within the delay never shows a note, so an
    // ordinary folder does not flash one.
    m_loadingDelay.start();
}

void CFolderListingModel::loadingNoteDue()
{
    // The folder may have gone or finished while the timer ran, so both are checked again.
    if (!m_folder || sourceLoaded())
        return;
    m_loadingDue = true;
    emit listingProgressChanged();
}

QString CFolderListingModel::ProgressText() const
{
    return ProgressTextOf(ListingProgress());
}

QString CFolderListingModel::ProgressTextOf(Progress progress)
{
    switch (progress) {
    case Progress::Listing: return QStringLiteral("Loading…");
    case Progress::NotResponding: return QStringLiteral("Not responding");
    case Progress::Listed: break;
    }
    return {};
}

void CFolderListingModel::SetFolder(const QModelIndex& sourceFolder)
{
    m_folder = m_source->Node(sourceFolder);
    m_computer = m_folder->IsComputer();
    // Kept as a copy because folderGone names the folder after m_folder has been cleared.
    m_lastFolder = m_computer ? QString() : m_folder->Item.FullPath;
    // For "/usr/lib" the ".." row leads to "/usr".
    m_parentItem.FullPath = m_computer ? QString() : QFileInfo(m_folder->Item.FullPath).path();
    // Shows the children already known. It comes before fetchMore so that entries inserted by the
    // fetch are appended to this folder's rows and not to those of the folder before.
    rebuild();
    awaitListing();
    // A folder already listed sends no new folderLoaded from here, so its sort, and with it
    // loaded(), is started directly. A folder whose listing is still under way needs neither
    // branch: sourceFolderLoaded takes over when it ends.
    if (m_source->canFetchMore(sourceFolder))
        m_source->fetchMore(sourceFolder);
    else if (sourceLoaded())
        sortInBackground();
    if (!m_computer)
        m_source->ReadPdfInfo(sourceFolder);
    emit listingProgressChanged();
}

// Names that begin with a dot are hidden except at the computer level. The filter counts here only
// when it is applied automatically; ApplyFilter applies it on demand.
bool CFolderListingModel::accepts(const ShellNode* node) const
{
    if (node->Item.FileName.startsWith(QLatin1Char('.')) && !m_computer)
        return false;
    return !m_filterAutomatically || m_computer || m_filter.Passes(node->Item);
}

void CFolderListingModel::rebuild()
{
    cancelSort();
    dropArrivals();
    beginResetModel();
    // For a folder that is already listed this is true, so a later folderLoaded does not start the
    // first sort again.
    m_loadedOnce = sourceLoaded();
    m_rows.clear();
    rowsChanged();
    // Neither the computer level nor "/" has a folder above it to lead to.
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

// The values of one sort, cut loose from the model so that a worker can order them. keys[i] and
// sourceRows[i] belong to the same row. The calls have to come in the order copy for each row,
// findTypeNames, then order.
struct CFolderListingModel::SortJob {
    SortJob(int column, int direction, bool computer)
        : less(ColumnAt(column), direction == 1, computer)
        , byType(ColumnAt(column) == FileListColumn::Type)
    {
    }

    // One shown row's values; a type name not yet known is found by the
    // file's name on the worker.
    void copy(const ShellNode* node)
    {
        if (byType && node->Item.TypeName.isEmpty()) {
            const bool volume = node->IdList.GetLastItemId().kind == ShellItemId::Kind::Volume;
            // keys.size() is the place the key pushed below will take, so this has to run before
            // that push.
            untyped.push_back({keys.size(), node->Item.FileName, node->IsFolder(), volume});
        }
        keys.push_back(less.KeyOf(node->Item));
        sourceRows.push_back(node->Row);
    }

    // Fills in the names copy() left open. It touches only copied values, so it can run on either
    // thread.
    void findTypeNames()
    {
        for (const Untyped& row : untyped)
            keys[row.at].text = CShellIcons::TypeName(row.name, row.folder, row.volume);
    }

    // The source rows in the comparer's order; empty when cancelled.
    std::vector<int> order() const
    {
        std::vector<int> rows;
        // These are positions in `keys`, not source rows. With sourceRows {4, 7, 2} and positions
        // {2, 0, 1} the result is {2, 4, 7}.
        const std::vector<int> positions = less.SortedOrder(keys, &cancel);
        rows.reserve(positions.size());
        for (int at : positions)
            rows.push_back(sourceRows[static_cast<size_t>(at)]);
        return rows;
    }

    struct Untyped {
        size_t at;
        QString name;
        bool folder;
        bool volume;
    };
    const CFileListComparer less;
    const bool byType;
    // Compared with m_sortSerial when the order comes back, to tell a current order from an
    // outdated one.
    quint64 serial = 0;
    bool ordering = false; // the values are copied and the worker orders them
    // The rows to order, read on the GUI thread only, while their values are copied.
    std::vector<const ShellNode*> nodes;
    std::vector<CFileListComparer::Key> keys;
    std::vector<int> sourceRows;
    std::vector<Untyped> untyped;
    // Atomic because the GUI thread sets it while the worker may be reading it.
    std::atomic<bool> cancel = false;
};

void CFolderListingModel::sortInBackground()
{
    cancelSort();
    const int column = ActiveSortColumn();
    startSort(column, column < 0 ? -1 : SortDirection(column), true);
}

// `announceLoaded` says that loaded() is still owed. A caller that replaces a running sort passes
// the result of its own cancelSort(), because the call below clears the flag and its result is not
// kept.
void CFolderListingModel::startSort(int column, int direction, bool announceLoaded)
{
    cancelSort();
    // Entries still waiting to be shown are shown with the order: the view
    // lays its rows out once for both.
    const size_t count = m_rows.size() + m_arriving.size();
    // Up to 2000 entries, the waiting ones are appended now, so m_rows is complete when the job
    // takes its nodes. From 2001 on they stay in m_arriving and takeSortedOrder appends them.
    if (column < 0 || count < 2 || count <= kSortAtOnceRows)
        showArrivals();
    else
        m_arrivalTimer.stop();
    // Nothing to order, yet a loaded() that is owed still has to be sent.
    if (column < 0 || count < 2) {
        if (announceLoaded)
            emit loaded();
        return;
    }
    auto job = std::make_shared<SortJob>(column, direction, m_computer);
    job->serial = m_sortSerial;
    // ".." stays on top.
    job->nodes.assign(m_rows.begin() + (IsParentRow(0) ? 1 : 0), m_rows.end());
    job->nodes.insert(job->nodes.end(), m_arriving.begin(), m_arriving.end());
    job->keys.reserve(job->nodes.size());
    job->sourceRows.reserve(job->nodes.size());
    // Has to be set before takeSortedOrder runs, which ignores an order when no sort is under way.
    m_sorting = true;
    m_announceLoaded = announceLoaded;
    if (count > kSortAtOnceRows) {
        m_sortJob = job;
        copySortValues();
        return;
    }
    // A short listing goes through the same steps without the worker, so the new order and an owed
    // loaded() are out before this method returns.
    for (const ShellNode* node : job->nodes)
        job->copy(node);
    job->findTypeNames();
    takeSortedOrder(job->serial, job->order());
}

// Copies the values of a large sort slice by slice and resumes at keys.size() on the next timer
// turn. The node pointers stay good between slices because a removal from the folder cancels the
// sort before the nodes go.
void CFolderListingModel::copySortValues()
{
    // Slices short enough that the window never waits on them.
    constexpr qint64 kSliceNs = 4'000'000;
    constexpr size_t kStep = 256;
    if (!m_sortJob || m_sortJob->ordering)
        return;
    SortJob& job = *m_sortJob;
    QElapsedTimer clock;
    clock.start();
    // The clock is read once per 256 rows, not per row. 10000 rows take 40 such steps, spread over
    // as many slices as the 4 ms limit asks for.
    while (job.keys.size() < job.nodes.size() && clock.nsecsElapsed() < kSliceNs) {
        const size_t end = std::min(job.nodes.size(), job.keys.size() + kStep);
        for (size_t at = job.keys.size(); at < end; ++at)
            job.copy(job.nodes[at]);
    }
    if (job.keys.size() < job.nodes.size()) {
        m_copyTimer.start();
        return;
    }
    orderOnWorker(m_sortJob);
}

void CFolderListingModel::orderOnWorker(const std::shared_ptr<SortJob>& job)
{
    // From here on the job is the worker's: it reads only the copies, the
    // nodes stay the GUI thread's.
    job->ordering = true;
    job->nodes.clear();
    // Counts the jobs handed to the worker. It is changed on the GUI thread alone, which is why
    // the worker posts the decrement back.
    ++m_ordersOnWorker;
    // The lambda holds its own reference, so the job lives on when cancelSort lets go of
    // m_sortJob.
    m_sortWorker.start([this, job] {
        CFinderWorker::LowerThisThreadsPriorityOnce();
        job->findTypeNames();
        auto rows = std::make_shared<std::vector<int>>(job->order());
        // A cancelled order comes back empty, while a job that gets here has keys. There is no
        // order to show then, just the counter to set right.
        if (rows->size() != job->keys.size()) {
            QMetaObject::invokeMethod(
                this, [this] { --m_ordersOnWorker; }, Qt::QueuedConnection); // dropped
            return;
        }
        // Runs on the GUI thread. The serial travels along because another sort may have begun by
        // then.
        QMetaObject::invokeMethod(
            this,
            [this, serial = job->serial, rows] {
                --m_ordersOnWorker;
                takeSortedOrder(serial, *rows);
            },
            Qt::QueuedConnection);
    });
}

void CFolderListingModel::takeSortedOrder(quint64 serial, const std::vector<int>& sortedSourceRows)
{
    // The order was replaced or cancelled after it had been made, or the folder is gone.
    if (serial != m_sortSerial || !m_sorting || !m_folder)
        return;
    m_sorting = false;
    m_sortJob.reset();
    // Has to come before the row table is read: entries still waiting have no shown row and would
    // be left out.
    showArrivals();
    // Rows that went while the order was made are left out (their entries
    // are still there: a removal from the folder makes the order anew);
    // rows that came meanwhile follow in the order they came.
    const std::vector<int>& shownAt = rowTable();
    std::vector<int> rowOfSource(shownAt.size(), -1);
    std::vector<const ShellNode*> rows;
    rows.reserve(m_rows.size());
    if (IsParentRow(0))
        rows.push_back(nullptr);
    const auto put = [&](int sourceRow) {
        rowOfSource[static_cast<size_t>(sourceRow)] = static_cast<int>(rows.size());
        rows.push_back(m_folder->Children[static_cast<size_t>(sourceRow)].get());
    };
    // If the order is {3, 1, 2}, source row 1 is no longer shown and 5 was added meanwhile, the
    // rows become "..", 3, 2, 5.
    for (int sourceRow : sortedSourceRows) {
        if (shownAt[static_cast<size_t>(sourceRow)] >= 0)
            put(sourceRow);
    }
    std::vector<std::pair<int, int>> later; // (row, source row)
    for (size_t sourceRow = 0; sourceRow < shownAt.size(); ++sourceRow) {
        if (shownAt[sourceRow] >= 0 && rowOfSource[sourceRow] < 0)
            later.emplace_back(shownAt[sourceRow], static_cast<int>(sourceRow));
    }
    // The pairs begin with the shown row, so sorting them keeps the late rows in the order in
    // which they stood.
    std::sort(later.begin(), later.end());
    for (const auto& [row, sourceRow] : later)
        put(sourceRow);
    // Persistent indexes stay where they are: the selection keeps its rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = std::move(rows);
    m_rowOfSource = std::move(rowOfSource);
    m_rowTableValid = true;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sent after the layout change so that listeners find the final rows. The flag is cleared
    // first, so a listener may start another sort without its own flag being lost.
    if (std::exchange(m_announceLoaded, false))
        emit loaded();
}

// Ends a sort at whatever stage it is and returns whether loaded() was still owed; a caller that
// sorts again has to pass that on. Raising the serial makes an order already posted back count as
// outdated. A waiting restart is dropped as well.
bool CFolderListingModel::cancelSort()
{
    ++m_sortSerial;
    if (m_sortJob)
        m_sortJob->cancel = true;
    m_sortJob.reset();
    m_copyTimer.stop();
    m_restartTimer.stop();
    m_restartSort = false;
    m_sorting = false;
    return std::exchange(m_announceLoaded, false);
}

void CFolderListingModel::SortByColumn(int column)
{
    if (rowCount() < 2 || column < 0 || column >= kColumnCount)
        return;
    int& direction = s_directions[static_cast<size_t>(column)];
    // A column that did not sort starts with 1, and further clicks alternate: -1, 1, 0, 1.
    direction = direction == -1 ? 1 : (direction ^ 1);
    for (int other = 0; other < kColumnCount; ++other) {
        if (other != column)
            s_directions[static_cast<size_t>(other)] = -1;
    }
    // A click wins over an order still being made; the folder's first
    // loaded() waits for this one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // cancelSort() runs as an argument, before startSort's own cancel could clear the flag. A
    // large listing is still being ordered when the cursor is restored below.
    startSort(column, direction, cancelSort());
    QApplication::restoreOverrideCursor();
    emit sortIndicatorChanged(column, direction);
}

// Keeps column and direction; meant for values that changed under an existing order.
void CFolderListingModel::ResortByActiveColumn()
{
    const int column = ActiveSortColumn();
    if (column < 0 || rowCount() < 2)
        return;
    startSort(column, SortDirection(column), cancelSort());
}

void CFolderListingModel::ApplyFilter()
{
    if (m_rows.empty() || m_computer)
        return;
    // Waiting entries are shown first so that the filter reaches them too.
    showArrivals();
    // Going from the end keeps the numbers of the rows still to be checked valid after each
    // removal. An order being made may go on, as takeSortedOrder leaves out rows that are no
    // longer shown.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const ShellNode* node = m_rows[static_cast<size_t>(row)];
        if (!node || m_filter.Passes(node->Item))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
    rowsChanged();
}

// Gives the shown row of each source row, or -1 when it is not shown, and builds the table when it
// is not valid. With four children and the rows "..", child 2, child 0 it is {2, -1, 1, -1}.
const std::vector<int>& CFolderListingModel::rowTable() const
{
    if (!m_rowTableValid) {
        m_rowOfSource.assign(m_folder ? m_folder->Children.size() : 0, -1);
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row])
                m_rowOfSource[static_cast<size_t>(m_rows[row]->Row)] = static_cast<int>(row);
        }
        m_rowTableValid = true;
    }
    return m_rowOfSource;
}

// The node has to be a child of the shown folder, as Row counts within a node's own parent.
int CFolderListingModel::rowOf(const ShellNode* node) const
{
    const std::vector<int>& table = rowTable();
    const auto sourceRow = static_cast<size_t>(node->Row);
    return sourceRow < table.size() ? table[sourceRow] : -1;
}

// Compares names exactly, looks through the shown rows alone and can also find the ".." row; -1
// when there is no match.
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
    // The source announces insertions for any folder of its tree, so others are passed over.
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
    if (!sourceLoaded() && rowCount() > (IsParentRow(0) ? 1 : 0)) {
        // Once the first rows are shown, the rest of a listing waits and comes
        // in a few steps, for each step lays out every row of the view again;
        // past a few screens' worth, the rest comes with the first order.
        m_arriving.insert(m_arriving.end(), added.begin(), added.end());
        // A running timer is not started again, otherwise a steady stream of entries would keep
        // putting off the moment they are shown.
        if (!m_arrivalTimer.isActive() && rowCount() < kShownWhileArriving)
            m_arrivalTimer.start();
        return;
    }
    // The first batch of a listing, or entries added to a complete one. The latter go to the end;
    // no sort is started here.
    appendRows(std::move(added));
}

void CFolderListingModel::appendRows(std::vector<const ShellNode*> added)
{
    if (!sourceLoaded()) {
        // Still arriving: folders stay ahead of files.
        std::stable_partition(added.begin(), added.end(), [](const ShellNode* n) { return n->IsFolder(); });
    }
    const int at = rowCount();
    // `added` must not be empty, or the range would end before it begins; both callers check that.
    // Three rows added to ten give the range 10 to 12.
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    if (m_rowTableValid) {
        // Entries arrive at the folder's end: the row table only grows.
        m_rowOfSource.resize(m_folder->Children.size(), -1);
        for (size_t row = static_cast<size_t>(at); row < m_rows.size(); ++row)
            m_rowOfSource[static_cast<size_t>(m_rows[row]->Row)] = static_cast<int>(row);
    }
    endInsertRows();
}

void CFolderListingModel::showArrivals()
{
    m_arrivalTimer.stop();
    // The list is emptied before appendRows sends its signals, so a listener that leads back here
    // cannot append the same entries twice.
    if (!m_arriving.empty())
        appendRows(std::exchange(m_arriving, {}));
}

// For a folder being left or listed afresh, whose waiting pointers must not be shown any more.
void CFolderListingModel::dropArrivals()
{
    m_arrivalTimer.stop();
    m_arriving.clear();
}

void CFolderListingModel::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (!m_folder)
        return;
    const ShellNode* parentNode = m_source->Node(parent);
    // The shown folder itself, or a folder above it, is going away.
    for (const ShellNode* up = m_folder; up; up = up->Parent) {
        // Climbs from the shown folder to the root, because removing any folder above takes this
        // one along.
        if (up->Parent == parentNode && up->Row >= first && up->Row <= last) {
            cancelSort();
            dropArrivals();
            beginResetModel();
            m_rows.clear();
            // The node is about to go, so nothing may reach it after this. folderGone below
            // therefore sends the saved path.
            m_folder = nullptr;
            rowsChanged();
            endResetModel();
            emit listingProgressChanged();
            emit folderGone(m_lastFolder);
            return;
        }
    }
    if (parentNode != m_folder)
        return;
    if (first == 0 && last == static_cast<int>(m_folder->Children.size()) - 1) {
        // The folder is listed afresh: keep only "..".
        cancelSort();
        dropArrivals();
        beginResetModel();
        std::erase_if(m_rows, [](const ShellNode* node) { return node != nullptr; });
        // Lets the next folderLoaded sort the new listing as if it were the first.
        m_loadedOnce = false;
        rowsChanged();
        endResetModel();
        awaitListing();
        return;
    }
    // Entries that wait to be shown have no row yet, so the range removal below would miss them.
    std::erase_if(m_arriving, [&](const ShellNode* node) { return node->Row >= first && node->Row <= last; });
    // An order being made names entries by their source rows, which move up now.
    if (m_sorting) {
        // cancelSort clears the flag it returns. It is put back so that restartSort can still send
        // the loaded() that is owed, and m_restartSort is set afterwards because cancelSort clears
        // that too.
        m_announceLoaded = cancelSort();
        m_restartSort = true;
    }
    // The rows that go, removed in contiguous ranges from the end, so the
    // rows before stay valid; the row table is patched once.
    std::vector<int> table = rowTable();
    std::vector<int> gone;
    for (int sourceRow = first; sourceRow <= last && static_cast<size_t>(sourceRow) < table.size(); ++sourceRow) {
        const int row = table[static_cast<size_t>(sourceRow)];
        if (row >= 0)
            gone.push_back(row);
    }
    // Only hidden entries go. The row table stays valid, and sourceRowsRemoved still cuts their
    // places out of it.
    if (gone.empty())
        return;
    std::sort(gone.begin(), gone.end());
    const size_t shown = m_rows.size();
    rowsChanged();
    // With `gone` {2, 3, 7} row 7 goes first, then 2 to 3 in one step, so a view gets two removals
    // instead of three.
    for (size_t end = gone.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && gone[begin - 1] == gone[begin] - 1)
            --begin;
        beginRemoveRows({}, gone[begin], gone[end - 1]);
        m_rows.erase(m_rows.begin() + gone[begin], m_rows.begin() + gone[end - 1] + 1);
        endRemoveRows();
        end = begin;
    }
    // Maps each old row to its new one by taking off the removed rows before it. With 8 rows and
    // {2, 3, 7} gone the result is 0, 1, -1, -1, 2, 3, 4, -1.
    std::vector<int> rowAfter(shown, -1);
    size_t next = 0;
    for (size_t row = 0; row < shown; ++row) {
        if (next < gone.size() && static_cast<size_t>(gone[next]) == row)
            ++next;
        else
            rowAfter[row] = static_cast<int>(row - next);
    }
    for (int& row : table)
        row = row >= 0 ? rowAfter[static_cast<size_t>(row)] : -1;
    // Still indexed by the old source rows; sourceRowsRemoved takes out the places of the removed
    // ones once the source has dropped them.
    m_rowOfSource = std::move(table);
    m_rowTableValid = true;
}

void CFolderListingModel::sourceRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (!m_folder || m_source->Node(parent) != m_folder)
        return;
    // The entries after the gone ones moved up.
    if (m_rowTableValid && static_cast<size_t>(first) < m_rowOfSource.size()) {
        // Removing source rows 2 and 3 from {0, 1, -1, -1, 2} leaves {0, 1, 2}, which again has
        // one place per remaining child.
        const auto end = std::min(m_rowOfSource.size(), static_cast<size_t>(last) + 1);
        m_rowOfSource.erase(m_rowOfSource.begin() + first, m_rowOfSource.begin() + static_cast<std::ptrdiff_t>(end));
    }
    // Many ranges may go in one merge: the order is made again once, after them.
    if (m_restartSort)
        m_restartTimer.start();
}

// Runs once after a group of removals, since each of them starts the same timer anew. The owed
// loaded() is read before startSort, which would clear it.
void CFolderListingModel::restartSort()
{
    if (!std::exchange(m_restartSort, false))
        return;
    const int column = ActiveSortColumn();
    const bool announce = std::exchange(m_announceLoaded, false);
    startSort(column, column < 0 ? -1 : SortDirection(column), announce);
}

void CFolderListingModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_folder)
        return;
    // The shown folder itself: whether it answers.
    if (const QModelIndex shown = SourceFolder();
        shown.parent() == topLeft.parent() && shown.row() >= topLeft.row() && shown.row() <= bottomRight.row())
        emit listingProgressChanged();
    if (topLeft.parent() != SourceFolder())
        return;
    // One signal for all rows spares the view a repaint request per row when the whole folder
    // changed.
    if (topLeft.row() == 0 && bottomRight.row() + 1 == int(m_folder->Children.size()) && rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1)); // the whole folder at once
        return;
    }
    for (int sourceRow = topLeft.row(); sourceRow <= bottomRight.row(); ++sourceRow) {
        // Hidden entries give -1 and are skipped. The row keeps its place even if the changed
        // value is the one sorted by.
        const int row = rowOf(m_folder->Children[static_cast<size_t>(sourceRow)].get());
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
}

void CFolderListingModel::sourceFolderLoaded(const QModelIndex& folder)
{
    if (!m_folder || m_source->Node(folder) != m_folder)
        return;
    m_loadingDelay.stop();
    emit listingProgressChanged();
    // The first complete listing is put in order before loaded() is sent. A later one keeps the
    // existing order, with new entries at its end.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        sortInBackground(); // shows what is still arriving
    } else if (!m_sorting && !m_restartSort) {
        showArrivals();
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

// Folders are left out, and ".." with them, as its record carries the folder attribute. Count,
// total size and the PDF list all build on these rows, so they cover what is shown and not entries
// still waiting.
std::vector<int> CFolderListingModel::AllItemIndexes() const
{
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (!IsFolderRow(row))
            rows.push_back(row);
    }
    return rows;
}

// Decided by the file name alone; no file is opened.
std::vector<int> CFolderListingModel::PdfItemIndexes() const
{
    std::vector<int> rows;
    for (int row : AllItemIndexes()) {
        if (CFileTypeFilter::IsPdfName(Item(row).FileName))
            rows.push_back(row);
    }
    return rows;
}

// Works on a copy, so when nothing can move the views get no signal. `pinned` keeps ".." on top.
// The sort direction stays as it was, so a later sort replaces the order made by hand.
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
    rowsChanged();
    emit layoutChanged();
    return true;
}

// Takes rows out of the list and nothing off the disk: the nodes stay with the source, and a
// rebuild shows them again if they still pass. Returns -1 when no row went, otherwise the row
// CDisplayOrderEdits names. The model reset makes views drop their selection.
int CFolderListingModel::RemoveRows(std::vector<int>& selected)
{
    const int pinned = IsParentRow(0) ? 1 : 0;
    std::vector<const ShellNode*> rows = m_rows;
    const int current = CDisplayOrderEdits::Remove(rows, selected, pinned);
    if (rows.size() == m_rows.size())
        return -1;
    beginResetModel();
    m_rows = std::move(rows);
    rowsChanged();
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
    // One signal covers the whole table, however scattered the changed rows are.
    if (!rows.empty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
