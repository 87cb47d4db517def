// The Explorer list's own edits of its order (with its ".." rules), its
// drags (never "..") and the drops on it, on the tree and on the address
// bar, which navigate; and a drag from it onto the collecting list.

#include "BrowserFixture.h"

#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "controls/combos/CHistoryCombo.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Gives each test a browser over the fixture's "sub" folder, where three small files join the
// folder "nested", so the list sorted by name reads "..", nested, a, b, c. The tests go to a
// folder, wait for `shows`, fix the order with `sortByName` and then compare the whole order as
// one short string. The waits matter because Navigate returns before the rows are there.
class ExplorerListEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"sub/a.png", "sub/b.png", "sub/c.png"})
            fixture.dir().writeFile(QString::fromUtf8(name), "png");
        // The directions are static and outlive a browser, so one test's sorting would otherwise
        // carry over into the next.
        CFolderListingModel::ResetSortDirections();
        browser = std::make_unique<CFileBrowser>();
        browser->List()->resize(800, 400);
        browser->List()->show();
    }
    // The browser goes first, while the sandbox and the folders it shows still stand.
    void TearDown() override { browser.reset(); }

    CFolderListingModel* listing() const { return browser->Listing(); }
    CExplorerListView* list() const { return browser->List(); }
    bool shows(const QString& path)
    {
        // The path alone is not enough: the look, the tree's selection and the loading of the rows
        // must be over too, or row numbers could still change under the test.
        return waitUntil([&] {
            return !browser->IsLooking() && !browser->Tree()->IsSelecting() && listing()->IsLoaded()
                   && !listing()->IsComputer() && listing()->CurrentFolder() == path;
        });
    }
    // Names of the rows from the second on, one letter each ("n" for "nested").
    QString rows() const
    {
        QString names;
        for (int row = 0; row < listing()->rowCount(); ++row)
            names +=
                row == 0 && listing()->IsParentRow(0) ? QStringLiteral("^") : listing()->Item(row).FileName.left(1);
        return names;
    }
    void sortByName()
    {
        // Clicks column 0 until its direction is 1, and not at all if it is already. The limit of
        // two clicks ends the loop even if 1 is never reached; the caller's check of `rows` then
        // fails.
        for (int click = 0; click < 2 && CFolderListingModel::SortDirection(0) != 1; ++click)
            list()->SortByColumn(0);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(list()->CurrentView(), k, modifiers);
    }

    BrowserFixture fixture;
    BrowserSandbox sandbox{fixture};
    std::unique_ptr<CFileBrowser> browser;
};

// Row 0 is "..", and each step starts from the order and selection the step before it left.
TEST_F(ExplorerListEdits, MovesAndRemovesKeepDotDotInPlace)
{
    browser->Navigate(fixture.filePath("sub"));
    ASSERT_TRUE(shows(fixture.filePath("sub")));
    sortByName();
    ASSERT_EQ(rows(), "^nabc");

    list()->SelectRows({0, 2}, 2);
    key(Qt::Key_1); // ".." selected first: nothing moves
    EXPECT_EQ(rows(), "^nabc");
    list()->SelectRows({1, 3}, 3);
    key(Qt::Key_1); // the first selected row is right below "..": nothing moves
    EXPECT_EQ(rows(), "^nabc");
    // Rows 2 and 3 are a and b. Both go up one row past "nested", and the selection goes with them
    // to rows 1 and 2.
    list()->SelectRows({2, 3}, 3);
    key(Qt::Key_1);
    EXPECT_EQ(rows(), "^abnc");
    EXPECT_EQ(list()->SelectedRows(), (std::vector<int>{1, 2}));
    list()->SelectRows({0, 2}, 2);
    key(Qt::Key_2); // ".." stays, the other row moves down
    EXPECT_EQ(rows(), "^anbc");

    // The selection is still ".." and b, now at row 3 after its move down. Only b may take the
    // rotation.
    ASSERT_TRUE(browser->RunCommand(32796)); // rotation 180 of the selected file
    EXPECT_EQ(listing()->Item(0).RotationText, "");
    EXPECT_EQ(listing()->Item(3).RotationText, "180");

    list()->SelectRows({0, 4}, 4);
    key(Qt::Key_R); // ".." never goes; the last row's removal focuses the new last row
    EXPECT_EQ(rows(), "^anb");
    EXPECT_EQ(list()->FocusedSelectedRow(), 3);
    // With nothing but ".." selected the key has nothing to remove.
    list()->SelectRows({0}, 0);
    key(Qt::Key_R);
    EXPECT_EQ(rows(), "^anb");
    EXPECT_TRUE(QFileInfo::exists(fixture.filePath("sub/c.png"))); // removal never touches the disk
}

// Fault guarded: with ".." selected a drag offered the parent folder, and
// a file manager receiving it copied all of it.
TEST_F(ExplorerListEdits, DragNeverOffersDotDot)
{
    browser->Navigate(fixture.filePath("sub"));
    ASSERT_TRUE(shows(fixture.filePath("sub")));
    sortByName();
    // The rows are passed as "..", a, nested. The URLs come out as nested, a: in the list's order,
    // not the order passed, and without "..".
    const QModelIndexList rowsDragged{listing()->index(0, 0), listing()->index(2, 0), listing()->index(1, 0)};
    std::unique_ptr<QMimeData> data(listing()->mimeData(rowsDragged));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(fixture.filePath("sub/nested")),
                                         QUrl::fromLocalFile(fixture.filePath("sub/a.png"))}));
    // One zero byte, built by size because a QByteArray made from the literal "\0" would be empty.
    EXPECT_EQ(data->data(CFileDragDrop::MarkerMimeType()), QByteArray(1, '\0'));
    EXPECT_FALSE(listing()->flags(listing()->index(0, 0)) & Qt::ItemIsDragEnabled);
    // With ".." alone there is nothing to offer, so no data object is made at all.
    EXPECT_EQ(listing()->mimeData({listing()->index(0, 0)}), nullptr);
}

// Sends the enter and the drop straight to the widget, with no real drag by the mouse. Qt creates
// a drop event as ignored, so true means that the target accepted it. For a scrolling view the
// target has to be its viewport, which is where such events arrive.
bool dropOn(QWidget* target, const QMimeData* data)
{
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

TEST_F(ExplorerListEdits, DropsOnTheListTreeAndAddressBarNavigate)
{
    browser->Navigate(fixture.path());
    ASSERT_TRUE(shows(fixture.path()));
    QMimeData file;
    // The second file lies in the folder already shown, so a list that went by it would stay there
    // and the wait for "sub" would fail.
    file.setUrls(
        {QUrl::fromLocalFile(fixture.filePath("sub/b.png")), QUrl::fromLocalFile(fixture.filePath("photo.jpg"))});
    EXPECT_TRUE(dropOn(list()->CurrentView()->viewport(), &file));
    EXPECT_TRUE(shows(fixture.filePath("sub"))); // the first file's folder

    QMimeData folder;
    // A dropped folder is opened itself; its parent "sub" is what the browser shows already.
    folder.setUrls({QUrl::fromLocalFile(fixture.filePath("sub/nested"))});
    browser->Tree()->show();
    EXPECT_TRUE(dropOn(browser->Tree()->viewport(), &folder));
    EXPECT_TRUE(shows(fixture.filePath("sub/nested")));

    QMimeData back;
    back.setUrls({QUrl::fromLocalFile(fixture.filePath("Zeta folder"))});
    EXPECT_TRUE(dropOn(browser->AddressBar()->GetHistoryCombo()->GetEditCtrl(), &back));
    EXPECT_TRUE(shows(fixture.filePath("Zeta folder")));

    // The text names a real folder, but without URLs the drop is refused.
    QMimeData text;
    text.setText(fixture.filePath("sub"));
    EXPECT_FALSE(dropOn(list()->CurrentView()->viewport(), &text));
}

TEST_F(ExplorerListEdits, DragFromTheListOntoTheCollectingListAddsTheFiles)
{
    browser->Navigate(fixture.filePath("sub"));
    ASSERT_TRUE(shows(fixture.filePath("sub")));
    sortByName();
    // Rows 0, 2 and 4 are "..", a and c, so two files are carried. The test owns the data; the
    // drop events only borrow it.
    std::unique_ptr<QMimeData> data(
        listing()->mimeData({listing()->index(0, 0), listing()->index(2, 0), listing()->index(4, 0)}));
    CFileListView collecting(CFileListConfig::DragDropFileList());
    collecting.resize(600, 300);
    collecting.show();
    EXPECT_TRUE(dropOn(collecting.ListCtrl()->viewport(), data.get()));
    // The drop returns while files may still be being added, so the rows are counted only once the
    // model has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !collecting.Model()->IsAdding(); }, 30000));
    ASSERT_EQ(collecting.Model()->rowCount(), 2);
    EXPECT_EQ(collecting.Model()->Item(0).FullPath, fixture.filePath("sub/a.png"));
    EXPECT_EQ(collecting.Model()->Item(1).FullPath, fixture.filePath("sub/c.png"));
}

} // namespace
