#pragma once

#include "browser/ShellNode.h"
#include "filelists/CFileTypeFilter.h"
#include "filelists/FileListColumn.h"

#include <QAbstractTableModel>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class CShellItemModel;

// The Explorer-like list of one folder (or of Computer's volumes) over the
// shell model: ".." first, then the folder's entries in the active column's
// order, less those the filter hides. It owns the display order; sorting
// and filtering change only that order, and a selection stays on its rows.
// Entries that appear or vanish on disk are merged in without resorting,
// so the user's order stays. A large folder is sorted on a worker (when it
// has arrived whole, on a column click, when its PDF information is read):
// its rows' sort values are copied in short slices between events, and the
// order is shown when the worker has made it; it reports itself loaded once
// the first order is shown.
class CFolderListingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumnCount = 11;
    static FileListColumn ColumnAt(int column);
    static QString ColumnTitle(int column);
    static int ColumnWidth(int column);

    explicit CFolderListingModel(CShellItemModel* source, QObject* parent = nullptr);
    ~CFolderListingModel() override;

    // The view asks for every row's index and flags each time it lays its rows out: both are kept cheap.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Drags offer the selected entries, never "..", copy only.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // Shows a folder or Computer (a source index); lists it when needed and
    // reads its PDF information in the background.
    void SetFolder(const QModelIndex& sourceFolder);
    QModelIndex SourceFolder() const;
    // The folder shown; empty for Computer, and once it has gone.
    QString CurrentFolder() const;
    // The folder shown last, kept after it has gone; empty for Computer.
    QString LastFolder() const { return m_lastFolder; }
    bool IsComputer() const { return m_computer; }
    // The folder has arrived whole and its rows are in the active column's order.
    bool IsLoaded() const;
    // What the list says of the shown folder's listing while it has not
    // answered whole: Listing once it has waited kLoadingNoteDelayMs (a
    // folder that answers sooner never shows it; a slow one shows it as
    // long as it answers), NotResponding while the door's judge finds its
    // place silent (it is listed again when the place answers); Listed
    // otherwise (Computer, a folder that has gone too).
    enum class Progress { Listed, Listing, NotResponding };
    static constexpr int kLoadingNoteDelayMs = 400;
    Progress ListingProgress() const;
    // Replaces kLoadingNoteDelayMs from the next folder shown on.
    void SetLoadingNoteDelayForTesting(int ms) { m_loadingDelay.setInterval(ms); }
    // What the list and the address bar show of it: "Loading…", "Not responding", or nothing.
    QString ProgressText() const;
    static QString ProgressTextOf(Progress progress);
    // Orders given to the worker whose result has not come back yet (to be
    // taken, or dropped as stale): 0 once sorting has settled.
    int SortOrdersOutstanding() const { return m_ordersOnWorker; }

    const DragDropFileItem& Item(int row) const;
    // The shell model's node of a row; nullptr for "..".
    const ShellNode* NodeAt(int row) const;
    bool IsParentRow(int row) const { return row >= 0 && row < rowCount() && !m_rows[static_cast<size_t>(row)]; }
    bool IsFolderRow(int row) const;
    int RowOfName(const QString& name) const;

    // A click on a column: ascending first, then toggling; other columns lose
    // their direction. Nothing happens with fewer than two rows. A large
    // folder's new order comes from the worker (IsLoaded is false until it
    // is shown); a later click or leaving the folder drops it. The
    // selection stays on its rows.
    void SortByColumn(int column);
    void ResortByActiveColumn();
    // -1 none, 1 ascending, 0 descending; shared by every listing of the run.
    static int SortDirection(int column);
    static int ActiveSortColumn();
    static void ResetSortDirections();

    CFileTypeFilter& Filter() { return m_filter; }
    const CFileTypeFilter& Filter() const { return m_filter; }
    void SetFilterAutomatically(bool on) { m_filterAutomatically = on; }
    bool FilterAutomatically() const { return m_filterAutomatically; }
    // Removes the rows the filter hides; ".." and folders stay.
    void ApplyFilter();

    // The list's own edits of its order (until the folder is listed again):
    // the selected rows one place up or down, or out of the list; ".."
    // never moves and never goes. `selected` becomes what stays selected;
    // Remove returns the row that takes the focus (-1 none).
    bool MoveRows(std::vector<int>& selected, bool up);
    int RemoveRows(std::vector<int>& selected);
    // The rotation of the selected files; folders and ".." keep none.
    void SetRotation(const std::vector<int>& rows, const QString& degrees);

    // Files (not folders, not ".."): their number and size sum.
    int TotalFileCount() const;
    quint64 TotalFileSize() const;
    // Rows of every file, and of the PDF files, in display order.
    std::vector<int> AllItemIndexes() const;
    std::vector<int> PdfItemIndexes() const;

signals:
    // The active column and direction after a sort command (for the header arrow).
    void sortIndicatorChanged(int column, int direction);
    // The shown folder has arrived whole and is sorted.
    void loaded();
    void renameRequested(int row, const QString& newName);
    // ListingProgress() may have changed.
    void listingProgressChanged();
    // Every PDF file of the folder has its information.
    void pdfInfoFinished();
    // The shown folder (or one above it) has left the shell model: the list is empty.
    void folderGone(const QString& path);

private:
    struct SortJob;

    void rebuild();
    bool sourceLoaded() const;
    bool accepts(const ShellNode* node) const;
    // Sorts the rows by the active column and announces loaded() when the
    // order is shown.
    void sortInBackground();
    // Orders the shown rows by a column: at once up to a few thousand rows,
    // else on the worker. `announceLoaded`: emit loaded() when it is shown.
    void startSort(int column, int direction, bool announceLoaded);
    // Copies the running job's sort values for a few milliseconds; hands
    // the job to the worker when all are copied.
    void copySortValues();
    void orderOnWorker(const std::shared_ptr<SortJob>& job);
    // Shows an order of the folder's entries (their source rows).
    void takeSortedOrder(quint64 serial, const std::vector<int>& sortedSourceRows);
    // Drops an order still being made; true when it was to announce loaded().
    bool cancelSort();
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void restartSort();
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void appendRows(std::vector<const ShellNode*> added);
    // Shows the entries that arrived since the last step; drops them.
    void showArrivals();
    void dropArrivals();
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void sourceFolderLoaded(const QModelIndex& folder);
    // Starts waiting for the shown folder's answer afresh (its notes hidden).
    void awaitListing();
    void loadingNoteDue();
    int rowOf(const ShellNode* node) const;
    // The listing row of each of the folder's entries by source row (-1 not shown).
    const std::vector<int>& rowTable() const;
    void rowsChanged() { m_rowTableValid = false; }

    CShellItemModel* m_source;
    const ShellNode* m_folder = nullptr;
    bool m_computer = false;
    QString m_lastFolder;
    std::vector<const ShellNode*> m_rows; // nullptr stands for ".."
    DragDropFileItem m_parentItem;
    mutable std::vector<int> m_rowOfSource;
    mutable bool m_rowTableValid = false;
    CFileTypeFilter m_filter;
    bool m_filterAutomatically = true;
    bool m_loadedOnce = false; // the shown folder's first listing has ended and its sort begun
    bool m_sorting = false; // an order of the shown rows is being made
    bool m_announceLoaded = false; // that order is the folder's first
    bool m_restartSort = false; // entries went while it was made: make it again
    quint64 m_sortSerial = 0;
    int m_ordersOnWorker = 0; // GUI thread only
    std::shared_ptr<SortJob> m_sortJob; // copied from the rows, then ordered on the worker
    QTimer m_copyTimer;
    QTimer m_restartTimer; // makes an order again after entries went
    std::vector<const ShellNode*> m_arriving; // listed, not yet shown
    QTimer m_arrivalTimer;
    QThreadPool m_sortWorker;
    QTimer m_loadingDelay; // until "Loading…" may show
    bool m_loadingDue = false;

    static std::array<int, kColumnCount> s_directions;
};
