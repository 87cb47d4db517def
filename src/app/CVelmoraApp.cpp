/*
 * Brings the program up in steps: InitInstance parses the command line, creates the main window
 * and queues StartByMode, which Run's event loop then carries out. The normal mode shows the
 * window; the list and settings modes keep it hidden and end through CloseAndQuit. Termination
 * signals reach the same event loop through a socket pair.
 */
#include "CVelmoraApp.h"

#include "CFontListManager.h"
#include "CBuildHandOff.h"
#include "CFolderToolBar.h"
#include "CMainFrame.h"
#include "CRightFileListView.h"
#include "CommandIds.h"
#include "CProfileStore.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A termination signal is turned into an ordinary close of the main
// window, so the window saves its state as when the user closes it.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions, so it writes one byte and leaves the
// closing to the notifier at the other end.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

CVelmoraApp::CVelmoraApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setOrganizationName(CProfileStore::OrganisationName());
    setApplicationName(CProfileStore::ApplicationName());
    setApplicationVersion(QStringLiteral("4.0"));
    setQuitOnLastWindowClosed(true);
    SetTrueTypeFontsOnly(true);
}

CVelmoraApp::~CVelmoraApp() = default;

CVelmoraApp* CVelmoraApp::instance()
{
    // The cast gives null when there is no application object or it is of another class.
    return qobject_cast<CVelmoraApp*>(QCoreApplication::instance());
}

bool CVelmoraApp::InitInstance()
{
    // Parsed first, because the main window's constructor takes the mode.
    m_start = ParseShellInvokeCommandLine(arguments());
    InstallTerminationHandler();

    m_mainFrame = std::make_unique<CMainFrame>(m_start.mode, m_settings);
    m_mainFrame->CenterOnScreen();
    // In the list modes the program stays in the event loop after the build command returns; this
    // signal ends it.
    connect(&m_mainFrame->HandOff(), &CBuildHandOff::ListBuildFinished, this, &CVelmoraApp::CloseAndQuit);
    // The start sequence runs from the event loop, so a build or the
    // sheet runs with the loop already serving events.
    QTimer::singleShot(0, this, &CVelmoraApp::StartByMode);
    return true;
}

int CVelmoraApp::Run()
{
    // This is queued behind the StartByMode call from InitInstance, so the start sequence begins
    // before the window is closed.
    if (qEnvironmentVariableIsSet("VELMORA_QUIT_WHEN_STARTED"))
        QTimer::singleShot(0, this, [this] { if (m_mainFrame) m_mainFrame->close(); quit(); });
    return exec();
}

void CVelmoraApp::StartByMode()
{
    switch (m_start.mode) {
    case AppStartMode::Normal:
        RestoreMainWindow();
        break;
    case AppStartMode::ListOneToOne:
    case AppStartMode::ListAllToOne:
        RestoreHiddenMainWindow();
        StartShellListBuild();
        break;
    case AppStartMode::SettingsOnly:
        RestoreHiddenMainWindow();
        m_mainFrame->RunCommand(Cmd::Settings);
        // A hidden window's close does not end the event loop.
        CloseAndQuit();
        break;
    }
}

// An unreadable list ends the program without a build. Otherwise the list's settings are handed
// over first, since the build command starts the job right after.
void CVelmoraApp::StartShellListBuild()
{
    CRightFileListView* list = m_mainFrame->GetRightFileListView();
    if (!list->ShellInvokeBuild(m_start.listFilePath)) {
        CloseAndQuit();
        return;
    }
    m_mainFrame->HandOff().ApplyShellInvokeSettings(list->ShellInvokeList(), m_start.mode);
    m_mainFrame->RunCommand(Cmd::BuildButton);
}

void CVelmoraApp::CloseAndQuit()
{
    if (m_mainFrame)
        m_mainFrame->close();
    quit();
}

void CVelmoraApp::RestoreHiddenMainWindow()
{
    m_mainFrame->GetRightFileListView()->setFocus();
    RestoreFileListViewMode();
    m_mainFrame->LoadToolBarStates();
    ApplyStoredFolderToolBar();
}

// The view mode and the placement are set before the window is shown, so it first appears with
// both in place.
void CVelmoraApp::RestoreMainWindow()
{
    m_mainFrame->GetRightFileListView()->setFocus();
    RestoreFileListViewMode();
    m_mainFrame->LoadWindowPlacement(QStringLiteral("Main Frame"), QStringLiteral("Position"));
    m_mainFrame->ShowWithPlacement();
    m_mainFrame->LoadShellIntegrateFlags(QStringLiteral("Main Frame"), QStringLiteral("ShellIntegrate"));
    m_mainFrame->LoadToolBarStates();
    ApplyStoredFolderToolBar();
}

void CVelmoraApp::RestoreFileListViewMode()
{
    // The stored view code; anything but the four views gives details.
    const int stored = CProfileStore::current().GetProfileInt(QStringLiteral("Main Frame"),
                                                              QStringLiteral("ViewMode_FileListViewMode"), 0);
    // The subtraction is unsigned, so a stored value below 32816 wraps to a huge index and takes
    // the fallback: 0 gives 2147467240. A stored 32818 gives index 1 and so 32818 again, while
    // 32822 gives index 3 and reaches the same code through the fallback.
    const unsigned index = (unsigned(stored) - 32816u) / 2u;
    m_mainFrame->GetRightFileListView()->SetViewCode(index < 3 ? int(32816 + 2 * index) : 32822);
}

void CVelmoraApp::ApplyStoredFolderToolBar()
{
    CFolderToolBar* bar = m_mainFrame->GetFolderToolBar();
    const QString section = QStringLiteral("Folders Tool Bar");
    m_mainFrame->ApplyShowFoldersTree(bar->LoadShowFoldersTree(section, QStringLiteral("Show Folders Tree")) != 0);
    m_mainFrame->ApplyShowPDFFiles(bar->LoadShowPDFFiles(section, QStringLiteral("Show PDF Files")) != 0);
}

void CVelmoraApp::InstallTerminationHandler()
{
    // A descriptor that is already set means the handler is installed, so a second call changes
    // nothing. If the pair cannot be made, the signals keep their former action.
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte is taken for each activation; left unread, it would make the notifier fire
        // again and again.
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        if (m_mainFrame && m_mainFrame->isVisible())
            m_mainFrame->close();
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
