#include "BlockingVolumeReader.h"
#include "BrowserFixture.h"
#include "FileTypesWait.h"

#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeProxy.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "controls/dialogs/CMessageBox.h"
#include "filelists/CFileListComparer.h"
#include "filelists/CShellIcons.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Mode = QAbstractItemModelTester::FailureReportingMode;

// The model, the tree and the listing, each watched by a model tester.
class ListingTest : public ::testing::Test
{
protected:
    // Walks the tree to `path` and shows it in the listing, PDF information included.
    void show(const QString& path)
    {
        tree.SelectPath(path);
        ASSERT_TRUE(waitUntil([&] { return !tree.IsSelecting(); }));
        listing.SetFolder(tree.CurrentSourceIndex());
        // Every row passes the model testers' checks: a large folder takes
        // a while under the sanitizers on a busy machine.
        ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded() && model.PdfInfoPending() == 0; }, kLargeWorkHangMs));
    }

    // Shows the empty folder "fills", then puts kFillFiles files in it.
    QString fillShownFolder();
    // Merges "fills" and returns once its first rows are linked in, the rest still waiting.
    bool mergeUntilFirstRows();

    QStringList names() const
    {
        QStringList result;
        for (int row = 0; row < listing.rowCount(); ++row)
            result << listing.Item(row).FileName;
        return result;
    }

    QString cell(const QString& name, int column) const
    {
        const int row = listing.RowOfName(name);
        return row < 0 ? QStringLiteral("<missing>") : listing.index(row, column).data().toString();
    }

    BrowserFixture fixture;
    BrowserSandbox sandbox{fixture};
    QStringList& messages = sandbox.messages;
    CShellItemModel model;
    std::optional<QAbstractItemModelTester> modelTester{std::in_place, &model, Mode::Fatal};
    CFolderTreeView tree{&model};
    std::optional<QAbstractItemModelTester> treeTester{std::in_place, tree.Proxy(), Mode::Fatal};
    CFolderListingModel listing{&model};
    std::optional<QAbstractItemModelTester> listingTester{std::in_place, &listing, Mode::Fatal};
};

TEST_F(ListingTest, ListsParentFoldersThenFilesWithoutDotEntries)
{
    show(fixture.path());
    const QStringList shown = names();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), "..");
    EXPECT_EQ(listing.Item(0).FullPath, QFileInfo(fixture.path()).path());
    for (const char* name :
         {"sub", "Zeta folder", "link-to-folder", "three.pdf", "a.JPG", "A.jpg", "loop", "dangling.pdf", "README"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(shown.contains(".hidden.pdf"));
    EXPECT_FALSE(shown.contains(".dotdir"));
    // Folders come before every file.
    EXPECT_LT(shown.indexOf("link-to-folder"), shown.indexOf("A.jpg"));
    EXPECT_LT(shown.indexOf("Zeta folder"), shown.indexOf("README"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ListingTest, PdfCellsComeFromTheBackgroundReads)
{
    show(fixture.path());
    struct Expect {
        const char* name;
        const char* pages;
        const char* security;
    };
    std::vector<Expect> expected{{"three.pdf", "3", "Unprotected"},
                                 {"locked.pdf", "*", "Password protected"},
                                 {"garbage.pdf", "-", "Can't Access PDF"},
                                 {"dangling.pdf", "-", "Can't Access PDF"},
                                 {"photo.jpg", "", ""}};
    if (geteuid() != 0)
        expected.push_back({"unreadable.pdf", "-", "Can't Access PDF"});
    for (const Expect& e : expected) {
        EXPECT_EQ(cell(e.name, 5), QString::fromUtf8(e.pages)) << e.name;
        EXPECT_EQ(cell(e.name, 6), QString::fromUtf8(e.security)) << e.name;
    }
    EXPECT_EQ(cell("three.pdf", 7), BrowserFixture::Title());
    EXPECT_EQ(cell("three.pdf", 4), "0");
    EXPECT_EQ(cell("sub", 4), "");
    EXPECT_EQ(cell("..", 2), "Folder");
    // The type comes once the program's type table is read.
    EXPECT_TRUE(waitUntil([&] { return !cell("photo.jpg", 2).isEmpty(); }));
}

TEST_F(ListingTest, EveryColumnSortsBothWaysWithParentOnTopAndSelectionOnItsRows)
{
    show(fixture.path());
    QItemSelectionModel selection(&listing);
    selection.select(listing.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int column = 0; column < CFolderListingModel::kColumnCount; ++column) {
        for (int click = 0; click < 2; ++click) {
            listing.SortByColumn(column);
            const int direction = CFolderListingModel::SortDirection(column);
            EXPECT_EQ(direction, column == 0 ? (click == 0 ? 0 : 1) : (click == 0 ? 1 : 0));
            EXPECT_EQ(CFolderListingModel::ActiveSortColumn(), column);
            EXPECT_EQ(listing.Item(0).FileName, "..");
            bool filesStarted = false;
            for (int row = 1; row < listing.rowCount(); ++row) {
                const bool folder = listing.IsFolderRow(row);
                EXPECT_FALSE(folder && filesStarted) << "column " << column << " row " << row;
                filesStarted = filesStarted || !folder;
            }
            EXPECT_TRUE(selection.isRowSelected(3, {}));
            EXPECT_EQ(selection.selectedRows().size(), 1);
        }
    }
    // By size descending, the largest file leads the files.
    listing.SortByColumn(1);
    listing.SortByColumn(1);
    ASSERT_EQ(CFolderListingModel::SortDirection(1), 0);
    quint64 previous = std::numeric_limits<quint64>::max();
    for (int row = 0; row < listing.rowCount(); ++row) {
        if (listing.IsFolderRow(row))
            continue;
        EXPECT_LE(listing.Item(row).Size, previous);
        previous = listing.Item(row).Size;
    }
}

TEST_F(ListingTest, ALaterFolderIsSortedByTheActiveColumn)
{
    show(fixture.path());
    listing.SortByColumn(0); // Name, descending
    show(fixture.filePath("sub"));
    show(fixture.path());
    const QStringList shown = names();
    EXPECT_LT(shown.indexOf("three.pdf"), shown.indexOf("README"));
    EXPECT_LT(shown.indexOf("sub"), shown.indexOf("link-to-folder"));
}

struct FilterCase {
    const char* what;
    std::function<void(CFileTypeFilter&)> set;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

TEST_F(ListingTest, FilterAndPdfOnly)
{
    const FilterCase cases[] = {
        {"pdf only",
         [](CFileTypeFilter& f) { f.SetPdfOnly(true); },
         {"..", "sub", "three.pdf", "garbage.pdf"},
         {"photo.jpg", "README", "a.JPG"}},
        {"jpg alone",
         [](CFileTypeFilter& f) {
             f.SetShowAll(false);
             f.SetShowsType(CFileTypeFilter::JPG, true);
         },
         {"..", "a.JPG", "A.jpg", "photo.jpg", "link-to-folder"},
         {"three.pdf", "README", "scan.tif"}},
        {"all again", [](CFileTypeFilter& f) { f.SetPdfOnly(false); }, {"three.pdf", "README", "photo.jpg"}, {}},
    };
    show(fixture.path());
    for (const FilterCase& c : cases) {
        listing.Filter() = CFileTypeFilter();
        c.set(listing.Filter());
        show(fixture.path());
        const QStringList shown = names();
        for (const char* name : c.shown)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(name))) << c.what << ": " << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(shown.contains(QString::fromUtf8(name))) << c.what << ": " << name;
    }
    // Without automatic filtering, the filter waits for its command.
    listing.SetFilterAutomatically(false);
    listing.Filter().SetPdfOnly(true);
    show(fixture.path());
    EXPECT_TRUE(names().contains("README"));
    listing.ApplyFilter();
    EXPECT_FALSE(names().contains("README"));
    EXPECT_EQ(names().first(), "..");
}

TEST_F(ListingTest, CountsAndIndexListsLeaveOutFoldersAndParent)
{
    show(fixture.path());
    const std::vector<int> all = listing.AllItemIndexes();
    const std::vector<int> pdf = listing.PdfItemIndexes();
    EXPECT_EQ(static_cast<int>(all.size()), listing.TotalFileCount());
    for (int row : all)
        EXPECT_FALSE(listing.IsFolderRow(row));
    QStringList pdfNames;
    for (int row : pdf)
        pdfNames << listing.Item(row).FileName;
    pdfNames.sort();
    QStringList expected{"dangling.pdf", "garbage.pdf", "locked.pdf", "three.pdf", "unreadable.pdf"};
    EXPECT_EQ(pdfNames, expected);
    EXPECT_GT(listing.TotalFileSize(), 0u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST_F(ListingTest, ComputerListsTheVolumesByRoot)
{
    const QString outer = fixture.path();
    const QString inner = fixture.filePath("sub");
    ShellNamespace::SetVolumeSourceForTesting([=] {
        return std::vector<ShellVolume>{{inner, "Sub", ShellVolume::Kind::Removable}, {outer, "Fixture"}};
    });
    show(QString());
    EXPECT_TRUE(listing.IsComputer());
    EXPECT_EQ(names(), QStringList({"Fixture", "Sub"}));
    EXPECT_EQ(listing.index(0, 3).data().toString(), ""); // no time for volumes
    EXPECT_TRUE(listing.CurrentFolder().isEmpty());
    EXPECT_EQ(listing.TotalFileCount(), 0);
}

TEST_F(ListingTest, OnlyFoldersOfLocalVolumesLoseAnEmptyExpandButton)
{
    const QString outer = fixture.path();
    const QString inner = fixture.filePath("sub");
    ShellNamespace::SetVolumeSourceForTesting([=] {
        return std::vector<ShellVolume>{{outer, "Fixture"}, {inner, "Sub", ShellVolume::Kind::Removable}};
    });
    show(fixture.filePath("sub/nested"));
    const QModelIndex removable = tree.currentIndex();
    show(fixture.filePath("Zeta folder"));
    const QModelIndex local = tree.currentIndex();
    ASSERT_TRUE(waitUntil([&] { return model.IsLoaded(tree.Proxy()->mapToSource(removable)); }));
    EXPECT_TRUE(tree.Proxy()->hasChildren(removable));
    EXPECT_FALSE(tree.Proxy()->hasChildren(local));
    EXPECT_TRUE(tree.Proxy()->hasChildren(tree.Proxy()->parent(local)));
}

TEST_F(ListingTest, ANestedVolumeIsReachedThroughItsOwnItem)
{
    const QString outer = fixture.path();
    const QString inner = fixture.filePath("sub");
    ShellNamespace::SetVolumeSourceForTesting([=] {
        return std::vector<ShellVolume>{{"/", "/"}, {outer, "Outer"}, {inner, "Inner"}};
    });
    show(fixture.filePath("sub/nested"));
    const ShellNode* shown = model.Node(tree.CurrentSourceIndex());
    EXPECT_EQ(shown->Item.FullPath, fixture.filePath("sub/nested"));
    EXPECT_EQ(shown->Parent->IdList, ShellItemIdList::Volume(inner));
    EXPECT_TRUE(names().contains("deep.txt"));
}

TEST_F(ListingTest, AMissingPathIsReportedAndTheLastFolderReachedIsShown)
{
    show(fixture.filePath("sub/nothing/here"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(),
              QStringLiteral("Path \"%1\" is not accessible").arg(fixture.filePath("sub/nothing/here")));
    EXPECT_EQ(listing.CurrentFolder(), fixture.filePath("sub"));
}

// A folder large enough that its sort on the worker is still running when
// the listing ends; names made out of collation order.
QString makeManyFiles(const BrowserFixture& fixture, int count)
{
    QDir(fixture.path()).mkpath("many");
    const QString folder = fixture.filePath("many");
    for (int i = count; i > 0; --i) {
        QFile file(QStringLiteral("%1/%2%3.jpg").arg(folder, i % 2 ? "B" : "a").arg(i * 7919 % count));
        file.open(QIODevice::WriteOnly);
    }
    QDir(folder).mkpath("Zfolder");
    return folder;
}

bool inNameOrder(const QStringList& names, bool ascending)
{
    // ".." first, then "Zfolder", then the files.
    for (qsizetype row = 3; row < names.size(); ++row) {
        const int order = CFileListComparer::CompareText(names[row - 1], names[row]);
        if (ascending ? order > 0 : order < 0)
            return false;
    }
    return names.size() > 2 && names[0] == ".." && names[1] == "Zfolder";
}

TEST_F(ListingTest, ALargeFolderReportsItselfLoadedOnceItsRowsAreSorted)
{
    const QString folder = makeManyFiles(fixture, 3000);
    int loadedSignals = 0;
    QObject::connect(&listing, &CFolderListingModel::loaded, [&] {
        if (listing.CurrentFolder() != folder)
            return;
        ++loadedSignals;
        EXPECT_TRUE(listing.IsLoaded());
        EXPECT_TRUE(inNameOrder(names(), true));
    });
    show(folder);
    EXPECT_EQ(listing.rowCount(), 3002);
    EXPECT_TRUE(inNameOrder(names(), true));
    EXPECT_EQ(loadedSignals, 1);
    // Shown again from the loaded model, the folder is sorted on the worker too.
    show(fixture.path());
    loadedSignals = 0;
    show(folder);
    EXPECT_TRUE(inNameOrder(names(), true));
    EXPECT_EQ(loadedSignals, 1);
}

TEST_F(ListingTest, AClickWhileTheWorkerSortsDecidesTheOrder)
{
    const QString folder = makeManyFiles(fixture, 3000);
    tree.SelectPath(folder);
    ASSERT_TRUE(waitUntil([&] { return !tree.IsSelecting() && model.IsLoaded(tree.CurrentSourceIndex()); }));
    listing.SetFolder(tree.CurrentSourceIndex());
    ASSERT_FALSE(listing.IsLoaded()); // the worker sorts
    listing.SortByColumn(0); // Name, descending
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded(); }, kLargeWorkHangMs));
    EXPECT_EQ(CFolderListingModel::SortDirection(0), 0);
    EXPECT_TRUE(inNameOrder(names(), false));
    // The worker's order, made for the ascending sort, never lands afterwards.
    ASSERT_TRUE(waitUntil([&] { return listing.SortOrdersOutstanding() == 0; }));
    EXPECT_TRUE(inNameOrder(names(), false));
}

// The shown entries as the comparer orders them, ".." first: the order a
// sort must give. Type names are found as the rows find them, by name.
QStringList directOrder(const CFolderListingModel& listing, int column)
{
    std::vector<DragDropFileItem> items;
    for (int row = 0; row < listing.rowCount(); ++row) {
        if (listing.IsParentRow(row))
            continue;
        DragDropFileItem item = listing.Item(row);
        if (item.TypeName.isEmpty())
            item.TypeName = CShellIcons::TypeName(item.FileName, listing.IsFolderRow(row));
        items.push_back(item);
    }
    std::sort(
        items.begin(), items.end(),
        CFileListComparer(CFolderListingModel::ColumnAt(column), CFolderListingModel::SortDirection(column) == 1));
    QStringList names;
    if (listing.IsParentRow(0))
        names << "..";
    for (const DragDropFileItem& item : items)
        names << item.FileName;
    return names;
}

TEST_F(ListingTest, AClickOnALargeFolderGivesTheDirectOrderAndKeepsTheSelection)
{
    const QString folder = makeManyFiles(fixture, 3000);
    QFile(folder + "/large.bin").open(QIODevice::WriteOnly);
    QFile(folder + "/large.bin").resize(4096);
    show(folder);
    ASSERT_TRUE(waitForFileTypes()); // the Type column's order is by type names, not by none
    QItemSelectionModel selection(&listing);
    selection.select(listing.index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(listing.index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Name (descending: ascending came with the load), Size, Type, Last Modified, Name again.
    for (int column : {0, 1, 2, 3, 0}) {
        listing.SortByColumn(column);
        EXPECT_FALSE(listing.IsLoaded()) << "column " << column; // the worker sorts
        ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded(); }, kLargeWorkHangMs)) << "column " << column;
        EXPECT_EQ(names(), directOrder(listing, column)) << "column " << column;
        EXPECT_EQ(selection.selectedRows().size(), 2) << "column " << column;
        EXPECT_TRUE(selection.isRowSelected(5, {}) && selection.isRowSelected(7, {})) << "column " << column;
        EXPECT_EQ(selection.currentIndex().row(), 7) << "column " << column;
    }
}

TEST_F(ListingTest, APdfColumnSortOfALargeFolderIsMadeAgainWhenItsReadsEnd)
{
    const QString folder = makeManyFiles(fixture, 3000);
    ASSERT_TRUE(QFile::copy(fixture.filePath("locked.pdf"), folder + "/locked.pdf"));
    ASSERT_TRUE(QFile::copy(fixture.filePath("garbage.pdf"), folder + "/changes.pdf"));
    show(folder);
    listing.SortByColumn(5); // PDF Pages, ascending
    listing.SortByColumn(5); // descending: "*", "-", then the other files
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded(); }, kLargeWorkHangMs));
    EXPECT_EQ(names().mid(0, 4), QStringList({"..", "Zfolder", "locked.pdf", "changes.pdf"}));
    // The garbage becomes a 3-page PDF: read again, it sorts first.
    QFile::remove(folder + "/changes.pdf");
    ASSERT_TRUE(QFile::copy(fixture.filePath("three.pdf"), folder + "/changes.pdf"));
    model.MergeFolder(listing.SourceFolder());
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded() && names().value(2) == "changes.pdf"; }, kLargeWorkHangMs));
    EXPECT_EQ(cell("changes.pdf", 5), "3");
    EXPECT_EQ(names(), directOrder(listing, 5));
}

// Fault guarded: each vanished entry rebuilt the listing's row table and
// was removed on its own, so a merge that dropped thousands of scattered
// entries of a large folder froze the window.
TEST_F(ListingTest, ThousandsOfScatteredEntriesVanishInOneMergeKeepingOrderAndSelection)
{
    const QString folder = makeManyFiles(fixture, 3000);
    show(folder);
    listing.SortByColumn(0); // Name, descending: unlike the folder's own order
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded(); }, kLargeWorkHangMs));
    // Two of every three files go (2,000), scattered over the folder and the order.
    const auto goes = [](const QString& name) {
        return name.endsWith(QLatin1String(".jpg")) && name.mid(1).chopped(4).toInt() % 3 != 0;
    };
    QStringList kept;
    for (const QString& name : names()) {
        if (!goes(name))
            kept << name;
        else
            ASSERT_TRUE(QFile::remove(folder + "/" + name));
    }
    ASSERT_EQ(kept.size(), 2 + 1000); // "..", "Zfolder" and a third of the files
    QItemSelectionModel selection(&listing);
    QStringList selectedKept;
    for (int row : {2, 3, 4, 5, 6, 700, 2900}) {
        selection.select(listing.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!goes(listing.Item(row).FileName))
            selectedKept << listing.Item(row).FileName;
    }
    ASSERT_FALSE(selectedKept.isEmpty());
    ASSERT_LT(selectedKept.size(), 7);
    const QString current = selectedKept.back();
    selection.setCurrentIndex(listing.index(listing.RowOfName(current), 0), QItemSelectionModel::NoUpdate);

    // The model testers walk every row after each removed range, which
    // for two thousand ranges took ten minutes under the sanitizers on a
    // busy machine: they check the three models once the merge is done.
    modelTester.reset();
    treeTester.reset();
    listingTester.reset();
    model.MergeFolder(listing.SourceFolder());
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded() && listing.rowCount() == kept.size(); }));
    modelTester.emplace(&model, Mode::Fatal);
    treeTester.emplace(tree.Proxy(), Mode::Fatal);
    listingTester.emplace(&listing, Mode::Fatal);
    EXPECT_EQ(names(), kept);
    QStringList onDisk = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList listed = names().mid(1);
    onDisk.sort();
    listed.sort();
    EXPECT_EQ(listed, onDisk);
    QStringList selectedNow;
    for (const QModelIndex& index : selection.selectedRows())
        selectedNow << listing.Item(index.row()).FileName;
    selectedNow.sort();
    selectedKept.sort();
    EXPECT_EQ(selectedNow, selectedKept);
    EXPECT_EQ(listing.Item(selection.currentIndex().row()).FileName, current);
    // The row table follows: a survivor's later change reaches its own row.
    std::set<int> changedRows;
    QObject context;
    QObject::connect(&listing, &QAbstractItemModel::dataChanged, &context,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         for (int row = top.row(); row <= bottom.row(); ++row)
                             changedRows.insert(row);
                     });
    const QString last = kept.back();
    {
        QFile file(folder + "/" + last);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("12345");
    }
    model.MergeFolder(listing.SourceFolder());
    EXPECT_TRUE(waitUntil([&] { return changedRows.count(listing.RowOfName(last)) > 0; }, kLargeWorkHangMs));
    EXPECT_EQ(names(), kept);
}

// Whether this process has a handle open on `folder`: a listing's worker
// holds one while it reads the folder.
bool holdsFolderOpen(const QString& folder)
{
    const QString target = QFileInfo(folder).canonicalFilePath();
    const QDir handles(QStringLiteral("/proc/self/fd"));
    for (const QString& handle : handles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(handles.filePath(handle)) == target)
            return true;
    }
    return false;
}

// Fault guarded: a shown folder that filled with many files was merged in
// batches that a listing handed over all at once: the window took tens of
// them in one turn of its event loop and stalled for a quarter second.
TEST_F(ListingTest, AFolderThatFillsWhileShownIsMergedAFewThousandRowsATurn)
{
    QDir(fixture.path()).mkpath("fills");
    const QString folder = fixture.filePath("fills");
    show(folder);
    ASSERT_EQ(listing.rowCount(), 1); // ".."
    constexpr int kFiles = 6 * CShellItemModel::kRowsPerTurn;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(QFile(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i)).open(QIODevice::WriteOnly));
    // A turn of the event loop is a tick of a zero timer.
    int turn = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] { ++turn; });
    std::map<int, int> rowsInTurn;
    QObject context;
    bool waited = false;
    QObject::connect(&listing, &QAbstractItemModel::rowsInserted, &context,
                     [&](const QModelIndex&, int first, int last) {
                         rowsInTurn[turn] += last - first + 1;
                         // With the first rows in, the window stays busy until the
                         // worker has read the whole folder, as a slow window would:
                         // the rest of its batches are then all waiting at once.
                         if (!waited) {
                             waited = true;
                             for (int n = 0; n < 60000 && holdsFolderOpen(folder); ++n)
                                 QThread::msleep(1);
                         }
                     });
    turns.start();
    model.MergeFolder(listing.SourceFolder());
    ASSERT_TRUE(waitUntil([&] { return listing.rowCount() == kFiles + 1 && listing.IsLoaded(); }, 120000));
    int shown = 0;
    for (const auto& [at, rows] : rowsInTurn) {
        EXPECT_LE(rows, CShellItemModel::kRowsPerTurn) << "turn " << at;
        shown += rows;
    }
    EXPECT_EQ(shown, kFiles);
    EXPECT_GE(rowsInTurn.size(), 6u);
    QStringList listed = names().mid(1);
    QStringList onDisk = QDir(folder).entryList(QDir::Files);
    listed.sort();
    onDisk.sort();
    EXPECT_EQ(listed, onDisk);
}

// Fault guarded: the end of every merge of a folder probed again each of
// its folders not listed yet, and went over all of its rows on the GUI
// thread to do so (and again for its PDF files): a folder that filled
// while shown stalled the window at the end of each merge.
TEST_F(ListingTest, AMergeProbesOnlyTheFoldersItBroughtOrSawChange)
{
    constexpr int kFolders = 10 * 64; // ten batches of probe results
    QDir(fixture.path()).mkpath("probes");
    const QString folder = fixture.filePath("probes");
    for (int i = 0; i < kFolders; ++i)
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("d%1").arg(i)));
    // The model testers would list every folder they meet; a listed folder is not probed.
    modelTester.reset();
    treeTester.reset();
    show(folder);
    const auto probed = [&](const QString& name) {
        const QModelIndex child = model.ChildNamed(listing.SourceFolder(), name);
        return child.isValid() ? model.Node(child)->HasSubfolders : ShellNode::Subfolders::Unknown;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = 0; i < kFolders; ++i) {
                if (probed(QStringLiteral("d%1").arg(i)) == ShellNode::Subfolders::Unknown)
                    return false;
            }
            return true;
        },
        60000));
    ASSERT_EQ(probed("d7"), ShellNode::Subfolders::No);

    int probeResults = 0;
    QObject context;
    QObject::connect(&model, &CShellItemModel::subfoldersKnown, &context, [&] { ++probeResults; });
    ASSERT_TRUE(QDir(folder).mkpath("d7/inner")); // d7 changes
    ASSERT_TRUE(QDir(folder).mkdir("new")); // linked in last: probed last too, were all probed
    model.MergeFolder(listing.SourceFolder());
    ASSERT_TRUE(waitUntil(
        [&] { return probed("new") != ShellNode::Subfolders::Unknown && probed("d7") == ShellNode::Subfolders::Yes; },
        60000));
    EXPECT_EQ(probed("new"), ShellNode::Subfolders::No);
    EXPECT_EQ(probed("d8"), ShellNode::Subfolders::No);
    // The two folders, in one bite or a bite each on a busy machine; all
    // of them again would take ten batches.
    EXPECT_GE(probeResults, 1);
    EXPECT_LE(probeResults, 2);
    EXPECT_EQ(listing.rowCount(), kFolders + 2);
    modelTester.emplace(&model, Mode::Fatal);
    treeTester.emplace(tree.Proxy(), Mode::Fatal);
}

// Quits `loop` when the model links in the first rows under the folder
// named `name`, before it takes the batches still waiting.
void quitOnFirstRows(QEventLoop& loop, QObject& context, const CShellItemModel& model, const QString& name, bool& seen)
{
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                     [&loop, &seen, name](const QModelIndex& parent) {
                         if (parent.data(CShellItemModel::PathRole).toString().endsWith(u'/' + name)) {
                             seen = true;
                             loop.quit();
                         }
                     });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // for a hang only
}

constexpr int kFillFiles = 6 * CShellItemModel::kRowsPerTurn;

QString ListingTest::fillShownFolder()
{
    QDir(fixture.path()).mkpath("fills");
    const QString folder = fixture.filePath("fills");
    show(folder);
    for (int i = 0; i < kFillFiles; ++i)
        EXPECT_TRUE(QFile(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i)).open(QIODevice::WriteOnly));
    return folder;
}

bool ListingTest::mergeUntilFirstRows()
{
    QEventLoop firstRows;
    QObject context;
    bool seen = false;
    quitOnFirstRows(firstRows, context, model, QStringLiteral("fills"), seen);
    model.MergeFolder(listing.SourceFolder());
    firstRows.exec();
    return seen;
}

// Fault guarded: batches a listing had handed over were linked in after
// the folder was read again, so files deleted in between stayed listed.
TEST_F(ListingTest, AFolderReadAgainWhileRowsWaitShowsOnlyWhatIsThere)
{
    const QString folder = fillShownFolder();
    ASSERT_TRUE(mergeUntilFirstRows());
    for (int i = 0; i < kFillFiles; ++i)
        ASSERT_TRUE(QFile::remove(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i)));
    model.ReloadFolder(listing.SourceFolder());
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded(); }, kLargeWorkHangMs));
    EXPECT_EQ(listing.rowCount(), 1) << names().mid(0, 5).join(QLatin1Char(' ')).toStdString();
}

// A change made while a merge's rows still wait for their turn is merged
// after it: the folder ends as it is on disk, each entry once.
TEST_F(ListingTest, AChangeDuringAMergeEndsAsTheFolderIs)
{
    const QString folder = fillShownFolder();
    // The model testers walk every row after each removed range: they check
    // the three models once both merges are done.
    modelTester.reset();
    treeTester.reset();
    listingTester.reset();
    ASSERT_TRUE(mergeUntilFirstRows());
    // Every other file goes, some come, one folder comes.
    for (int i = 0; i < kFillFiles; i += 2)
        ASSERT_TRUE(QFile::remove(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i)));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(QFile(QStringLiteral("%1/g%2.jpg").arg(folder).arg(i)).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(folder).mkdir("late"));
    model.MergeFolder(listing.SourceFolder());
    QStringList onDisk = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    onDisk.sort();
    const auto listed = [&] {
        QStringList names = this->names().mid(1);
        names.sort();
        return names;
    };
    ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded() && listed() == onDisk; }, kLargeWorkHangMs))
        << listing.rowCount() << " rows, " << onDisk.size() << " on disk";
    EXPECT_EQ(model.rowCount(listing.SourceFolder()), onDisk.size());
    modelTester.emplace(&model, Mode::Fatal);
    treeTester.emplace(tree.Proxy(), Mode::Fatal);
    listingTester.emplace(&listing, Mode::Fatal);
}

// A model destroyed while rows of a listing still wait for their turn
// leaves no timer or batch that reaches it afterwards.
TEST(ShellItemModelLifetime, AModelDestroyedWhileRowsWaitLeavesNothingRunning)
{
    BrowserFixture fixture;
    BrowserSandbox sandbox{fixture};
    QDir(fixture.path()).mkpath("many");
    const QString folder = fixture.filePath("many");
    for (int i = 0; i < 6 * CShellItemModel::kRowsPerTurn; ++i)
        ASSERT_TRUE(QFile(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i)).open(QIODevice::WriteOnly));
    auto model = std::make_unique<CShellItemModel>();
    auto tree = std::make_unique<CFolderTreeView>(model.get());
    auto listing = std::make_unique<CFolderListingModel>(model.get());
    QEventLoop firstRows;
    QObject context;
    bool seen = false;
    quitOnFirstRows(firstRows, context, *model, QStringLiteral("many"), seen);
    tree->SelectPath(folder);
    firstRows.exec();
    ASSERT_TRUE(seen);
    listing.reset();
    tree.reset();
    model.reset();
    // What was pending for the model runs now, under the sanitizers.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A folder of files without extensions and a named pipe: a sort by type
// that looked into a file would wait on the pipe for ever.
TEST_F(ListingTest, ATypeSortFindsTypesByNameWithoutReadingAFile)
{
    for (int count : {20, 3000}) {
        const QString folder = fixture.filePath(QStringLiteral("plain-%1").arg(count));
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i)
            QFile(QStringLiteral("%1/file%2").arg(folder).arg(i * 7919 % count)).open(QIODevice::WriteOnly);
        ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);
        show(folder);
        ASSERT_TRUE(waitForFileTypes()); // the order is by type names, not by none
        if (CFolderListingModel::ActiveSortColumn() != 2)
            listing.SortByColumn(2);
        ASSERT_TRUE(waitUntil([&] { return listing.IsLoaded(); }, kLargeWorkHangMs)) << count;
        EXPECT_EQ(names(), directOrder(listing, 2)) << count;
        EXPECT_FALSE(cell("pipe", 2).isEmpty()) << count;
    }
}

TEST_F(ListingTest, AFolderMadeAfterTheTreeFilledIsFound)
{
    show(fixture.filePath("sub"));
    QDir(fixture.path()).mkpath("sub/later");
    show(fixture.filePath("sub/later"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(listing.CurrentFolder(), fixture.filePath("sub/later"));
}

} // namespace

// Fault guarded: the volumes below Computer were listed with their sizes
// read in place, so a volume that did not answer held the listing (and the
// GUI thread, which looks paths up among the volumes). Now they are listed
// at once without a size, and a size that comes late shows on its own.
TEST(ShellItemModelVolumes, AVolumeThatAnswersLateShowsItsSizeOnItsOwn)
{
    constexpr CVolumeSizes::Sizes kAnswer{5'000'000'000ULL, 1'000'000'000ULL};
    BlockingVolumeReader reader(kAnswer);
    // No model tester here: it would walk the machine's whole file system,
    // and the late answer's merge would wait behind all of that.
    CShellItemModel model;
    const QModelIndex desktop = model.index(0, 0);
    model.fetchMore(desktop);
    ASSERT_TRUE(waitUntil([&] { return model.IsLoaded(desktop); }));
    const QModelIndex computer = model.ComputerIndex();
    model.fetchMore(computer);
    ASSERT_TRUE(waitUntil([&] { return model.IsLoaded(computer); }));
    const QModelIndex root = model.ChildNamed(computer, QStringLiteral("/"));
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(model.Node(root)->Item.Size, 0u);
    reader.release();
    EXPECT_TRUE(waitUntil(
        [&] { return model.Node(model.ChildNamed(computer, QStringLiteral("/")))->Item.Size == kAnswer.Total; }));
}
