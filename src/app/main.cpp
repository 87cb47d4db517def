#include "CMainFrame.h"
#include "CPDFSettingsPropertySheet.h"
#include "CSettingsSheetHost.h"
#include "CVelmoraApp.h"

int main(int argc, char** argv)
{
    CVelmoraApp app(argc, argv);
    // The sheet outlives the main window, which saves it when it closes.
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    CSettingsSheetHost settings(sheet);
    app.SetSettingsSheet(&settings);
    if (!app.InitInstance())
        return 1;
    sheet.SetMainFrame(app.MainFrame());
    return app.Run();
}
