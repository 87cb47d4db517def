/*
 * Keeps a folder tree, a file list and an address bar on one folder. A request to go somewhere
 * becomes a numbered visit: the path's kind is asked for through a callback, the tree walks to the
 * folder, and its selection there fills the list and the address bar. Answers belonging to an
 * older visit are dropped by comparing numbers. File operations and pastes run as jobs whose
 * endings merge the touched folder into the shared shell model, while wishes such as a name to
 * select wait in members until the listing has loaded. Folders on show are watched and their
 * changes merged in batches.
 */
#include "browser/CFileBrowser.h"

#include "browser/CFileClipboard.h"
#include "browser/CFileManagerActions.h"
#include "browser/CFolderTreeContextMenu.h"
#include "browser/COpenWithDialog.h"
#include "browser/CPasteJob.h"
#include "browser/CPropertiesDialog.h"
#include "controls/lists/CSortArrowHeader.h"
#include "platform/BoundedNameList.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDesktopApplications.h"
#include "platform/LocalFileName.h"

#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileOperations.h"
#include "browser/CFileOperationsProgress.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeProxy.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "controls/combos/CHistoryCombo.h"
#include "controls/dialogs/CMessageBox.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileFilterDialog.h"
#include "filelists/ListCommandIds.h"
#include "platform/CProfileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// SaveState writes the view mode's command id under this section and value, and LoadState reads it
// back from there. Changing either string loses the mode users have stored.
const QString kViewSection = QStringLiteral("Main Frame");
const QString kViewValue = QStringLiteral("ViewMode_FileListViewMode");

} // namespace

// The models are QObject children while the views are held by unique_ptr, so on destruction the
// views go first and do not outlive the models they show. The listing is built from m_model, which
// therefore has to be declared before it.
CFileBrowser::CFileBrowser(QObject* parent)
    : QObject(parent)
    , m_model(new CShellItemModel(this))
    , m_listing(new CFolderListingModel(m_model, this))
    , m_tree(std::make_unique<CFolderTreeView>(m_model))
    , m_list(std::make_unique<CExplorerListView>(m_listing))
    , m_address(std::make_unique<CAddressBar>())
    , m_filterDialog(std::make_unique<CFileFilterDialog>())
{
    connect(m_tree.get(), &CFolderTreeView::folderSelected, this, &CFileBrowser::folderSelected);
    // The visit test drops the ending of a walk that a later visit has replaced; without it the
    // failed walk would pull the browser back to where it stopped.
    connect(m_tree.get(), &CFolderTreeView::selectPathFinished, this, [this](bool found) {
        if (!found && m_walkVisit == m_visits) {
            // The walk stopped at the last folder it reached: that is shown instead.
            m_pending.reset();
            // With m_pending empty, folderSelected takes this as a choice made in the tree and
            // opens a new visit with a look of its own.
            folderSelected(m_tree->CurrentSourceIndex());
        }
    });
    // Once the user acts in the tree, the next selection must count as the user's choice. With
    // m_pending still set, folderSelected would take it for a step of the walk and ignore it.
    connect(m_tree.get(), &CFolderTreeView::userActed, this, [this] { m_pending.reset(); });
    connect(m_tree.get(), &CFolderTreeView::refreshRequested, this, &CFileBrowser::RefreshAll);
    connect(m_tree.get(), &CFolderTreeView::dropNavigateRequested, this, &CFileBrowser::NavigateToDropped);
    connect(m_tree.get(), &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Its subfolders left open show again with it.
        forOpenFolders(index, [this](const QString& folder) { watch(folder); });
    });
    // The view remembers which subfolders were expanded under a collapsed one, so this walk still
    // reaches them. isShown starts from the root and stops at the collapsed folder, and so finds
    // them hidden, unless they are open in a second place or shown in the list.
    connect(m_tree.get(), &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        forOpenFolders(index, [this](const QString& folder) { unwatchUnshown(folder); });
    });
    connect(m_listing, &CFolderListingModel::loaded, this, &CFileBrowser::listingLoaded);
    m_address->ReserveProgressSpace(
        {CFolderListingModel::ProgressTextOf(CFolderListingModel::Progress::Listing),
         CFolderListingModel::ProgressTextOf(CFolderListingModel::Progress::NotResponding)});
    connect(m_listing, &CFolderListingModel::listingProgressChanged, this,
            [this] { m_address->ShowProgress(m_listing->ProgressText()); });
    connect(m_listing, &CFolderListingModel::renameRequested, this, &CFileBrowser::RenameRow);
    // Told while the shell model removes rows: navigated once that is over.
    connect(m_listing, &CFolderListingModel::folderGone, this, &CFileBrowser::showNearestExisting,
            Qt::QueuedConnection);
    // Rows come and go in many ranges at once (a merge): the counts, which
    // go over every row, are taken once after them.
    m_countsTimer.setSingleShot(true);
    // An interval of 0 fires when control is back in the event loop. A merge that inserts three
    // ranges and removes two restarts the timer five times and ends in one countsChanged.
    m_countsTimer.setInterval(0);
    connect(&m_countsTimer, &QTimer::timeout, this, &CFileBrowser::countsChanged);
    const auto countLater = [this] { m_countsTimer.start(); };
    connect(m_listing, &QAbstractItemModel::rowsInserted, this, countLater);
    connect(m_listing, &QAbstractItemModel::rowsRemoved, this, countLater);
    // A reset arrives as a single signal, so there is nothing to gather and the counts are
    // announced at once.
    connect(m_listing, &QAbstractItemModel::modelReset, this, &CFileBrowser::countsChanged);
    // Bound to the selection model the list has at this moment; if the view were given another
    // one, this connection would have to be made again.
    connect(m_list->SelectionModel(), &QItemSelectionModel::selectionChanged, this, &CFileBrowser::countsChanged);
    connect(m_list.get(), &CExplorerListView::openRequested, this, &CFileBrowser::OpenRow);
    connect(m_list.get(), &CExplorerListView::upRequested, this, &CFileBrowser::GoUp);
    connect(m_list.get(), &CExplorerListView::dropNavigateRequested, this, &CFileBrowser::NavigateToDropped);
    connect(m_list.get(), &CExplorerListView::refreshRequested, this, &CFileBrowser::RefreshAll);
    connect(m_list.get(), &CExplorerListView::deleteRequested, this, &CFileBrowser::TrashSelection);
    connect(m_list.get(), &CExplorerListView::renameRequested, this,
            [this] { m_list->EditRow(m_list->FocusedSelectedRow()); });
    connect(m_list.get(), &CExplorerListView::filterOptionsRequested, this, &CFileBrowser::RunFilterOptions);
    connect(m_list.get(), &CExplorerListView::tabPressed, this,
            [this] { m_address->GetHistoryCombo()->setFocus(Qt::TabFocusReason); });
    connect(m_list.get(), &CExplorerListView::contextMenuRequestedAt, this, [this](const QPoint& at) {
        // May live on the stack because showMenu runs it to its end and reads the chosen action
        // before it returns.
        QMenu menu;
        BuildListMenu(menu);
        showMenu(menu, at, false);
    });
    connect(m_tree.get(), &CFolderTreeView::contextMenuRequestedAt, this,
            [this](const QModelIndex& folder, const QPoint& at) {
                QMenu menu;
                BuildTreeMenu(menu, folder);
                showMenu(menu, at, true);
            });
    // Handed on as a command id, the same way RunCommand passes on the commands that the main
    // frame carries out.
    connect(m_list.get(), &CExplorerListView::pdfSettingsRequested, this,
            [this] { emit mainFrameCommand(ListCmd::PdfSettings); });
    connect(m_list.get(), &CExplorerListView::searchPdfRequested, this,
            [this] { emit mainFrameCommand(ListCmd::SearchPdfInFolder); });
    // Connected to the lower-case navigate, whose second argument can carry a kind the address bar
    // has already found out, which saves a second look at the path.
    connect(m_address.get(), &CAddressBar::navigateRequested, this, &CFileBrowser::navigate);
    connect(m_address.get(), &CAddressBar::dropNavigateRequested, this, &CFileBrowser::NavigateToDropped);
    connect(m_address.get(), &CAddressBar::lookingChanged, this, [this](bool looking) {
        // The typed path is a visit of its own: what came before is not shown.
        if (looking) {
            // beginVisit can't be used here, as it calls DropLook on the address bar whose look
            // has just begun. Raising the number is enough to make earlier answers stale, and
            // IsLooking still reports the bar's own look after m_looking is cleared.
            ++m_visits;
            m_looking = false;
        }
        showBusy();
    });
    connect(m_address.get(), &CAddressBar::tabPressed, this, [this] { m_tree->setFocus(Qt::TabFocusReason); });
    connect(m_tree.get(), &CFolderTreeView::tabPressed, this, [this] {
        // A host that connects treeTabPressed decides itself where the focus goes. Without one the
        // list takes it, which closes the ring of tree, list and address bar.
        if (isSignalConnected(QMetaMethod::fromSignal(&CFileBrowser::treeTabPressed)))
            emit treeTabPressed();
        else
            m_list->setFocus(Qt::TabFocusReason);
    });
    connect(&m_watcher, &CFolderWatcher::folderChanged, this, [this](const QString& path) {
        // A set, so a folder reported many times before the timer fires is merged once.
        m_changed.insert(path);
        // Not restarted by each change: a folder that keeps filling is merged
        // while it fills, not only once it has stopped.
        if (!m_mergeTimer.isActive())
            m_mergeTimer.start();
    });
    m_mergeTimer.setSingleShot(true);
    // A change at 0 ms starts the wait, those at 40 and 120 ms just join m_changed, and the merge
    // runs at about 150 ms. The next change after that starts a new wait.
    m_mergeTimer.setInterval(150);
    connect(&m_mergeTimer, &QTimer::timeout, this, &CFileBrowser::mergeChangedFolders);
}

// Defined here, after the includes that complete the types held by unique_ptr, since deleting them
// needs their full definitions.
CFileBrowser::~CFileBrowser() = default;

// Says which folder is meant without starting the walk: the folder is shown when the tree's
// selection reaches it. It opens a visit of its own and marks it as the walk's, or folderSelected
// would refuse the arrival. A known kind is stored as that visit's answer and saves the look; with
// no folder given, the next selection counts as the user's choice.
void CFileBrowser::SetPendingFolder(std::optional<QString> folder, std::optional<CBoundedPathQuery::Kind> known)
{
    m_walkVisit = beginVisit(false);
    m_pending = std::move(folder);
    if (m_pending && known)
        m_visit.emplace(*m_pending, *known);
}

// True while either the browser's own look or the one for a path typed in the address bar is
// unanswered. ApplyFilterWhenLoaded and listingLoaded hold the filter back for as long.
bool CFileBrowser::IsLooking() const
{
    return m_looking || m_address->IsLooking();
}

// Makes every look under way stale and returns the number that the new look's callback has to
// capture. If visit 7 is still waiting when visit 8 begins, the answer to 7 no longer equals
// m_visits and is dropped. m_pending is left alone; setting it is the caller's part.
quint64 CFileBrowser::beginVisit(bool looking)
{
    m_address->DropLook();
    m_looking = looking;
    m_lookedAt = QPersistentModelIndex();
    showBusy();
    return ++m_visits;
}

// To be called first in the callback of a look that belongs to a visit. A stale answer returns
// false and leaves m_looking as it is, because the later visit may still be waiting for its own.
bool CFileBrowser::lookAnswered(quint64 visit)
{
    if (visit != m_visits)
        return false;
    m_looking = false;
    showBusy();
    return true;
}

// Reads the state afresh instead of counting looks, so it may be called at any time and as often
// as needed. The cursor is all that changes: the list and tree keep taking input, and a new choice
// there simply starts the next visit.
void CFileBrowser::showBusy()
{
    const bool busy = IsLooking();
    for (QWidget* widget : {static_cast<QWidget*>(m_list.get()), static_cast<QWidget*>(m_tree.get())}) {
        if (busy)
            widget->setCursor(Qt::BusyCursor);
        else
            widget->unsetCursor();
    }
}

void CFileBrowser::Navigate(const QString& path)
{
    navigate(path, std::nullopt);
}

// An empty target stands for Computer, which has no path on disk to ask about, so it is headed for
// directly, as is a path whose kind the caller passes in. Otherwise the walk waits for the answer.
void CFileBrowser::navigate(const QString& path, std::optional<CBoundedPathQuery::Kind> known)
{
    const QString target = ShellNamespace::NormalisePath(path);
    const bool look = !target.isEmpty() && !known;
    const quint64 visit = beginVisit(look);
    // The steps of a walk under way are no longer shown.
    m_pending = target;
    if (!look) {
        // The kind is a mere placeholder for Computer; folderSelected also passes Missing when the
        // path is empty.
        headFor(target, target.isEmpty() ? CBoundedPathQuery::Kind::Missing : *known);
        return;
    }
    m_looks.KindOf(target, [this, visit, target](CBoundedPathQuery::Kind kind) {
        if (lookAnswered(visit))
            headFor(target, kind);
    });
}

// Differs from navigate in two ways: an empty path is ignored instead of leading to Computer, and
// the kind is needed first because NavigationTarget works out from it where the drop leads.
void CFileBrowser::NavigateToDropped(const QString& dropped)
{
    const QString path = ShellNamespace::NormalisePath(dropped);
    if (path.isEmpty())
        return;
    const quint64 visit = beginVisit(true);
    m_pending = path;
    m_looks.KindOf(path, [this, visit, path](CBoundedPathQuery::Kind kind) {
        if (!lookAnswered(visit))
            return;
        // If the target is the dropped path itself, the answer just received is reused. Otherwise
        // the answer says nothing about the target, and navigate begins another visit to ask about
        // it.
        const QString target = CFileDragDrop::NavigationTarget(path, kind);
        // A file's folder is looked at in turn, as any folder gone to.
        if (target == path)
            headFor(target, kind);
        else
            navigate(target, std::nullopt);
    });
}

// Second half of a navigation, entered once the kind is known. m_visit, m_pending and m_walkVisit
// have to be set before SelectPath, since folderSelected reads all three and the tree may report a
// selection during that call. A missing path is walked to as well; the selectPathFinished handler
// then shows the last folder reached.
void CFileBrowser::headFor(QString target, CBoundedPathQuery::Kind kind)
{
    if (kind == CBoundedPathQuery::Kind::Other) {
        // A file: its folder, with the file selected.
        const QFileInfo file(target);
        // For "/home/a/b.txt" this keeps "b.txt" for listingLoaded to select, and the walk goes to
        // "/home/a" as a plain folder.
        m_selectAfterLoad = file.fileName();
        target = file.absolutePath();
        kind = CBoundedPathQuery::Kind::Folder;
    }
    m_visit.emplace(target, kind);
    m_pending = target;
    m_walkVisit = m_visits;
    m_tree->SelectPath(target);
}

// Receives both the user's choices and the steps of a walk, and tells them apart by m_pending.
// Just the arrival at the pending folder, in the visit that started the walk, is shown.
void CFileBrowser::folderSelected(const QModelIndex& sourceIndex)
{
    const ShellNode* node = m_model->Node(sourceIndex);
    // An empty path means Computer throughout this class, so another node without a path must be
    // stopped here, or it would be shown as Computer.
    if (!sourceIndex.isValid() || (!node->IsComputer() && node->Item.FullPath.isEmpty()))
        return;
    const QString path = node->IsComputer() ? QString() : node->Item.FullPath;
    if (!m_pending) {
        // The user's own choice in the tree: a visit of its own.
        if (path.isEmpty()) {
            beginVisit(false);
            showFolder(sourceIndex, path, CBoundedPathQuery::Kind::Missing);
        } else {
            // beginVisit runs first, being an argument, and clears m_lookedAt; lookThenShow then
            // sets it. In the opposite order the answer would find no folder to show.
            lookThenShow(sourceIndex, path, beginVisit(true));
        }
        return;
    }
    // On the way to "/home/a/b" a selection of "/home" or "/home/a" ends here, so the folders
    // passed through are not listed.
    if (*m_pending != path || m_walkVisit != m_visits)
        return; // a step on the way to the pending folder, or a walk a later visit replaced
    // One question per visit: the navigation's answer, else asked here.
    const std::optional<std::pair<QString, CBoundedPathQuery::Kind>> visit = std::exchange(m_visit, std::nullopt);
    if (path.isEmpty())
        showFolder(sourceIndex, path, CBoundedPathQuery::Kind::Missing);
    else if (visit && visit->first == path)
        showFolder(sourceIndex, path, visit->second);
    else
        lookThenShow(sourceIndex, path, m_visits);
}

// Asks for the kind before the folder is shown. The index is kept in m_lookedAt as a persistent
// one, because rows of the tree can move or vanish while the answer is awaited and a plain index
// would then be invalid. The visit passed in must be the current one, or the answer is dropped.
void CFileBrowser::lookThenShow(const QModelIndex& sourceIndex, const QString& path, quint64 visit)
{
    m_looking = true;
    m_lookedAt = sourceIndex;
    showBusy();
    m_looks.KindOf(path, [this, visit, path](CBoundedPathQuery::Kind kind) {
        if (!lookAnswered(visit))
            return;
        // Gone from the tree meanwhile: the tree's next selection is shown.
        if (const QModelIndex folder = std::exchange(m_lookedAt, QPersistentModelIndex()); folder.isValid())
            showFolder(folder, path, kind);
    });
}

// The single place where the shown folder changes. It moves the list first, then the address bar
// and the watches, and tells listeners last, when the parts agree.
void CFileBrowser::showFolder(const QModelIndex& sourceIndex, const QString& path, CBoundedPathQuery::Kind kind)
{
    // Read before SetFolder: a folder already listed can report itself loaded during that call,
    // and listingLoaded clears the name. Tested afterwards, an empty name would send the selection
    // from the wanted row back to row 0.
    const bool selectFirst = m_selectAfterLoad.isEmpty();
    m_listing->SetFolder(sourceIndex); // a folder listed before is there at once
    if (selectFirst)
        m_list->SelectRow(0);
    m_address->ShowLocation(path.isEmpty() ? ShellNamespace::ComputerCaption() : path,
                            kind != CBoundedPathQuery::Kind::Missing);
    // Comes after SetFolder, because unwatchUnshown asks whether the old folder is still on show.
    // Showing the same folder again keeps its watch, as does a folder still open in the tree.
    unwatchUnshown(std::exchange(m_watchedShown, path));
    if (!path.isEmpty())
        watch(path, kind);
    // Keeps the answer for the next watch call without a kind. If the tree then opens this same
    // folder, it is not asked about a second time, which matters most for one that did not answer.
    m_shownVisit.emplace(path, kind);
    emit folderShown(path);
    emit countsChanged();
}

// Filters at once if the rows on show are those of the folder meant. During a look or a walk the
// list still holds the previous folder, so the wish is left for listingLoaded.
void CFileBrowser::ApplyFilterWhenLoaded()
{
    if (m_listing->IsLoaded() && !m_tree->IsSelecting() && !IsLooking()) {
        applyFilter();
        return;
    }
    m_filterAfterLoad = true;
}

void CFileBrowser::applyFilter()
{
    m_listing->ApplyFilter();
    // The filter ends on the first row, focused and selected, whatever the
    // refresh before it meant to keep selected.
    m_selectAfterLoad.clear();
    m_keepSelected = {};
    m_editAfterLoad = false;
    m_list->SelectRow(0);
}

// Settles the selection after a listing, in this order: a waiting filter wins; a wanted name that
// a due listing may still bring is waited for; then kept rows and the wanted name are selected;
// and with no wish at all the present selection stays, or row 0 is taken if there is none.
void CFileBrowser::listingLoaded()
{
    // The folder shown before a visit's look answers is not the one meant.
    if (m_filterAfterLoad && !IsLooking()) {
        m_filterAfterLoad = false;
        applyFilter();
        emit countsChanged();
        return;
    }
    // Here -1 means either that no name is wanted or that the wanted one is not listed; the tests
    // below tell the two apart.
    const int row = m_selectAfterLoad.isEmpty() ? -1 : m_listing->RowOfName(m_selectAfterLoad);
    if (row < 0 && !m_selectAfterLoad.isEmpty() && m_model->IsListingDue(m_listing->SourceFolder())) {
        // A listing that began before the name was made (a folder just
        // named, a file pasted) is followed by one that has it.
        emit countsChanged();
        // The wanted name, the kept rows and the edit request are left in place for the listing
        // that follows.
        return;
    }
    // Taken out in either case below, since kept names belong to one refresh. They count only if
    // the folder they were read from is the one now shown.
    const auto [keptIn, kept] = std::exchange(m_keepSelected, {});
    if (!m_selectAfterLoad.isEmpty()) {
        std::vector<int> keep;
        for (const QString& name : kept) {
            if (const int at = m_listing->RowOfName(name); at >= 0 && keptIn == m_listing->CurrentFolder())
                keep.push_back(at);
        }
        // If "a.pdf" and "b.pdf" were selected with "b.pdf" focused and it has gone, keep holds
        // the row of "a.pdf" and row is -1, so "a.pdf" is selected and takes the focus. With
        // nothing kept, the wanted row or row 0 is selected.
        if (keep.empty())
            m_list->SelectRow(row >= 0 ? row : 0);
        else
            m_list->SelectRows(keep, row >= 0 ? row : keep.front());
        // The name editor opens just for a row that was found; otherwise it would open on whatever
        // stands first.
        if (m_editAfterLoad && row >= 0)
            m_list->EditRow(row);
        m_selectAfterLoad.clear();
        m_editAfterLoad = false;
    } else if (m_list->SelectedRows().empty()) {
        m_list->SelectRow(0);
    }
    emit countsChanged();
}

// Rows out of range are ignored, so RunCommand can pass the focused row unchecked.
void CFileBrowser::OpenRow(int row)
{
    if (row < 0 || row >= m_listing->rowCount())
        return;
    // Goes through GoUp instead of Navigate so that the folder being left is selected in its
    // parent.
    if (m_listing->IsParentRow(row)) {
        GoUp();
        return;
    }
    const DragDropFileItem& item = m_listing->Item(row);
    if (m_listing->IsFolderRow(row))
        Navigate(item.FullPath);
    else
        CDesktopApplications::OpenUrl(QUrl::fromEncoded(LocalFileName::ToFileUrl(item.FullPath)));
}

// The parent row, where there is one, is row 0 and holds the path to go to.
void CFileBrowser::GoUp()
{
    if (m_listing->rowCount() > 0 && m_listing->IsParentRow(0)) {
        // From "/home/a" this keeps "a" to be selected in "/home". It is set before Navigate,
        // because showFolder and listingLoaded both depend on it.
        m_selectAfterLoad = QFileInfo(m_listing->CurrentFolder()).fileName();
        Navigate(m_listing->Item(0).FullPath);
        return;
    }
    Navigate(QString()); // a root, or Computer already: Computer
}

// Notes what is selected, asks which folder still stands, and then either reloads the folder shown
// or goes to the nearest one left. The reading comes first, as the list may change before the
// answer.
void CFileBrowser::RefreshAll()
{
    if (m_listing->IsComputer()) {
        m_model->ReloadFolder(m_listing->SourceFolder());
        Navigate(QString());
        return;
    }
    // A folder that has gone is left for its nearest existing parent.
    const QString current = m_listing->LastFolder();
    // Names are carried over, not row numbers, since a reload can renumber the rows. Without a
    // focused row the name of row 0 is used; an empty list leaves a name already wanted untouched.
    const int focused = m_list->FocusedSelectedRow();
    std::optional<QString> focusedName;
    if (m_listing->rowCount() > 0)
        focusedName = m_listing->Item(focused >= 0 ? focused : 0).FileName;
    // The selected rows that are still there afterwards stay selected (a
    // build refreshes the list it took its files from).
    QStringList selected;
    for (int row : m_list->SelectedRows()) {
        if (!m_listing->IsParentRow(row))
            selected << m_listing->Item(row).FileName;
    }
    const quint64 visit = beginVisit(true);
    m_looks.NearestStandingFolder(
        current, [this, visit, current, focusedName, selected](const QString& existing, CBoundedPathQuery::Kind kind) {
            if (!lookAnswered(visit))
                return;
            // Set once the answer is known to be current, so that a refresh overtaken by another
            // visit does not alter what that visit selects.
            if (focusedName)
                m_selectAfterLoad = *focusedName;
            m_keepSelected = {current, selected};
            // Both tests are needed: the folder must still stand, and the list must still be on
            // it. Otherwise the nearest standing folder is merged, if it is loaded, so that the
            // tree drops the entries that have gone.
            if (existing == current && m_listing->CurrentFolder() == current) {
                m_model->ReloadFolder(m_listing->SourceFolder());
            } else {
                const QModelIndex parent = loadedIndexOfPath(existing);
                if (parent.isValid())
                    m_model->MergeFolder(parent);
            }
            // Passing the kind spares a second look. Computer has none to pass, and navigate does
            // not look at an empty path.
            navigate(existing, existing.isEmpty() ? std::nullopt : std::optional(kind));
        });
}

void CFileBrowser::showError(const QString& text, const QString& caption)
{
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = MessageIcon::Error;
    CMessageBox::Show(m_list.get(), request);
}

// Starts the rename as a job; the row shows the new name after the merge that follows its ending.
// The folder is captured because the list may be elsewhere by then.
void CFileBrowser::RenameRow(int row, const QString& newName)
{
    if (row < 0 || row >= m_listing->rowCount() || m_listing->IsParentRow(row) || newName.isEmpty())
        return;
    const DragDropFileItem item = m_listing->Item(row);
    if (m_listing->IsComputer()) {
        showError(QStringLiteral("Can't rename %1: A disk is not renamed from the Computer list.").arg(item.FileName));
        return;
    }
    const QString folder = m_listing->CurrentFolder();
    runOperation(CFileOperationsJob::Rename(folder, item.FileName, newName),
                 [this, folder](const CFileOperationsJob& job) {
                     switch (job.GetOutcome().Renamed) {
                     case CFileOperations::RenameResult::Renamed:
                         // The new name is set before the merge, whose listing is what selects it.
                         // If another folder is shown by now, its selection must not be touched,
                         // but the renamed entry's folder is still merged.
                         if (folder == m_listing->CurrentFolder())
                             m_selectAfterLoad = job.GetOutcome().Name;
                         mergeFolderOf(folder);
                         break;
                     case CFileOperations::RenameResult::NotFound:
                         // The entry is no longer there, so the list is out of date and is read
                         // again.
                         if (folder == m_listing->CurrentFolder())
                             RefreshAll();
                         break;
                     // Nothing changed in the folder that would call for a merge; runOperation has
                     // already shown the outcome's text, if there was one.
                     default: break;
                     }
                 });
}

// Takes over the job and keeps its progress object in m_operations until the job ends, so several
// operations can run side by side. When one ends, its text is shown first, then ended is called,
// then operationFinished is emitted.
void CFileBrowser::runOperation(std::unique_ptr<CFileOperationsJob> job,
                                std::function<void(const CFileOperationsJob&)> ended)
{
    auto progress = std::make_unique<CFileOperationsProgress>(std::move(job), m_list.get());
    CFileOperationsProgress* running = progress.get();
    // Queued: the job is gone before its ending is shown.
    connect(
        running, &CFileOperationsProgress::finished, this,
        [this, running, ended = std::move(ended)] {
            // Found by address, since positions in m_operations shift as other operations end.
            const auto at = std::find_if(m_operations.begin(), m_operations.end(),
                                         [running](const auto& operation) { return operation.get() == running; });
            if (at == m_operations.end())
                return;
            // Moved out before the message box opens: while that is up, other operations can end
            // and change m_operations, which would leave an iterator or reference into it
            // dangling. Holding done here also keeps the job alive until ended has returned.
            const std::unique_ptr<CFileOperationsProgress> done = std::move(*at);
            m_operations.erase(at);
            const CFileOperationsJob& job = *done->Job();
            if (const QString text = CFileOperationsProgress::OutcomeText(job); !text.isEmpty())
                showError(text, job.GetKind() == CFileOperationsJob::Kind::MoveToTrash ? QStringLiteral("Delete")
                                                                                       : QStringLiteral("Error"));
            ended(job);
            emit operationFinished();
        },
        Qt::QueuedConnection);
    // Stored before Start, so the ending finds its entry. The raw pointer stays good, as the move
    // changes the owner and not the object.
    m_operations.push_back(std::move(progress));
    running->Start();
}

// One folder can have two nodes in the model, such as Home and its place below the root. The node
// the list shows and the one found by path are both merged, and the second test avoids merging one
// node twice.
void CFileBrowser::mergeFolderOf(const QString& folder)
{
    if (folder == m_listing->CurrentFolder())
        m_model->MergeFolder(m_listing->SourceFolder());
    const QModelIndex index = loadedIndexOfPath(folder);
    if (index.isValid() && index != m_listing->SourceFolder())
        m_model->MergeFolder(index);
}

// Empty on the Computer list, which keeps volumes out of cutting, copying and trashing. The parent
// row is skipped, or selecting everything would take in the folder above.
QStringList CFileBrowser::selectedPaths() const
{
    QStringList paths;
    if (m_listing->IsComputer())
        return paths;
    for (int row : m_list->SelectedRows()) {
        if (!m_listing->IsParentRow(row))
            paths << m_listing->Item(row).FullPath;
    }
    return paths;
}

void CFileBrowser::TrashSelection()
{
    trashPaths(selectedPaths());
}

// Asks before anything is moved; an answer other than Yes, closing the box included, leaves the
// files where they are. The merge runs once something was moved, even if part of the paths failed.
void CFileBrowser::trashPaths(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    MessageRequest question;
    question.text =
        paths.size() == 1
            ? QStringLiteral("Are you sure you want to move \"%1\" to the Trash?")
                  .arg(QFileInfo(paths.first()).fileName())
            : QStringLiteral("Are you sure you want to move these %1 items to the Trash?").arg(paths.size());
    question.caption = QStringLiteral("Delete");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (CMessageBox::Show(m_list.get(), question).result != MessageResult::Yes)
        return;
    runOperation(CFileOperationsJob::MoveToTrash(paths), [this](const CFileOperationsJob& job) {
        // What the disk still holds shows through the folder's watch once it answers.
        if (!job.GetOutcome().Moved.isEmpty())
            mergeFolderOf(QFileInfo(job.Where()).path());
    });
}

void CFileBrowser::NewFolder()
{
    if (m_listing->IsComputer() || m_listing->CurrentFolder().isEmpty())
        return;
    makeNewFolder(m_listing->CurrentFolder());
}

// Also serves folders chosen in the tree. Unless the folder is the one in the list, it is just
// merged, since there is no row there to select or edit.
void CFileBrowser::makeNewFolder(const QString& folder)
{
    runOperation(CFileOperationsJob::NewFolder(folder), [this, folder](const CFileOperationsJob& job) {
        if (job.GetOutcome().ending != CFileOperationsJob::Ending::Done)
            return;
        if (folder == m_listing->CurrentFolder()) {
            m_selectAfterLoad = job.GetOutcome().Name;
            // Makes listingLoaded open the name editor on the new row once a listing contains it.
            m_editAfterLoad = true;
        }
        mergeFolderOf(folder);
    });
}

// The dialog holds the settings and the listing's filter is what gets applied, so this has to run
// after each change to the dialog. The loop index serves both as Type and as place in TypeFlags,
// whose orders must therefore agree.
void CFileBrowser::copyFilterFromDialog()
{
    CFileTypeFilter& filter = m_listing->Filter();
    filter.SetShowAll(m_filterDialog->IsShowAllFiles());
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
        filter.SetShowsType(static_cast<CFileTypeFilter::Type>(type), m_filterDialog->TypeFlags()[type] != 0);
    m_listing->SetFilterAutomatically(m_filterDialog->GetFilterAutomatically() != 0);
}

void CFileBrowser::RunFilterOptions()
{
    if (m_filterDialog->DoModal() != QDialog::Accepted)
        return;
    copyFilterFromDialog();
    // The folder is set again after the options are copied, so that the listing takes them up; a
    // cancelled dialog returns before either step.
    m_listing->SetFolder(m_listing->SourceFolder());
}

// Works through the dialog, from which SaveState saves and copyFilterFromDialog reads, so the
// dialog, the filter and the stored settings agree. Turning it off clears the PDF flag too and
// sets the filter type to 0; automatic filtering is on either way.
void CFileBrowser::SetShowPdfOnly(bool on)
{
    m_filterDialog->SetFilterType(on ? 1 : 0);
    m_filterDialog->SetShowJPG(0);
    m_filterDialog->SetShowJP2(0);
    m_filterDialog->SetShowTIF(0);
    m_filterDialog->SetShowBMP(0);
    m_filterDialog->SetShowPNG(0);
    m_filterDialog->SetShowGIF(0);
    m_filterDialog->SetShowPDF(on ? 1 : 0);
    m_filterDialog->SetFilterAutomatically(1);
    m_filterDialog->SetAutoFilterOptionEnabled(1);
    copyFilterFromDialog();
    // Before a first folder is shown there is nothing to list again, and the options simply wait
    // for it.
    if (m_listing->SourceFolder().isValid())
        m_listing->SetFolder(m_listing->SourceFolder());
}

// The dialog's settings are loaded before they are copied, or the listing would filter by the
// defaults. No folder is opened here. Without a stored view mode, ViewModeFromCommand is given 0.
void CFileBrowser::LoadState()
{
    m_filterDialog->LoadSettings(QStringLiteral("File Filter"), QStringLiteral("Criteria"));
    copyFilterFromDialog();
    const int command = CProfileStore::Current().GetProfileInt(kViewSection, kViewValue, 0);
    m_list->SetViewMode(CExplorerListView::ViewModeFromCommand(command));
    m_address->LoadHistory();
}

void CFileBrowser::SaveState() const
{
    m_filterDialog->SaveSettings();
    CProfileStore::Current().WriteProfileInt(kViewSection, kViewValue, m_list->GetViewModeCommand());
    m_address->SaveExistingHistory();
}

int CFileBrowser::SelectedFileCount() const
{
    return static_cast<int>(GetSelectedItemIndexes().size());
}

// Summed in 64 bits, as a few large files already exceed the 4 GB a 32-bit total could hold.
// Folder rows are left out by GetSelectedItemIndexes.
quint64 CFileBrowser::SelectedFileSize() const
{
    quint64 total = 0;
    for (int row : GetSelectedItemIndexes())
        total += m_listing->Item(row).Size;
    return total;
}

QString CFileBrowser::GetFileFilter() const
{
    return m_listing->Filter().Extensions();
}

std::vector<int> CFileBrowser::GetAllItemIndexes() const
{
    return m_listing->AllItemIndexes();
}

// The numbers are rows of the listing as it stands, good until rows are next added, removed or
// sorted.
std::vector<int> CFileBrowser::GetSelectedItemIndexes() const
{
    std::vector<int> rows;
    for (int row : m_list->SelectedRows()) {
        if (!m_listing->IsFolderRow(row))
            rows.push_back(row);
    }
    return rows;
}

// A position outside the list gives a default item instead of failing, so a caller holding an old
// row number gets an empty one.
DragDropFileItem CFileBrowser::GetBuildItem(int position) const
{
    if (position < 0 || position >= m_listing->rowCount())
        return {};
    return m_listing->Item(position);
}

QString CFileBrowser::GetCurrentFolder() const
{
    return m_listing->CurrentFolder();
}

// Begins a watch for a folder whose kind is not known yet, asking for it first unless showFolder
// has just left the answer.
void CFileBrowser::watch(const QString& folder)
{
    // Taken out before the early return, so an answer lasts for one call and is not used for a
    // folder shown long ago.
    const auto shown = std::exchange(m_shownVisit, std::nullopt);
    if (folder.isEmpty() || m_watched.contains(folder))
        return; // watched, or looked at to be
    if (shown && shown->first == folder) {
        watch(folder, shown->second);
        return;
    }
    // Entered before the answer so that a second call meanwhile does not ask again. If the folder
    // has left the screen by the time the answer comes, the entry is withdrawn.
    m_watched.insert(folder);
    m_looks.KindOf(folder, [this, folder](CBoundedPathQuery::Kind kind) {
        if (isShown(folder))
            watch(folder, kind);
        else
            m_watched.remove(folder);
    });
}

void CFileBrowser::watch(const QString& folder, CBoundedPathQuery::Kind kind)
{
    // A folder that does not answer would hold the watcher's thread, and
    // every later folder's watch behind it.
    if (kind == CBoundedPathQuery::Kind::NoAnswer) {
        // Removed so that the folder does not count as watched; the next time it is shown it can
        // be asked about again.
        m_watched.remove(folder);
        return;
    }
    // showFolder comes here without passing the other overload, so the entry has to be made here
    // too; inserting it twice changes nothing.
    m_watched.insert(folder);
    m_watcher.Watch(folder);
}

// Callers must first change what is shown, since the decision rests on isShown. An empty path is
// Computer, which has no watch.
void CFileBrowser::unwatchUnshown(const QString& folder)
{
    if (folder.isEmpty() || isShown(folder))
        return;
    m_watched.remove(folder);
    m_watcher.Unwatch(folder);
}

bool CFileBrowser::isShown(const QString& folder) const
{
    if (folder == m_listing->CurrentFolder())
        return true;
    // The tree shows the entries of the folders open under open ones; a
    // folder may be shown twice (Home and its place below the root).
    bool shown = false;
    forOpenFolders({}, [&](const QString& open) { shown = shown || open == folder; });
    return shown;
}

// Calls back for top, even if it is closed, and for the expanded folders below it, leaving out
// whatever lies under a closed one. An invalid top is the invisible root: it gets no call, but its
// children are searched. With "/" and "/home" open and "/home/a" closed, the first two are
// reported. Indexes are the proxy's and wait on a plain stack, so the callback must not change the
// tree's rows.
void CFileBrowser::forOpenFolders(const QModelIndex& top, const std::function<void(const QString&)>& call) const
{
    const QAbstractItemModel* proxy = m_tree->Proxy();
    std::vector<QModelIndex> open{top};
    while (!open.empty()) {
        const QModelIndex folder = open.back();
        open.pop_back();
        if (folder.isValid())
            call(m_model->Node(m_tree->Proxy()->mapToSource(folder))->Item.FullPath);
        for (int row = 0; row < proxy->rowCount(folder); ++row) {
            if (const QModelIndex child = proxy->index(row, 0, folder); m_tree->isExpanded(child))
                open.push_back(child);
        }
    }
}

// Follows the path's ids down through children already in the model and loads nothing. An invalid
// index therefore means not loaded, not missing on disk. Without ids the result is the root node.
QModelIndex CFileBrowser::loadedIndexOfPath(const QString& path) const
{
    const ShellNode* node = m_model->Node(m_model->index(0, 0));
    const ShellItemIdList idList = ShellNamespace::IdListFromPath(path);
    for (const ShellItemId& id : idList.Items()) {
        const ShellNode* next = nullptr;
        for (const auto& child : node->Children) {
            const ShellItemId own = child->IdList.GetLastItemId();
            // Compared by kind as well as name, so a volume and an entry of the same name are not
            // mistaken for each other.
            if (own.kind == id.kind && own.Name == id.Name)
                next = child.get();
        }
        if (!next)
            return {};
        node = next;
    }
    return m_model->IndexOf(node);
}

// The set is swapped out first, so changes reported while merging gather in a fresh one for the
// next round. The list's folder is looked at before its merge, as it may itself have gone; a
// second node of it in the tree is merged directly.
void CFileBrowser::mergeChangedFolders()
{
    const QSet<QString> changed = std::exchange(m_changed, {});
    for (const QString& path : changed) {
        if (path == m_listing->CurrentFolder())
            mergeShownFolder(path);
        const QModelIndex index = loadedIndexOfPath(path);
        if (index.isValid() && index != m_listing->SourceFolder())
            m_model->MergeFolder(index);
    }
}

// A look in the background and not a visit: it leaves the number and the busy cursor alone, and so
// compares m_visits itself instead of calling lookAnswered.
void CFileBrowser::mergeShownFolder(const QString& path)
{
    const quint64 visit = m_visits;
    m_looks.KindOf(path, [this, visit, path](CBoundedPathQuery::Kind kind) {
        if (path != m_listing->CurrentFolder())
            return; // another folder is shown now
        // No answer is not proof that the folder has gone, so it is merged like a standing one.
        // Otherwise the list leaves it, unless a newer visit has begun and is already leading
        // elsewhere.
        if (kind == CBoundedPathQuery::Kind::Folder || kind == CBoundedPathQuery::Kind::NoAnswer)
            m_model->MergeFolder(m_listing->SourceFolder());
        else if (visit == m_visits)
            showNearestExisting(path);
    });
}

// Moves the list off a folder that has gone: with "/home/a/b" and "/home/a" both missing, it goes
// to "/home". Like mergeShownFolder it asks without opening a visit, so that a visit begun
// meanwhile takes precedence.
void CFileBrowser::showNearestExisting(const QString& gone)
{
    if (m_looking)
        return; // the visit under way decides what is shown
    const quint64 visit = m_visits;
    m_looks.NearestStandingFolder(gone, [this, visit](const QString& existing, CBoundedPathQuery::Kind kind) {
        if (visit != m_visits || m_looking)
            return;
        // An empty CurrentFolder is not taken as being at Computer already, so that case still
        // navigates.
        if (m_pending == existing || (m_listing->CurrentFolder() == existing && !existing.isEmpty()))
            return; // on its way there, or there already
        const QModelIndex parent = loadedIndexOfPath(existing);
        if (parent.isValid() && !existing.isEmpty())
            m_model->MergeFolder(parent); // the tree drops what has gone
        // A name still wanted belonged to the folder that has gone and would keep showFolder from
        // selecting the first row.
        m_selectAfterLoad.clear();
        navigate(existing, existing.isEmpty() ? std::nullopt : std::optional(kind));
    });
}

void CFileBrowser::CopySelection(bool cut)
{
    const QStringList paths = selectedPaths();
    // With nothing to copy, the clipboard keeps what it holds.
    if (!paths.isEmpty())
        CFileClipboard::Put(paths, cut);
}

// An empty folder means the one in the list. Nothing happens on Computer, without files on the
// clipboard, or while a paste is running, as there is one m_paste and one progress dialog. The
// target is kept in m_pasteFolder because the list may move on before the end.
void CFileBrowser::Paste(const QString& folder)
{
    const QString target = folder.isEmpty() ? m_listing->CurrentFolder() : folder;
    QStringList paths;
    bool cut = false;
    if (target.isEmpty() || m_paste || !CFileClipboard::Get(paths, cut))
        return;
    m_pasteFolder = target;
    m_paste = std::make_unique<CPasteJob>(paths, target, cut);
    m_pasteProgress = std::make_unique<QProgressDialog>(QStringLiteral("Pasting..."), QStringLiteral("Cancel"), 0, 1000,
                                                        m_list.get());
    m_pasteProgress->setWindowTitle(QStringLiteral("Paste"));
    m_pasteProgress->setMinimumDuration(500);
    connect(m_pasteProgress.get(), &QProgressDialog::canceled, m_paste.get(), &CPasteJob::Cancel);
    // The dialog is the context object, so the connection ends with it and the lambda is not
    // called once m_pasteProgress is gone.
    connect(m_paste.get(), &CPasteJob::progress, m_pasteProgress.get(),
            [this](qint64 done, qint64 total, const QString& current) {
                m_pasteProgress->setLabelText(QStringLiteral("Pasting \"%1\"").arg(current));
                // Scaled to the dialog's range of 0 to 1000, since it takes an int and the counts
                // are 64-bit: 3 of 12 gives 250. A total of 0 would divide by zero and is shown as
                // 0.
                m_pasteProgress->setValue(total > 0 ? int(done * 1000 / total) : 0);
            });
    connect(m_paste.get(), &CPasteJob::finished, this, &CFileBrowser::pasteEnded);
    m_paste->Start();
}

void CFileBrowser::pasteEnded()
{
    // Copied out, because the job is destroyed below while its result is still needed.
    const CPasteJob::Result result = m_paste->GetResult();
    m_pasteProgress->reset();
    m_pasteProgress.reset();
    m_paste.reset();
    QStringList told;
    if (!result.Failures.isEmpty())
        told << QStringLiteral("These items were not pasted:\n") + BoundedNameList(result.Failures);
    if (!result.Kept.isEmpty())
        told << QStringLiteral("These items stayed where they were:\n") + BoundedNameList(result.Kept);
    if (!told.isEmpty())
        showError(told.join(QStringLiteral("\n\n")), QStringLiteral("Paste"));
    if (m_pasteFolder == m_listing->CurrentFolder()) {
        // Set before the merge, whose listing selects it; of several pasted items the first is
        // taken.
        if (!result.Pasted.isEmpty())
            m_selectAfterLoad = result.Pasted.first();
        m_model->MergeFolder(m_listing->SourceFolder());
    }
    const QModelIndex folder = loadedIndexOfPath(m_pasteFolder);
    if (folder.isValid() && folder != m_listing->SourceFolder())
        m_model->MergeFolder(folder);
    emit pasteFinished();
}

void CFileBrowser::OpenWith(int row)
{
    if (row < 0 || row >= m_listing->rowCount() || m_listing->IsFolderRow(row))
        return;
    // Copied before the dialog opens, as the row may stand for another file by the time it closes.
    const QString path = m_listing->Item(row).FullPath;
    COpenWithDialog dialog(path, m_list.get());
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen())
        return;
    if (!CDesktopApplications::Launch(*dialog.Chosen(), path))
        showError(QStringLiteral("\"%1\" could not be started.").arg(dialog.Chosen()->Name));
}

void CFileBrowser::ShowProperties()
{
    QList<DragDropFileItem> items;
    for (int row : m_list->SelectedRows()) {
        if (m_listing->IsParentRow(row))
            continue;
        // Done before the item is copied, because the dialog works on copies that a later change
        // to the node would not reach.
        if (const ShellNode* node = m_listing->NodeAt(row))
            m_model->EnsureType(node);
        items << m_listing->Item(row);
    }
    if (items.isEmpty())
        return;
    // A volume of the Computer list is not walked whole.
    const auto folderSizes =
        m_listing->IsComputer() ? CPropertiesDialog::FolderSizes::NotRead : CPropertiesDialog::FolderSizes::Read;
    CPropertiesDialog dialog(items, folderSizes, m_list.get());
    dialog.exec();
}

CFileListContextMenu::State CFileBrowser::ListMenuState() const
{
    CFileListContextMenu::State state;
    const int rows = m_listing->rowCount();
    state.HasSelection = !m_list->SelectedRows().empty();
    state.HasRecords = rows > 0;
    // The parent row counts as a record but not as an item: a list holding nothing else has one
    // row, so HasRecords is true and HasItems false.
    state.HasItems = rows - (rows > 0 && m_listing->IsParentRow(0) ? 1 : 0) > 0;
    QStringList paths;
    bool cut = false;
    state.CanPaste = !m_listing->CurrentFolder().isEmpty() && CFileClipboard::Get(paths, cut);
    state.SortColumn = CFolderListingModel::ActiveSortColumn();
    state.ViewCommand = m_list->GetViewModeCommand();
    return state;
}

void CFileBrowser::BuildListMenu(QMenu& menu) const
{
    CFileListContextMenu::Build(menu, ListMenuState());
}

// Also notes the folder's path for showMenu, so it has to run before a menu is shown for the tree.
// A path is kept instead of the index, since the tree can change while the menu is open.
void CFileBrowser::BuildTreeMenu(QMenu& menu, const QModelIndex& folder)
{
    const ShellNode* node = m_model->Node(folder);
    m_treeMenuPath = node->IsComputer() ? QString() : node->Item.FullPath;
    QStringList paths;
    bool cut = false;
    const bool canPaste = CFileClipboard::Get(paths, cut);
    CFolderTreeContextMenu::Build(menu, canPaste, node->IdList.GetLastItemId().kind == ShellItemId::Kind::Entry);
}

void CFileBrowser::showMenu(QMenu& menu, const QPoint& globalPos, bool fromTree)
{
    QAction* chosen = menu.exec(globalPos);
    // No action comes back when the menu is dismissed, and an action without a command id reads as
    // 0.
    if (!chosen || chosen->data().toInt() == 0)
        return;
    const int id = chosen->data().toInt();
    // File actions from the tree's menu apply to the folder under the pointer; other commands fall
    // through to RunCommand and work on the list.
    if (fromTree && CFileManagerActions::Find(id))
        runFileManagerAction(id, {m_treeMenuPath}, false, -1);
    else
        RunCommand(id);
}

// Returns whether the id is known, not whether the action succeeded. From the list, opening,
// renaming and properties work on rows; from the tree, the first path names the folder.
bool CFileBrowser::runFileManagerAction(int id, const QStringList& paths, bool fromList, int row)
{
    using A = CFileManagerActions;
    switch (id) {
    case A::Open:
        if (fromList)
            OpenRow(row);
        else if (!paths.isEmpty())
            Navigate(paths.first());
        return true;
    case A::OpenWith: OpenWith(row); return true;
    case A::Cut:
    case A::Copy:
        if (!paths.isEmpty())
            CFileClipboard::Put(paths, id == A::Cut);
        return true;
    case A::Paste: Paste(fromList ? QString() : paths.value(0)); return true;
    case A::MoveToTrash: trashPaths(paths); return true;
    case A::NewFolder:
        if (fromList || paths.value(0) == m_listing->CurrentFolder())
            NewFolder();
        else if (!paths.isEmpty())
            makeNewFolder(paths.first());
        return true;
    case A::Rename: m_list->EditRow(row); return true;
    case A::Properties:
        // Works on a node already loaded, which the folder just clicked in the tree normally is;
        // otherwise no dialog opens.
        if (fromList)
            ShowProperties();
        else if (const QModelIndex index = loadedIndexOfPath(paths.value(0)); index.isValid()) {
            const ShellNode* node = m_model->Node(index);
            const bool volume = node->IdList.GetLastItemId().kind == ShellItemId::Kind::Volume;
            CPropertiesDialog dialog(
                {node->Item}, volume ? CPropertiesDialog::FolderSizes::NotRead : CPropertiesDialog::FolderSizes::Read,
                m_tree.get());
            dialog.exec();
        }
        return true;
    default: return false;
    }
}

// The place of a command in its table is the column or view mode itself, so reordering either
// table changes what the commands do.
bool CFileBrowser::runSortOrViewCommand(int id)
{
    const std::vector<ListCmd::SortCommandName> sorts = ListCmd::FolderSortCommands();
    for (size_t column = 0; column < sorts.size(); ++column) {
        if (sorts[column].Command == id) {
            m_list->SortByColumn(int(column));
            return true;
        }
    }
    for (size_t mode = 0; mode < std::size(ListCmd::kViewCommands); ++mode) {
        if (ListCmd::kViewCommands[mode] == id) {
            m_list->SetViewMode(int(mode));
            return true;
        }
    }
    return false;
}

// Tries sorting and view commands, then the list's own, then the file actions on the current
// selection. False means the id is unknown here, so the caller can offer it elsewhere.
bool CFileBrowser::RunCommand(int id)
{
    if (runSortOrViewCommand(id))
        return true;
    // Replaces a main frame id by the matching file action's id before the switch, so what follows
    // sees the translated one.
    if (const FileManagerAction* action = CFileManagerActions::FromMainFrameId(id))
        id = action->Id;
    const int focused = m_list->FocusedSelectedRow();
    switch (id) {
    case ListCmd::OpenFile: OpenRow(focused); return true;
    case ListCmd::SelectAll: m_list->SelectAll(); return true;
    case ListCmd::FolderFilterOptions: RunFilterOptions(); return true;
    case ListCmd::Restore: RefreshAll(); return true;
    case ListCmd::DeleteFiles: TrashSelection(); return true;
    case ListCmd::RenameFile: m_list->EditRow(focused); return true;
    case ListCmd::MenuMoveUp:
    case ListCmd::ListMoveUp: m_list->MoveSelection(true); return true;
    case ListCmd::MenuMoveDown:
    case ListCmd::ListMoveDown: m_list->MoveSelection(false); return true;
    case ListCmd::MenuRemove:
    case ListCmd::ListRemove: m_list->RemoveSelection(); return true;
    case ListCmd::Rotate0:
    case ListCmd::Rotate90:
    case ListCmd::Rotate180:
    case ListCmd::Rotate270:
        // Relies on the four ids standing two apart in this order: an id 2 above Rotate0 gives 90,
        // and one 6 above gives 270.
        m_listing->SetRotation(m_list->SelectedRows(), QString::number((id - ListCmd::Rotate0) / 2 * 90));
        return true;
    case ListCmd::PdfSettings:
    case ListCmd::BuildAll:
    case ListCmd::BuildSelected:
    // Carried out by whoever listens to the signal; true says that the id was recognised.
    case ListCmd::SearchPdfInFolder: emit mainFrameCommand(id); return true;
    default: break;
    }
    if (CFileManagerActions::Find(id))
        return runFileManagerAction(id, selectedPaths(), true, focused);
    return false;
}
