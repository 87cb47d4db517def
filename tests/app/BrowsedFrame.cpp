/*
 * Drives the main window's file browser for tests: goes to a folder and waits for its listing, and
 * selects rows by name. selectNames looks the names up in the current listing, so browseTo should
 * have succeeded first.
 */
#include "BrowsedFrame.h"

#include "app/frame/CMainFrame.h"
#include "app/lists/CLeftDirectoryTreeView.h"
#include "app/lists/CRightFileListView.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "BrowserFixture.h"
#include "platform/ShellNamespace.h"

#include <QItemSelectionModel>

bool browseTo(CMainFrame& frame, const QString& path)
{
    frame.GetRightFileListView()->SetPendingFolder(path);
    frame.GetFolderTreeView()->SelectPath(path);
    const CFileBrowser* browser = frame.GetBrowser();
    const QString wanted = ShellNamespace::NormalisePath(path);
    // A loaded listing alone could still be that of the folder before, so the path is compared
    // too, in its normalised form.
    return waitUntil([&] {
        return !browser->IsLooking() && !browser->Tree()->IsSelecting() && browser->Listing()->IsLoaded()
               && browser->Listing()->CurrentFolder() == wanted;
    });
}

void selectNames(CMainFrame& frame, const QStringList& names)
{
    const CFileBrowser* browser = frame.GetBrowser();
    QItemSelectionModel* selection = browser->List()->SelectionModel();
    selection->clear();
    for (const QString& name : names)
        selection->select(browser->Listing()->index(browser->Listing()->RowOfName(name), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
