#pragma once

#include "controls/dialogs/CFileNamePatterns.h"
#include "platform/CDetachedWorkers.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class CFileTypeTable;

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The entries of one folder as a file dialog lists them: folders first,
// then files, each part sorted by name (or, with SortBy, by a column);
// dot names left out; files only when they match one of the name patterns
// (CFileNamePatterns: on the name's bytes, without regard to case), none at
// all in folders-only mode. Columns: name, size, type, date modified.
//
// The folder is listed through the door (ShellNamespace::ListFolderInBites),
// never on the GUI thread: its rows come in as the disk gives them, in
// their places, and a folder that has not come whole says "Loading…"; one
// whose disk the door's judge finds silent says so (Progress) and is listed
// again when the disk answers. Entries carry what the listing found (folder
// or not, size, time, type name, a link that leads nowhere), so nothing
// about them is asked again on the GUI thread. A listing left behind
// (another folder shown, the model gone) is cancelled, and one held by a
// disk that does not answer is left to itself: the model's end never waits
// for it.
class CFileDialogListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1, // the entry's absolute path
        FolderRole, // bool
        // The typed form: the prefix given to SetTypedPrefix, then the
        // name, a folder's with "/" (what a completer offers).
        TypedRole,
        DanglingLinkRole, // bool: a link that leads nowhere
    };
    enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

    // Listed: the folder arrived whole (or could not be read); Listing:
    // it has not yet (its first rows perhaps have), kLoadingNoteDelayMs
    // after it was asked for;
    // NotResponding: the door's judge found its disk silent (it is listed
    // again when it answers). Waiting: asked, not yet long enough to say so.
    enum class Progress { Listed, Waiting, Listing, NotResponding };
    static constexpr int kLoadingNoteDelayMs = 400;

    explicit CFileDialogListModel(QObject* parent = nullptr);
    ~CFileDialogListModel() override;

    // Shows `folder` (absolute, clean): the rows go at once, the entries
    // come when the listing does. The same folder again lists it anew.
    void SetFolder(const QString& folder);
    QString Folder() const { return m_folder; }
    Progress ListingProgress() const { return m_progress; }
    // "Loading…", "Not responding" or nothing, as the browser says it.
    QString ProgressText() const;
    // Whether the folder was listed and could not be read, and why
    // ("Permission denied").
    bool Unreadable() const { return m_unreadable; }
    QString UnreadableReason() const { return m_reason; }

    // Name patterns ("*.pdf"); none, or "*", shows every file.
    void SetNamePatterns(const QStringList& patterns);
    void SetFoldersOnly(bool on);
    void SetTypedPrefix(const QString& prefix);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Folders stay first in either order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The row of an entry by name, -1 when there is none.
    int RowOfName(const QString& name) const;

signals:
    // The folder's entries arrived (ok: it could be read).
    void FolderListed(const QString& folder, bool ok);
    void ProgressChanged();

public:
    struct Entry {
        QString name;
        bool folder = false;
        bool danglingLink = false;
        quint64 size = 0;
        QDateTime modified;
        QString type;
    };

    using Entries = std::vector<std::unique_ptr<Entry>>;

private:
    void startListing();
    // On a worker: lists `folder` through the door, its batches and end
    // posted to the model `serial` was asked of.
    static void listInBites(const QPointer<CFileDialogListModel>& self, quint64 serial, const QString& folder,
                            const std::shared_ptr<const std::atomic<bool>>& cancel,
                            const CDetachedWorkers::Poster& post);
    // A batch of the listing `serial`, sorted as the rows are by default.
    void receive(quint64 serial, const std::shared_ptr<Entries>& batch,
                 const std::shared_ptr<const CFileTypeTable>& types);
    // The listing `serial` came whole (`reason`: why it could not be read).
    void listed(quint64 serial, const QString& reason);
    // Shows the entries of `batch` that pass the filters, each in its place.
    void addRows(const Entries& batch);
    // Changes the rows' order (or which are shown) by `change`, the
    // selection and other persistent indexes following their entries.
    void relayout(const std::function<void()>& change);
    bool rowBefore(const Entry* a, const Entry* b) const;
    // Types the entries again from `table` (none: unread).
    void retype(const CFileTypeTable* table);
    void typesArrived();
    QVariant display(const Entry& entry, int column) const;
    void sortRows();
    void setProgress(Progress progress);
    // The listing `serial` got no answer from its disk (`atOnce`: before
    // it was even sent): listed again when the disk answers.
    void notAnswered(quint64 serial, bool atOnce);
    bool shows(const Entry& entry) const;
    QIcon iconOf(const Entry& entry) const;
    void rebuildRows();

    QString m_folder;
    QString m_typedPrefix;
    Entries m_all; // what the listing gave, folders first, by name
    std::vector<const Entry*> m_rows; // what is shown, in order
    mutable QHash<QString, QIcon> m_icons; // by name, of the folder shown
    CFileNamePatterns m_patterns;
    bool m_foldersOnly = false;
    bool m_unreadable = false;
    QString m_reason;
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    Progress m_progress = Progress::Listed;
    quint64 m_serial = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QTimer m_loadingDelay;
};
