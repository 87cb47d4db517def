#pragma once

#include "browser/ShellNode.h"
#include "platform/CDetachedWorkers.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class CPdfInfoPool;
struct PdfFileInfo;

// The browser's one model of the namespace: the desktop's children (Home,
// Computer and "/"), the volumes below Computer and every folder's entries.
// A folder's children are listed through the door, in bites on its place's
// worker, when first asked for (fetchMore) and arrive in batches as they
// are read; the GUI thread never reads a folder. A folder whose place does
// not answer is marked NotResponding, by the door's judge alone, and listed
// again when the place answers.
// The folder tree and the file list are proxies of it.
class CShellItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles { PathRole = Qt::UserRole + 1, AttributesRole, VolumeKindRole, FetchedRole, NotRespondingRole };
    // Rows the listings link in during one turn of the event loop at most:
    // a folder that fills while shown, whose listings hand over many
    // batches at once, never holds the window for all of them.
    static constexpr int kRowsPerTurn = 2048;
    // How soon a listing that got no thread is tried again.
    static constexpr int kNoThreadRetryMs = 1000;

    explicit CShellItemModel(QObject* parent = nullptr);
    ~CShellItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    ShellNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const ShellNode* node) const;
    QModelIndex ComputerIndex() const;
    // The child of a loaded folder with this name; invalid when none.
    QModelIndex ChildNamed(const QModelIndex& parent, const QString& name) const;
    bool IsLoaded(const QModelIndex& parent) const;

    // Lists a loaded folder again on a worker and merges the differences:
    // gone entries are removed, changed ones updated, new ones appended.
    void MergeFolder(const QModelIndex& folder);
    // Throws the folder's children away and lists it afresh.
    void ReloadFolder(const QModelIndex& folder);
    // Whether a listing of the folder runs, or is to run once the one
    // running ends (the folder changed while it was being listed).
    bool IsListingDue(const QModelIndex& folder) const;

    // Type name and icon of a record, fetched the first time they are needed.
    void EnsureType(const ShellNode* node) const;

    // Reads the PDF information of the folder's PDF files in the background,
    // dropping the reads of the folder read before.
    void ReadPdfInfo(const QModelIndex& folder);
    int PdfInfoPending() const;

signals:
    // Every entry of the folder has arrived (also after a merge).
    void folderLoaded(const QModelIndex& folder);
    void pdfInfoFinished();
    // Probes found whether some folders not listed yet hold folders.
    void subfoldersKnown();

private:
    struct Fetch;
    // An entry as the last listing of its folder found it.
    struct ListedEntry {
        quint64 Size = 0;
        QDateTime LastWriteTime;
        quint32 Attributes = 0;
    };
    using ListedEntries = QHash<QString, ListedEntry>;
    // What a listing found besides the children it hands over in batches.
    struct ListingResult {
        bool ok = false;
        std::shared_ptr<const ListedEntries> listed; // every entry, by name
        bool compared = false; // a merge compared with the last listing's entries:
        std::vector<ShellChild> changed; // entries whose size, time or kind changed
        QStringList gone; // names no longer there
        std::vector<ShellChild> all; // a merge without that comparison: every entry
    };
    struct ListingRun;
    void desktopFolderKnown();
    void startListing(ShellNode* node, bool merge);
    // No thread could be had for the listing: see listAgainLater.
    void listingGotNoThread(ShellNode* node, bool merge);
    void listAgainLater(ShellNode* node, bool merge);
    // The folder's place did not answer: it says so, and is listed again
    // (listAgain) when the place answers; `atOnce`: before the listing
    // was even sent, which, from a place that answers, means no thread
    // could be had.
    void listingNotAnswered(quint64 serial, bool merge, bool atOnce);
    void listAgain(quint64 serial);
    // What a listing hands the GUI thread (a batch of `rows` children, or
    // its end), run in order, kRowsPerTurn rows a turn; dropped once the
    // listing is cancelled.
    struct Step {
        int rows = 0;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::function<void()> run;
    };
    void queueStep(Step step);
    void runSteps();
    using NodeBatch = std::vector<std::unique_ptr<ShellNode>>;
    // A node of a listed child, made on a worker; its parent and serial are
    // set when the GUI thread links it in.
    static std::unique_ptr<ShellNode> prepareNode(const ShellItemIdList& parentIdList, ShellVolume::Kind parentKind,
                                                  const ShellChild& child);
    // Links a batch of listed children in; `pdfPaths`: those of its files named as PDF files.
    void receiveBatch(quint64 serial, NodeBatch children, const QStringList& pdfPaths);
    void finishListing(quint64 serial, const std::shared_ptr<ListingResult>& result, bool merge);
    void applyMerge(ShellNode* node, const std::vector<ShellChild>& children);
    // A merge's result where the worker compared: only what changed is touched.
    void applyChanges(ShellNode* node, const ListingResult& result);
    void removeRange(ShellNode* node, int first, int last);
    // Takes a changed entry's new values; it is read again where that is needed.
    void updateEntry(ShellNode* existing, const ShellChild& child);
    void removeChildren(ShellNode* node);
    // Local child folders not listed yet, whose subfolders are to be probed.
    struct UnprobedFolder {
        QString name;
        QString path;
        bool link = false; // it may lead to another place
    };
    using FolderNames = std::vector<UnprobedFolder>;
    void noteUnprobed(quint64 serial, const ShellNode* child);
    // Asks through the door whether each of `folders` holds a folder: those
    // on the listed folder's place in bites on its worker, a link and a
    // mount point each on the place it leads to. A fresh listing drops the
    // probes of the one before; a merge adds to them.
    void probeSubfolders(ShellNode* node, const FolderNames& folders, bool fresh);
    void subfoldersFound(quint64 serial, const std::shared_ptr<std::atomic<bool>>& probe,
                         const std::vector<std::pair<QString, ShellNode::Subfolders>>& found, bool last);
    void forget(ShellNode* node);
    void pdfInfoRead(quint64 batch, const QString& path, const PdfFileInfo& info);
    void typesArrived(bool replaced);

    std::unique_ptr<ShellNode> m_root;
    QHash<quint64, ShellNode*> m_listing; // folders being listed, by serial
    QHash<quint64, std::shared_ptr<std::atomic<bool>>> m_cancel;
    struct Unanswered {
        ShellNode* node;
        bool merge;
    };
    QHash<quint64, Unanswered> m_unanswered; // folders whose place did not answer, listed again when it does
    QHash<quint64, std::shared_ptr<const ListedEntries>> m_listed; // the last listing's entries, by serial
    QSet<quint64> m_mergeAgain; // folders that changed again while being merged
    QHash<quint64, ShellNode*> m_probing; // folders whose children are probed, by serial
    QHash<quint64, std::shared_ptr<std::atomic<bool>>> m_probeCancel;
    QHash<quint64, int> m_probesRunning;
    QHash<quint64, FolderNames> m_unprobed; // folders a listing linked in or saw change, by the listed folder's serial
    QHash<quint64, QStringList> m_pdfChanged; // PDF files a merge saw change, by serial
    quint64 m_nextSerial = 1;
    std::deque<Step> m_steps;
    QTimer m_stepTimer;
    CPdfInfoPool* m_pdfPool;
    ShellNode* m_pdfFolder = nullptr;
    // Last, so that it goes first: no listing reaches the model after that.
    CDetachedWorkers m_workers{this};
};
