#include "app/startup/CVelmoraApp.h"

#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CFolderToolBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/frame/ISettingsSheetHost.h"
#include "app/listmode/CListBuildExitStatus.h"
#include "app/listmode/CShellListBuild.h"
#include "app/lists/CRightFileListView.h"
#include "app/startup/CMessageBoxCopy.h"
#include "controls/dialogs/CMessageBox.h"
#include "controls/fonts/CFontListManager.h"
#include "platform/CEventLoopWait.h"
#include "platform/CProfileStore.h"
#include "platform/CStartTimes.h"
#include "platform/CTerminationSignal.h"
#include "platform/WindowThreadWaits.h"
#include "platform/XdgFolders.h"

#include <QEvent>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// What writing the profile may take beyond the wait for its lock.
constexpr int kProfileWriteMs = 2000;
static_assert(CProfileStore::kLockWaitMs + kProfileWriteMs <= ForcedEndBounds::kLastSaveMs);

// With VELMORA_START_TIMES set: marks the first paint of the main window;
// with VELMORA_QUIT_WHEN_PAINTED too, closes it then, as a user would, so
// that a measurement sees the start and the close of every run.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(CVelmoraApp* app, QWidget* frame)
        : QObject(app)
        , m_app(app)
        , m_frame(frame)
    {
        app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != m_frame)
            return false;
        m_app->removeEventFilter(this);
        CStartTimes::Mark("main window painted");
        if (qEnvironmentVariableIsSet("VELMORA_QUIT_WHEN_PAINTED")) {
            QTimer::singleShot(0, m_app, [frame = m_frame, app = m_app] {
                CStartTimes::Mark("close asked");
                frame->close();
                app->quit();
            });
        }
        deleteLater();
        return false;
    }

private:
    CVelmoraApp* m_app;
    QWidget* m_frame;
};

} // namespace

CVelmoraApp::CVelmoraApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setOrganizationName(CProfileStore::OrganisationName());
    setApplicationName(CProfileStore::ApplicationName());
    setApplicationVersion(QStringLiteral("4.0"));
    setQuitOnLastWindowClosed(true);
    SetTrueTypeFontsOnly(true);
    // Icons are looked up on the window's thread: a theme in the user's own
    // folders, whose disk may stop answering, is left out.
    QIcon::setThemeSearchPaths(XdgFolders::Shared(QIcon::themeSearchPaths()));
    QIcon::setFallbackSearchPaths(XdgFolders::Shared(QIcon::fallbackSearchPaths()));
    new CMessageBoxCopy(this);
}

CVelmoraApp::~CVelmoraApp() = default;

CVelmoraApp* CVelmoraApp::instance()
{
    return qobject_cast<CVelmoraApp*>(QCoreApplication::instance());
}

bool CVelmoraApp::ReadProfile()
{
    m_start = ParseShellInvokeCommandLine(arguments());
    InstallTerminationHandler();
    // Read here, on a disk that may be slow or silent, while the event
    // loop serves the signal.
    CProfileStore::Current();
    return !m_quitAsked;
}

int CVelmoraApp::SignalledEndCode() const
{
    return IsListMode(m_start.mode) ? CListBuildExitStatus::kCancelled : 0;
}

bool CVelmoraApp::InitInstance()
{
    if (qEnvironmentVariableIsSet("VELMORA_MESSAGES_TO_STDERR"))
        InstallMessagesToStandardError();

    if (IsListMode(m_start.mode)) {
        CreateListBuild();
    } else {
        m_mainFrame = std::make_unique<CMainFrame>(m_start.mode, m_settings);
        m_mainFrame->CenterOnScreen();
    }
    CStartTimes::Mark("application set up");
    // The start sequence runs from the event loop, so a build or the
    // sheet runs with the loop already serving events.
    QTimer::singleShot(0, this, &CVelmoraApp::StartByMode);
    QTimer::singleShot(0, this, &CVelmoraApp::ReportProfileProblem);
    return true;
}

int CVelmoraApp::Run()
{
    if (qEnvironmentVariableIsSet("VELMORA_QUIT_WHEN_STARTED"))
        QTimer::singleShot(0, this, [this] {
            if (m_mainFrame)
                m_mainFrame->close();
            quit();
        });
    // A signal heard while the start waited ends the run before its loop.
    const int exitCode = m_quitAsked ? SignalledEndCode() : exec();
    SaveProfileAtEnd();
    if (IsListMode(m_start.mode))
        return m_listExitStatus.value_or(CListBuildExitStatus::kCancelled);
    return exitCode;
}

void CVelmoraApp::StartByMode()
{
    switch (m_start.mode) {
    case AppStartMode::Normal:
        if (CStartTimes::IsOn())
            new FirstPaintWatch(this, m_mainFrame.get());
        RestoreMainWindow(*m_mainFrame);
        break;
    case AppStartMode::ListOneToOne:
    case AppStartMode::ListAllToOne: m_listBuild->Start(); break;
    case AppStartMode::SettingsOnly:
        RestoreHiddenMainWindow(*m_mainFrame);
        if (!CEventLoopWait::Ending())
            m_mainFrame->RunCommand(Cmd::Settings);
        // A hidden window's close does not end the event loop.
        CloseAndQuit();
        break;
    }
}

// A profile that was refused at start (too large, no regular file) was
// set aside and the defaults apply: the user is told once, over the window.
void CVelmoraApp::ReportProfileProblem()
{
    const QString problem = CProfileStore::Current().LoadProblem();
    if (problem.isEmpty())
        return;
    MessageRequest request;
    request.text = problem;
    request.caption = CProfileStore::ApplicationName();
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(m_mainFrame && m_mainFrame->isVisible() ? m_mainFrame.get() : nullptr, request);
}

// The profile store outlives the application: what changed since the
// last save is written while Qt still runs, on a thread of its own. A save
// that failed was told of then and is not tried again, nor one the start
// said it would not make.
void CVelmoraApp::SaveProfileAtEnd()
{
    CProfileStore& store = CProfileStore::Current();
    if (store.IsKeptUnwritten() || store.FlushAtEnd(CProfileStore::EndWrite::UntriedOnly))
        return;
    if (m_mainFrame)
        m_mainFrame->ReportProfileNotWritten();
    else
        CMessageBox::Show(nullptr, CMainFrame::ProfileNotWrittenRequest());
}

void CVelmoraApp::CreateListBuild()
{
    if (!m_settings) {
        m_defaultSettings = std::make_unique<CDefaultSettingsHost>();
        m_settings = m_defaultSettings.get();
    }
    // The build's dialog and its messages are the run's only windows.
    setWindowIcon(QIcon(QStringLiteral(":/tray/building.svg")));
    m_listBuild = std::make_unique<CShellListBuild>(m_start.mode, m_start.listFilePath, m_settings);
    connect(m_listBuild.get(), &CShellListBuild::Finished, this, &CVelmoraApp::EndListBuild);
}

void CVelmoraApp::EndListBuild(int exitCode)
{
    // What the main window keeps at its close, the run keeps: the PDF
    // settings, the list's values put back. It showed no other window.
    m_settings->SavePDFSettings();
    bool written = true;
    {
        const DeliberateWindowWait wait("the list build's end writes the settings; the loop is served");
        CProfileStore& store = CProfileStore::Current();
        written = store.IsKeptUnwritten() || store.FlushAtEnd();
    }
    if (!written)
        CMessageBox::Show(nullptr, CMainFrame::ProfileNotWrittenRequest());
    CStartTimes::Mark("list build ended");
    // Kept apart from the loop's result: a quit the job's end queued may
    // still reach the loop after this.
    m_listExitStatus = exitCode;
    exit(exitCode);
}

void CVelmoraApp::InstallMessagesToStandardError()
{
    // For runs without anyone to answer (scripts, tests): every message
    // goes to standard error and gets its default answer.
    CMessageBox::SetResponderForTesting([](const MessageRequest& request) {
        std::fprintf(stderr, "velmora: %s: %s\n", request.caption.toLocal8Bit().constData(),
                     request.text.toLocal8Bit().constData());
        std::fflush(stderr);
        switch (request.buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageReply{MessageResult::Yes, request.checked};
        case MessageButtons::RetryCancel: return MessageReply{MessageResult::Cancel, request.checked};
        case MessageButtons::Ok:
        case MessageButtons::OkCancel: break;
        }
        return MessageReply{MessageResult::Ok, request.checked};
    });
}

void CVelmoraApp::CloseAndQuit()
{
    if (m_mainFrame)
        m_mainFrame->close();
    quit();
}

void CVelmoraApp::RestoreHiddenMainWindow(CMainFrame& frame)
{
    frame.InitAddressBar();
    frame.GetRightFileListView()->setFocus();
    RestoreFileListViewMode(frame);
    frame.LoadToolBarStates();
    ApplyStoredFolderToolBar(frame);
}

void CVelmoraApp::RestoreMainWindow(CMainFrame& frame)
{
    frame.InitAddressBar();
    // The program is ending: the window it would show stays hidden.
    if (CEventLoopWait::Ending())
        return;
    frame.GetRightFileListView()->setFocus();
    RestoreFileListViewMode(frame);
    frame.LoadWindowPlacement(QStringLiteral("Main Frame"), QStringLiteral("Position"));
    frame.ShowWithPlacement();
    frame.LoadShellIntegrateFlags(QStringLiteral("Main Frame"), QStringLiteral("ShellIntegrate"));
    frame.LoadToolBarStates();
    ApplyStoredFolderToolBar(frame);
}

void CVelmoraApp::RestoreFileListViewMode(CMainFrame& frame)
{
    // The stored view code; anything but the four views gives details.
    const int stored = CProfileStore::Current().GetProfileInt(QStringLiteral("Main Frame"),
                                                              QStringLiteral("ViewMode_FileListViewMode"), 0);
    const unsigned index = (unsigned(stored) - unsigned(ListCmd::ViewCodeTiles)) / 2u;
    frame.GetRightFileListView()->SetViewCode(index < 3 ? ListCmd::kViewCodes[index] : ListCmd::ViewCodeDetails);
}

void CVelmoraApp::ApplyStoredFolderToolBar(CMainFrame& frame)
{
    CFolderToolBar* bar = frame.GetFolderToolBar();
    const QString section = QStringLiteral("Folders Tool Bar");
    frame.ApplyShowFoldersTree(bar->LoadShowFoldersTree(section, QStringLiteral("Show Folders Tree")) != 0);
    frame.ApplyShowPDFFiles(bar->LoadShowPDFFiles(section, QStringLiteral("Show PDF Files")) != 0);
}

void CVelmoraApp::InstallTerminationHandler()
{
    // A termination signal is an ordinary close of the main window, so the
    // window saves its state as when the user closes it.
    CTerminationSignal::Install(this, [this] {
        // A wait of the start (the profile, the start folder) ends at once.
        m_quitAsked = true;
        CEventLoopWait::EndWaits();
        if (m_mainFrame && m_mainFrame->isVisible()) {
            m_mainFrame->SetQuietClose(true);
            m_mainFrame->close();
        }
        quit();
    });
    // Should the program not end, whatever holds it: the profile as the
    // store has it, then the code a signal's end gives.
    CTerminationSignal::ForcedEnd forcedEnd;
    forcedEnd.exitCode = SignalledEndCode();
    forcedEnd.lastSave = [] { CProfileStore::Current().Flush(); };
    forcedEnd.saveBoundMs = CProfileStore::kLockWaitMs + kProfileWriteMs;
    CTerminationSignal::SetForcedEnd(std::move(forcedEnd));
}
