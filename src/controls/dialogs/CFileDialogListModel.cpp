/*
 * Lists one folder for a file dialog as a sortable, filtered table that fills while the folder is
 * read. SetFolder empties the table and startListing sends the work to a worker; listInBites posts
 * sorted batches to receive, and the end to listed or notAnswered. m_all owns the entries in the
 * default order, while m_rows points at those that pass the filters, in the order shown, so the
 * two must change together. m_serial marks the current listing: posted results with another number
 * are dropped, and a shared flag asks the old listing to stop.
 */
#include "controls/dialogs/CFileDialogListModel.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "controls/dialogs/FileDialogWorkers.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"
#include "platform/CFileTypes.h"
#include "platform/LocalFileName.h"
#include "platform/ShellNamespace.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

// Folders first, then by name without regard to case.
bool listsBefore(const CFileDialogListModel::Entry& a, const CFileDialogListModel::Entry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    // Names that differ in case alone, such as "a" and "A", fall back to an exact comparison, so
    // two different names never tie and the order is repeatable.
    return order != 0 ? order < 0 : a.name < b.name;
}

// -1, 0 or 1 as `a` comes before, with or after `b` in `column`, names
// deciding a tie.
int compareIn(int column, const CFileDialogListModel::Entry& a, const CFileDialogListModel::Entry& b)
{
    switch (column) {
    case CFileDialogListModel::SizeColumn:
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        break;
    case CFileDialogListModel::TypeColumn:
        if (const int order = QString::compare(a.type, b.type, Qt::CaseInsensitive))
            return order;
        break;
    case CFileDialogListModel::DateColumn:
        if (a.modified != b.modified)
            return a.modified < b.modified ? -1 : 1;
        break;
    default: break;
    }
    // Equal sizes, types or dates are ordered by name; 0 is left for entries of the same name and
    // kind.
    return listsBefore(a, b) ? -1 : (listsBefore(b, a) ? 1 : 0);
}

// Why a folder cannot be read, from the system ("Permission denied").
QString whyUnreadable(const QString& folder)
{
    // The folder is opened again just to learn the error. If that works by now, a general I/O
    // error text stands in, because listed() takes an empty reason to mean a readable folder.
    DIR* dir = ::opendir(LocalFileName::Encode(folder).constData());
    if (dir) {
        ::closedir(dir);
        return QString::fromLocal8Bit(std::strerror(EIO));
    }
    char buffer[256] = {};
    return QString::fromLocal8Bit(strerror_r(errno, buffer, sizeof buffer));
}

// A file's type name from `table`; empty while it is unread.
QString typeNameOf(const CFileTypeTable* table, const QString& name)
{
    return table ? table->TypeOfFileName(name).comment : QString();
}

CFileDialogListModel::Entry entryOf(const ShellChild& child, const CFileTypeTable* table)
{
    CFileDialogListModel::Entry entry;
    entry.name = child.DisplayName;
    entry.folder = (child.Attributes & ShellAttributes::kFolder) != 0;
    entry.danglingLink = (child.Attributes & ShellAttributes::kBrokenLink) != 0;
    // Folders all have size 0, so sorting by size leaves them ordered by name.
    entry.size = entry.folder ? 0 : child.Size;
    entry.modified = child.LastWriteTime;
    entry.type = entry.folder ? QStringLiteral("Folder") : typeNameOf(table, entry.name);
    return entry;
}

} // namespace

CFileDialogListModel::CFileDialogListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    connect(&CFileTypes::Instance(), &CFileTypes::arrived, this, &CFileDialogListModel::typesArrived);
    m_loadingDelay.setSingleShot(true);
    m_loadingDelay.setInterval(kLoadingNoteDelayMs);
    // The loading note appears if the listing is still waiting when the delay ends; a quick folder
    // never shows it.
    connect(&m_loadingDelay, &QTimer::timeout, this, [this] {
        if (m_progress == Progress::Waiting)
            setProgress(Progress::Listing);
    });
}

CFileDialogListModel::~CFileDialogListModel()
{
    // The listing may still be running and holds a share of the flag, so it can read it after the
    // model is gone. What it posts later finds the QPointer empty.
    if (m_cancel)
        *m_cancel = true;
}

void CFileDialogListModel::SetFolder(const QString& folder)
{
    // m_rows points into m_all, so both are emptied within one reset. startListing then finds
    // m_all empty and does not reset a second time.
    beginResetModel();
    m_folder = folder;
    m_all.clear();
    m_rows.clear();
    m_icons.clear();
    m_unreadable = false;
    m_reason.clear();
    endResetModel();
    startListing();
}

void CFileDialogListModel::startListing()
{
    // The old listing gets its own flag set and the new one a fresh flag, so that stopping one
    // cannot stop the other.
    if (m_cancel)
        *m_cancel = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // The flag alone is not enough: batches already posted still arrive, and the changed number is
    // what drops them.
    const quint64 serial = ++m_serial;
    // Listed again (its disk answers once more): what came before goes.
    if (!m_all.empty()) {
        beginResetModel();
        m_all.clear();
        m_rows.clear();
        m_icons.clear();
        endResetModel();
    }
    m_unreadable = false;
    m_reason.clear();
    // Waiting must be set before the delay runs, as the timer acts in that state alone.
    setProgress(Progress::Waiting);
    m_loadingDelay.start();
    QPointer<CFileDialogListModel> self(this);
    const QString folder = m_folder;
    const std::shared_ptr<const std::atomic<bool>> cancel = m_cancel;
    // Sent from a worker: finding the folder's place may look at the disk.
    const bool started = FileDialogWorkers::Instance().Start(
        folder, [self, serial, folder, cancel](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            listInBites(self, serial, folder, cancel, post);
        });
    // No thread: shown as a folder that does not answer, this time.
    if (!started)
        setProgress(Progress::NotResponding);
}

void CFileDialogListModel::listInBites(const QPointer<CFileDialogListModel>& self, quint64 serial,
                                       const QString& folder, const std::shared_ptr<const std::atomic<bool>>& cancel,
                                       const CDetachedWorkers::Poster& post)
{
    // Whether the listing was sent: an end before that came at once.
    const auto sent = std::make_shared<std::atomic<bool>>(false);
    ShellNamespace::ListFolderInBites(
        folder, true,
        [self, serial, post](std::vector<ShellChild>&& children) {
            // Types as the table says as the batch comes; never waited for.
            const std::shared_ptr<const CFileTypeTable> types = CFileTypes::Table();
            auto batch = std::make_shared<Entries>();
            for (const ShellChild& child : children) {
                // Hidden entries are dropped here and never reach m_all, so no filter can bring
                // them back.
                if (!(child.Attributes & ShellAttributes::kHidden))
                    batch->push_back(std::make_unique<Entry>(entryOf(child, types.get())));
            }
            // Sorted here, so that a large folder is not sorted on the GUI thread.
            std::sort(
                batch->begin(), batch->end(),
                [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) { return listsBefore(*a, *b); });
            // The table used for the types travels with the batch, so that receive can tell
            // whether it has been replaced since. The model is reached through the QPointer,
            // inside the posted function.
            post([self, serial, batch, types] {
                if (self)
                    self->receive(serial, batch, types);
            });
        },
        [self, serial, folder, post, sent](ShellNamespace::ListingOutcome outcome) {
            if (outcome == ShellNamespace::ListingOutcome::NoAnswer) {
                // atOnce is worked out when the outcome comes, not when the posted function runs;
                // by then the listing would have been marked as sent.
                post([self, serial, atOnce = !*sent] {
                    if (self)
                        self->notAnswered(serial, atOnce);
                });
                return;
            }
            // The reason needs another look at the disk, so it is found before posting and
            // listed() gets plain text.
            const QString reason =
                outcome == ShellNamespace::ListingOutcome::Unreadable ? whyUnreadable(folder) : QString();
            post([self, serial, reason] {
                if (self)
                    self->listed(serial, reason);
            });
        },
        cancel);
    *sent = true;
}

void CFileDialogListModel::notAnswered(quint64 serial, bool atOnce)
{
    // A newer listing has begun, whose state this late answer must not touch.
    if (serial != m_serial)
        return;
    m_loadingDelay.stop();
    setProgress(Progress::NotResponding);
    // No answer at once from a disk that answers: no thread could be had,
    // this time.
    if (atOnce && !CBoundedPathQuery::IsSilentPlace(CBoundedPathQuery::PlaceOf(m_folder)))
        return;
    // Else listed again when its disk answers (now perhaps).
    QPointer<CFileDialogListModel> self(this);
    CBoundedPathQuery::WhenAnswering(m_folder, [self, serial] {
        // The callback may come on another thread, so it goes through the application object,
        // which lives on the GUI thread, and self is looked at there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, serial] {
                // By now the user may have gone elsewhere or a new listing may have begun; either
                // changes the serial or the progress.
                if (self && serial == self->m_serial && self->m_progress == Progress::NotResponding)
                    self->startListing();
            },
            Qt::QueuedConnection);
    });
}

void CFileDialogListModel::receive(quint64 serial, const std::shared_ptr<Entries>& batch,
                                   const std::shared_ptr<const CFileTypeTable>& types)
{
    // A batch after the end (the disk fell silent) is of no listing shown.
    if (serial != m_serial || m_progress == Progress::NotResponding || batch->empty())
        return;
    // The table arrived or grew while the batch was read.
    if (const std::shared_ptr<const CFileTypeTable> now = CFileTypes::Table(); now != types) {
        for (const std::unique_ptr<Entry>& entry : *batch) {
            if (!entry->folder)
                entry->type = typeNameOf(now.get(), entry->name);
        }
    }
    // Must come before the move below, which empties the batch's pointers. The entries themselves
    // stay where they are, so the addresses put into m_rows remain valid.
    addRows(*batch);
    // Kept in the default order, so that the filters can pick rows afresh.
    const auto before = [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
        return listsBefore(*a, *b);
    };
    const auto middle =
        m_all.insert(m_all.end(), std::make_move_iterator(batch->begin()), std::make_move_iterator(batch->end()));
    // Both halves are already in the default order, the new one having been sorted before it was
    // posted, so a merge is enough.
    std::inplace_merge(m_all.begin(), middle, m_all.end(), before);
}

void CFileDialogListModel::addRows(const Entries& batch)
{
    std::vector<const Entry*> added;
    for (const std::unique_ptr<Entry>& entry : batch) {
        if (shows(*entry))
            added.push_back(entry.get());
    }
    if (added.empty())
        return;
    const auto less = [this](const Entry* a, const Entry* b) { return rowBefore(a, b); };
    // The batch came ordered by name; the view may be sorted by another column or downwards.
    std::stable_sort(added.begin(), added.end(), less);
    const size_t had = m_rows.size();
    // The rows are first added at the end, so the range is simple: with 10 rows shown and 3 added
    // it is 10 to 12.
    beginInsertRows({}, int(had), int(had + added.size() - 1));
    m_rows.insert(m_rows.end(), added.cbegin(), added.cend());
    endInsertRows();
    // Then each in its place among the rows shown before.
    if (had > 0 && less(added.front(), m_rows[had - 1])) {
        // Goes through relayout so that a selection made while the folder is still loading stays
        // on its entries.
        relayout([this, had, less] {
            std::inplace_merge(m_rows.begin(), m_rows.begin() + std::ptrdiff_t(had), m_rows.end(), less);
        });
    }
}

void CFileDialogListModel::listed(quint64 serial, const QString& reason)
{
    // An end that comes after the listing was given up as not answering is ignored, so the note
    // stays.
    if (serial != m_serial || m_progress == Progress::NotResponding)
        return;
    m_loadingDelay.stop();
    m_unreadable = !reason.isEmpty();
    m_reason = reason;
    setProgress(Progress::Listed);
    emit FolderListed(m_folder, !m_unreadable);
}

void CFileDialogListModel::retype(const CFileTypeTable* table)
{
    for (const std::unique_ptr<Entry>& entry : m_all) {
        if (!entry->folder)
            entry->type = typeNameOf(table, entry->name);
    }
    // Icons depend on the type table too, so those kept so far are looked up again at the next
    // paint.
    m_icons.clear();
}

void CFileDialogListModel::typesArrived()
{
    retype(CFileTypes::Table().get());
    // New type names can change the order in this column alone; elsewhere a repaint will do.
    if (m_sortColumn == TypeColumn)
        sort(m_sortColumn, m_sortOrder);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void CFileDialogListModel::setProgress(Progress progress)
{
    // The signal goes out on a real change alone, so setting the same state again costs the
    // listeners nothing.
    if (std::exchange(m_progress, progress) != progress)
        emit ProgressChanged();
}

QString CFileDialogListModel::ProgressText() const
{
    switch (m_progress) {
    case Progress::Listing: return QStringLiteral("Loading…");
    case Progress::NotResponding: return QStringLiteral("Not responding");
    case Progress::Listed:
        if (m_unreadable)
            return QStringLiteral("This folder cannot be read: %1.").arg(m_reason);
        break;
    // Nothing is said while waiting, until the delay turns this state into Listing.
    case Progress::Waiting: break;
    }
    return {};
}

void CFileDialogListModel::SetNamePatterns(const QStringList& patterns)
{
    // The rows are picked again from m_all, so a new filter needs no look at the disk.
    m_patterns = CFileNamePatterns(patterns);
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void CFileDialogListModel::SetFoldersOnly(bool on)
{
    if (m_foldersOnly == on)
        return;
    m_foldersOnly = on;
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void CFileDialogListModel::SetTypedPrefix(const QString& prefix)
{
    m_typedPrefix = prefix;
    // The prefix affects TypedRole alone, so the rows stay in place and the views are told of that
    // one role.
    if (!m_rows.empty())
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn), {TypedRole});
}

bool CFileDialogListModel::shows(const Entry& entry) const
{
    // Folders pass whatever the name patterns say, so that the user can still walk through them.
    if (entry.folder)
        return true;
    if (m_foldersOnly)
        return false;
    return m_patterns.Matches(entry.name);
}

void CFileDialogListModel::rebuildRows()
{
    m_rows.clear();
    for (const std::unique_ptr<Entry>& entry : m_all) {
        if (shows(*entry))
            m_rows.push_back(entry.get());
    }
    // m_all is kept by name, ascending, so rows picked from it are already right for that order.
    if (m_sortColumn != NameColumn || m_sortOrder != Qt::AscendingOrder)
        sortRows();
}

bool CFileDialogListModel::rowBefore(const Entry* a, const Entry* b) const
{
    // Decided before the sort direction is applied, so folders stay on top in descending order
    // too.
    if (a->folder != b->folder)
        return a->folder;
    const int order = compareIn(m_sortColumn, *a, *b);
    // Equal entries give false both ways, which the standard sorts require; negating the ascending
    // result would break that.
    return m_sortOrder == Qt::DescendingOrder ? order > 0 : order < 0;
}

void CFileDialogListModel::sortRows()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const Entry* a, const Entry* b) { return rowBefore(a, b); });
}

void CFileDialogListModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the table, such as Qt's -1 for no sorting, leaves the order as it is.
    if (column < 0 || column >= ColumnCount)
        return;
    // The change runs inside relayout, which has to note the entries behind the old rows before
    // they move.
    relayout([this, column, order] {
        m_sortColumn = column;
        m_sortOrder = order;
        rebuildRows();
        sortRows();
    });
}

void CFileDialogListModel::relayout(const std::function<void()>& change)
{
    // Persistent indexes, such as a view's selection, are carried across by entry and not by row
    // number. The entries behind them are noted first, then the change runs, then each is looked
    // up in the new rows. The change may reorder or drop rows but must not destroy entries, since
    // the noted pointers are compared afterwards.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const Entry*> entriesBefore;
    for (const QModelIndex& index : before)
        entriesBefore.push_back(m_rows[size_t(index.row())]);
    change();
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k) {
        const auto found = std::find(m_rows.cbegin(), m_rows.cend(), entriesBefore[size_t(k)]);
        // An entry no longer shown gets an invalid index, which removes it from the selection.
        after << (found == m_rows.cend() ? QModelIndex() : index(int(found - m_rows.cbegin()), before.at(k).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CFileDialogListModel::columnCount(const QModelIndex& parent) const
{
    // The table is flat, so an item has no columns or rows below it.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CFileDialogListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn: return QStringLiteral("Name");
    case SizeColumn: return QStringLiteral("Size");
    case TypeColumn: return QStringLiteral("Type");
    case DateColumn: return QStringLiteral("Date Modified");
    default: return {};
    }
}

QVariant CFileDialogListModel::display(const Entry& entry, int column) const
{
    switch (column) {
    case SizeColumn: return entry.folder ? QString() : QLocale().formattedDataSize(qint64(entry.size));
    case TypeColumn: return entry.type;
    case DateColumn:
        return entry.modified.isValid() ? QLocale().toString(entry.modified.toLocalTime(), QLocale::ShortFormat)
                                        : QString();
    // The name is made fit for display here, while EditRole gives it as stored; code that looks
    // for a file must use the latter or PathRole.
    default: return LocalFileName::Display(entry.name);
    }
}

int CFileDialogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CFileDialogListModel::data(const QModelIndex& index, int role) const
{
    // Row and column are checked before m_rows is indexed, so a stale index gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = *m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return display(entry, index.column());
    case Qt::EditRole: return entry.name;
    case Qt::DecorationRole: return index.column() == NameColumn ? QVariant(iconOf(entry)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == SizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case DanglingLinkRole: return entry.danglingLink;
    // The root already ends in a slash: "/" and "etc" give "/etc", "/home" and "a" give "/home/a".
    case PathRole: return m_folder.endsWith(u'/') ? m_folder + entry.name : m_folder + u'/' + entry.name;
    case FolderRole: return entry.folder;
    // The entry as it would stand in the typed text: prefix "../" and folder "docs" give
    // "../docs/".
    case TypedRole: return m_typedPrefix + entry.name + (entry.folder ? QStringLiteral("/") : QString());
    default: return {};
    }
}

QIcon CFileDialogListModel::iconOf(const Entry& entry) const
{
    // A type is found by matching the name against every known pattern:
    // once per entry, not at each paint.
    auto icon = m_icons.constFind(entry.name);
    // Names are unique within a folder, so the name is key enough; the cache is emptied with the
    // folder and when new types arrive.
    if (icon != m_icons.constEnd())
        return *icon;
    const QIcon found = CFileNameIconProvider::IconOfEntry(entry.name, entry.folder);
    // While the type table is unread a file shows the plain file's icon,
    // not kept: its type's comes with the table (typesArrived).
    if (found.isNull())
        return CFileNameIconProvider::PlainFileIcon();
    m_icons.insert(entry.name, found);
    return found;
}

int CFileDialogListModel::RowOfName(const QString& name) const
{
    // The match is exact, case included, and looks at the shown rows alone: an entry held back by
    // a filter gives -1.
    const auto found =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Entry* entry) { return entry->name == name; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}
