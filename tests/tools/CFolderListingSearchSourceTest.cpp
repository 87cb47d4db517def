/*
 * Joins the real folder tree, file listing and search source to the search dialog over a temporary
 * folder, and compares the names the dialog shows with the listing's own rows.
 */
#include "tools/CFolderListingSearchSource.h"

#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "EventWait.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "MiniPdf.h"
#include "TempDir.h"
#include "tools/CPDFDocInfoSearchDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Search PDF over a folder shown in the file list: the listing's own PDF
// reads are waited for (Find is pressed before they end), folders and
// other files are never tested, the results come in listing order.
TEST(FolderListingSearchSourceTest, SearchPdfOverTheShownFolder)
{
    TempDir dir;
    // Each title holds its file's name, so "report" is in two of the three titles. The text file
    // and the folder below have the word in their names and must still stay out.
    for (const char* name : {"b-report.pdf", "a-report.PDF", "c-other.pdf"})
        dir.writeFile(QString::fromLatin1(name),
                      MiniPdf::bytes({QStringLiteral("%1 title").arg(QString::fromLatin1(name)), {}, {}, {}}));
    dir.writeFile(QStringLiteral("report.txt"), "report");
    dir.makeDir(QStringLiteral("report.pdf"));
    CShellItemModel model;
    CFolderTreeView tree(&model);
    CFolderListingModel listing(&model);
    tree.SelectPath(dir.path());
    // The tree selects the path in the background; its current index is of use only when that has
    // ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.IsSelecting(); }, kEventWaitMs));
    listing.SetFolder(tree.CurrentSourceIndex());
    CFolderListingSearchSource source(listing, model);
    CPDFDocInfoSearchDialog dialog;
    QStringList shown;
    // Set before Run(), since the steps happen while the dialog shows; reject() at their end
    // closes it.
    CPDFDocInfoSearchDialog::SetShownHookForTesting([&](CPDFDocInfoSearchDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("FieldType"))->setCurrentIndex(1);
        d.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->setText(QStringLiteral("report"));
        d.OnFind();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !source.IsReadingPdfInfo() && !d.ResultList()->GetDisplayVector().empty(); }, kEventWaitMs));
        for (const DragDropFileItem* item : d.ResultList()->GetDisplayVector())
            shown << item->FileName;
        d.reject();
    });
    dialog.Run(source);
    // The hook is static and refers to this test's locals, so it is cleared before they go.
    CPDFDocInfoSearchDialog::SetShownHookForTesting(nullptr);
    // The expected order is taken from the listing and not written out here. The size check keeps
    // two empty lists from passing as equal.
    QStringList expected;
    for (int row : listing.PdfItemIndexes()) {
        if (listing.Item(row).FileName.contains(QStringLiteral("report")))
            expected << listing.Item(row).FileName;
    }
    EXPECT_EQ(expected.size(), 2);
    EXPECT_EQ(shown, expected) << "listing order";
}

} // namespace
