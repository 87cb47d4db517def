#pragma once

#include "filelists/ListCommandIds.h"

#include <QWidget>

#include <vector>

class CFolderListingModel;
class CSortArrowHeader;
class QAbstractItemView;
class QItemSelectionModel;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QListView;
class QStackedLayout;
class QTreeView;

// The Explorer-like list of the current folder in four views (tiles, small
// icons, list, details) over one listing and one selection. It turns the
// user's input into requests; the browser carries them out. Ctrl shortcuts
// are read from each key's own modifiers.
class CExplorerListView : public QWidget
{
    Q_OBJECT
public:
    enum ViewMode { Tiles = 0, SmallIcons = 1, List = 2, Details = 3 };
    // The view modes' stored command values.
    static constexpr const auto& kViewCommands = ListCmd::kViewCodes;

    explicit CExplorerListView(CFolderListingModel* listing, QWidget* parent = nullptr);
    ~CExplorerListView() override;

    CFolderListingModel* Listing() const { return m_listing; }
    QItemSelectionModel* SelectionModel() const { return m_selection; }
    QAbstractItemView* CurrentView() const;
    QTreeView* DetailsView() const { return m_details; }
    // The details view and the icon view; one of them is shown.
    QList<QAbstractItemView*> Views() const;
    CSortArrowHeader* Header() const { return m_header; }

    // Indexes 0 to 2 select tiles, small icons, list; 3 and above details.
    void SetViewMode(int mode);
    ViewMode GetViewMode() const { return m_mode; }
    int GetViewModeCommand() const { return kViewCommands[m_mode]; }
    // A stored command value back to its view; anything unknown gives details.
    static int ViewModeFromCommand(int command);

    // Selected rows, ascending; the row that is focused and selected (-1 none).
    std::vector<int> SelectedRows() const;
    int FocusedSelectedRow() const;
    // Gives one row the focus and selection (clearing the others) and shows it.
    void SelectRow(int row);
    void SelectAll();
    // Starts editing the name of a row.
    void EditRow(int row);
    // Type-ahead: the next row after the focused one starting with the
    // text's first character, else the first from the top.
    bool SelectByPrefix(const QString& text);

    void SortByColumn(int column);

    // The line shown at the foot of the list while its folder has not
    // answered whole (the listing's ProgressText); empty when none is shown.
    QString ProgressNote() const;

    // The selected rows one place up or down, or out of the list; the
    // selection travels with them. ".." never moves and never goes.
    void MoveSelection(bool up);
    void RemoveSelection();
    // Selects exactly these rows; `current` gets the focus and is shown.
    void SelectRows(const std::vector<int>& rows, int current);

signals:
    void openRequested(int row); // double click, Enter, Open
    void upRequested(); // Backspace, Up
    void refreshRequested(); // F5
    void deleteRequested(); // Delete
    void renameRequested(); // Ctrl+N
    void filterOptionsRequested(); // Ctrl+I
    void pdfSettingsRequested(); // Ctrl+S
    void searchPdfRequested(); // Ctrl+F
    void tabPressed();
    // Files from elsewhere were dropped on the list: show the first one's
    // place (CFileDragDrop::NavigationTarget), once looked at.
    void dropNavigateRequested(const QString& dropped);
    void contextMenuRequestedAt(const QPoint& globalPos);
    // The user clicked or released a key: the counts should be shown again.
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a name is being edited in the current view (its field has the keys).
    bool editingName() const;
    bool handleKey(QKeyEvent* event);
    bool handleDrop(QObject* watched, QDropEvent* event);
    void configureIconView(ViewMode mode);
    void showListingProgress();
    void placeProgressNotes();

    CFolderListingModel* m_listing;
    QItemSelectionModel* m_selection;
    QTreeView* m_details;
    QListView* m_icons;
    CSortArrowHeader* m_header;
    QStackedLayout* m_stack;
    ViewMode m_mode = Details;
    QList<QLabel*> m_progressNotes; // one on each view's viewport
};
