#include "app/frame/CMainFrame.h"
#include "app/frame/CSettingsSheetHost.h"
#include "app/listmode/CListBuildExitStatus.h"
#include "app/startup/AppStartMode.h"
#include "app/startup/CFontConfigWarmUp.h"
#include "app/startup/CVelmoraApp.h"
#include "platform/CBoundedCall.h"
#include "platform/CPlaceGates.h"
#include "platform/CProfileStore.h"
#include "platform/CStartTimes.h"
#include "platform/CTerminationSignal.h"
#include "platform/CUnfinishedWrites.h"
#include "platform/StandardDescriptors.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CSessionBusProbe.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAK_CHECKED_RUN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LEAK_CHECKED_RUN 1
#endif
#endif

namespace {

// A write still under way at the end was left to a disk that does not
// answer: its temporary file goes, as at the forced end.
void removeUnfinishedWrites()
{
    if (CUnfinishedWrites::Any())
        CBoundedCall::RunWithin(CUnfinishedWrites::RemoveAll, ForcedEndBounds::kRemoveTemporaryMs);
}

// A list-mode run's loop ends when the build's worker has ended and its
// files are closed, and the settings are written: the process ends there,
// without taking the application, its fonts and every library apart one
// by one (20 to 40 ms on a busy machine). The profile was written at the
// loop's end; the output streams are flushed.
// Sanitizer builds take the long way, so that their leak check sees the
// run, unless a look may still be held in the kernel by its disk: the leak
// check stops every thread first, and waits for good on one the kernel holds.
void endListRun(int exitCode)
{
#ifdef VELMORA_LEAK_CHECKED_RUN
    if (!CPlaceGates::Instance().AnyLookUnderWay())
        return;
#endif
    removeUnfinishedWrites();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// The code a signal's end gives: the list modes tell a cancelled build.
int signalledEndCode(int argc, char** argv)
{
    QStringList arguments;
    for (int k = 0; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    return IsListMode(ParseShellInvokeCommandLine(arguments).mode) ? CListBuildExitStatus::kCancelled : 0;
}

int run(int argc, char** argv)
{
    CStartTimes::Mark("main");
    // Before Qt, or anything else, looks into the user's config folder.
    CProfileStore::StandInForASilentConfigFolder();
    // Before anything greets the session bus: a silent one is dropped.
    CSessionBusProbe::Check();
    // Read beside the application object's and the settings' start (after
    // the probe, which may change the environment the reader reads).
    CFontConfigWarmUp fontConfig;
    CVelmoraApp app(argc, argv);
    CStartTimes::Mark("application object made");
    if (!app.ReadProfile()) {
        CStartTimes::Mark("start ended by a signal");
        CProfileStore::RemoveConfigStandIn();
        return app.SignalledEndCode();
    }
    // The sheet outlives the main window, which saves it when it closes.
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    CSettingsSheetHost settings(sheet);
    CStartTimes::Mark("PDF settings read");
    app.SetSettingsSheet(&settings);
    fontConfig.Wait();
    CStartTimes::Mark("font configuration read");
    if (!app.InitInstance())
        return 1;
    sheet.SetMainFrame(app.MainFrame());
    const int exitCode = app.Run();
    CStartTimes::Mark("event loop ended");
    CProfileStore::RemoveConfigStandIn();
    if (IsListMode(app.GetStartMode()))
        endListRun(exitCode);
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file, a socket or a pipe of its own.
    if (!OpenStandardDescriptors())
        return 1;
    // Before any thread is made, so that each blocks the termination
    // signals, and before anything that may wait: a signal from now on ends
    // the program however early, and whichever thread is held.
    CTerminationSignal::Start(signalledEndCode(argc, argv));
    const int exitCode = run(argc, argv);
    removeUnfinishedWrites();
    // The statics go next, and the forced end uses some of them.
    CTerminationSignal::Disarm();
    return exitCode;
}
