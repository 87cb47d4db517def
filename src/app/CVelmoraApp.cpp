#include "CVelmoraApp.h"

#include "CFontListManager.h"
#include "CMainFrame.h"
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
    return qobject_cast<CVelmoraApp*>(QCoreApplication::instance());
}

bool CVelmoraApp::InitInstance()
{
    m_start = ParseShellInvokeCommandLine(arguments());
    InstallTerminationHandler();

    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->CenterOnScreen();
    StartByMode();
    return true;
}

int CVelmoraApp::Run()
{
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
    case AppStartMode::SettingsOnly:
        // The main window stays hidden in these modes; with nothing to show
        // yet the program ends at once, as it does for a missing list file.
        QTimer::singleShot(0, this, &QCoreApplication::quit);
        break;
    }
}

void CVelmoraApp::RestoreMainWindow()
{
    m_mainFrame->show();
}

void CVelmoraApp::InstallTerminationHandler()
{
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        if (m_mainFrame && m_mainFrame->isVisible())
            m_mainFrame->close();
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
