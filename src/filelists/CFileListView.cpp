/*
 * Shows one configured list of files and turns menu choices, keys, header clicks, drags and drops
 * into changes of its model. The menu, the Ctrl keys and F5 meet in RunCommand, which checks the
 * enabling rule before it dispatches. Dropped or chosen paths go to the model, whose signals come
 * back to set the selection, the busy cursor and the sort arrow. Opening a row and adding a chosen
 * folder first ask a path query and go on when it answers. An event filter on the tree and its
 * viewport sees input before the tree does.
 */
#include "filelists/CFileListView.h"

#include "controls/dialogs/CCommonDialogRunner.h"
#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CMessageBox.h"
#include "controls/lists/CSortArrowHeader.h"
#include "filelists/CDisplayOrderEdits.h"
#include "filelists/CDragDropFileListMenu.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileFilterDialog.h"
#include "filelists/CFileListCells.h"
#include "filelists/CFileListModel.h"
#include "filelists/CTypeAheadFinder.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDesktopApplications.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <set>

namespace {

// The wait cursor for the length of a scope.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; the
    // destructor gives it on every way out of the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and pop a cursor that some other scope had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// RunCommand asks this for the four rotate commands only, so the default stands for Rotate0.
QString rotationOf(int command)
{
    switch (command) {
    case ListCmd::Rotate90: return QStringLiteral("90");
    case ListCmd::Rotate180: return QStringLiteral("180");
    case ListCmd::Rotate270: return QStringLiteral("270");
    default: return QStringLiteral("0");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// CDragDropFileListCtrl

CDragDropFileListCtrl::CDragDropFileListCtrl(CFileListView* view)
    : QTreeView(view)
    , m_view(view)
{
}

// SelectedRows is ascending, so the paths go out in display order. With nothing selected no drag
// starts and the drag-source flag keeps its value.
void CDragDropFileListCtrl::startDrag(Qt::DropActions)
{
    const QStringList paths = m_view->Model()->PathsOf(m_view->SelectedRows());
    if (paths.isEmpty())
        return;
    CFileDragDrop::StartDrag(this, paths);
    // Set after StartDrag returns. WouldTakeDrop knows the list's own drops from the event, not
    // from this flag.
    m_dragSource = true;
}

bool CDragDropFileListCtrl::acceptsDrop(const QDropEvent* event) const
{
    return m_view->WouldTakeDrop(event);
}

// Repeats the answer stored at drag enter. The action is set to copy whatever the source proposed,
// so a source that offers a move is not told that its files were moved.
void CDragDropFileListCtrl::answerDrag(QDropEvent* event) const
{
    if (m_acceptsDrag) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CDragDropFileListCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Decided once a drag: a drop of many files is not read again at every move.
    m_acceptsDrag = acceptsDrop(event);
    answerDrag(event);
}

void CDragDropFileListCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    answerDrag(event);
}

// TakeDrop tests the drop afresh instead of relying on the answer kept from the drag's start. It
// leaves a refused event alone, so the ignoring is done here.
void CDragDropFileListCtrl::dropEvent(QDropEvent* event)
{
    if (!m_view->TakeDrop(event))
        event->ignore();
}

// ---------------------------------------------------------------------------
// CFileListView

CFileListView::CFileListView(CFileListConfig config, QWidget* parent)
    : QWidget(parent)
    , m_model(new CFileListModel(std::move(config), this))
    , m_list(new CDragDropFileListCtrl(this))
    , m_header(new CSortArrowHeader(this))
    , m_opener([](const QString& path) { return CDesktopApplications::OpenUrl(QUrl::fromLocalFile(path)); })
{
    const CFileListConfig& settings = m_model->Config();
    setObjectName(settings.Name + QStringLiteral("View"));
    m_list->setObjectName(settings.Name);
    // Must come before the column widths and the selection connection below: the columns come from
    // the model, and setModel gives the view a new selection model, which an earlier connection
    // would not reach.
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    // Lets the tree measure one row and use its height for the others, which keeps long lists
    // quick. It holds only while all rows are equally high.
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setDragEnabled(settings.DragsOut);
    m_list->setAcceptDrops(settings.AcceptedDrops != CFileListConfig::Drops::Ignore);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    for (int column = 0; column < int(settings.Columns.size()); ++column)
        m_list->setColumnWidth(column, CFileListCells::StartWidth(settings.Columns[size_t(column)].Column,
                                                                  settings.Columns[size_t(column)].Width,
                                                                  m_list->fontMetrics()));
    m_header->SubclassHeader(m_list);
    m_header->setSectionsClickable(true);
    // The value -1 means no arrow; showSortArrow uses it the same way.
    m_header->SetSortArrow(0, -1);
    connect(m_header, &QHeaderView::sectionClicked, this, &CFileListView::runSort);
    connect(m_model, &CFileListModel::sortIndicatorChanged, this, &CFileListView::showSortArrow);
    // Rows arrive in batches. The first batch selects the first row; a later one does so only when
    // nothing is selected, so a choice made while rows still come in is kept.
    connect(m_model, &CFileListModel::batchAdded, this, [this](bool first) {
        if (first || !m_list->selectionModel()->hasSelection())
            selectFirstRow();
        emit countsChanged();
    });
    // Takes back the busy cursor that ShowAdding put on the viewport.
    connect(m_model, &CFileListModel::addingFinished, this, [this] { m_list->viewport()->unsetCursor(); });
    connect(m_model, &CFileListModel::dropRefused, this, &CFileListView::showWarning);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFileListView::countsChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { openFocused(false); });
    // Keys reach the tree itself, mouse events its viewport, so both are watched and eventFilter
    // tells them apart.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Whoever gives the list the focus means its rows.
    setFocusProxy(m_list);

    auto* layout = new QVBoxLayout(this);
    // Leaves one pixel free for the border of the style sheet below, which the tree would
    // otherwise cover.
    const int margin = settings.FlatFrame ? 1 : 0;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_list);
    if (settings.FlatFrame) {
        m_list->setFrameShape(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("CFileListView { border: 1px solid rgb(127, 157, 185); }"));
        // Without this attribute a subclass of QWidget does not paint the border its style sheet
        // asks for.
        setAttribute(Qt::WA_StyledBackground, true);
    }
}

CFileListView::~CFileListView() = default;

const CFileListConfig& CFileListView::Config() const
{
    return m_model->Config();
}

// The tests run from left to right, so the dropped data is looked at only for a list that takes
// drops and a drag that began elsewhere.
bool CFileListView::WouldTakeDrop(const QDropEvent* event) const
{
    return Config().AcceptedDrops != CFileListConfig::Drops::Ignore && !CFileDragDrop::IsOwnDrop(event, m_list)
           && CFileDragDrop::HasDroppedFiles(event->mimeData());
}

// Keeps no answer between calls, unlike the list control: the event is tested again each time.
void CFileListView::AnswerDrag(QDragMoveEvent* event) const
{
    if (WouldTakeDrop(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CFileListView::TakeDrop(QDropEvent* event)
{
    if (!WouldTakeDrop(event))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The add comes before ShowAdding, which asks the model whether it is still adding.
    m_model->AddDroppedData(event->mimeData());
    ShowAdding();
    return true;
}

bool CFileListView::IsDragSource() const
{
    return m_list->IsDragSource();
}

void CFileListView::SetIsDragSource(bool flag)
{
    m_list->SetIsDragSource(flag);
}

// ---------------------------------------------------------------------------
// Selection

std::vector<int> CFileListView::SelectedRows() const
{
    // The set sorts the rows and drops repeats: rows picked in the order 5, 2, 3 come out as 2, 3,
    // 5. moveRows needs this order for its binary search and for taking the front and back as the
    // edges.
    std::set<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

int CFileListView::FocusedSelectedRow() const
{
    // Focus and selection are separate: Ctrl+click can deselect a row and leave the focus on it.
    // Such a row counts as none, so Enter then opens nothing.
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

void CFileListView::SelectRows(const std::vector<int>& rows, int current)
{
    // Rows outside the model are skipped: {0, 2, 9} in a list of five rows selects 0 and 2. Each
    // range runs from the first column to the last, because whole rows count as selected.
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    }
    QItemSelectionModel* model = m_list->selectionModel();
    if (current >= 0 && current < m_model->rowCount()) {
        // NoUpdate moves the focus without touching the selection, which the select call below
        // then replaces in one step.
        model->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
        m_list->scrollTo(m_model->index(current, 0));
    }
    // With no valid row this clears the selection.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CFileListView::selectFirstRow()
{
    if (m_model->rowCount() > 0)
        SelectRows({0}, 0);
}

// ---------------------------------------------------------------------------
// Commands

bool CFileListView::IsCommandEnabled(int id) const
{
    using namespace ListCmd;
    // A command that the configuration leaves out is refused before any state is looked at.
    if (!Config().Handles(id))
        return false;
    const bool hasItems = m_model->rowCount() > 0;
    const bool hasSelection = m_list->selectionModel()->hasSelection();
    // Counts the stored records rather than the rows shown, so the filter dialog and Restore do
    // not depend on a row being visible.
    const bool hasRecords = m_model->StoredCount() > 0;
    switch (id) {
    case OpenFile:
    case OpenLocation:
    case MoveUp:
    case MoveDown:
    case Remove: return hasSelection;
    case SelectAll:
    case InvertSelection:
    case BuildAll:
    case BuildSelected:
    case Clear: return hasItems;
    case FilterOptions:
    case Restore: return hasRecords;
    // Adding, sorting, rotating and the PDF settings have no condition of their own.
    default: return true;
    }
}

bool CFileListView::IsCommandChecked(int id) const
{
    // Only sort commands have a column; for others it is negative and the model is not asked. A
    // direction of -1 means that the column is not sorted.
    const int column = Config().ColumnOfSortCommand(id);
    return column >= 0 && m_model->SortDirection(column) != -1;
}

bool CFileListView::RunCommand(int id)
{
    using namespace ListCmd;
    // The one gate for menu and keys, so a shortcut can't run what the menu would show as
    // disabled. True means the command was started, even if its dialog is then cancelled.
    if (!IsCommandEnabled(id))
        return false;
    switch (id) {
    case AddFiles: addFiles(); break;
    case AddFolders: addFolders(); break;
    case OpenFile: openFocused(false); break;
    case OpenLocation: openFocused(true); break;
    case SelectAll: m_list->selectAll(); break;
    // No current row is passed, so the focus stays where it was.
    case InvertSelection: SelectRows(CDisplayOrderEdits::Inverted(SelectedRows(), m_model->rowCount())); break;
    case PdfSettings: emit pdfSettingsRequested(); break;
    case BuildAll: emit buildRequested(true); break;
    case BuildSelected: emit buildRequested(false); break;
    case FilterOptions: runFilterDialog(); break;
    case MoveUp: moveRows(true); break;
    case MoveDown: moveRows(false); break;
    case Remove: removeRows(); break;
    case Restore:
        m_model->Restore();
        selectFirstRow();
        // The selection signal does not cover every change in the number of rows, so the counts
        // are announced here too.
        emit countsChanged();
        break;
    case Clear:
        m_model->Clear();
        emit countsChanged();
        break;
    case Rotate0:
    case Rotate90:
    case Rotate180:
    // Nothing requires a selection here; without one the model gets an empty list of rows.
    case Rotate270: m_model->SetRotation(SelectedRows(), rotationOf(id)); break;
    // Ids not listed above are tried as sort commands; runSort ignores the negative column of one
    // that is not.
    default: runSort(Config().ColumnOfSortCommand(id)); break;
    }
    return true;
}

// Reached from a header click, with the section as column, and from RunCommand. The arrow is not
// set here: it follows when the model signals the sort.
void CFileListView::runSort(int column)
{
    if (column < 0)
        return;
    WaitCursor wait;
    m_model->SortByColumn(column);
}

void CFileListView::showSortArrow(int column, int direction)
{
    // Clears the arrows of the other columns, so that one at most remains, and leaves alone those
    // already cleared.
    for (int other = 0; other < m_model->columnCount(); ++other) {
        if (other != column && m_header->GetSortArrow(other) != -1)
            m_header->SetSortArrow(other, -1);
    }
    // The header's values differ from the model's: direction 1 becomes arrow 0, and another
    // direction becomes arrow 1.
    m_header->SetSortArrow(column, direction == 1 ? 0 : 1);
}

void CFileListView::moveRows(bool up)
{
    std::vector<int> rows = SelectedRows();
    const int focused = m_list->selectionModel()->currentIndex().row();
    // A focus outside the selection does not travel with it. Without a focused row the number is
    // -1, which is never found.
    const bool focusMoves = std::binary_search(rows.begin(), rows.end(), focused);
    // The model puts the new positions into the rows it is given, and they are selected below.
    // When it refuses the move, selection and focus stay as they are.
    if (!(up ? m_model->MoveUp(rows) : m_model->MoveDown(rows)))
        return;
    // Moving {2, 3} up with the focus on 3 gives rows {1, 2} and focus 2. With the focus on 7
    // instead, it goes to the leading row, 1.
    const int current = focusMoves ? focused + (up ? -1 : 1) : (up ? rows.front() : rows.back());
    SelectRows(rows, current);
    // SelectRows scrolled to the focused row; this brings the leading edge of the moved rows into
    // view, even when the focus is at the other end.
    m_list->scrollTo(m_model->index(up ? rows.front() : rows.back(), 0));
}

void CFileListView::removeRows()
{
    std::vector<int> rows = SelectedRows();
    // Remove answers with the row to focus next and leaves in the vector the rows to select, so
    // the old numbers are not used again.
    const int current = m_model->Remove(rows);
    SelectRows(rows, current);
    emit countsChanged();
}

void CFileListView::openFocused(bool location)
{
    const int row = FocusedSelectedRow();
    if (row < 0 || !m_opener)
        return;
    const QString& item = m_model->Item(row).FullPath;
    // Taken by value: the rows may be moved or removed before the query answers, and the path must
    // still be the one that was asked for.
    const QString path = location ? CFileListCells::FolderOfPath(item) : item;
    // The record may lie on a slow disk, or on one that stopped answering.
    CBoundedPathQuery::SubmitKindOf(path, [this, post = m_looks.Posts(), path, location](CBoundedPathQuery::Kind kind) {
        post([this, path, location, kind] { openLooked(path, location, kind); });
    });
}

void CFileListView::openLooked(const QString& path, bool location, CBoundedPathQuery::Kind kind)
{
    // Three outcomes: a missing path and a failed opener each fill in a reason, while a disk that
    // gave no answer leaves it empty and the opener is not called.
    QString why;
    if (kind == CBoundedPathQuery::Kind::Missing)
        why = location ? QStringLiteral("the folder is no longer there.")
                       : QStringLiteral("the file is no longer there.");
    else if (kind != CBoundedPathQuery::Kind::NoAnswer && !m_opener(path))
        why = QStringLiteral("no program to open it could be started.");
    // An empty reason alone is not success; the disk must also have answered.
    if (why.isEmpty() && kind != CBoundedPathQuery::Kind::NoAnswer)
        return;
    // Passing both values in one arg call fills them in a single pass, so a file name that itself
    // contains "%2" stays as it is.
    showWarning(why.isEmpty() ? CBoundedPathQuery::NoAnswerText(path)
                              : QStringLiteral("Can't open \"%1\":\n%2").arg(path, why));
}

void CFileListView::showWarning(const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.caption = window()->windowTitle();
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(this, request);
}

void CFileListView::addFiles()
{
    // The desktop's chooser where one answers, else the program's own,
    // whose name filters ignore case, so "*.pdf" shows "REPORT.PDF".
    CCommonDialogRunner::FileRequest request;
    request.parent = window();
    request.multipleFiles = true;
    request.title = QStringLiteral("Open");
    request.nameFilters = Config().AddFilesFilters;
    const CCommonDialogRunner::FileAnswer answer = CCommonDialogRunner::current().ChooseFiles(request);
    QStringList paths;
    for (const QString& path : answer.files) {
        if (!path.isEmpty())
            paths << path;
    }
    // An accepted dialog that yields only empty paths counts as cancelled.
    if (!answer.accepted || paths.isEmpty())
        return;
    m_model->AddFiles(paths);
    ShowAdding();
}

void CFileListView::addFolders()
{
    CFolderDialog dialog(Config().AddFolderTitle, QString(), window(),
                         CFolderDialog::BIF_RETURNONLYFSDIRS | CFolderDialog::BIF_EDITBOX
                             | CFolderDialog::BIF_NEWDIALOGSTYLE);
    if (dialog.DoModal() != CFolderDialog::IDOK || dialog.GetFolderPath().isEmpty())
        return;
    // Taken as chosen: on Linux "a." is a folder of its own, not "a". Its
    // disk may have stopped answering since the dialog showed it.
    const QString folder = dialog.GetFolderPath();
    // Goes on in addChosenFolder once the disk answers, under the same rules as in openFocused.
    CBoundedPathQuery::SubmitKindOf(folder, [this, post = m_looks.Posts(), folder](CBoundedPathQuery::Kind kind) {
        post([this, folder, kind] { addChosenFolder(folder, kind); });
    });
}

void CFileListView::addChosenFolder(const QString& folder, CBoundedPathQuery::Kind kind)
{
    // Only a silent disk is reported. A path that proves to be missing or no folder is dropped
    // without a message.
    if (kind == CBoundedPathQuery::Kind::NoAnswer)
        showWarning(CBoundedPathQuery::NoAnswerText(folder));
    if (kind != CBoundedPathQuery::Kind::Folder)
        return;
    // A list of folders takes the chosen folder through the same path as a drop; other lists hand
    // it to AddFolder.
    if (Config().AcceptedDrops == CFileListConfig::Drops::FolderEntries)
        m_model->AddDroppedPaths({folder});
    else
        m_model->AddFolder(folder);
    ShowAdding();
}

void CFileListView::ShowAdding()
{
    // If the adding is already over, its finished signal may have passed, and a cursor set now
    // would have nothing to take it back.
    if (m_model->IsAdding())
        m_list->viewport()->setCursor(Qt::BusyCursor);
}

void CFileListView::runFilterDialog()
{
    // Made at first use and kept as a child of the list, so later calls reuse it.
    if (!m_filterDialog) {
        m_filterDialog = new CFileFilterDialog(this);
        m_filterDialog->SetAutoFilterOptionEnabled(0);
    }
    // The dialog is filled from the filter at every opening, so edits from a cancelled run do not
    // come back.
    const CFileTypeFilter& filter = m_model->Filter();
    m_filterDialog->SetFilterType(filter.ShowAll() ? 0 : 1);
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
        m_filterDialog->SetTypeFlag(CFileTypeFilter::Type(type), filter.ShowsType(CFileTypeFilter::Type(type)) ? 1 : 0);
    if (m_filterDialog->DoModal() != QDialog::Accepted)
        return;
    // The filter is changed only after the dialog was accepted.
    CFileTypeFilter& target = m_model->Filter();
    // Here accepting the dialog is the whole choice: its type flags are not read.
    if (Config().FilterResult == CFileListConfig::FilterDialogResult::PdfOnly) {
        target.SetPdfOnly(true);
    } else {
        target.SetShowAll(m_filterDialog->IsShowAllFiles());
        for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
            target.SetShowsType(CFileTypeFilter::Type(type), m_filterDialog->TypeFlags()[size_t(type)] != 0);
    }
    // Goes through the command so that the selection and the counts follow the new filter, subject
    // to the enabling rule of Restore.
    RunCommand(ListCmd::Restore);
}

// ---------------------------------------------------------------------------
// Menu, keys and mouse

void CFileListView::FillContextMenu(QMenu& menu)
{
    CDragDropFileListMenu::Build(menu, *this);
}

void CFileListView::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(Config().Name + QStringLiteral("Menu"));
    FillContextMenu(menu);
    emit contextMenuAboutToShow(&menu);
    // The command id travels in the action's data. A dismissed menu gives null and runs nothing;
    // the command runs while the menu and its actions still exist.
    if (QAction* chosen = menu.exec(globalPos))
        RunCommand(chosen->data().toInt());
}

// Answers 0 for a key without a command, which handleKey reads as false, so no command here may
// have the id 0.
int CFileListView::ctrlKeyCommand(int key) const
{
    using namespace ListCmd;
    switch (key) {
    case Qt::Key_A: return SelectAll;
    case Qt::Key_W: return InvertSelection;
    case Qt::Key_R: return Remove;
    case Qt::Key_L: return Clear;
    case Qt::Key_F: return AddFiles;
    case Qt::Key_D: return AddFolders;
    case Qt::Key_S: return PdfSettings;
    case Qt::Key_E: return Restore;
    case Qt::Key_I: return FilterOptions;
    case Qt::Key_1: return MoveUp;
    case Qt::Key_2: return MoveDown;
    default: return 0;
    }
}

void CFileListView::typeAhead(const QString& text)
{
    const int anchor = FocusedSelectedRow();
    // The text the first column shows (a folder list shows whole paths,
    // which are compared from their first name, after the leading "/").
    const auto shownName = [this](int row) {
        const QString shown = m_model->data(m_model->index(row, 0), Qt::DisplayRole).toString();
        qsizetype start = 0;
        // "/home/docs" is compared as "home/docs". The size check ends the loop for a name made of
        // slashes only, which becomes empty.
        while (start < shown.size() && shown.at(start) == QLatin1Char('/'))
            ++start;
        return shown.mid(start);
    };
    const int found = CTypeAheadFinder::NextByPrefix(m_model->rowCount(), shownName, text, anchor);
    // Stored before the early return, so a failed search is recorded as well.
    Config().SortState->LastFindAnswer = found;
    if (found < 0)
        return;
    QItemSelectionModel* selection = m_list->selectionModel();
    // Only the row the search started from loses its selection. With 2 and 5 selected, the focus
    // on 2 and a match at 7, rows 5 and 7 end up selected.
    if (anchor >= 0 && anchor != found)
        selection->select(m_model->index(anchor, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(m_model->index(found, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_list->scrollTo(m_model->index(found, 0));
}

bool CFileListView::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    // The key's own modifiers decide: a Ctrl released in another window never sticks.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: openFocused(false); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return handleTab(event);
    // Tested before the function key range below, which would swallow it.
    case Qt::Key_F5: RunCommand(ListCmd::Restore); return true;
    default: break;
    }
    // The other function keys are consumed without effect, so neither the tree nor a parent gets
    // them as key presses.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return true;
    if (ctrl) {
        // The key is consumed even when the command is disabled, so Ctrl+R on an empty list does
        // not turn into a search for "r".
        if (const int command = ctrlKeyCommand(key)) {
            RunCommand(command);
            return true;
        }
    }
    const bool letterOrDigit = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    // Lets keypad signs such as "+" start a search too, provided the key carries text.
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) && key != Qt::Key_0 && !event->text().isEmpty();
    if (letterOrDigit || keypad) {
        // Codes of letter and digit keys equal their characters, so a key without text still gives
        // one: Key_B becomes "B".
        typeAhead(event->text().isEmpty() ? QString(QChar(key)) : event->text());
        return true;
    }
    // The tree handles the rest itself, such as the arrow keys.
    return false;
}

// Tab leaves the list: to the list's own next control when it has one,
// else on along the window's focus chain. Ctrl+Tab is left to the window,
// whose tabs take it: an event left unaccepted goes on to the parents.
bool CFileListView::handleTab(QKeyEvent* event)
{
    // Ctrl does not matter here, so Ctrl+Tab also asks for the next control first. Backtab and
    // Shift+Tab skip that step.
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    if (forward) {
        if (QWidget* next = m_nextFocus ? m_nextFocus() : nullptr) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Ignoring and returning true go together: true keeps the tree from handling the key, and
        // the ignored event is then offered to its parents.
        event->ignore();
        return true;
    }
    return false;
}

bool CFileListView::eventFilter(QObject* watched, QEvent* event)
{
    const bool fromList = watched == m_list || watched == m_list->viewport();
    if (!fromList)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys are taken from the tree alone, so the same press seen at the viewport would not be
        // handled twice.
        if (watched == m_list && handleKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
        if (watched == m_list && Config().ActivatesSource)
            emit activated();
        break;
    case QEvent::MouseButtonRelease:
        if (Config().ActivatesSource)
            emit activated();
        break;
    case QEvent::ContextMenu:
        // Announced before the menu opens, so receivers know the active list by the time a command
        // is chosen.
        if (Config().ActivatesSource)
            emit activated();
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Stops the event here, so the tree does not handle the same request after the menu has
        // closed.
        return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
