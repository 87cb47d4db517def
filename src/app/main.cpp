#include "CMainFrame.h"
#include "CPDFSettingsPropertySheet.h"
#include "CSessionBusProbe.h"
#include "CSettingsSheetHost.h"
#include "CStartTimes.h"
#include "CVelmoraApp.h"

int main(int argc, char** argv)
{
    CStartTimes::Mark("main");
    // Before anything greets the session bus: a silent one is dropped.
    CSessionBusProbe::Check();
    CVelmoraApp app(argc, argv);
    CStartTimes::Mark("application object made");
    // The sheet outlives the main window, which saves it when it closes.
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    CSettingsSheetHost settings(sheet);
    CStartTimes::Mark("PDF settings read");
    app.SetSettingsSheet(&settings);
    if (!app.InitInstance())
        return 1;
    sheet.SetMainFrame(app.MainFrame());
    const int exitCode = app.Run();
    CStartTimes::Mark("event loop ended");
    return exitCode;
}
