/*
 * Puts a details tree and an icon list over one folder listing and one selection model, so a
 * change of view keeps the selected rows and the focused row. Both views and their viewports send
 * their events through one event filter, which turns keys, drops and context menus into signals or
 * into selection changes. Sorting, moving and removing go to the listing first; the selection or
 * the header arrows are then set from what it reports. Whatever depends on the view shown asks
 * CurrentView(), which follows m_mode.
 */
#include "browser/CExplorerListView.h"

#include "filelists/CFileDragDrop.h"

#include <QDropEvent>

#include <algorithm>

#include "browser/CFolderListingModel.h"
#include "controls/lists/CSortArrowHeader.h"
#include "filelists/CFileListCells.h"
#include "filelists/CTypeAheadFinder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>

CExplorerListView::CExplorerListView(CFolderListingModel* listing, QWidget* parent)
    : QWidget(parent)
    , m_listing(listing)
    , m_selection(new QItemSelectionModel(listing, this))
    , m_details(new QTreeView(this))
    , m_icons(new QListView(this))
    , m_header(new CSortArrowHeader)
    , m_stack(new QStackedLayout(this))
{
    m_details->setModel(listing);
    // Must follow setModel, which gives the view a selection model of its own; this puts the
    // shared one in its place. The same holds for the icon list below.
    m_details->setSelectionModel(m_selection);
    m_details->setRootIsDecorated(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_icons->setModel(listing);
    m_icons->setSelectionModel(m_selection);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->installEventFilter(this);
        // Keys arrive at the view itself, while mouse, drop and context menu events arrive at its
        // viewport, so the filter has to sit on both.
        view->viewport()->installEventFilter(this);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDefaultDropAction(Qt::CopyAction);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { emit openRequested(index.row()); });
    }
    m_header->SubclassHeader(m_details);
    m_header->setSectionsClickable(true);
    for (int column = 0; column < CFolderListingModel::kColumnCount; ++column)
        m_details->setColumnWidth(column, CFileListCells::StartWidth(CFolderListingModel::ColumnAt(column),
                                                                     CFolderListingModel::ColumnWidth(column),
                                                                     m_details->fontMetrics()));
    m_header->SetSortArrow(0, 0);
    connect(m_header, &QHeaderView::sectionClicked, this, &CExplorerListView::SortByColumn);
    // The arrows follow the listing's signal, not the click, so a sort started elsewhere shows
    // too. For column 2 with direction 1, column 2 gets arrow 0 and the other columns get -1; with
    // another direction column 2 gets 1.
    connect(listing, &CFolderListingModel::sortIndicatorChanged, this, [this](int column, int direction) {
        for (int other = 0; other < CFolderListingModel::kColumnCount; ++other)
            m_header->SetSortArrow(other, other == column ? (direction == 1 ? 0 : 1) : -1);
    });
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Added first, so the stacked layout shows it from the start. That has to agree with m_mode's
    // initial Details, because SetViewMode returns early when asked for the mode already set.
    m_stack->addWidget(m_details);
    m_stack->addWidget(m_icons);
    setFocusProxy(m_details);
    for (QAbstractItemView* view : Views()) {
        auto* note = new QLabel(view->viewport());
        // The note lies over the rows as a child of the viewport; without a filled background
        // their text would show through.
        note->setAutoFillBackground(true);
        note->setContentsMargins(6, 2, 6, 2);
        note->hide();
        m_progressNotes << note;
    }
    connect(listing, &CFolderListingModel::listingProgressChanged, this, &CExplorerListView::showListingProgress);
}

QString CExplorerListView::ProgressNote() const
{
    // The constructor puts one note on each view's viewport and CurrentView() is one of those
    // views, so the search finds a note and its result is used without a test. A view added to the
    // class needs a note as well.
    const auto shown = std::find_if(m_progressNotes.begin(), m_progressNotes.end(), [this](const QLabel* note) {
        return note->parentWidget() == CurrentView()->viewport();
    });
    return (*shown)->isHidden() ? QString() : (*shown)->text();
}

void CExplorerListView::showListingProgress()
{
    const QString text = m_listing->ProgressText();
    // Both notes get the text, also the one on the hidden view, so a change of view needs no
    // update. Placing comes last because a note's height depends on its text.
    for (QLabel* note : m_progressNotes) {
        note->setText(text);
        note->setVisible(!text.isEmpty());
    }
    placeProgressNotes();
}

void CExplorerListView::placeProgressNotes()
{
    // Along the foot of the list, over whatever rows have arrived.
    for (QLabel* note : m_progressNotes) {
        const QWidget* viewport = note->parentWidget();
        const int height = note->sizeHint().height();
        // In a viewport lower than the note the top stays at 0: with a height of 10 and a note of
        // 18 it would otherwise be -8, cutting off the start of the line.
        note->setGeometry(0, std::max(0, viewport->height() - height), viewport->width(), height);
    }
}

QList<QAbstractItemView*> CExplorerListView::Views() const
{
    return {m_details, m_icons};
}

CExplorerListView::~CExplorerListView() = default;

QAbstractItemView* CExplorerListView::CurrentView() const
{
    return m_mode == Details ? static_cast<QAbstractItemView*>(m_details) : m_icons;
}

void CExplorerListView::SortByColumn(int column)
{
    m_listing->SortByColumn(column);
}

int CExplorerListView::ViewModeFromCommand(int command)
{
    // Unsigned throughout: any stored number, the extremes too, maps.
    const unsigned index = (static_cast<unsigned>(command) - static_cast<unsigned>(kViewCommands[0])) / 2;
    // With B as the first stored code, B + 4 gives index 2, the list, and B + 8 gives 4, which is
    // out of range and becomes details. B - 2 wraps round to a huge unsigned number and becomes
    // details too, so no separate test for negatives is needed.
    return index <= 3 ? static_cast<int>(index) : Details;
}

// One QListView serves three modes, and Qt keeps list properties that were set explicitly when the
// view mode changes. Each branch therefore has to set every property the other one sets; one left
// out would carry over from the mode shown before.
void CExplorerListView::configureIconView(ViewMode mode)
{
    // Each item is as large as its own name: the ".." row first in a folder
    // must not give every item its size. The layout runs in batches, so a
    // large folder's names are measured without holding the window.
    m_icons->setUniformItemSizes(false);
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(256);
    if (mode == Tiles) {
        // Names wrap under the icon, up to three lines.
        const QFontMetrics metrics = m_icons->fontMetrics();
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        // The cell holds the icon, three lines of text and 12 pixels of room. With an average
        // character width of 7 and a line spacing of 16 it is 154 by 92 pixels.
        m_icons->setGridSize(QSize(metrics.averageCharWidth() * 22, 32 + metrics.lineSpacing() * 3 + 12));
        m_icons->setWordWrap(true);
        m_icons->setTextElideMode(Qt::ElideMiddle);
        // What the other views set goes back to the tiles' own.
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setSpacing(0);
    } else {
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        // An empty size switches the tiles' grid off, so items are again laid out by their own
        // sizes.
        m_icons->setGridSize(QSize());
        m_icons->setSpacing(mode == SmallIcons ? 2 : 0);
        // Small icons fill a row and then wrap to the next one; the list fills a column from top
        // to bottom and then starts another to its right.
        m_icons->setFlow(mode == SmallIcons ? QListView::LeftToRight : QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        m_icons->setTextElideMode(Qt::ElideRight);
    }
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
}

void CExplorerListView::SetViewMode(int mode)
{
    const ViewMode wanted = mode >= 0 && mode < Details ? static_cast<ViewMode>(mode) : Details;
    if (wanted == m_mode)
        return;
    // Read before m_mode changes, since CurrentView() answers for the new view afterwards. The
    // focus is handed on only if the old view had it, so a change of mode does not take it from
    // another widget.
    const bool hadFocus = CurrentView()->hasFocus();
    m_mode = wanted;
    if (wanted != Details)
        configureIconView(wanted);
    m_stack->setCurrentWidget(CurrentView());
    setFocusProxy(CurrentView());
    if (hadFocus)
        CurrentView()->setFocus();
}

std::vector<int> CExplorerListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_selection->selectedRows())
        rows.push_back(index.row());
    // The selection model returns rows by selection range, not by position. MoveSelection relies
    // on ascending order for its binary search and for taking the first and last row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CExplorerListView::FocusedSelectedRow() const
{
    const QModelIndex current = m_selection->currentIndex();
    // The focused row need not be selected, for example after Ctrl+click has deselected it, so
    // both are tested.
    return current.isValid() && m_selection->isRowSelected(current.row(), {}) ? current.row() : -1;
}

void CExplorerListView::SelectRow(int row)
{
    // A row outside the listing, such as -1, clears the selection and the focused row as well.
    if (row < 0 || row >= m_listing->rowCount()) {
        m_selection->clear();
        return;
    }
    const QModelIndex index = m_listing->index(row, 0);
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(index);
}

void CExplorerListView::SelectAll()
{
    if (m_listing->rowCount() == 0)
        return;
    const QItemSelection all(m_listing->index(0, 0),
                             m_listing->index(m_listing->rowCount() - 1, CFolderListingModel::kColumnCount - 1));
    // Adds to the selection and leaves the focused row where it is.
    m_selection->select(all, QItemSelectionModel::Select);
}

void CExplorerListView::EditRow(int row)
{
    if (row < 0 || m_listing->IsParentRow(row))
        return;
    // An explicit call to edit opens the field although the views have no edit triggers, so a name
    // is edited only through this method.
    CurrentView()->edit(m_listing->index(row, 0));
}

bool CExplorerListView::SelectByPrefix(const QString& text)
{
    const int anchor = FocusedSelectedRow();
    const int found = CTypeAheadFinder::NextByPrefix(
        m_listing->rowCount(), [this](int row) { return m_listing->Item(row).FileName; }, text, anchor);
    if (found < 0)
        return false;
    const QModelIndex index = m_listing->index(found, 0);
    // Only the row the search started from is deselected. With rows 2 and 5 selected, the focus on
    // 5 and a match at 7, rows 2 and 7 end up selected.
    if (anchor >= 0 && anchor != found)
        m_selection->select(m_listing->index(anchor, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    m_selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(index);
    return true;
}

bool CExplorerListView::editingName() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The name's field is a descendant of the view, so focus inside the view but not on the view
    // itself means an edit is open.
    return focus && focus != CurrentView() && CurrentView()->isAncestorOf(focus);
}

bool CExplorerListView::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    // The key's own modifiers decide: a Ctrl released elsewhere never sticks.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    // Sends -1 when no row is both focused and selected; receivers of openRequested must allow for
    // it.
    case Qt::Key_Enter: emit openRequested(FocusedSelectedRow()); return true;
    case Qt::Key_Backspace: emit upRequested(); return true;
    case Qt::Key_F5: emit refreshRequested(); return true;
    case Qt::Key_Delete: emit deleteRequested(); return true;
    case Qt::Key_Tab: emit tabPressed(); return true;
    default: break;
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_A: SelectAll(); return true;
        case Qt::Key_S: emit pdfSettingsRequested(); return true;
        case Qt::Key_N: emit renameRequested(); return true;
        case Qt::Key_I: emit filterOptionsRequested(); return true;
        case Qt::Key_F: emit searchPdfRequested(); return true;
        case Qt::Key_R: RemoveSelection(); return true;
        case Qt::Key_1: MoveSelection(true); return true;
        case Qt::Key_2: MoveSelection(false); return true;
        default: break;
        }
    }
    const bool letterOrDigit = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) && key != Qt::Key_0;
    if (letterOrDigit || keypad) {
        // For letters and digits Qt's key code equals the character code, so a key event without
        // text still gives a character to search for: Key_A gives "A".
        const QString text = event->text().isEmpty() ? QString(QChar(key)) : event->text();
        SelectByPrefix(text);
        return true;
    }
    return false;
}

bool CExplorerListView::handleDrop(QObject*, QDropEvent* event)
{
    // Files dropped here show their folder; the list's own files go nowhere.
    QString target;
    CFileDragDrop::HandleNavigationDrop(event, CurrentView(), target);
    if (!target.isEmpty())
        emit dropNavigateRequested(target);
    // Reported as handled even when there is no target, so the item view's own drop handling never
    // gets the event and cannot pass it to the model.
    return true;
}

bool CExplorerListView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize: placeProgressNotes(); break;
    case QEvent::KeyPress:
        if (watched != CurrentView())
            break;
        if (editingName()) {
            // A key the name's field passed on (Return, once the field has
            // queued the rename) is the edit's: it opens nothing and is no shortcut.
            event->accept();
            return true;
        }
        // A key that handleKey does not take returns false and goes on to the view, which is how
        // the arrow keys keep moving the focus.
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return handleDrop(watched, static_cast<QDropEvent*>(event));
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease: emit activated(); break;
    case QEvent::ContextMenu:
        emit activated();
        emit contextMenuRequestedAt(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void CExplorerListView::SelectRows(const std::vector<int>& rows, int current)
{
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_listing->rowCount())
            selection.select(m_listing->index(row, 0), m_listing->index(row, m_listing->columnCount() - 1));
    }
    if (current >= 0 && current < m_listing->rowCount()) {
        // NoUpdate moves the focus without touching the selection, which the last step then
        // replaces in one go. With no valid rows that step leaves nothing selected.
        m_selection->setCurrentIndex(m_listing->index(current, 0), QItemSelectionModel::NoUpdate);
        CurrentView()->scrollTo(m_listing->index(current, 0));
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CExplorerListView::MoveSelection(bool up)
{
    std::vector<int> rows = SelectedRows();
    const int focused = m_selection->currentIndex().row();
    // Worked out before the listing changes. A focused row that is selected moves along, from 4 to
    // 3 when going up; one that is not selected keeps its number. With no focused row the number
    // is -1, the search fails and IsParentRow is not asked.
    const bool focusMoves = std::binary_search(rows.begin(), rows.end(), focused) && !m_listing->IsParentRow(focused);
    if (!m_listing->MoveRows(rows, up))
        return;
    SelectRows(rows, focusMoves ? focused + (up ? -1 : 1) : focused);
    // SelectRows has scrolled to the focused row; this brings the leading end of the moved rows
    // into view, the first when going up and the last when going down.
    CurrentView()->scrollTo(m_listing->index(up ? rows.front() : rows.back(), 0));
}

void CExplorerListView::RemoveSelection()
{
    std::vector<int> rows = SelectedRows();
    const int current = m_listing->RemoveRows(rows);
    // A negative result leaves the selection alone while rows remain. In an emptied listing every
    // row number is out of range, so SelectRows just clears the selection.
    if (current >= 0 || m_listing->rowCount() == 0)
        SelectRows(rows, current);
    emit activated();
}
