/*
 * Drives a whole PDF build from the file browser and checks the result. The test browses a folder
 * of sample files, selects entries by name, then gives the browser to the build job as its source,
 * with fakes standing in for the settings sheet, view and power service. Rows are looked up by
 * name, so the listing has to be loaded before the selection is made. The finished PDF goes to a
 * check shared through the fixture's header.
 */
#include "BrowserFixture.h"

#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "BuildJobFakes.h"
#include "PdfCheck.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"

#include <QFile>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

// A build takes the selected files of the browsed folder, in the list's
// order, leaving out ".." and folders; the PDF is checked by qpdf and poppler.
TEST(BrowserBuild, TheSelectedFilesOfTheBrowsedFolderBecomeOnePdf)
{
    BrowserFixture fixture;
    TempDir out;
    ShellNamespace::SetSandboxForTesting(fixture.path());
    CFolderListingModel::ResetSortDirections();
    {
        // Keeps the user's own data directory out of the run. Declared before the browser, so it
        // is in force when the browser is built and until it is destroyed.
        const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(out.makeDir("data")));
        CFileBrowser browser;
        browser.Navigate(fixture.path());
        ASSERT_TRUE(waitUntil([&] {
            return !browser.IsLooking() && !browser.Tree()->IsSelecting() && browser.Listing()->IsLoaded()
                   && browser.Listing()->CurrentFolder() == fixture.path();
        }));
        QItemSelectionModel* selection = browser.List()->SelectionModel();
        selection->clear();
        // "three.pdf" is selected before "picture.png" on purpose: the check expects the PNG on
        // page 2, which holds only if the list's order wins over the order of selection.
        for (const char* name : {"..", "sub", "photo.jpg", "three.pdf", "picture.png"})
            selection->select(browser.Listing()->index(browser.Listing()->RowOfName(QString::fromUtf8(name)), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Five rows are selected but three count: ".." and "sub" drop out.
        ASSERT_EQ(browser.GetSelectedItemIndexes().size(), 3u);

        FakeSheet sheet;
        GeneralSettingsValues& general = sheet.snapshot.General;
        general.DestinationPDFFilePathOptions = 1;
        general.DestinationPDFFilePathString = out.path();
        general.BuildMode = 1;
        general.DestinationPDFFileNameOptions = 1;
        general.DestinationPDFFileNameString = "browsed";
        general.SkipUnsupportedFile = 1;
        EventLog log;
        FakeView view{log};
        FakePower power{&log};
        ScriptedPrompts prompts;
        CCreatingDestinationPDFFileDlg job(&sheet, &browser, false);
        job.SetSourceSelection(0);
        job.SetPowerService(&power);
        job.SetView(&view, &view, &view);
        ASSERT_TRUE(job.OnInitDialog());
        job.BuildToPdf();
    }
    ShellNamespace::SetSandboxForTesting(QString());

    expectBuiltFromSelection(out.filePath("browsed.pdf"));
}

} // namespace
