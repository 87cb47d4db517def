/*
 * Checks the texts of the status bar's two count panes against a temporary folder browsed in a
 * real main window. Each test writes its files first, then makes the BrowserSandbox and the frame,
 * and reads a pane only after browseTo has seen the whole listing arrive. The cases cover the
 * wording for none, one and several files, the size format, a switch of the source to the
 * drag-drop list, and status messages, which must not displace the counts.
 */
#include "app/frame/CFileCountStatusBar.h"
#include "app/frame/CMainFrame.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "BrowserFixture.h"
#include "engine/sources/CJobSources.h"
#include "EventWait.h"
#include "platform/ShellFormat.h"
#include "TempProfile.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "app/frame/CFolderToolBar.h"
#include "app/frame/CommandIds.h"

#include <gtest/gtest.h>

namespace {

// The item exists in memory only: the drag-drop list is given its size here, so no file has to be
// written under /photos.
DragDropFileItem file(const char* name, quint64 size, quint32 attributes = 0x20)
{
    DragDropFileItem item;
    item.FileName = QString::fromUtf8(name);
    item.FullPath = QStringLiteral("/photos/") + item.FileName;
    item.Size = size;
    item.Attributes = attributes;
    return item;
}

// `selected` counts from the first file on and must not exceed `files`, since names are only added
// while the files are being written.
struct CountCase {
    int files;
    int selected;
    const char* total;
    const char* selectedText;
};

class CFileCountStatusBarTest : public testing::TestWithParam<CountCase>
{
protected:
    TempProfile profile;
};

} // namespace

// The counts of the browsed folder: ".." and folders are not files.
TEST_P(CFileCountStatusBarTest, CountsInTheirSingularAndPluralForms)
{
    const CountCase& c = GetParam();
    TempDir dir;
    // The folder holds a file of its own, so a count that went into subfolders would show one file
    // too many, for example "in 1 file" in the case without files.
    dir.writeFile("photos/sub/inner.jpg", "");
    // These two rows are selected in each case, so even with no file selected the pane has two
    // selected rows to leave out.
    QStringList selected{"..", "sub"};
    for (int i = 0; i < c.files; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        dir.writeFile("photos/" + name, "");
        if (i < c.selected)
            selected << name;
    }
    // Declared before the frame and so destroyed after it: the sandbox is in force for the
    // window's whole life.
    BrowserSandbox sandbox(dir.path());
    CMainFrame frame;
    ASSERT_TRUE(browseTo(frame, dir.filePath("photos")));
    selectNames(frame, selected);
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(), QString::fromUtf8(c.total));
    EXPECT_EQ(frame.GetStatusBar()->SelectedPaneText(), QString::fromUtf8(c.selectedText));
}

// Zero takes the singular form, so only the cases with 2 say "files". The last case shows that
// each pane picks its form from its own count: "2 files" beside "0 file".
INSTANTIATE_TEST_SUITE_P(Counts, CFileCountStatusBarTest,
                         testing::Values(CountCase{0, 0, "Total 0 bytes in 0 file", "Selected 0 bytes in 0 file"},
                                         CountCase{1, 1, "Total 0 bytes in 1 file", "Selected 0 bytes in 1 file"},
                                         CountCase{2, 2, "Total 0 bytes in 2 files", "Selected 0 bytes in 2 files"},
                                         CountCase{2, 0, "Total 0 bytes in 2 files", "Selected 0 bytes in 0 file"}));

TEST(CFileCountStatusBarSizeTest, SizesUseTheEnginesFormatterAndTheDragDropListWhenItIsTheSource)
{
    TempProfile profile;
    TempDir dir;
    // 2048 + 1024 = 3072 bytes, which is 3.00 KB. The sizes differ so that the selected pane can
    // only show 1024 bytes if it counted b.jpg alone.
    dir.writeFile("a.jpg", QByteArray(2048, 'a'));
    dir.writeFile("b.jpg", QByteArray(1024, 'b'));
    BrowserSandbox sandbox(dir.path());
    CMainFrame frame;
    CRightFileListView* list = frame.GetRightFileListView();
    ASSERT_TRUE(browseTo(frame, dir.path()));
    selectNames(frame, {"b.jpg"});
    // The status bar writes sizes as the list's size column does ("KB", never "kB").
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(), QStringLiteral("Total 3.00 KB in 2 files"));
    EXPECT_EQ(CJobSources::FormatByteSize(3072), ShellFormat::ByteSize(3072));
    EXPECT_EQ(frame.GetStatusBar()->SelectedPaneText(),
              QStringLiteral("Selected %1 in 1 file").arg(CJobSources::FormatByteSize(1024)));

    // 512 bytes in one file cannot be mistaken for the folder's 3072 bytes in two, so the total
    // tells which list was counted. The folder stays browsed meanwhile.
    frame.GetDragDropFileListView()->SetItems({file("c.pdf", 512)});
    list->SetDragDropListView(frame.GetDragDropFileListView());
    list->SetUseDragDropList(true);
    // Asked for explicitly, so the test does not depend on the two setters updating the panes.
    frame.GetStatusBar()->RefreshCounts();
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(),
              QStringLiteral("Total %1 in 1 file").arg(CJobSources::FormatByteSize(512)));
}

TEST(CFileCountStatusBarTipTest, HoveringItemsWithStatusTipsKeepsTheCounts)
{
    TempProfile profile;
    TempDir dir;
    dir.writeFile("a.jpg", "");
    BrowserSandbox sandbox(dir.path());
    CMainFrame frame;
    ASSERT_TRUE(browseTo(frame, dir.path()));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
    const QString counts = frame.GetStatusBar()->TotalPaneText();

    // A toolbar button: its status text is "Refresh".
    QToolButton* refresh = frame.GetFolderToolBar()->ButtonWidget(Cmd::RefreshButton);
    ASSERT_NE(refresh, nullptr);
    QTest::mouseMove(refresh);
    // Handles the events the move has caused, so a status tip would have reached the bar before
    // the check.
    QApplication::processEvents();
    EXPECT_TRUE(frame.GetStatusBar()->currentMessage().isEmpty());

    // A menu item with a status tip, hovered in its open menu.
    QMenu* file = frame.menuBar()->actions().first()->menu();
    QAction* open = file->actions().at(2);
    open->setStatusTip(QStringLiteral("Opens the file"));
    file->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file, kEventWaitMs));
    // The action's geometry is in the menu's own coordinates and is only dependable once the menu
    // is laid out, hence the wait for its window.
    QTest::mouseMove(file, file->actionGeometry(open).center());
    QApplication::processEvents();
    EXPECT_TRUE(frame.GetStatusBar()->currentMessage().isEmpty());
    // A message given directly must be dropped as well: a plain QStatusBar would show it over its
    // ordinary widgets.
    frame.statusBar()->showMessage(QStringLiteral("Ready"));
    EXPECT_TRUE(frame.GetStatusBar()->currentMessage().isEmpty());
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(), counts);
    file->hide();
}
