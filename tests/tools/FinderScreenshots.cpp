// Pictures of the document-information finder's page, its progress dialog
// paused during a search, and the Search PDF dialog with results.

#include "engine/tools/CDocInfoFinderSearch.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "FinderTree.h"
#include "Screenshots.h"
#include "ScriptedPrompts.h"
#include "TempProfile.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "tools/CPDFDocInfoFinderProgressDialog.h"
#include "tools/CPDFDocInfoSearchDialog.h"
#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"
#include "tools/CPDFToolsPropertySheet.h"
#include "tools/IDocInfoSearchListing.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

TEST_F(ScreenshotTest, FinderPageAndPausedProgress)
{
    TempProfile profile;
    ScriptedPrompts prompts;
    FinderTree tree;
    // Thirty small files, report-00.pdf to report-29.pdf, give the walk more than the twenty it
    // needs to reach the hold. The last text runs through q1 to q4.
    for (int i = 0; i < 30; ++i)
        tree.dir.writeFile(QStringLiteral("many/report-%1.pdf").arg(i, 2, 10, QLatin1Char('0')),
                           MiniPdf::bytes({QStringLiteral("Annual report %1").arg(i), QStringLiteral("Ann"),
                                           QStringLiteral("finance"), QStringLiteral("q%1").arg(i % 4 + 1)}));
    CPDFToolsPropertySheet sheet;
    sheet.resize(760, 720);
    sheet.ShowPage(CPDFToolsPropertySheet::DocInfoFinderPage);
    auto* page = qobject_cast<CPDFToolsPDFDocInfoFinderAdvancedPropertyPage*>(sheet.GetDocInfoFinderPage());
    ASSERT_NE(page, nullptr);
    page->GetFolderListView()->AddFolderIfNew(tree.path());
    page->GetFolderListView()->AddFolderIfNew(tree.file("sub"));
    // Folders are added in the background, so the search waits until both are in the list.
    ASSERT_TRUE(UserInput::waitFor([page] { return !page->IsAddingFolder(); }));
    page->findChild<QLineEdit*>(QStringLiteral("FindWhat"))->setText(QStringLiteral("report"));
    page->findChild<QComboBox*>(QStringLiteral("FieldType"))->setCurrentIndex(1);
    page->findChild<QCheckBox*>(QStringLiteral("LookInSubfolders"))->setChecked(true);
    // The walk is held after its twentieth file, paused, and pictured.
    CPDFDocInfoFinderProgressDialog::SetSearchSetupForTesting([](CDocInfoFinderSearch& search) {
        search.SetTickInterval(10);
        search.SetWalkHooks(
            [](unsigned total) {
                // The 300 ms sleep keeps the search unfinished while the started hook waits its
                // 150 ms and pauses. Without it so few files could be done before the pause.
                if (total == 20)
                    QThread::msleep(300);
            },
            nullptr);
    });
    CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting([](CPDFDocInfoFinderProgressDialog& dialog) {
        // The first wait lets the walk get going. The second, 400 ms, outlasts the hold in the
        // walk, so the picture shows the dialog settled in its pause. OnContinue must follow, or
        // the search would stay paused and never finish.
        QTest::qWait(150);
        dialog.OnPause();
        QTest::qWait(400);
        Screenshots::save(&dialog, QStringLiteral("finder-progress-paused"));
        dialog.OnContinue();
    });
    page->findChild<QPushButton*>(QStringLiteral("Find"))->click();
    // The page's picture is taken only after the search has ended, so that it shows the results.
    UserInput::waitFor([page] { return !page->IsFinding(); });
    // Both hooks are static and would otherwise act on the next progress dialog opened in the same
    // process.
    CPDFDocInfoFinderProgressDialog::SetSearchSetupForTesting(nullptr);
    CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting(nullptr);
    Screenshots::save(&sheet, QStringLiteral("finder-page"));
}

// Feeds the search dialog from memory, so the picture needs no real files and looks the same on
// every machine.
class Listing : public IDocInfoSearchListing
{
public:
    Listing()
    {
        // Three of the five titles contain "report" in differing case and two do not. The loop's 5
        // and the indexes below must follow the length of this array.
        const char* titles[] = {"Annual Report 2026", "Budget", "report draft", "Minutes", "Reporting tools"};
        for (int i = 0; i < 5; ++i) {
            DragDropFileItem item;
            item.FileName = QStringLiteral("document-%1.pdf").arg(i + 1);
            item.FullPath = QStringLiteral("/home/user/Documents/") + item.FileName;
            // The values step with the row: the first is 20000 bytes, 1 March and 2 pages, the
            // last 24936 bytes, 5 March and 6 pages.
            item.Size = 20000 + 1234 * i;
            item.LastWriteTime = QDateTime(QDate(2026, 3, 1 + i), QTime(9, 30));
            item.Title = QString::fromLatin1(titles[i]);
            item.Author = QStringLiteral("Ann Smith");
            item.PageCountText = QString::number(i + 2);
            item.SecurityText = QStringLiteral("Unprotected");
            items.push_back(item);
        }
    }
    std::vector<int> GetPDFItemIndexes() const override { return {0, 1, 2, 3, 4}; }
    // Returns a reference into items, so the listing must outlive its use and items must not
    // change meanwhile. A row out of range throws from at().
    const DragDropFileItem& GetFolderItem(int row) const override { return items.at(size_t(row)); }
    bool IsReadingPdfInfo() const override { return false; }
    std::vector<DragDropFileItem> items;
};

TEST_F(ScreenshotTest, SearchPdfDialogWithResults)
{
    // Declared before the dialog, so it is destroyed after it.
    Listing listing;
    CPDFDocInfoSearchDialog dialog;
    // Set before Run, because the dialog is operated from inside that call: the hook fills in the
    // search, runs it, saves the picture and rejects the dialog so that Run can return.
    CPDFDocInfoSearchDialog::SetShownHookForTesting([](CPDFDocInfoSearchDialog& shown) {
        shown.findChild<QComboBox*>(QStringLiteral("FieldType"))->setCurrentIndex(1);
        shown.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->setText(QStringLiteral("report"));
        shown.OnFind();
        Screenshots::save(&shown, QStringLiteral("search-pdf-dialog"));
        shown.reject();
    });
    dialog.Run(listing);
    CPDFDocInfoSearchDialog::SetShownHookForTesting(nullptr);
}

} // namespace
