#include "CVelmoraApp.h"

#include "CFontListManager.h"
#include "CMainFrame.h"
#include "CProfileStore.h"
#include "CTerminationSignal.h"

#include <QFileInfo>
#include <QTimer>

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
    // A termination signal is an ordinary close of the main window, so the
    // window saves its state as when the user closes it.
    CTerminationSignal::Install(this, [this] {
        if (m_mainFrame && m_mainFrame->isVisible())
            m_mainFrame->close();
        quit();
    });
}
