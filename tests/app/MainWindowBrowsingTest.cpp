// The main window with the browser in its panes: the tree, the address
// bar and the list follow each other, the window's commands reach the
// list, and a build takes the browsed folder's files.

#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CFileCountStatusBar.h"
#include "app/frame/CFolderToolBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CLeftDirectoryTreeView.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "BrowserFixture.h"
#include "controls/combos/CHistoryCombo.h"
#include "engine/sources/CJobSources.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "PdfCheck.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CUserFolders.h"
#include "TempProfile.h"
#include "tools/CPDFDocInfoSearchDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace {

class MainWindowBrowsingTest : public testing::Test
{
protected:
    MainWindowBrowsingTest()
        : sandbox(fixture)
    {
    }

    CFileBrowser* browser() const { return frame->GetBrowser(); }
    CFolderListingModel* listing() const { return browser()->Listing(); }
    QString treeFolder() const
    {
        const ShellNode* node = browser()->Model()->Node(browser()->Tree()->CurrentSourceIndex());
        return node->Item.FullPath;
    }
    QString addressText() const { return addressTextOf(*frame); }
    static QString addressTextOf(const CMainFrame& window)
    {
        return window.GetBrowser()->AddressBar()->GetHistoryCombo()->currentText();
    }
    bool showing(const QString& path) const
    {
        return waitUntil([&] {
            return !browser()->IsLooking() && !browser()->Tree()->IsSelecting() && listing()->IsLoaded()
                   && listing()->CurrentFolder() == path;
        });
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < listing()->rowCount(); ++row)
            names << listing()->Item(row).FileName;
        return names;
    }

    TempProfile profile;
    BrowserFixture fixture;
    BrowserSandbox sandbox;
    CDefaultSettingsHost settings;
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>(AppStartMode::Normal, &settings);
};

} // namespace

TEST_F(MainWindowBrowsingTest, TreeAddressBarAndListFollowEachOther)
{
    frame->show();
    ASSERT_TRUE(browseTo(*frame, fixture.path()));
    EXPECT_EQ(treeFolder(), fixture.path());
    EXPECT_EQ(addressText(), fixture.path());

    // Typed into the address bar with a trailing "/", then the Go button.
    browser()->AddressBar()->GetHistoryCombo()->setEditText(fixture.filePath("sub") + u'/');
    EXPECT_TRUE(frame->RunCommand(Cmd::Go));
    ASSERT_TRUE(showing(fixture.filePath("sub")));
    EXPECT_EQ(treeFolder(), fixture.filePath("sub"));
    EXPECT_EQ(addressText(), fixture.filePath("sub"));

    // Open on a folder of the list, then Up from the File menu: the folder
    // left is focused again.
    browser()->List()->SelectRow(listing()->RowOfName("nested"));
    frame->RunCommand(Cmd::Open);
    ASSERT_TRUE(showing(fixture.filePath("sub/nested")));
    EXPECT_EQ(treeFolder(), fixture.filePath("sub/nested"));
    frame->RunCommand(Cmd::UpOneFolder);
    ASSERT_TRUE(showing(fixture.filePath("sub")));
    EXPECT_EQ(addressText(), fixture.filePath("sub"));
    EXPECT_EQ(browser()->List()->FocusedSelectedRow(), listing()->RowOfName("nested"));

    // A missing path: Retry asks again, Cancel leaves the folder shown.
    sandbox.answers = {MessageResult::Retry, MessageResult::Cancel};
    browser()->AddressBar()->GetHistoryCombo()->setEditText(fixture.filePath("nowhere"));
    frame->RunCommand(Cmd::Go);
    ASSERT_TRUE(waitUntil([&] { return !browser()->AddressBar()->IsLooking(); }));
    EXPECT_EQ(sandbox.messages,
              QStringList(2, QStringLiteral("Path \"%1\" is not accessible").arg(fixture.filePath("nowhere"))));
    EXPECT_EQ(listing()->CurrentFolder(), fixture.filePath("sub"));

    // "computer" in any case shows the volumes.
    browser()->AddressBar()->GetHistoryCombo()->setEditText(QStringLiteral("COMPUTER"));
    frame->RunCommand(Cmd::Go);
    ASSERT_TRUE(waitUntil([&] { return listing()->IsComputer() && listing()->IsLoaded(); }));
}

// The last folder shown opens again; one removed since gives the desktop folder.
TEST_F(MainWindowBrowsingTest, StartFolderIsTheAddressBarsLastFolder)
{
    fixture.dir().makeDir("gone");
    for (const auto& [stored, expected] : {std::pair{fixture.filePath("Zeta folder"), fixture.filePath("Zeta folder")},
                                           std::pair{fixture.filePath("gone"), QString()}}) {
        {
            CMainFrame first(AppStartMode::Normal, &settings);
            first.InitAddressBar();
            first.show();
            ASSERT_TRUE(browseTo(first, stored));
            first.close();
        }
        if (expected != stored)
            QDir().rmdir(stored);
        CMainFrame next(AppStartMode::Normal, &settings);
        next.InitAddressBar();
        // None: the desktop folder, known once the start has read the user's folders.
        const QString start = expected.isEmpty() ? CUserFolders::DesktopFolder() : expected;
        EXPECT_TRUE(waitUntil([&] {
            return next.GetBrowser()->Listing()->IsLoaded() && next.GetBrowser()->Listing()->CurrentFolder() == start;
        })) << stored.toStdString();
    }
}

// Fault guarded: the start looked at the last folder shown twice through
// the door, once to choose it and once to show it; on a slow disk each
// look holds the start up to the door's bound. The listing goes through
// the door as well, so one look more is counted.
TEST_F(MainWindowBrowsingTest, StartFolderIsLookedAtOnce)
{
    const QString stored = fixture.filePath("Zeta folder");
    {
        CMainFrame first(AppStartMode::Normal, &settings);
        first.InitAddressBar();
        first.show();
        ASSERT_TRUE(browseTo(first, stored));
        first.close();
    }
    std::mutex mutex;
    int looks = 0;
    CBoundedPathQuery::SetLookWatchForTesting([&](const QString& path) {
        const std::lock_guard lock(mutex);
        looks += QDir::cleanPath(path) == stored ? 1 : 0;
    });
    CMainFrame next(AppStartMode::Normal, &settings);
    next.InitAddressBar();
    const bool shown = waitUntil([&] {
        return next.GetBrowser()->Listing()->IsLoaded() && next.GetBrowser()->Listing()->CurrentFolder() == stored;
    });
    CBoundedPathQuery::SetLookWatchForTesting({});
    ASSERT_TRUE(shown);
    EXPECT_EQ(addressTextOf(next), stored);
    EXPECT_EQ(looks, 2); // one to choose the folder, one its listing's
}

TEST_F(MainWindowBrowsingTest, ViewSortFilterAndRefreshCommandsReachTheList)
{
    ASSERT_TRUE(browseTo(*frame, fixture.path()));
    const std::pair<int, CExplorerListView::ViewMode> views[] = {{Cmd::ViewTiles, CExplorerListView::Tiles},
                                                                 {Cmd::ViewSmallIcons, CExplorerListView::SmallIcons},
                                                                 {Cmd::ViewList, CExplorerListView::List},
                                                                 {Cmd::ViewDetails, CExplorerListView::Details}};
    for (const auto& [command, mode] : views) {
        frame->RunCommand(command);
        EXPECT_EQ(browser()->List()->GetViewMode(), mode) << command;
    }

    // The Sort button reverses the sorted column (the name column at first).
    frame->RunCommand(Cmd::Sort);
    EXPECT_EQ(CFolderListingModel::ActiveSortColumn(), 0);
    EXPECT_EQ(CFolderListingModel::SortDirection(0), 0);
    frame->RunCommand(Cmd::SortBySize);
    frame->RunCommand(Cmd::Sort);
    EXPECT_EQ(CFolderListingModel::ActiveSortColumn(), 1);
    EXPECT_EQ(CFolderListingModel::SortDirection(1), 0);

    // "Show PDF Only": the PDF files stay beside "..", the folders and links to folders.
    frame->GetFolderToolBar()->SetChecked(Cmd::ShowPDFOnly, true);
    frame->RunCommand(Cmd::ShowPDFOnly);
    ASSERT_TRUE(waitUntil([&] { return listing()->IsLoaded(); }));
    for (int row : listing()->AllItemIndexes())
        EXPECT_TRUE(listing()->Item(row).FileName.endsWith(".pdf")) << listing()->Item(row).FileName.toStdString();
    EXPECT_TRUE(rowNames().contains("three.pdf"));
    frame->GetFolderToolBar()->SetChecked(Cmd::ShowPDFOnly, false);
    frame->RunCommand(Cmd::ShowPDFOnly);
    ASSERT_TRUE(waitUntil([&] { return rowNames().contains("photo.jpg"); }));

    // Refresh picks up a file made behind the list's back.
    fixture.dir().writeFile("made later.png", "x");
    frame->RunCommand(Cmd::RefreshButton);
    EXPECT_TRUE(waitUntil([&] { return rowNames().contains("made later.png"); }));
}

TEST_F(MainWindowBrowsingTest, StatusBarFollowsTheSelection)
{
    ASSERT_TRUE(browseTo(*frame, fixture.filePath("sub")));
    fixture.dir().writeFile("sub/one.jpg", QByteArray(1000, 'x'));
    frame->RunCommand(Cmd::Refresh);
    ASSERT_TRUE(waitUntil([&] { return listing()->RowOfName("one.jpg") >= 0; }));
    frame->RunCommand(Cmd::SelectAll);
    EXPECT_EQ(frame->GetStatusBar()->SelectedPaneText(),
              CFileCountStatusBar::SelectedText(1, CJobSources::FormatByteSize(1000)));
    selectNames(*frame, {"nested"});
    EXPECT_EQ(frame->GetStatusBar()->SelectedPaneText(), CFileCountStatusBar::SelectedText(0, "0 bytes"));
}

// Build selected files goes through the hand-off to the engine, which reads
// the browsed folder's selection in the list's order; the PDF is checked by
// qpdf and poppler.
TEST_F(MainWindowBrowsingTest, BuildOfTheBrowsedFoldersSelectedFiles)
{
    TempDir out;
    GeneralSettingsValues& general = settings.Settings().General;
    general.DestinationPDFFilePathOptions = 1;
    general.DestinationPDFFilePathString = out.path();
    general.BuildMode = 1;
    general.DestinationPDFFileNameOptions = 1;
    general.DestinationPDFFileNameString = "browsed";
    general.SkipUnsupportedFile = 1;
    frame->show();
    ASSERT_TRUE(browseTo(*frame, fixture.path()));
    selectNames(*frame, {"..", "sub", "photo.jpg", "three.pdf", "picture.png"});
    frame->GetRightFileListView()->ListControl()->setFocus();

    EXPECT_TRUE(frame->RunCommand(Cmd::BuildSelected));

    expectBuiltFromSelection(out.filePath("browsed.pdf"));
    EXPECT_FALSE(frame->HandOff().IsBuilding());
}

TEST_F(MainWindowBrowsingTest, CtrlFInTheListSearchesTheBrowsedFolder)
{
    ASSERT_TRUE(browseTo(*frame, fixture.path()));
    int shown = 0;
    int found = -1;
    QWidget* owner = nullptr;
    CPDFDocInfoSearchDialog::SetShownHookForTesting([&](CPDFDocInfoSearchDialog& d) {
        ++shown;
        owner = d.parentWidget();
        d.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->setText(QStringLiteral("報告"));
        d.findChild<QComboBox*>(QStringLiteral("FieldType"))->setCurrentIndex(1); // the title
        d.findChild<QPushButton*>(QStringLiteral("Find"))->click();
        waitUntil([&] { return !d.ResultList()->GetDisplayVector().empty(); });
        found = int(d.ResultList()->GetDisplayVector().size());
        d.findChild<QPushButton*>(QStringLiteral("Close"))->click();
    });
    QTest::keyClick(browser()->List()->CurrentView(), Qt::Key_F, Qt::ControlModifier);
    CPDFDocInfoSearchDialog::SetShownHookForTesting(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, frame.get());
    // The fixture's PDF with that title; the locked copy's information cannot be read.
    EXPECT_EQ(found, 1);
}
