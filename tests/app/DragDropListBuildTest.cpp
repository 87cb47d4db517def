// Builds whose sources are the drag-and-drop list, through the main
// window's hand-off and the real engine; the PDFs are read by qpdf and poppler.

#include "app/frame/CFileCountStatusBar.h"
#include "app/frame/CMainFrame.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "engine/sources/CJobSources.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "RealJobRunner.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks that the collected list becomes the source both of a build and of the status bar's
// totals. SetUp fills the list with three pictures and gives the window a job runner, which runs
// the real job with the settings held in `sheet`. A test then changes those settings, runs a list
// command and looks in `out` as soon as the command returns, so the job has to be over by then.
class DragDropListBuild : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each picture has its own proportions (3:1, 1:3 and 1:1), so a page's shape tells which
        // file it came from.
        ImageFixtures::writeImage(in.filePath("wide.png"), ImageFixtures::pattern(300, 100, 1), "PNG");
        ImageFixtures::writeImage(in.filePath("tall.jpg"), ImageFixtures::pattern(100, 300, 2), "JPEG");
        ImageFixtures::writeImage(in.filePath("square.bmp"), ImageFixtures::pattern(150, 150, 3), "BMP");
        GeneralSettingsValues& general = sheet.snapshot.General;
        general.DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame = 1;
        general.DestinationPDFFilePathString_ForDragDropFileListInMainFrame = out.path();
        general.SkipUnsupportedFile = 1;
        sheet.snapshot.ActiveFileList = ActiveFileListDragDrop;
        sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0; // "Auto Size": a page the image's size
        frame.HandOff().SetJobRunner([this](bool allItems) {
            // Noted while the job is being run, because the flag is cleared again once it ends and
            // a test could not see it afterwards.
            usedDragDropList = frame.GetRightFileListView()->UsesDragDropList();
            runRealJob(sheet, frame.GetRightFileListView(), allItems);
        });
        list()->Model()->AddFiles({in.filePath("wide.png"), in.filePath("tall.jpg"), in.filePath("square.bmp")});
        // Files may still be going in after AddFiles returns; the tests select rows by index and
        // need all three present.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !list()->Model()->IsAdding(); }, 30000));
        frame.show();
        QApplication::setActiveWindow(&frame);
        list()->ListCtrl()->setFocus();
        QApplication::processEvents();
        // Set by hand after the pending events, so the list counts as focused whatever focus
        // events the platform delivered.
        frame.GetDragDropFileListView()->SetHasFocusFlag(true);
    }

    CFileListView* list() const { return frame.GetDragDropFileListView()->List(); }

    // Members are destroyed in reverse order: the window goes first, while the sheet its job
    // runner uses, the folders and the profile still exist.
    TempProfile profile;
    ScriptedPrompts prompts;
    TempDir in;
    TempDir out;
    FakeSheet sheet;
    CMainFrame frame;
    bool usedDragDropList = false;
};

TEST_F(DragDropListBuild, AllToOnePagesFollowTheListOrderAfterAMove)
{
    sheet.snapshot.General.BuildMode = 1;
    sheet.snapshot.General.DestinationPDFFileNameOptions = 1;
    sheet.snapshot.General.DestinationPDFFileNameString = QStringLiteral("collected");
    // Row 1 is tall.jpg, the second file added; moving it up makes the list order differ from the
    // order of adding.
    list()->SelectRows({1}, 1);
    ASSERT_TRUE(list()->RunCommand(ListCmd::MoveUp)); // tall, wide, square
    ASSERT_TRUE(list()->RunCommand(ListCmd::BuildAll));
    EXPECT_TRUE(usedDragDropList);
    EXPECT_FALSE(frame.GetRightFileListView()->UsesDragDropList()); // cleared after the job

    const QString pdf = out.filePath("collected.pdf");
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    const QList<QSizeF> sizes = PdfCheck::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3);
    // With pages shaped like their images, tall.jpg gives 300 / 100 = 3 for height over width,
    // wide.png gives 3 for width over height, and square.bmp gives 1.
    EXPECT_NEAR(sizes[0].height() / sizes[0].width(), 3.0, 0.05);
    EXPECT_NEAR(sizes[1].width() / sizes[1].height(), 3.0, 0.05);
    EXPECT_NEAR(sizes[2].width() / sizes[2].height(), 1.0, 0.05);
    const QList<PdfCheck::ImageEntry> images = PdfCheck::images(pdf);
    ASSERT_EQ(images.size(), 3);
    // The images confirm the order independently of the page sizes: only tall.jpg was a JPEG, and
    // the widths 300 and 150 belong to wide.png and square.bmp.
    EXPECT_EQ(images[0].encoding, "jpeg");
    EXPECT_EQ(images[1].width, 300);
    EXPECT_EQ(images[2].width, 150);
}

TEST_F(DragDropListBuild, OneToOneTakesTheSelectedRows)
{
    sheet.snapshot.General.BuildMode = 0;
    list()->SelectRows({0, 2}, 0);
    ASSERT_TRUE(list()->RunCommand(ListCmd::BuildSelected));
    // Rows 0 and 2 are wide.png and square.bmp, so a tall.pdf here would mean an unselected row
    // was built. The names are expected in alphabetical order, not in row order.
    EXPECT_EQ(out.fileNames(), (QStringList{"square.pdf", "wide.pdf"}));
    for (const QString& name : out.fileNames()) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out.filePath(name), &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(out.filePath(name)), 1);
    }
}

TEST_F(DragDropListBuild, StatusBarFollowsTheActiveSource)
{
    CRightFileListView* files = frame.GetRightFileListView();
    TempDir photos;
    // Only the size counts for the totals, so 2048 filler bytes under a .jpg name are enough.
    photos.writeFile(QStringLiteral("listed.jpg"), QByteArray(2048, 'x'));
    ASSERT_TRUE(browseTo(frame, photos.path()));
    const QString listing = QStringLiteral("Total %1 in 1 file").arg(CJobSources::FormatByteSize(2048));
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(), listing);

    // The click alone makes the collected list the active source; no command is run.
    QTest::mouseClick(list()->ListCtrl()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(files->UsesDragDropList());
    // Added up from the files on disk, since their encoded sizes depend on the image writers.
    quint64 total = 0;
    for (const char* name : {"wide.png", "tall.jpg", "square.bmp"})
        total += quint64(QFileInfo(in.filePath(name)).size());
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(),
              QStringLiteral("Total %1 in 3 files").arg(CJobSources::FormatByteSize(total)));
    // The emptied list stays the active source: the pane shows its zero total instead of going
    // back to the folder's.
    QTest::keyClick(list()->ListCtrl(), Qt::Key_L, Qt::ControlModifier); // Clear list
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(), QStringLiteral("Total 0 bytes in 0 file"));

    // Clicking the folder's file list hands the role back, and the pane must show the same text as
    // before the first click.
    QTest::mouseClick(files->ListControl(), Qt::LeftButton);
    EXPECT_FALSE(files->UsesDragDropList());
    EXPECT_EQ(frame.GetStatusBar()->TotalPaneText(), listing);
}

} // namespace
