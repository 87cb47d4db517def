/*
 * Builds the main window, routes its commands and keeps its state in the profile. The constructor
 * makes the panes first, then the bars, then fills the command table, and only then builds the
 * tray menu, the menu bar and the toolbar links that use the table. Toolbar clicks go through
 * RunCommand, as do list commands, except builds and the PDF search, which OnListCommand starts
 * itself. On a close, OnClose gathers the state, hides the window and then flushes the profile
 * store once, so anything to be kept must be saved before that flush.
 */
#include "app/frame/CMainFrame.h"

#include "app/frame/CAddressBarBand.h"
#include "app/frame/CAppStrings.h"
#include "app/frame/CCommandTable.h"
#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CDragDropSplitterWnd.h"
#include "app/frame/CFileCountStatusBar.h"
#include "app/frame/CFolderToolBar.h"
#include "app/frame/CFrameActions.h"
#include "app/frame/CGoToolBar.h"
#include "app/frame/CHelpOpener.h"
#include "app/frame/CMainMenu.h"
#include "app/frame/CMainSplitterWnd.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CPaneLayout.h"
#include "app/frame/CPDFBuildToolBar.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CLeftDirectoryTreeView.h"
#include "app/lists/CRightFileListView.h"
#include "app/startup/CWindowPlacement.h"
#include "browser/CAddressBar.h"
#include "browser/CFileBrowser.h"
#include "controls/combos/CHistoryCombo.h"
#include "controls/dialogs/CMessageBox.h"
#include "controls/layout/CWindowFit.h"
#include "controls/menus/UxMenu.h"
#include "controls/toolbars/CSizableReBar.h"
#include "controls/tray/CSystemTray.h"
#include "engine/ui/CJobEventLoop.h"
#include "filelists/CFileListView.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CEventLoopWait.h"
#include "platform/CProfileStore.h"
#include "platform/CUserFolders.h"
#include "platform/WindowThreadWaits.h"
#include "tools/CPDFToolsPropertySheet.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

const QString kMainFrameSection = QStringLiteral("Main Frame");
// The position is the key: 0 is the build toolbar, 1 the folder toolbar, 2 the Go toolbar.
// LoadToolBarStates and SaveToolBarStates index it alike, so a reordering would give a toolbar
// another one's state.
const char* const kToolBarStateSections[] = {"PDFBuildToolBarState", "FolderToolBarState", "GoToolBarState"};

// Each kind other than Network gets the plain drive icon.
QIcon driveIcon(VolumeKind kind)
{
    QFileIconProvider provider;
    return provider.icon(kind == VolumeKind::Network ? QFileIconProvider::Network : QFileIconProvider::Drive);
}

} // namespace

// The member order in the class matters here: m_defaultSettings is declared before m_settings, so
// the fallback host exists when m_settings takes its address. With a caller's host no default is
// made, and the caller must keep that host alive as long as the window.
CMainFrame::CMainFrame(AppStartMode startMode, ISettingsSheetHost* settings, QWidget* parent)
    : QMainWindow(parent)
    , m_startMode(startMode)
    , m_defaultSettings(settings ? nullptr : std::make_unique<CDefaultSettingsHost>())
    , m_settings(settings ? settings : m_defaultSettings.get())
    , m_commands(new CCommandTable(this))
    , m_help(std::make_unique<CHelpOpener>())
    , m_browser(std::make_unique<CFileBrowser>())
    // Owned by the main window, the tools window stays above it: a click in
    // the main window or a drag from its lists leaves the tools in sight.
    , m_toolsSheet(std::make_unique<CPDFToolsPropertySheet>(this))
{
    m_toolsSheet->LoadSettings(QStringLiteral("PDFTools\\General"), QStringLiteral("General"));
    setWindowTitle(Caption());
    setWindowIcon(QIcon(QStringLiteral(":/tray/building.svg")));
    m_toolsSheet->setWindowIcon(windowIcon());
    resize(1024, 720);
    CWindowFit::Keep(this);
    CAppStrings::Register();
    // The panes come before the bars: CreateBars puts the rebar into the central widget's layout
    // and gives the status bar the file list, and both are made in CreateClient.
    CreateClient();
    CreateBars();

    m_handOff = new CBuildHandOff(m_settings, m_fileList, m_dragDropList, startMode, this, this);
    m_handOff->AddCommands(*m_commands);
    m_handOff->SetRecursiveReader([this](bool allItems) { return m_fileList->RunRecursiveReading(allItems, this); });
    m_actions = new CFrameActions(*this);
    m_actions->AddCommands(*m_commands);
    // While a job runs the menu bar still opens, for File > Exit alone; the
    // window still goes into and out of the notification area.
    m_commands->SetBusyRule([] { return CJobEventLoop::IsRunning(); },
                            {Cmd::Exit, Cmd::TrayMinimise, Cmd::TrayRestore});
    CreateTray();
    CMainMenu::BuildMenuBar(menuBar(), *m_commands);
    // The casts give the three pointers one common type, without which the braced list would not
    // compile.
    for (CToolBarEx* bar : {static_cast<CToolBarEx*>(m_buildToolBar), static_cast<CToolBarEx*>(m_folderToolBar),
                            static_cast<CToolBarEx*>(m_goToolBar)})
        ConnectToolBar(bar);
}

// The connections to this window are cut first, because signals sent while the browser is torn
// down would otherwise run handlers on a half-destroyed frame. The browser is then deleted while
// the panes and the rebar that hold its widgets still exist; those are children, deleted later by
// the base class.
CMainFrame::~CMainFrame()
{
    // The browser's widgets go first; nothing here hears of it.
    m_browser->disconnect(this);
    m_fileList->disconnect(this);
    m_browser.reset();
}

QString CMainFrame::Caption()
{
    return QStringLiteral("Velmora PDF Manager (Lite Edition)");
}

QString CMainFrame::GetFileListFolder() const
{
    return m_fileList->GetCurrentFolder();
}

// Only composes the path beside the running program; it does not check that the file exists.
QString CMainFrame::ListProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-list"));
}

void CMainFrame::CreateBars()
{
    m_buildToolBar = new CPDFBuildToolBar(this);
    m_folderToolBar = new CFolderToolBar(this);
    m_goToolBar = new CGoToolBar(this);
    m_buildToolBar->Create(this, CPDFBuildToolBar::kId);
    m_folderToolBar->Create(this, CFolderToolBar::kId);
    m_goToolBar->Create(this, CGoToolBar::kId);
    for (CToolBarEx* bar : {static_cast<CToolBarEx*>(m_buildToolBar), static_cast<CToolBarEx*>(m_folderToolBar),
                            static_cast<CToolBarEx*>(m_goToolBar)})
        bar->SetAdjustable(true);
    m_addressBar = new CAddressBarBand(this);
    m_addressBar->SetAddressBar(m_browser->AddressBar());

    m_reBar = new CSizableReBar(this);
    m_reBar->Create(this, 59646);
    const unsigned rowStart = CSizableReBar::RBBS_BREAK | CSizableReBar::RBBS_FIXEDBMP;
    m_reBar->AddBar(m_buildToolBar, {}, QPixmap(), rowStart, QStringLiteral("&PDF Build Toolbar"));
    m_reBar->AddBar(m_folderToolBar, {}, QPixmap(), rowStart, QStringLiteral("&Folder Toolbar"));
    m_reBar->AddBar(m_addressBar, {}, QPixmap(), rowStart, QStringLiteral("&Address Bar"));
    // Without RBBS_BREAK this band starts no row of its own, so the Go button follows the address
    // bar on the same row.
    m_reBar->AddBar(m_goToolBar, {}, QPixmap(), CSizableReBar::RBBS_FIXEDBMP, QStringLiteral("&Go Button"));
    // The cast relies on CreateClient having given the central widget a QVBoxLayout. Index 0 puts
    // the rebar above the outer splitter, which is already in the layout.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, m_reBar);
    m_buildToolBar->Init();
    m_folderToolBar->Init();
    m_goToolBar->Init();
    // The tree is shown until the stored state says otherwise.
    m_folderToolBar->SetChecked(Cmd::ShowFolders, true);

    m_statusBar = new CFileCountStatusBar(this);
    m_statusBar->SetFileList(m_fileList);
    setStatusBar(m_statusBar);
    connect(m_fileList, &CRightFileListView::CountsChanged, m_statusBar, &CFileCountStatusBar::RefreshCounts);
    // The signal covers later changes; this call fills in the counts the bar starts with.
    m_statusBar->RefreshCounts();
}

// Nests the panes: the inner splitter holds the tree and the file list, and the outer one holds
// the inner splitter and the drag-and-drop list. The order of the addWidget calls is the order of
// the panes.
void CMainFrame::CreateClient()
{
    auto* central = new QWidget(this);
    m_outerSplitter = new CDragDropSplitterWnd(central);
    m_innerSplitter = new CMainSplitterWnd(m_outerSplitter);
    m_tree = new CLeftDirectoryTreeView(m_innerSplitter);
    m_tree->SetFolderTree(m_browser->Tree());
    m_fileList = new CRightFileListView(m_innerSplitter);
    m_fileList->SetBrowser(m_browser.get());
    connect(m_fileList, &CRightFileListView::MainFrameCommand, this, &CMainFrame::OnListCommand);
    m_innerSplitter->addWidget(m_tree);
    m_innerSplitter->addWidget(m_fileList);
    m_dragDropList = new CDragDropFileListView(m_outerSplitter);
    m_outerSplitter->addWidget(m_innerSplitter);
    m_outerSplitter->addWidget(m_dragDropList);
    m_outerSplitter->SetFocusTarget(m_dragDropList);
    m_innerSplitter->SetFocusTarget(m_fileList);
    m_innerSplitter->SetPaneSizes(200, 600);
    m_layout = new CPaneLayout(m_outerSplitter, m_innerSplitter, this);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The rebar goes above the splitters once it exists.
    layout->addWidget(m_outerSplitter, 1);
    setCentralWidget(central);
    ConnectDragDropList();
    // The counterpart of SourceActivated in ConnectDragDropList: activating the file list makes it
    // the source again. The status bar is refreshed after the switch, so that it counts the new
    // source.
    connect(m_fileList, &CPaneView::Activated, m_fileList, [this] {
        m_fileList->SetUseDragDropList(false);
        m_statusBar->RefreshCounts();
    });
}

void CMainFrame::ConnectDragDropList()
{
    // A click, right click or key release in the list makes it the source
    // the file list answers for, and the status bar follows it.
    m_fileList->SetDragDropListView(m_dragDropList);
    connect(m_dragDropList, &CDragDropFileListView::SourceActivated, this, [this] {
        m_fileList->SetUseDragDropList(true);
        m_statusBar->RefreshCounts();
    });
    connect(m_dragDropList, &CDragDropFileListView::CountsChanged, this, [this] { m_statusBar->RefreshCounts(); });
    CFileListView* list = m_dragDropList->List();
    // The lambda reads m_handOff when the signal arrives. It must not be captured by value here,
    // as it is still null: the constructor makes it after CreateClient.
    connect(list, &CFileListView::buildRequested, this, [this](bool allItems) { m_handOff->Build(allItems); });
    connect(list, &CFileListView::pdfSettingsRequested, this, [this] { RunCommand(Cmd::Settings); });
    // Tab goes round the panes: the tree on to this list when it is shown,
    // this list on to the file list, else to the address bar.
    connect(m_browser.get(), &CFileBrowser::treeTabPressed, this, [this] {
        focusPane(m_dragDropList->isVisible() ? m_dragDropList->List()->ListCtrl() : m_fileList->ListControl());
    });
    // Asked when the focus moves on, not when the list is set up, so it follows panes shown or
    // hidden since. m_addressBar is null until CreateBars has run, hence the check; with neither
    // target visible the answer is null.
    list->SetNextFocus([this]() -> QWidget* {
        if (QWidget* files = m_fileList->ListControl(); files && files->isVisible())
            return files;
        CAddressBar* address = m_addressBar ? m_addressBar->AddressBar() : nullptr;
        if (address && address->isVisible())
            return address->GetHistoryCombo();
        return nullptr;
    });
}

// A null list is ignored. Scrolling needs an item view with a valid current item; otherwise only
// the focus moves.
void CMainFrame::focusPane(QWidget* list)
{
    if (!list)
        return;
    list->setFocus(Qt::TabFocusReason);
    if (auto* view = qobject_cast<QAbstractItemView*>(list); view && view->currentIndex().isValid())
        view->scrollTo(view->currentIndex());
}

void CMainFrame::CreateTray()
{
    m_trayMenu = new QMenu(this);
    CMainMenu::BuildTrayMenu(m_trayMenu, *m_commands);
    m_tray = new CSystemTray(this);
    // Without a notification area this fails quietly; minimising then
    // keeps an ordinary minimised window.
    m_tray->Create(QStringLiteral("Velmora PDF Manager Lite"), windowIcon(), m_trayMenu, true);
    m_tray->SetMenuDefaultItem(Cmd::TrayMinimise, false);
}

// Links one toolbar to the command table. The Go button's menu is filled with drives here, and
// other drop-downs are filled by CMainMenu. The constructor calls this once for each bar; a second
// call would connect the signals again and run each click twice.
void CMainFrame::ConnectToolBar(CToolBarEx* bar)
{
    connect(bar, &CToolBarEx::CommandTriggered, this, [this](int id) { RunCommand(id); });
    connect(bar, &CToolBarEx::DropDown, this, [this](int id, QMenu* menu) {
        if (id == Cmd::Go)
            FillGoDropDown(menu);
        else
            CMainMenu::FillDropDown(id, menu, *m_commands);
    });
    // Separators and buttons without an action have nothing to track and are skipped.
    for (const ToolBarButtonInfo& button : bar->ButtonTable()) {
        if (QAction* action = button.IsSeparator() ? nullptr : bar->CommandAction(button.command))
            m_commands->Track(action, button.command);
    }
}

// Fills the menu with one item for each drive. A menu that is not a UxMenu is left as it is,
// because InsertImageItem is needed for the icons.
void CMainFrame::FillGoDropDown(QMenu* menu)
{
    auto* drives = qobject_cast<UxMenu*>(menu);
    if (!drives)
        return;
    // The volumes are read here only while the list is empty; otherwise the menu shows the drives
    // found by the last EnumerateDrives call.
    if (GetDriveCount() <= 0)
        EnumerateDrives();
    // Icon i belongs to drive i; the loop below passes the same index for the command, the name
    // and the image.
    QList<QPixmap> icons;
    for (const VolumeInfo& drive : std::as_const(m_drives))
        icons.append(driveIcon(drive.kind).pixmap(16, 16));
    // The command id carries the drive's index: the third drive, i = 2, gets Cmd::FirstDrive + 2,
    // and subtracting FirstDrive gives back the index for GetDrive.
    for (int i = 0; i < GetDriveCount(); ++i)
        drives->InsertImageItem(UxMenu::kAppend, UxMenu::MF_BYPOSITION, Cmd::FirstDrive + i, m_drives[i].displayName,
                                &icons, i);
    // The property marks a menu that is already connected. Without it each opening of the same
    // menu would add a connection, and after three openings one click would run the command three
    // times.
    if (!drives->property("velmoraConnected").toBool()) {
        drives->setProperty("velmoraConnected", true);
        connect(drives, &QMenu::triggered, this,
                [this](QAction* action) { RunCommand(int(UxMenu::CommandOf(action))); });
    }
}

// Replaces the whole list, so indexes and GetDrive references from before the call no longer hold.
int CMainFrame::EnumerateDrives()
{
    m_drives = CVolumeService::Volumes();
    // Both ends of the id range count, hence the + 1: ids 100 to 125 would allow 26 drives. Drives
    // beyond the range are dropped, since their ids would run into those of other commands.
    const int limit = Cmd::LastDrive - Cmd::FirstDrive + 1;
    if (m_drives.size() > limit)
        m_drives.resize(limit);
    return GetDriveCount();
}

// The two build ids differ only in the flag: ChooseAllFiles passes true, ChooseSelectedFiles
// false. What is not handled here goes to RunCommand and so depends on the command's enabling
// rule.
void CMainFrame::OnListCommand(int id)
{
    // The list's menu builds at once; the toolbar's choice stays.
    if (id == Cmd::ChooseAllFiles || id == Cmd::ChooseSelectedFiles)
        m_handOff->Build(id == Cmd::ChooseAllFiles);
    else if (id == Cmd::SearchPdfInFolder)
        m_fileList->OnSearchPDF();
    else
        RunCommand(id);
}

void CMainFrame::InitAddressBar()
{
    // Must come first: it loads the address history, and the text read from the combo below is the
    // last address.
    m_browser->LoadState();
    const CHistoryCombo* combo = m_browser->AddressBar()->GetHistoryCombo();
    const QString text = combo->currentText();
    // One look at the last folder shown, handed on to the visit that shows
    // it, and the read of the user's folders (the desktop looked at with
    // them), both through the door; the window's thread serves its events
    // meanwhile. The program's end cuts the wait short: no folder is shown then.
    CEventLoopWait wait;
    // Shared and atomic because the callbacks may outlive this function when the wait is cut
    // short, and need not run on this thread.
    const auto lastKind = std::make_shared<std::atomic<CBoundedPathQuery::Kind>>();
    // One count for each of the two answers. Whichever comes second brings it from 1 to 0 and ends
    // the wait, so their order does not matter.
    const auto left = std::make_shared<std::atomic<int>>(2);
    const auto answered = [left, done = wait.DoneCall()] {
        if (--*left == 0)
            done();
    };
    // The kind is stored before the answer is counted, so it is in place once the wait is over.
    CBoundedPathQuery::SubmitKindOf(text, [lastKind, answered](CBoundedPathQuery::Kind kind) {
        *lastKind = kind;
        answered();
    });
    CUserFolders::WhenRead(answered);
    bool ended = false;
    {
        const DeliberateWindowWait deliberate("the start folder is known before the window shows; the loop is served");
        ended = !wait.Wait(std::nullopt, CEventLoopWait::AtTheEnd::Ends);
    }
    // An early end may leave answers outstanding, so lastKind is not read in that case.
    if (ended)
        return;
    const CBoundedPathQuery::Kind kind = *lastKind;
    // The desktop is the fallback. A text whose kind is anything but Missing replaces it and
    // passes its kind along. A Missing text that names Computer gives an empty start path, and any
    // other Missing text leaves the desktop, with no known kind.
    QString start = CUserFolders::DesktopFolder();
    std::optional<CBoundedPathQuery::Kind> known;
    if (kind != CBoundedPathQuery::Kind::Missing) {
        start = text;
        known = kind;
    } else if (combo->IsMyComputerPath(text)) {
        start.clear();
    }
    // Set before the tree selects the same path, so the folder and its kind are in place for
    // whatever the selection sets off.
    m_fileList->SetPendingFolder(start, known);
    m_tree->SelectPath(start);
}

// The common way in for toolbars, the Go menu and list commands. Calling an action directly
// instead would pass by the table's enabling rule and the busy rule set in the constructor.
bool CMainFrame::RunCommand(int id)
{
    return m_commands->Run(id);
}

// Needs m_handOff, so it must not be called before the constructor has made it; changeEvent checks
// for that.
void CMainFrame::RecordActiveFileList()
{
    m_lastActiveFileList = m_handOff->WorkingFileList();
}

bool CMainFrame::IsRecursiveBuildingOn() const
{
    return m_handOff->IsRecursiveBuildingOn();
}

// Any id other than the outer splitter's gives the inner one, so an unknown id is not reported as
// null.
QWidget* CMainFrame::GetSplitterById(int id) const
{
    if (id == CDragDropSplitterWnd::kId)
        return m_outerSplitter;
    return m_innerSplitter;
}

void CMainFrame::CenterOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame, title bar included, is what must fit.
    const QRect available = screen->availableGeometry();
    const QMargins frame = CWindowFit::FrameOf(*this);
    // The size is that of the client area, so the frame is taken off the screen before the
    // comparison and added again for the position. With 1920x1040 available and a frame of 1 left,
    // right and below and 30 above, 1024x720 stays, the outer size is 1026x751, and the centre
    // (959, 519) gives the position (446, 144).
    const QSize size = this->size().boundedTo(available.size().shrunkBy(frame));
    const QSize outer = size.grownBy(frame);
    resize(size);
    // A window's position is its frame's.
    move(available.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

// --- state in the profile ---------------------------------------------------

void CMainFrame::LoadWindowPlacement(const QString& section, const QString& prefix)
{
    // Returning early leaves m_placementSection empty, which later makes SaveWindowPlacement write
    // nothing.
    if (section.isEmpty() || prefix.isEmpty())
        return;
    m_placementSection = section;
    m_placementPrefix = prefix;
    const WindowPlacement placement = WindowPlacement::Load(section, prefix);
    // A null rectangle stands for "no stored position"; ShowWithPlacement tests for it.
    m_loadedPlacement = {placement.showCmd, placement.HasRectangle() ? placement.normalPosition : QRect()};
}

// The section is the loader's, but the prefix is the caller's. OnClose passes "Position", so the
// loader must be given the same prefix for the placement to be found at the next start.
void CMainFrame::SaveWindowPlacement(const QString& prefix)
{
    if (m_placementSection.isEmpty())
        return;
    m_placementPrefix = prefix;
    WindowPlacement::Of(*this).Save(m_placementSection, prefix);
}

void CMainFrame::LoadShellIntegrateFlags(const QString& section, const QString& prefix)
{
    if (section.isEmpty() || prefix.isEmpty())
        return;
    m_shellIntegrateSection = section;
    // A missing entry counts as enabled, through the default of 1.
    m_shellIntegrateEnabled =
        CProfileStore::Current().GetProfileInt(section, prefix + QStringLiteral("_Enabled"), 1) != 0;
}

void CMainFrame::SaveShellIntegrateFlags(const QString& prefix)
{
    if (m_shellIntegrateSection.isEmpty())
        return;
    CProfileStore& store = CProfileStore::Current();
    store.WriteProfileInt(m_shellIntegrateSection, prefix + QStringLiteral("_Enabled"),
                          m_shellIntegrateEnabled ? 1 : 0);
    // Written as the opposite of the first value: enabled gives _Enabled = 1 and _Disabled = 0.
    // The loader reads _Enabled alone, so both must be written together to stay in step.
    store.WriteProfileInt(m_shellIntegrateSection, prefix + QStringLiteral("_Disabled"),
                          m_shellIntegrateEnabled ? 0 : 1);
}

void CMainFrame::LoadToolBarStates()
{
    m_buildToolBar->RestoreState(QString::fromLatin1(kToolBarStateSections[0]));
    m_folderToolBar->RestoreState(QString::fromLatin1(kToolBarStateSections[1]));
    m_goToolBar->RestoreState(QString::fromLatin1(kToolBarStateSections[2]));
}

void CMainFrame::SaveToolBarStates()
{
    m_folderToolBar->SaveShowFoldersTree();
    m_folderToolBar->SaveShowPDFFiles();
    m_buildToolBar->SaveState(QString::fromLatin1(kToolBarStateSections[0]));
    m_folderToolBar->SaveState(QString::fromLatin1(kToolBarStateSections[1]));
    m_goToolBar->SaveState(QString::fromLatin1(kToolBarStateSections[2]));
}

// Each way out shows the window. With no stored rectangle, or one that is not on the present
// screens, a plain show keeps the size and position set earlier, and a stored maximised state is
// not applied either.
void CMainFrame::ShowWithPlacement()
{
    if (m_loadedPlacement.rect.isNull()) {
        show();
        return;
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // A window that could not be grabbed where it was keeps the centred
    // default: a screen it stood on may be gone.
    const QRect rect =
        WindowPlacement::RestoredFrame(m_loadedPlacement.rect, minimumSizeHint().expandedTo(minimumSize()));
    if (!WindowPlacement::IsOnScreens(rect, screens)) {
        show();
        return;
    }
    // Wayland lets no window choose its position.
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        resize(rect.size());
    else
        setGeometry(rect);
    // The rectangle is set before this, so a maximised window has a normal size to return to. A
    // stored state other than maximised, minimised included, opens as a normal window.
    if (m_loadedPlacement.showCmd == WindowPlacement::SW_SHOWMAXIMIZED)
        showMaximized();
    else
        showNormal();
}

// Acts only to hide: the tree starts shown, so for true the button's check is all there is to set.
void CMainFrame::ApplyShowFoldersTree(bool show)
{
    m_folderToolBar->SetChecked(Cmd::ShowFolders, show);
    if (!show)
        m_layout->HideFoldersTree();
}

// Sets the button's check only; no list is filtered here.
void CMainFrame::ApplyShowPDFFiles(bool show)
{
    m_folderToolBar->SetChecked(Cmd::ShowPDFOnly, show);
}

// --- window events -------------------------------------------------------

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Change events can arrive while the constructor still runs, hence the check of m_handOff. The
    // list is recorded as the window loses activation, before work in another window can blur
    // which one was in use.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_handOff)
        RecordActiveFileList();
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        // Only a notification area can take the window; without one it
        // stays an ordinary minimised window.
        if (m_settings->CommittedGeneral().HideMainWindowWhenMinimized && CSystemTray::IsTrayAvailable()) {
            m_tray->ShowIcon();
            // After the minimise has finished: it shows the window last.
            QMetaObject::invokeMethod(
                this, [this] { RunCommand(Cmd::TrayMinimise); }, Qt::QueuedConnection);
        } else {
            m_tray->HideIcon();
        }
    }
    // Reached on each change of the window state, restoring and maximising included, not just on
    // minimising.
    m_layout->OnApplyRowLayout();
}

bool CMainFrame::event(QEvent* event)
{
    // Status tips go to the status bar, which shows its counts instead.
    if (event->type() == QEvent::StatusTip) {
        m_statusBar->OnSetText(static_cast<QStatusTipEvent*>(event)->tip());
        // The event ends here: QMainWindow would answer it by showing the tip as a temporary
        // message in the status bar.
        return true;
    }
    return QMainWindow::event(event);
}

// The close is not refused: even when the settings cannot be written, the event is accepted after
// the report.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose();
    event->accept();
}

void CMainFrame::OnClose()
{
    SaveToolBarStates();
    m_settings->SavePDFSettings();
    SaveShellIntegrateFlags(QStringLiteral("ShellIntegrate"));
    m_toolsSheet->SaveSettings();
    // The tools sheet is a window of its own and is hidden as well, so that neither window stays
    // on the screen during the waits below.
    m_toolsSheet->hide();
    hide();
    SaveWindowPlacement(QStringLiteral("Position"));
    // Once the window is gone: the address history's paths are looked at
    // through the door, and the profile may wait for another copy's lock.
    {
        const DeliberateWindowWait wait("the close keeps the history's paths that are there; the loop is served");
        m_browser->SaveState();
    }
    // One write of it all, on a thread of its own; the window's thread
    // serves its events until it ends, or its disk is found silent.
    bool written = false;
    {
        const DeliberateWindowWait wait("the close writes the settings once the window is hidden; the loop is served");
        written = CProfileStore::Current().FlushAtEnd();
    }
    if (!written)
        ReportProfileNotWritten();
}

MessageRequest CMainFrame::ProfileNotWrittenRequest()
{
    const CProfileStore& store = CProfileStore::Current();
    MessageRequest request;
    // The two-argument form of arg fills both places in one pass, so a path that itself contains
    // "%2" is not altered.
    request.text = QStringLiteral("The settings could not be saved to \"%1\": %2. The file keeps the settings it had.")
                       .arg(store.FilePath(), store.LastWriteError());
    request.caption = CProfileStore::ApplicationName();
    request.icon = MessageIcon::Warning;
    return request;
}

void CMainFrame::ReportProfileNotWritten()
{
    // Once a run: a second close finds the same fault. A file the start
    // could not read is not written, as the start told.
    if (m_profileFailureShown || CProfileStore::Current().IsKeptUnwritten())
        return;
    // Set before the message is shown, so that a close arriving while it is up does not bring a
    // second one.
    m_profileFailureShown = true;
    const MessageRequest request = ProfileNotWrittenRequest();
    // A quiet close only logs, since a message box would wait for an answer. Otherwise the box has
    // no owner, because on a close the main window is already hidden.
    if (m_quietClose)
        qWarning("%s", qPrintable(request.text));
    else
        CMessageBox::Show(nullptr, request);
}
