// Pictures of the collecting list, its search-result copy and the
// "Recursive Building" dialog, written by scripts/screenshots.

#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRecursiveBuildingDialog.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "ImageFixtures.h"
#include "Screenshots.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Fills a temporary folder with sample files, shows each window with them and saves what it looks
// like as a named picture. SetUp makes the files and keeps their full paths in `paths`, which the
// tests feed to the main window's list, the search results and the dialog. Since loading and
// painting go on in the event loop, each test processes events before it saves; a picture taken
// earlier could show a half-filled window.
class DragDropListScreenshots : public ScreenshotTest
{
protected:
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        const QStringList folders{"Scans/2024", "Photos/Holiday", "Reports"};
        int seed = 0;
        for (const QString& folder : folders) {
            dir.makeDir(folder);
            // The seed grows with each image, from 1 to 6 over the three folders, so that no two
            // of these get the same pattern arguments.
            ImageFixtures::writeImage(dir.filePath(folder + "/page-1.jpg"), ImageFixtures::pattern(120, 80, ++seed),
                                      "JPEG");
            ImageFixtures::writeImage(dir.filePath(folder + "/diagram.png"), ImageFixtures::pattern(90, 90, ++seed),
                                      "PNG");
            ImageFixtures::writePdf(dir.filePath(folder + "/summary.pdf"), {QSizeF(595, 842), QSizeF(595, 842)});
            paths << dir.filePath(folder + "/page-1.jpg") << dir.filePath(folder + "/diagram.png")
                  << dir.filePath(folder + "/summary.pdf");
        }
        ImageFixtures::writeTiff(dir.filePath("Reports/fax.tif"), {ImageFixtures::pattern(60, 80, 9)}, 1);
        // The tenth path: three folders with three files each, then this one.
        paths << dir.filePath("Reports/fax.tif");
    }

    static void waitForPdfInfo(CFileListModel* model)
    {
        QElapsedTimer timer;
        timer.start();
        // Gives up after five seconds without failing the test; the picture then shows whatever
        // details have arrived.
        while (model->PdfInfoPending() > 0 && timer.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        // The short sleep lets timers started by the last results come due, and the final pass
        // then handles them before the picture is taken.
        QThread::msleep(60);
        QApplication::processEvents();
    }

    // The window with a menu drawn where it would open.
    static void saveWithMenu(QWidget* window, QMenu& menu, const QPoint& at, const QString& name)
    {
        // A popup menu is a window of its own and is missing from a grab of this one, so the two
        // are grabbed separately and the menu is painted on top at the same offset.
        QPixmap picture = window->grab();
        menu.popup(window->mapToGlobal(at));
        QApplication::processEvents();
        QPainter painter(&picture);
        painter.drawPixmap(at, menu.grab());
        // Painting has to end before the pixmap is converted and saved.
        painter.end();
        menu.hide();
        Screenshots::save(picture.toImage(), name);
    }

    TempProfile profile;
    TempDir dir;
    QStringList paths;
};

TEST_F(DragDropListScreenshots, MainWindowWithAFullList)
{
    CMainFrame frame;
    frame.resize(1200, 760);
    frame.show();
    CFileListView* list = frame.GetDragDropFileListView()->List();
    // Reset here and again at the end, so that the sort by location chosen below does not stay
    // behind in the sort state.
    list->Config().SortState->Reset();
    list->Model()->AddFiles(paths);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->Model()->IsAdding(); }, 30000));
    // Comes after the wait for adding: with the rows not yet in, a pending count of zero would end
    // this wait too early.
    waitForPdfInfo(list->Model());
    list->RunCommand(ListCmd::SortByLocation);
    QTest::mouseClick(list->ListCtrl()->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    // Shift extends the selection from the row clicked above to the one 18 pixels lower, so the
    // picture shows a selected range.
    QTest::mouseClick(list->ListCtrl()->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 48));
    QApplication::processEvents();
    Screenshots::save(&frame, QStringLiteral("drag-drop-list-full-mode"));
    QMenu menu;
    list->FillContextMenu(menu);
    // Where the menu would open so that it fits above the window's lower edge.
    const QPoint at(list->mapTo(&frame, QPoint(160, 0)).x(), frame.height() - menu.sizeHint().height() - 30);
    // In a frame 760 high, a menu 300 high starts at 760 - 300 - 30 = 430 and so ends 30 pixels
    // above the lower edge.
    saveWithMenu(&frame, menu, at, QStringLiteral("drag-drop-list-context-menu"));
    frame.RunCommand(Cmd::ListOnly);
    QApplication::processEvents();
    Screenshots::save(&frame, QStringLiteral("drag-drop-list-list-only"));
    list->Config().SortState->Reset();
}

TEST_F(DragDropListScreenshots, SearchResultList)
{
    CDragDropFileListViewForPDFDocInfoFinder results;
    results.resize(900, 260);
    results.show();
    std::vector<DragDropFileItem> records;
    for (const QString& path : paths) {
        if (!path.endsWith(".pdf"))
            continue;
        DragDropFileItem item;
        item.FullPath = path;
        item.FileName = QFileInfo(path).fileName();
        item.Size = quint64(QFileInfo(path).size());
        item.LastWriteTime = QFileInfo(path).lastModified();
        // Typed in by hand to match the two pages SetUp writes into each PDF; nothing reads the
        // files for it here.
        item.PageCountText = "2";
        item.SecurityText = "Unprotected";
        // The title takes the innermost folder's name: Scans/2024/summary.pdf becomes "Summary of
        // 2024".
        item.Title = "Summary of " + QFileInfo(path).dir().dirName();
        item.Author = "Velmora";
        records.push_back(item);
    }
    // The indexes name each of the three PDF records once, so they have to change if SetUp writes
    // more or fewer PDFs.
    results.SetItemsFromVector(records, {2, 0, 1});
    results.SelectRows({0}, 0);
    QApplication::processEvents();
    Screenshots::save(&results, QStringLiteral("search-result-list"));
}

TEST_F(DragDropListScreenshots, RecursiveBuildingDialog)
{
    CRecursiveBuildingDialog dialog;
    dialog.SetCurrentFile(paths.front());
    // A made-up total for the picture, unrelated to the ten files in `paths`.
    dialog.SetTotalFiles(1234);
    // Shown with show(), which returns at once, so the test can go on to save the picture and
    // finish.
    dialog.show();
    QApplication::processEvents();
    Screenshots::save(&dialog, QStringLiteral("recursive-building-dialog"));
}

} // namespace
