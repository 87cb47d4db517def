/*
 * Keeps a tree of folder nodes for item views, rooted at a hidden node whose one child is the
 * desktop, and fills it as folders are opened. startListing sends the reading to other threads;
 * their batches come back as steps that runSteps runs on the GUI thread, where receiveBatch links
 * rows in and finishListing closes the listing, applies what a merge found and probes new folders
 * for subfolders. Work under way names its folder by Serial, looked up in maps when it returns, so
 * that a node forgotten meanwhile is simply not found. A node's Row and its parent's ByName must
 * be kept in step with Children.
 */
#include "browser/CShellItemModel.h"

#include "engine/sources/FileRecord.h"
#include "filelists/CFileTypeFilter.h"
#include "filelists/CPdfInfoPool.h"
#include "filelists/CShellIcons.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CFileTypes.h"
#include "platform/CPlaceGates.h"
#include "platform/CUserFolders.h"
#include "platform/CVolumeService.h"
#include "platform/CVolumeSizes.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

using ChildBatch = std::shared_ptr<std::vector<ShellChild>>;

// Attributes are asked before the name, so a folder called "scans.pdf" is never queued for reading
// as a PDF file.
bool isPdfFile(const DragDropFileItem& item)
{
    return !(item.Attributes & ShellAttributes::kFolder) && CFileTypeFilter::IsPdfName(item.FileName);
}

// The test by which a merge leaves a row alone: when size, time and attributes all agree,
// updateEntry neither redraws the row nor has its PDF information read again.
bool sameEntry(const DragDropFileItem& item, const ShellChild& child)
{
    return item.Size == child.Size && item.LastWriteTime == child.LastWriteTime && item.Attributes == child.Attributes;
}

// Holds for the root of a mount alone, compared as text; a path further down inside the mount
// gives false.
bool isMountPoint(const QString& path, const QList<MountFacts>& mounts)
{
    return std::any_of(mounts.cbegin(), mounts.cend(), [&](const MountFacts& mount) { return mount.rootPath == path; });
}

// One probe of the subfolders of a listed folder, shared by its looks
// through the door, which may outlive the model: the answers go to the
// model in batches, and the last once every part of the probe has ended.
// What a look could not find out (its place did not answer, or no thread
// could be had) stays unknown: such a folder may hold folders.
class SubfolderProbe : public std::enable_shared_from_this<SubfolderProbe>
{
public:
    using Holds = ShellNode::Subfolders;
    using Folders = std::vector<std::pair<QString, QString>>; // name, path
    using Answers = std::vector<std::pair<QString, Holds>>; // name, whether it holds a folder
    using Deliver = std::function<void(Answers&& found, bool last)>;
    // With 150 answers, two batches of 64 go out as they fill and the remaining 22 go with the
    // end. With 128, the end carries an empty batch, which still has to be sent because it says
    // that the probe is over.
    static constexpr size_t kBatch = 64;

    explicit SubfolderProbe(Deliver deliver)
        : m_deliver(std::move(deliver))
    {
    }

    // May be called from several threads at once. The batch is delivered while the lock is held,
    // so that no batch can be overtaken by the final one of PartEnded; the deliver function must
    // therefore not call back into the probe.
    void Found(const QString& name, Holds holds)
    {
        const std::lock_guard lock(m_mutex);
        if (m_parts == 0)
            return; // a bite still running after its place was given up
        m_found.emplace_back(name, holds);
        if (m_found.size() == kBatch)
            m_deliver(std::exchange(m_found, {}), false);
    }
    // Closes one part opened by begin, or the one counted from construction. Whatever is still
    // collected below a full batch goes out with the last part.
    void PartEnded()
    {
        const std::lock_guard lock(m_mutex);
        if (--m_parts == 0)
            m_deliver(std::exchange(m_found, {}), true);
    }

    // A folder that may lie on a place of its own, looked at there.
    void LookAt(const QString& name, const QString& path, const std::shared_ptr<std::atomic<bool>>& cancel)
    {
        // Counted before the look is sent, since its end may come on another thread before this
        // function returns.
        begin();
        // Shared by the look and its end, either of which may be the last to hold it. A cancelled
        // look leaves it as it was made; the answer drawn from that does no harm, because
        // subfoldersFound drops answers of a probe whose flag is no longer the folder's current
        // one.
        const auto look = std::make_shared<ShellNamespace::SubfolderLook>();
        CBoundedPathQuery::Submit(
            path,
            [path, look, cancel] {
                if (!*cancel)
                    *look = ShellNamespace::LookForSubfolder(path);
            },
            [self = shared_from_this(), name, look](bool answered) {
                // Unanswered, a stuck look may still write: it is not read.
                if (answered)
                    self->take(name, *look);
                else
                    self->Found(name, Holds::Unknown);
                self->PartEnded();
            });
    }

    // Folders on the place of `parent`, its subfolders, in bites on its worker.
    void LookInBites(const QString& parent, const std::shared_ptr<const Folders>& folders,
                     const std::shared_ptr<std::atomic<bool>>& cancel)
    {
        begin();
        // The position outlives a single bite: when time runs out, the folder at this position has
        // not been looked at yet, and the next bite begins with it.
        auto next = std::make_shared<size_t>(0); // bites run one at a time
        CBoundedPathQuery::SubmitInBites(
            parent,
            [self = shared_from_this(), folders, cancel, next](std::chrono::steady_clock::time_point until) {
                // Cancelling ends the loop like reaching the end does, so the reading counts as
                // complete and is not called again. Folders not reached get no answer, and their
                // nodes keep what they had.
                for (; *next < folders->size() && !*cancel; ++*next) {
                    if (std::chrono::steady_clock::now() >= until)
                        return false;
                    const auto& [name, path] = (*folders)[*next];
                    self->take(name, ShellNamespace::LookForSubfolder(path));
                }
                return true;
            },
            [self = shared_from_this()](bool) { self->PartEnded(); });
    }

private:
    // Each call needs a matching PartEnded: one too few and the last batch is never sent, one too
    // many and it is sent while looks are still running.
    void begin()
    {
        const std::lock_guard lock(m_mutex);
        ++m_parts;
    }

    // A folder's look: its answer, or that of the links in it that lead to
    // other places, each asked there.
    void take(const QString& name, const ShellNamespace::SubfolderLook& look)
    {
        // A folder found directly settles the matter, and so does the absence of links to other
        // places. Only a folder with nothing but such links to go by needs the further questions
        // below.
        if (look.holds || look.linksElsewhere.isEmpty()) {
            Found(name, look.holds ? Holds::Yes : Holds::No);
            return;
        }
        // One verdict gathered from several links, where Yes outweighs Unknown and Unknown
        // outweighs No. If three links answer "not a folder", "no answer" and "folder", it goes
        // from No to Unknown to Yes, and the name is reported once, as Yes, after the third.
        struct Links {
            std::mutex mutex;
            qsizetype left = 0;
            Holds holds = Holds::No;
        };
        const auto links = std::make_shared<Links>();
        // The full number is set before the first link is asked; counted up along the way, an
        // early answer could bring it to zero and report too soon.
        links->left = look.linksElsewhere.size();
        // A single part covers all the links of this folder; whichever link answers last ends it.
        begin();
        for (const QString& link : look.linksElsewhere) {
            CBoundedPathQuery::SubmitKindOf(
                link, [self = shared_from_this(), name, links](CBoundedPathQuery::Kind kind) {
                    Holds holds = Holds::No;
                    {
                        const std::lock_guard lock(links->mutex);
                        if (kind == CBoundedPathQuery::Kind::Folder)
                            links->holds = Holds::Yes;
                        else if (kind == CBoundedPathQuery::Kind::NoAnswer && links->holds == Holds::No)
                            links->holds = Holds::Unknown;
                        if (--links->left > 0)
                            return;
                        // Copied under the lock, so that the probe's own lock is taken after this
                        // one has been released.
                        holds = links->holds;
                    }
                    self->Found(name, holds);
                    self->PartEnded();
                });
        }
    }

    Deliver m_deliver;
    std::mutex m_mutex;
    Answers m_found;
    int m_parts = 1; // the part that starts the others
};

} // namespace

CShellItemModel::CShellItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<ShellNode>())
    , m_pdfPool(new CPdfInfoPool(this))
{
    // Single shot with no delay: queued steps run when control is back in the event loop, and
    // input and painting get their turn between two rounds.
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &CShellItemModel::runSteps);
    // The type table is read once per process, on a worker of its own;
    // rows drawn before it arrives are drawn again with their types.
    CFileTypes& types = CFileTypes::Instance();
    connect(&types, &CFileTypes::arrived, this, &CShellItemModel::typesArrived);
    types.Start();
    // The hidden root is complete from the start, so it is never listed itself; its only row is
    // the desktop made here.
    m_root->State = ShellNode::FetchState::Done;
    auto desktop = std::make_unique<ShellNode>();
    desktop->Parent = m_root.get();
    desktop->Item.FileName = ShellNamespace::DisplayName({});
    // Possibly not the final folder yet; desktopFolderKnown puts the right one in once the user's
    // folders have been read.
    desktop->Item.FullPath = CUserFolders::DesktopFolder();
    desktop->Item.Attributes = ShellAttributes::kFolder;
    desktop->Item.RotationText.clear();
    desktop->Serial = m_nextSerial++;
    m_root->Children.push_back(std::move(desktop));
    // The user's folders are read through the door once per process; the
    // desktop shows its folder once they are.
    CUserFolders::WhenRead([post = m_workers.Posts(), this] { post([this] { desktopFolderKnown(); }); });
    connect(m_pdfPool, &CPdfInfoPool::infoRead, this, &CShellItemModel::pdfInfoRead);
    // A volume that answers, late or anew, shows its sizes below Computer.
    connect(&CVolumeSizes::Instance(), &CVolumeSizes::answered, this, [this] {
        // A Computer that has not been listed yet needs no merge, as its first listing will read
        // the sizes then known.
        if (const QModelIndex computer = ComputerIndex(); computer.isValid() && IsLoaded(computer))
            MergeFolder(computer);
    });
    connect(m_pdfPool, &CPdfInfoPool::finished, this, [this] { emit pdfInfoFinished(); });
}

// Listings and probes share these flags and may run on after the model is gone; setting them is
// how they learn to stop.
CShellItemModel::~CShellItemModel()
{
    for (const auto& cancel : std::as_const(m_cancel))
        *cancel = true;
    for (const auto& cancel : std::as_const(m_probeCancel))
        *cancel = true;
}

void CShellItemModel::desktopFolderKnown()
{
    ShellNode* desktop = m_root->Children.front().get();
    const QString folder = CUserFolders::DesktopFolder();
    if (desktop->Item.FullPath == folder)
        return;
    desktop->Item.FullPath = folder;
    const QModelIndex index = IndexOf(desktop);
    emit dataChanged(index, index);
}

// An invalid index stands for the hidden root, as Qt's models have it, so the result is never null
// and callers need no check of their own.
ShellNode* CShellItemModel::Node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ShellNode*>(index.internalPointer()) : m_root.get();
}

// The inverse of Node: the root and null give an invalid index. The row is taken from the node
// instead of being searched for, which is quick in large folders but relies on removeRange and
// receiveBatch keeping Row right.
QModelIndex CShellItemModel::IndexOf(const ShellNode* node) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->Row, 0, const_cast<ShellNode*>(node));
}

QModelIndex CShellItemModel::index(int row, int column, const QModelIndex& parent) const
{
    const ShellNode* node = Node(parent);
    if (row < 0 || column != 0 || row >= static_cast<int>(node->Children.size()))
        return {};
    return createIndex(row, column, node->Children[static_cast<size_t>(row)].get());
}

QModelIndex CShellItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOf(Node(child)->Parent);
}

int CShellItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(Node(parent)->Children.size());
}

int CShellItemModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// A folder not listed yet claims to have children, so that a view offers to open it and thereby
// has it fetched. Once it is listed the true count decides: an empty folder then gives false.
bool CShellItemModel::hasChildren(const QModelIndex& parent) const
{
    const ShellNode* node = Node(parent);
    if (parent.column() > 0 || !node->IsFolder())
        return node == m_root.get();
    return node->State != ShellNode::FetchState::Done || !node->Children.empty();
}

// True just once per listing: a folder being listed is in state Running and refuses a second
// fetch, and a listed one is brought up to date by MergeFolder instead.
bool CShellItemModel::canFetchMore(const QModelIndex& parent) const
{
    const ShellNode* node = Node(parent);
    return node->IsFolder() && node->State == ShellNode::FetchState::None;
}

void CShellItemModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        startListing(Node(parent), false);
}

bool CShellItemModel::IsLoaded(const QModelIndex& parent) const
{
    return Node(parent)->State == ShellNode::FetchState::Done;
}

// Invalid until the desktop has been listed, since Computer is one of the desktop's children.
QModelIndex CShellItemModel::ComputerIndex() const
{
    const ShellNode* desktop = m_root->Children.front().get();
    for (const auto& child : desktop->Children) {
        if (child->IsComputer())
            return IndexOf(child.get());
    }
    return {};
}

// A name that is not there gives a null node and so an invalid index, the same as the root's;
// callers have to test for it.
QModelIndex CShellItemModel::ChildNamed(const QModelIndex& parent, const QString& name) const
{
    return IndexOf(Node(parent)->ByName.value(name));
}

void CShellItemModel::typesArrived(bool replaced)
{
    // Each folder's rows are drawn again, their records typed again where
    // an earlier table typed them (a walk with a list of its own, however
    // deep the tree).
    std::vector<ShellNode*> folders{m_root.get()};
    while (!folders.empty()) {
        ShellNode* folder = folders.back();
        folders.pop_back();
        for (const std::unique_ptr<ShellNode>& child : folder->Children) {
            if (replaced)
                CShellIcons::Forget(child->Item);
            folders.push_back(child.get());
        }
        // One signal per folder, because the two corners of a dataChanged range must have the same
        // parent.
        if (!folder->Children.empty()) {
            const QModelIndex parent = IndexOf(folder);
            emit dataChanged(index(0, 0, parent), index(int(folder->Children.size()) - 1, 0, parent));
        }
    }
}

// Types are fetched when a row is first drawn, so rows never scrolled into view cost nothing. A
// negative icon index marks a record without a type; the cast is needed because data() is const
// while the record serves as the cache.
void CShellItemModel::EnsureType(const ShellNode* node) const
{
    if (node->Item.IconIndex < 0) {
        const bool volume = node->IdList.GetLastItemId().kind == ShellItemId::Kind::Volume;
        CShellIcons::Instance().Fetch(const_cast<ShellNode*>(node)->Item, volume);
    }
}

QVariant CShellItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ShellNode* node = Node(index);
    switch (role) {
    case Qt::DisplayRole: return LocalFileName::Display(node->Item.FileName);
    // The name as it is on disk, while the display role passes it through LocalFileName first;
    // anything that looks up or renames must use this one.
    case Qt::EditRole: return node->Item.FileName;
    case Qt::DecorationRole: EnsureType(node); return CShellIcons::Instance().Icon(node->Item.IconIndex);
    case PathRole: return node->Item.FullPath;
    case AttributesRole: return node->Item.Attributes;
    case VolumeKindRole: return static_cast<int>(node->VolumeKind);
    case FetchedRole: return node->State == ShellNode::FetchState::Done;
    case NotRespondingRole: return node->NotResponding;
    default: return {};
    }
}

// Runs on the listing's thread as well as on the GUI thread, so it touches nothing of the model.
// The node is unfinished: Parent, Serial and Row are set by receiveBatch when it is linked in.
std::unique_ptr<ShellNode> CShellItemModel::prepareNode(const ShellItemIdList& parentIdList,
                                                        ShellVolume::Kind parentKind, const ShellChild& child)
{
    auto node = std::make_unique<ShellNode>();
    node->IdList = parentIdList.Child(child.Id);
    node->Item = FileRecord::FromEntry(child);
    if (node->IsFolder())
        node->Item.RotationText.clear();
    // A volume has a kind of its own, everything else takes its parent's, so the kind passes down
    // the tree. noteUnprobed relies on it to leave alone folders that are not on local volumes.
    node->VolumeKind = child.Id.kind == ShellItemId::Kind::Volume ? child.VolumeKind : parentKind;
    return node;
}

// A listing's own state, shared by its batches (on the door's threads, one
// at a time) and its end, which hands the GUI thread what is left.
struct CShellItemModel::ListingRun {
    CShellItemModel* model = nullptr;
    // The serial travels instead of the node's pointer, as the node may be deleted while the
    // listing runs.
    quint64 serial = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    ShellItemIdList idList;
    ShellVolume::Kind kind = ShellVolume::Kind::Local;
    bool merge = false;
    // A merge compares with the last listing here: the GUI thread then
    // links in only what arrived, in batches, and touches only what
    // changed or went, however large the folder.
    std::shared_ptr<const ListedEntries> previous;
    CDetachedWorkers::Poster post;
    std::shared_ptr<ListingResult> result = std::make_shared<ListingResult>();
    // Becomes the comparison for the folder's next merge, so it takes in each entry, also those
    // that did not change.
    std::shared_ptr<ListedEntries> listed = std::make_shared<ListedEntries>();
    std::vector<ShellChild> pending;
    // While the listing is being sent: an end that comes meanwhile came at once.
    std::atomic<bool> starting = false;

    // Takes a batch; what is new is handed over at once, so that a slow
    // folder fills as it answers, except by a merge without a comparison,
    // which hands over everything at its end.
    void take(std::vector<ShellChild>&& batch)
    {
        for (ShellChild& child : batch) {
            const ListedEntry entry{child.Size, child.LastWriteTime, child.Attributes};
            listed->insert(child.DisplayName, entry);
            // Suppose the last listing had a (10 bytes) and b, and this one brings a with 12
            // bytes, b as before, and c. Then c goes to pending as new, a goes to changed, and b
            // is merely noted in listed.
            const auto before = previous ? previous->constFind(child.DisplayName) : ListedEntries::const_iterator();
            if (!previous || before == previous->constEnd())
                pending.push_back(std::move(child));
            else if (before->Size != entry.Size || before->LastWriteTime != entry.LastWriteTime
                     || before->Attributes != entry.Attributes)
                result->changed.push_back(std::move(child));
        }
        if (!(merge && !previous) && !pending.empty())
            postBatch();
    }

    void postBatch()
    {
        // The nodes are made here, so that the GUI thread only links them in.
        auto nodes = std::make_shared<NodeBatch>();
        nodes->reserve(pending.size());
        QStringList pdfPaths;
        for (const ShellChild& child : pending) {
            nodes->push_back(prepareNode(idList, kind, child));
            if (isPdfFile(nodes->back()->Item))
                pdfPaths << child.Path;
        }
        pending.clear();
        // Sent beside the batch so that runSteps can weigh the step before running it.
        const int rows = static_cast<int>(nodes->size());
        post([model = model, serial = serial, cancel = cancel, nodes, pdfPaths, rows] {
            model->queueStep({rows, cancel, [model, serial, nodes, pdfPaths] {
                                  model->receiveBatch(serial, std::move(*nodes), pdfPaths);
                              }});
        });
    }

    void end(bool ok)
    {
        // The remaining rows are posted before the finishing step. The order matters:
        // finishListing takes the folder out of m_listing, and a batch coming after that would be
        // dropped by receiveBatch.
        result->ok = ok;
        if (merge && !previous)
            result->all = std::move(pending);
        else if (!pending.empty())
            postBatch();
        // Names known last time and not met now. They can be told only here, when the whole folder
        // has been read.
        if (previous) {
            for (auto it = previous->constBegin(); it != previous->constEnd(); ++it) {
                if (!listed->contains(it.key()))
                    result->gone << it.key();
            }
        }
        result->listed = std::move(listed);
        post([model = model, serial = serial, cancel = cancel, result = result, merge = merge] {
            model->queueStep(
                {0, cancel, [model, serial, result, merge] { model->finishListing(serial, result, merge); }});
        });
    }

    void notAnswered()
    {
        // The flag is read now, on the calling thread; by the time the step runs, startListing has
        // long cleared it.
        post([model = model, serial = serial, cancel = cancel, merge = merge, atOnce = starting.load()] {
            model->queueStep(
                {0, cancel, [model, serial, merge, atOnce] { model->listingNotAnswered(serial, merge, atOnce); }});
        });
    }
};

void CShellItemModel::startListing(ShellNode* node, bool merge)
{
    const quint64 serial = node->Serial;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Entered before anything is sent, since returning batches find their folder here and are
    // dropped when it is missing.
    m_listing.insert(serial, node);
    m_cancel.insert(serial, cancel);
    // A merge leaves the state at Done, so the folder counts as loaded and its rows stay in use
    // while it is read again.
    if (!merge)
        node->State = ShellNode::FetchState::Running;
    auto run = std::make_shared<ListingRun>();
    run->model = this;
    run->serial = serial;
    run->cancel = cancel;
    run->idList = node->IdList;
    run->kind = node->VolumeKind;
    run->merge = merge;
    // Null on a first listing, and on a merge with no earlier listing to go by; finishListing then
    // compares with the rows themselves through applyMerge.
    run->previous = merge ? m_listed.value(serial) : nullptr;
    run->result->compared = run->previous != nullptr;
    run->post = m_workers.Posts();
    const QString path = ShellNamespace::PathOf(node->IdList);
    if (!path.isEmpty()) {
        // Through the door, in bites on the folder's place: its judge alone
        // says whether it answers, and a slow folder is waited for.
        run->starting = true;
        ShellNamespace::ListFolderInBites(
            path, true, [run](std::vector<ShellChild>&& batch) { run->take(std::move(batch)); },
            [run](ShellNamespace::ListingOutcome outcome) {
                if (outcome == ShellNamespace::ListingOutcome::NoAnswer)
                    run->notAnswered();
                else
                    run->end(outcome == ShellNamespace::ListingOutcome::Listed);
            },
            cancel, 512);
        run->starting = false;
        return;
    }
    // The desktop and Computer: what the mount table and the volumes' last
    // answers say, beside the window.
    const bool started = m_workers.Start({}, [run](const CDetachedWorkers::Poster&, CRunningTasks::Task&) {
        const bool ok = ShellNamespace::ListChildren(
            run->idList, true, [&](std::vector<ShellChild>&& batch) { run->take(std::move(batch)); });
        run->end(ok);
    });
    if (!started)
        listingGotNoThread(node, merge);
}

void CShellItemModel::listingNotAnswered(quint64 serial, bool merge, bool atOnce)
{
    ShellNode* node = m_listing.take(serial);
    // A bite still running on a stuck worker may bring a batch later: dropped.
    if (auto cancel = m_cancel.take(serial))
        *cancel = true;
    if (!node)
        return;
    // No answer at once from a place that answers: no thread could be had,
    // this time, and the disk was never asked.
    const QString path = node->Item.FullPath;
    // Both conditions are needed: a refusal at once from a place known to be silent is a real lack
    // of an answer and is shown as such below.
    if (atOnce && !CBoundedPathQuery::IsSilentPlace(CBoundedPathQuery::PlaceOf(path))) {
        listAgainLater(node, merge);
        return;
    }
    node->NotResponding = true;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
    // Listed again when the place answers (now perhaps).
    m_unanswered.insert(serial, {node, merge});
    CBoundedPathQuery::WhenAnswering(
        path, [post = m_workers.Posts(), this, serial] { post([this, serial] { listAgain(serial); }); });
}

void CShellItemModel::listAgain(quint64 serial)
{
    // The folder was removed or reloaded since, which clears its entry, or another listing of it
    // is already running.
    if (!m_unanswered.contains(serial) || m_listing.contains(serial))
        return;
    const auto [node, merge] = m_unanswered.take(serial);
    if (std::exchange(node->NotResponding, false)) {
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index);
    }
    startListing(node, merge);
}

// Undoes what startListing entered, so that listAgain does not take the folder for one being
// listed.
void CShellItemModel::listingGotNoThread(ShellNode* node, bool merge)
{
    m_listing.remove(node->Serial);
    m_cancel.remove(node->Serial);
    listAgainLater(node, merge);
}

void CShellItemModel::listAgainLater(ShellNode* node, bool merge)
{
    // Nothing is said of a disk that was never asked: the folder stays
    // being listed, and is listed again in a while.
    const quint64 serial = node->Serial;
    m_unanswered.insert(serial, {node, merge});
    // Bound to the model, so the timer does not fire after its end; it carries the serial because
    // the node may go earlier.
    QTimer::singleShot(kNoThreadRetryMs, this, [this, serial] { listAgain(serial); });
}

void CShellItemModel::queueStep(Step step)
{
    m_steps.push_back(std::move(step));
    if (!m_stepTimer.isActive())
        m_stepTimer.start();
}

// Runs queued steps in order until the rows of this turn are used up, then leaves the rest to the
// next turn. The first step runs whatever its size, or a batch above the limit would block the
// queue. A step without rows counts as one, so finishing steps are limited too.
void CShellItemModel::runSteps()
{
    // Posted batches would all be taken in one go: a worker that got ahead
    // hands over tens of them at once.
    int rows = 0;
    while (!m_steps.empty() && (rows == 0 || rows + m_steps.front().rows <= kRowsPerTurn)) {
        // Taken off the queue before it runs. A step whose listing was cancelled after it was
        // posted is dropped here and uses up nothing of the turn.
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (*step.cancel)
            continue;
        rows += std::max(step.rows, 1);
        step.run();
    }
    if (!m_steps.empty())
        m_stepTimer.start();
}

void CShellItemModel::receiveBatch(quint64 serial, NodeBatch children, const QStringList& pdfPaths)
{
    ShellNode* node = m_listing.value(serial);
    if (!node || children.empty())
        return;
    // A name may have one node in a folder, as ByName leads to a single one. Entries whose name is
    // already linked in are left out before the row range is announced, because that range must
    // match what is inserted.
    std::erase_if(children, [node](const auto& c) { return node->ByName.contains(c->Item.FileName); });
    if (children.empty())
        return;
    // New rows go at the end: 3 children for a folder of 100 are announced as rows 100 to 102, and
    // existing rows keep their numbers.
    const int first = static_cast<int>(node->Children.size());
    beginInsertRows(IndexOf(node), first, first + static_cast<int>(children.size()) - 1);
    for (auto& made : children) {
        made->Parent = node;
        made->Serial = m_nextSerial++;
        made->Row = static_cast<int>(node->Children.size());
        node->ByName.insert(made->Item.FileName, made.get());
        noteUnprobed(serial, made.get());
        node->Children.push_back(std::move(made));
    }
    endInsertRows();
    // For any other folder nothing is queued; ReadPdfInfo gathers its files when their information
    // is asked for.
    if (node == m_pdfFolder && !pdfPaths.isEmpty())
        m_pdfPool->Add(pdfPaths);
}

// The last step of a listing. A first listing has all its rows by now, linked in by receiveBatch;
// a merge still has to remove, change or add some. The state is set after that, then the probe
// starts and folderLoaded is sent.
void CShellItemModel::finishListing(quint64 serial, const std::shared_ptr<ListingResult>& result, bool merge)
{
    ShellNode* node = m_listing.take(serial);
    m_cancel.remove(serial);
    if (!node)
        return;
    // This listing takes the place of the earlier one as the comparison for the next merge.
    if (auto earlier = std::exchange(m_listed[serial], result->listed)) {
        // Every name of the folder: freed beside the window, not in its turn.
        m_workers.Start({},
                        [earlier](const CDetachedWorkers::Poster&, CRunningTasks::Task&) mutable { earlier.reset(); });
    }
    if (merge && result->compared)
        applyChanges(node, *result);
    else if (merge)
        applyMerge(node, result->all);
    node->State = ShellNode::FetchState::Done;
    node->Unreadable = !result->ok;
    if (std::exchange(node->NotResponding, false))
        emit dataChanged(IndexOf(node), IndexOf(node));
    // What the merge linked in is being read already; of the rest, only what changed is read again.
    const QStringList changedPdf = m_pdfChanged.take(serial);
    if (merge && node == m_pdfFolder) {
        m_pdfPool->Add(changedPdf);
        // With nothing waiting in the pool, the end of the reading is announced from here.
        if (m_pdfPool->Pending() == 0)
            emit pdfInfoFinished();
    }
    // Must come after the merge was applied, as updateEntry and receiveBatch add to the unprobed
    // folders while it is. A merge thus probes just the folders that are new or changed.
    probeSubfolders(node, m_unprobed.take(serial), !merge);
    emit folderLoaded(IndexOf(node));
    // A change reported during this listing may have been missed by it, so the folder is merged
    // once more. It is no longer in m_listing here, or MergeFolder would only note the wish again.
    if (m_mergeAgain.remove(serial))
        MergeFolder(IndexOf(node));
}

// Notes a folder to be probed at the end of its parent's listing. One that is listed or being
// listed is left out, since its own children tell; so is one that is not on a local volume or has
// no path.
void CShellItemModel::noteUnprobed(quint64 serial, const ShellNode* child)
{
    if (child->IsFolder() && child->State == ShellNode::FetchState::None
        && child->VolumeKind == ShellVolume::Kind::Local && !child->Item.FullPath.isEmpty())
        m_unprobed[serial].push_back(
            {child->Item.FileName, child->Item.FullPath, (child->Item.Attributes & ShellAttributes::kLink) != 0});
}

void CShellItemModel::probeSubfolders(ShellNode* node, const FolderNames& folders, bool fresh)
{
    const quint64 serial = node->Serial;
    // A fresh listing cancels the earlier probe and starts over with a new flag. A merge shares
    // the flag of a probe still running and is counted beside it: with two running, the entries
    // are cleared when the second has ended.
    if (fresh) {
        if (auto earlier = m_probeCancel.take(serial))
            *earlier = true;
        m_probing.remove(serial);
        m_probesRunning.remove(serial);
    }
    if (folders.empty())
        return;
    std::shared_ptr<std::atomic<bool>> cancel = m_probeCancel.value(serial);
    if (!cancel) {
        cancel = std::make_shared<std::atomic<bool>>(false);
        m_probeCancel.insert(serial, cancel);
    }
    m_probing.insert(serial, node);
    ++m_probesRunning[serial];
    auto probe = std::make_shared<SubfolderProbe>([post = m_workers.Posts(), this, serial,
                                                   cancel](SubfolderProbe::Answers&& found, bool last) {
        post([this, serial, cancel, found = std::move(found), last] { subfoldersFound(serial, cancel, found, last); });
    });
    const QList<MountFacts> mounts = CVolumeService::Mounts();
    auto here = std::make_shared<SubfolderProbe::Folders>();
    for (const UnprobedFolder& folder : folders) {
        // One an automounter governs is not opened, which would mount it:
        // it may hold folders.
        if (CVolumeService::IsAutomounted(folder.path, mounts))
            probe->Found(folder.name, ShellNode::Subfolders::Unknown);
        else if (folder.link || node->Item.FullPath.isEmpty() || isMountPoint(folder.path, mounts))
            probe->LookAt(folder.name, folder.path, cancel);
        else
            here->emplace_back(folder.name, folder.path);
    }
    if (!here->empty())
        probe->LookInBites(node->Item.FullPath, here, cancel);
    // Needed even when nothing was started, or the last batch would never be sent. With one link
    // and three plain folders the count goes 1, 2, 3 and comes back to 0 after this call and the
    // two ends.
    probe->PartEnded(); // the parts started here
}

void CShellItemModel::subfoldersFound(quint64 serial, const std::shared_ptr<std::atomic<bool>>& probe,
                                      const std::vector<std::pair<QString, ShellNode::Subfolders>>& found, bool last)
{
    ShellNode* node = m_probing.value(serial);
    // The flag doubles as the mark of a probe's generation: two flags with equal values are still
    // different pointers, so answers of a cancelled probe are told from current ones.
    if (!node || m_probeCancel.value(serial) != probe)
        return; // dropped by a fresh listing of the folder
    if (last && --m_probesRunning[serial] <= 0) {
        m_probing.remove(serial);
        m_probeCancel.remove(serial);
        m_probesRunning.remove(serial);
    }
    for (const auto& [name, holds] : found) {
        // The entry may have been removed while its folder was being looked at.
        if (ShellNode* child = node->ByName.value(name))
            child->HasSubfolders = holds;
    }
    emit subfoldersKnown();
}

// The merge without an earlier listing: compares the folder's rows with everything just read. Gone
// rows are removed first, then known entries are updated and new ones added at the end.
void CShellItemModel::applyMerge(ShellNode* node, const std::vector<ShellChild>& children)
{
    QHash<QString, const ShellChild*> now;
    for (const ShellChild& child : children)
        now.insert(child.DisplayName, &child);
    // Gone entries, removed in contiguous ranges from the end so the rows
    // before stay valid.
    const auto gone = [&](int row) { return !now.contains(node->Children[static_cast<size_t>(row)]->Item.FileName); };
    // With rows 0 to 5 and 1, 2 and 4 gone, it removes 4 to 4, passes over 3, then removes 1 to 2,
    // in two signals instead of three.
    for (int last = static_cast<int>(node->Children.size()) - 1; last >= 0; --last) {
        if (!gone(last))
            continue;
        int first = last;
        while (first > 0 && gone(first - 1))
            --first;
        removeRange(node, first, last);
        last = first;
    }
    NodeBatch added;
    QStringList pdfPaths;
    for (const ShellChild& child : children) {
        ShellNode* existing = node->ByName.value(child.DisplayName);
        if (!existing) {
            added.push_back(prepareNode(node->IdList, node->VolumeKind, child));
            if (isPdfFile(added.back()->Item))
                pdfPaths << child.Path;
        } else {
            updateEntry(existing, child);
        }
    }
    // finishListing has already taken the folder out, and receiveBatch accepts rows only for a
    // folder found here, so it is entered again for the length of the call.
    m_listing.insert(node->Serial, node);
    receiveBatch(node->Serial, std::move(added), pdfPaths);
    m_listing.remove(node->Serial);
}

// The merge with an earlier listing: new rows were linked in by batches already, so just the gone
// and the changed names are looked up, and the other rows are not visited unless a removal
// renumbers them.
void CShellItemModel::applyChanges(ShellNode* node, const ListingResult& result)
{
    std::vector<int> rows;
    for (const QString& name : result.gone) {
        if (const ShellNode* child = node->ByName.value(name))
            rows.push_back(child->Row);
    }
    std::sort(rows.begin(), rows.end());
    // Joins neighbouring rows into ranges, from the end so that the smaller numbers stay true.
    // Rows 2, 3 and 7 give 7 to 7 first, then 2 to 3.
    for (size_t end = rows.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        removeRange(node, rows[begin], rows[end - 1]);
        end = begin;
    }
    for (const ShellChild& child : result.changed) {
        if (ShellNode* existing = node->ByName.value(child.DisplayName))
            updateEntry(existing, child);
    }
}

// Removes the rows from first to last, both included. Each child is forgotten, and its name
// dropped, while it still exists, because the maps hold plain pointers to it.
void CShellItemModel::removeRange(ShellNode* node, int first, int last)
{
    beginRemoveRows(IndexOf(node), first, last);
    const auto begin = node->Children.begin() + first;
    const auto end = node->Children.begin() + last + 1;
    for (auto child = begin; child != end; ++child) {
        forget(child->get());
        node->ByName.remove((*child)->Item.FileName);
    }
    node->Children.erase(begin, end);
    // Renumbered before endRemoveRows, as views ask for indexes from then on and IndexOf trusts
    // Row. After removing 2 to 3 of six rows, the former 4 and 5 become 2 and 3.
    for (size_t i = static_cast<size_t>(first); i < node->Children.size(); ++i)
        node->Children[i]->Row = static_cast<int>(i);
    endRemoveRows();
}

void CShellItemModel::updateEntry(ShellNode* existing, const ShellChild& child)
{
    if (sameEntry(existing->Item, child))
        return;
    FileRecord::Update(existing->Item, child);
    // The information belonged to the old content; cleared, the file is taken up again by the next
    // ReadPdfInfo.
    existing->InfoRead = false;
    const quint64 parent = existing->Parent->Serial;
    if (existing->IsFolder())
        noteUnprobed(parent, existing); // what it holds changed
    else if (existing->Parent == m_pdfFolder && CFileTypeFilter::IsPdfName(existing->Item.FileName))
        m_pdfChanged[parent] << existing->Item.FullPath;
    const QModelIndex changed = IndexOf(existing);
    emit dataChanged(changed, changed);
}

// Drops whatever still refers to a node about to be deleted, and to the nodes below it, and stops
// its listing and probe. The name in the parent's ByName is left to the caller. Any new map keyed
// by serial must be cleared here too.
void CShellItemModel::forget(ShellNode* node)
{
    if (auto cancel = m_cancel.take(node->Serial))
        *cancel = true;
    m_listing.remove(node->Serial);
    m_unanswered.remove(node->Serial);
    m_listed.remove(node->Serial);
    m_mergeAgain.remove(node->Serial);
    m_probing.remove(node->Serial);
    if (auto cancel = m_probeCancel.take(node->Serial))
        *cancel = true;
    m_probesRunning.remove(node->Serial);
    m_unprobed.remove(node->Serial);
    m_pdfChanged.remove(node->Serial);
    // The folder whose PDF files are being read is going: without this the pointer would outlast
    // it, and pdfInfoRead would follow it.
    if (node == m_pdfFolder) {
        m_pdfFolder = nullptr;
        m_pdfPool->Cancel();
    }
    for (const auto& child : node->Children)
        forget(child.get());
}

void CShellItemModel::removeChildren(ShellNode* node)
{
    if (node->Children.empty())
        return;
    beginRemoveRows(IndexOf(node), 0, static_cast<int>(node->Children.size()) - 1);
    for (const auto& child : node->Children)
        forget(child.get());
    node->Children.clear();
    node->ByName.clear();
    endRemoveRows();
}

// Reads a loaded folder again and applies the differences, keeping rows, selection and opened
// subfolders. Requests during a running merge are noted once, so ten of them cause one further
// merge. A folder never listed, or in its first listing, is left alone.
void CShellItemModel::MergeFolder(const QModelIndex& folder)
{
    ShellNode* node = Node(folder);
    if (node->State == ShellNode::FetchState::Done && m_listing.contains(node->Serial))
        m_mergeAgain.insert(node->Serial); // what changes now may be after its listing
    if (node->State != ShellNode::FetchState::Done || m_listing.contains(node->Serial))
        return;
    startListing(node, true);
}

bool CShellItemModel::IsListingDue(const QModelIndex& folder) const
{
    const quint64 serial = Node(folder)->Serial;
    return m_listing.contains(serial) || m_mergeAgain.contains(serial);
}

// Starts a folder over: unlike a merge it drops the rows, with everything below them, and what
// earlier listings left behind. The old comparison goes too, since it describes rows that are no
// longer there.
void CShellItemModel::ReloadFolder(const QModelIndex& folder)
{
    ShellNode* node = Node(folder);
    if (!node->IsFolder())
        return;
    if (auto cancel = m_cancel.take(node->Serial))
        *cancel = true;
    m_listing.remove(node->Serial);
    m_unanswered.remove(node->Serial);
    m_listed.remove(node->Serial);
    m_mergeAgain.remove(node->Serial);
    m_unprobed.remove(node->Serial);
    m_pdfChanged.remove(node->Serial);
    // Remembered because the pool still works on the old rows' files; ReadPdfInfo starts it anew,
    // and the batches of the new listing then add their files as they arrive.
    const bool readingPdf = node == m_pdfFolder;
    removeChildren(node);
    node->State = ShellNode::FetchState::None;
    startListing(node, false);
    if (readingPdf)
        ReadPdfInfo(folder);
}

void CShellItemModel::ReadPdfInfo(const QModelIndex& folder)
{
    ShellNode* node = Node(folder);
    m_pdfFolder = node;
    // The folder's serial marks the pool's answers, by which pdfInfoRead tells them from those of
    // a folder read earlier.
    m_pdfPool->Start(node->Serial);
    QStringList paths;
    for (const auto& child : node->Children) {
        if (!child->IsFolder() && !child->InfoRead && CFileTypeFilter::IsPdfName(child->Item.FileName))
            paths << child->Item.FullPath;
    }
    m_pdfPool->Add(paths);
    // While the folder is still being listed, PDF files may yet come, so an empty list does not
    // mean the end.
    if (paths.isEmpty() && node->State == ShellNode::FetchState::Done)
        emit pdfInfoFinished();
}

int CShellItemModel::PdfInfoPending() const
{
    return m_pdfPool->Pending();
}

// Answers may come late: those for a folder no longer being read are dropped, and so are those for
// a file removed meanwhile. The row is found by file name within the folder, not by its whole
// path.
void CShellItemModel::pdfInfoRead(quint64 batch, const QString& path, const PdfFileInfo& info)
{
    if (!m_pdfFolder || batch != m_pdfFolder->Serial)
        return;
    ShellNode* node = m_pdfFolder->ByName.value(QFileInfo(path).fileName());
    if (!node)
        return;
    info.CopyTo(node->Item);
    node->InfoRead = true;
    const QModelIndex changed = IndexOf(node);
    emit dataChanged(changed, changed);
}
