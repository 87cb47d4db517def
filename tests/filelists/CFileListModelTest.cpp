/*
 * Exercises the file list model from adding rows to sorting, moving, dragging, dropping, filtering
 * and clearing them. Sort tests hand in finished records, while the others add real files from a
 * fixture and wait for the background work before they look at rows. PDF details and type names
 * can arrive later still, so those tests wait for a signal as well. The sort state is shared by
 * lists of the same kind, which is why the sort tests reset it before and after use.
 */
#include "filelists/CFileListModel.h"

#include "FileListFixture.h"
#include "filelists/CFileDragDrop.h"
#include "platform/CFileTypes.h"
#include "platform/ShellNamespace.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The parameters after the name follow the columns of the main list, from size to keywords; day is
// a day of January 2024.
DragDropFileItem record(const char* name, quint64 size, const char* type, int day, const char* rotation,
                        const char* folder, const char* pages, const char* security, const char* title,
                        const char* author, const char* subject, const char* keywords)
{
    DragDropFileItem item;
    item.FileName = QString::fromUtf8(name);
    item.FullPath = QString::fromUtf8(folder) + QLatin1Char('/') + item.FileName;
    item.Size = size;
    item.TypeName = QString::fromUtf8(type);
    item.IconIndex = 0; // the type name is taken as given
    item.LastWriteTime = QDateTime(QDate(2024, 1, day), QTime(12, 0), Qt::UTC);
    item.RotationText = QString::fromUtf8(rotation);
    item.PageCountText = QString::fromUtf8(pages);
    item.SecurityText = QString::fromUtf8(security);
    item.Title = QString::fromUtf8(title);
    item.Author = QString::fromUtf8(author);
    item.Subject = QString::fromUtf8(subject);
    item.Keywords = QString::fromUtf8(keywords);
    return item;
}

// Three files whose keys order them differently column by column.
std::vector<DragDropFileItem> sortFixture()
{
    // Within each column the three keys differ, with an empty text counting as a key of its own.
    // SortsByTheColumnBothWays needs this, because tied rows would not simply swap when the
    // direction changes.
    return {record("a.pdf", 300, "T2", 1, "180", "/p1", "10", "Unprotected", "Beta", "Bob", "", "k2"),
            record("b.png", 100, "T3", 3, "90", "/p3", "", "", "", "Carol", "Alpha", "k1"),
            record("c.pdf", 200, "T1", 2, "270", "/p2", "*", "Password protected", "Alpha", "", "Beta", "k3")};
}

// Gives one letter per row in display order, so the files of a test need different first letters.
QString rowNames(const CFileListModel& model)
{
    QString names;
    for (int row = 0; row < model.rowCount(); ++row)
        names += model.Item(row).FileName.left(1);
    return names;
}

// column is an index into the chosen list's own columns, so the same number can mean different
// things: 1 is the size in the main list and the pages in the finder's.
struct SortCase {
    const char* name;
    bool finder;
    int column;
    const char* ascending;
};

class FileListModelSort : public testing::TestWithParam<SortCase>
{
};

TEST_P(FileListModelSort, SortsByTheColumnBothWays)
{
    const SortCase& c = GetParam();
    CFileListModel model(c.finder ? CFileListConfig::DocInfoFinderResults() : CFileListConfig::DragDropFileList());
    // Clears a direction left by an earlier test; a column already sorted ascending would turn to
    // descending on the first call below.
    model.Config().SortState->Reset();
    const std::vector<DragDropFileItem> records = sortFixture();
    // The second argument picks records by index and sets the starting order, here all three as
    // they stand.
    model.SetItemsFromVector(records, {0, 1, 2});
    ASSERT_TRUE(model.SortByColumn(c.column));
    EXPECT_EQ(rowNames(model), c.ascending);
    // SortDirection gives 1 for ascending, 0 for descending and -1 for a column that is not
    // sorted.
    EXPECT_EQ(model.SortDirection(c.column), 1);
    // Sorting by the same column again turns the direction round.
    ASSERT_TRUE(model.SortByColumn(c.column));
    QString descending = c.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(rowNames(model), descending);
    EXPECT_EQ(model.SortDirection(c.column), 0);
    // Leaves no direction behind for other tests. A failed ASSERT above skips this line, so the
    // reset at the start is needed as well.
    model.Config().SortState->Reset();
}

// Rotation gives "bac" because b has 90, a 180 and c 270, compared as numbers. Pages give "bca":
// the empty text of b comes first, then the protected c with "*", then a with 10. The finder list
// has no type or rotation column, so its title is column 6 where the main list has it at 8, but a
// key they share must give the same order in both.
INSTANTIATE_TEST_SUITE_P(
    Columns, FileListModelSort,
    testing::Values(SortCase{"Name", false, 0, "abc"}, SortCase{"Size", false, 1, "bca"},
                    SortCase{"Type", false, 2, "cab"}, SortCase{"Modified", false, 3, "acb"},
                    SortCase{"Rotation", false, 4, "bac"}, SortCase{"Location", false, 5, "acb"},
                    SortCase{"Pages", false, 6, "bca"}, SortCase{"Security", false, 7, "bca"},
                    SortCase{"Title", false, 8, "bca"}, SortCase{"Author", false, 9, "cab"},
                    SortCase{"Subject", false, 10, "abc"}, SortCase{"Keywords", false, 11, "bac"},
                    SortCase{"FinderName", true, 0, "abc"}, SortCase{"FinderPages", true, 1, "bca"},
                    SortCase{"FinderSize", true, 2, "bca"}, SortCase{"FinderSecurity", true, 3, "bca"},
                    SortCase{"FinderModified", true, 4, "acb"}, SortCase{"FinderLocation", true, 5, "acb"},
                    SortCase{"FinderTitle", true, 6, "bca"}, SortCase{"FinderAuthor", true, 7, "cab"},
                    SortCase{"FinderSubject", true, 8, "abc"}, SortCase{"FinderKeywords", true, 9, "bac"}),
    [](const testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST(CFileListModel, ColumnsAreTheListsOwn)
{
    CFileListModel main(CFileListConfig::DragDropFileList());
    CFileListModel finder(CFileListConfig::DocInfoFinderResults());
    ASSERT_EQ(main.columnCount(), 12);
    ASSERT_EQ(finder.columnCount(), 10);
    EXPECT_EQ(main.headerData(5, Qt::Horizontal).toString(), "Source File Location");
    EXPECT_EQ(main.headerData(7, Qt::Horizontal).toString(), "PDF Security Status");
    EXPECT_EQ(finder.headerData(3, Qt::Horizontal).toString(), "Security Status");
    // The role returns a set of flags, so the horizontal one is masked out before comparing. The
    // page count is right-aligned in the main list and left-aligned in the finder's.
    EXPECT_EQ(main.headerData(6, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(finder.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, Qt::AlignLeft);
}

TEST(CFileListModel, FoldersStayFirstAndOneRowIsNeverSorted)
{
    CFileListModel model(CFileListConfig::DragDropFileList());
    model.Config().SortState->Reset();
    std::vector<DragDropFileItem> records = sortFixture();
    records[2].Attributes = ShellAttributes::kFolder;
    // Takes a.pdf alone. With one row SortByColumn refuses and must leave the direction at -1, so
    // that the next call still starts ascending.
    model.SetItemsFromVector(records, {0});
    EXPECT_FALSE(model.SortByColumn(0));
    EXPECT_EQ(model.SortDirection(0), -1);
    model.SetItemsFromVector(records, {0, 1, 2});
    model.SortByColumn(0);
    // c.pdf is marked as a folder here, so it leads in both directions while a and b swap behind
    // it.
    EXPECT_EQ(rowNames(model), "cab");
    model.SortByColumn(0);
    EXPECT_EQ(rowNames(model), "cba");
    // The sort state belongs to the kind of list: another main list sees it.
    CFileListModel other(CFileListConfig::DragDropFileList());
    // 0 is the descending direction set through the first model; this one has no rows and was
    // never sorted itself.
    EXPECT_EQ(other.SortDirection(0), 0);
    model.Config().SortState->Reset();
}

TEST(CFileListModel, DragDataNamesTheRowsInDisplayOrder)
{
    FileListFixture fixture;
    // The space, the letter outside ASCII and the '#' each need care in a URL; a bare '#' would
    // start a fragment and cut the path short.
    const QString spaced = fixture.dir().writeFile(QStringLiteral("naïve scan #1.png"), "png");
    CFileListModel model(CFileListConfig::DragDropFileList());
    // Checks the model's signals and indexes on each change and aborts the test when they
    // contradict each other.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddFiles({fixture.filePath("wide.png"), spaced, fixture.filePath("tall.jpg")});
    // Records are added in the background, so there may be no rows to move or index before this
    // returns.
    ASSERT_TRUE(waitForRecords(model));
    std::vector<int> selected{2};
    // Moves tall.jpg over the spaced name, so that display order differs from the order in which
    // the files were added.
    ASSERT_TRUE(model.MoveUp(selected));
    // Rows come as 2, 0, 1 and one of them through column 3; the URLs must still follow the rows
    // from top to bottom, whichever cell stands for a row.
    const QModelIndexList rows{model.index(2, 0), model.index(0, 3), model.index(1, 0)};
    // mimeData hands over a new object that the caller owns, as Qt defines it.
    std::unique_ptr<QMimeData> data(model.mimeData(rows));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(),
              (QList<QUrl>{QUrl::fromLocalFile(fixture.filePath("wide.png")),
                           QUrl::fromLocalFile(fixture.filePath("tall.jpg")), QUrl::fromLocalFile(spaced)}));
    const QByteArray uriList = data->data(QStringLiteral("text/uri-list"));
    // The ï may stand as it is or percent-encoded, but the space and the '#' must be encoded.
    EXPECT_TRUE(uriList.contains("naïve%20scan%20%231.png") || uriList.contains("na%C3%AFve%20scan%20%231.png"))
        << uriList.constData();
    // The marker format travels beside the URLs and carries a single zero byte.
    EXPECT_EQ(data->data(CFileDragDrop::MarkerMimeType()), QByteArray(1, '\0'));
    EXPECT_EQ(CFileDragDrop::MarkerMimeType(), "application/x-VelmoraPDFManager_3C71E0B4-9A2D-4F5E-8B61-D40C7A92E5F3");
}

// The batches of a drop are cut by time as well as by count (a slow disk
// shows what it has read every so often), so a busy machine may deliver
// these few rows in more than one: what holds is that the drop's first rows
// come marked as its first, once, and every row in the drop's order.
// Fault guarded: the test counted the batches, and failed when the worker
// was slowed past the batch window.
TEST(CFileListModel, DropOfAnotherProgramAddsFilesAndFolderInItsOrder)
{
    FileListFixture fixture;
    const QString spaced = fixture.dir().writeFile(QStringLiteral("other/ré sumé.png"), "png");
    fixture.dir().writeFile(QStringLiteral("other/.dot.png"), "png");
    CFileListModel model(CFileListConfig::DragDropFileList());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy batches(&model, &CFileListModel::batchAdded);
    QMimeData data;
    // As file managers write it: percent-encoded UTF-8, lines ended by CR LF, a comment line.
    const QByteArray uriList = "# dropped\r\n" + QUrl::fromLocalFile(fixture.filePath("wide.png")).toEncoded() + "\r\n"
                               + QUrl::fromLocalFile(fixture.filePath("sub")).toEncoded() + "\r\n"
                               + QUrl::fromLocalFile(spaced).toEncoded() + "\r\nhttps://example.org/x.png\r\n";
    // Checks the test's own data: without encoded characters the drop would not try the decoding.
    ASSERT_TRUE(uriList.contains("r%C3%A9%20sum%C3%A9.png"));
    data.setData(QStringLiteral("text/uri-list"), uriList);
    // Row and column -1 with an invalid parent are Qt's way of saying that the drop landed on no
    // particular row.
    ASSERT_TRUE(model.canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitForRecords(model));
    // Must stop the test when it fails, since first() below may not be called on an empty list.
    ASSERT_GE(batches.count(), 1);
    EXPECT_TRUE(batches.first().first().toBool()) << "the drop's first rows were not marked first";
    for (qsizetype k = 1; k < batches.count(); ++k)
        EXPECT_FALSE(batches.at(k).first().toBool()) << "batch " << k << " was marked first";
    // A dropped folder is replaced by the files in it, at the folder's own place between the two
    // files.
    EXPECT_EQ(rowNames(model), "wir"); // wide.png, sub's inner.png, the spaced name

    QMimeData text;
    text.setText(fixture.filePath("tall.jpg"));
    // A path given as plain text is refused even though the file exists; the drop needs URLs.
    EXPECT_FALSE(model.canDropMimeData(&text, Qt::CopyAction, -1, -1, {}));
}

TEST(CFileListModel, PdfCellsComeFromTheBackgroundReader)
{
    FileListFixture fixture;
    CFileListModel model(CFileListConfig::DragDropFileList());
    QSignalSpy finished(&model, &CFileListModel::pdfInfoFinished);
    model.AddFiles({fixture.filePath("info.pdf"), fixture.filePath("locked.pdf"), fixture.filePath("garbage.pdf"),
                    fixture.filePath("wide.png")});
    ASSERT_TRUE(waitForRecords(model));
    ASSERT_EQ(model.rowCount(), 4); // shown before any PDF is read
    // Wants both an empty queue and the finished signal, so that the cells below hold final
    // values.
    ASSERT_TRUE(waitFor([&] { return model.PdfInfoPending() == 0 && finished.count() > 0; }));
    auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
    // Rows keep the order of AddFiles: a readable PDF, a locked one, a broken one and an image.
    // The locked file shows "*" where its details would be and the broken one "-", while the image
    // leaves the PDF columns empty.
    EXPECT_EQ(cell(0, 6), "2");
    EXPECT_EQ(cell(0, 7), "Unprotected");
    EXPECT_EQ(cell(0, 8), FileListFixture::Title());
    // Keywords are cut to their first 511 characters, so the full text is not expected here.
    EXPECT_EQ(cell(0, 11), FileListFixture::Keywords().left(511));
    EXPECT_EQ(cell(1, 6), "*");
    EXPECT_EQ(cell(1, 7), "Password protected");
    EXPECT_EQ(cell(1, 8), "*");
    EXPECT_EQ(cell(2, 6), "-");
    EXPECT_EQ(cell(2, 7), "Can't Access PDF");
    EXPECT_EQ(cell(2, 11), "-");
    EXPECT_EQ(cell(3, 6), "");
    EXPECT_EQ(cell(3, 7), "");
    EXPECT_EQ(cell(3, 5), fixture.path());
    EXPECT_EQ(cell(3, 4), "0");
}

// A row drawn before the program's type table is read shows no type; the
// table's arrival draws it again, with its type.
TEST(CFileListModel, TheTypeColumnFillsOnceTheTypeTableIsRead)
{
    FileListFixture fixture;
    CFileListModel model(CFileListConfig::DragDropFileList());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddFiles({fixture.filePath("wide.png"), fixture.filePath("tall.jpg")});
    ASSERT_TRUE(waitForRecords(model));
    constexpr int kType = 2;
    // Both spies must exist before the first cell is read, or an arrival right after that read
    // could be missed.
    QSignalSpy arrived(&CFileTypes::Instance(), &CFileTypes::arrived);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto cell = [&](int row) { return model.data(model.index(row, kType)).toString(); };
    // The type table is shared by the whole process. If it has been read already, the cell has its
    // text at once and there is no second drawing to wait for.
    if (cell(0).isEmpty()) { // unread as the row was drawn
        ASSERT_TRUE(waitFor([&] { return !arrived.isEmpty(); }));
        // A dataChanged signal carries the top left and bottom right index. One signal has to span
        // rows 0 and 1 and include the type column; its range may be larger.
        const bool drawnAgain = std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& change) {
            const auto from = change[0].value<QModelIndex>(), to = change[1].value<QModelIndex>();
            return from.row() <= 0 && to.row() >= 1 && from.column() <= kType && to.column() >= kType;
        });
        EXPECT_TRUE(drawnAgain);
    }
    // Holding the shared pointer keeps this table alive for the comparisons below.
    const std::shared_ptr<const CFileTypeTable> table = CFileTypes::Table();
    ASSERT_TRUE(table);
    EXPECT_EQ(cell(0), table->TypeOfFileName(QStringLiteral("wide.png")).comment);
    EXPECT_EQ(cell(1), table->TypeOfFileName(QStringLiteral("tall.jpg")).comment);
    // Two empty texts would also compare as equal, so this demands a real type name.
    EXPECT_FALSE(cell(1).isEmpty());
}

TEST(CFileListModel, FilterThenRestore)
{
    FileListFixture fixture;
    CFileListModel model(CFileListConfig::DragDropFileList());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddFolder(fixture.path());
    // Added by itself, the folder becomes a row of its own, unlike in a drop, where its files take
    // its place.
    model.AddFiles({fixture.filePath("sub")});
    ASSERT_TRUE(waitForRecords(model));
    // Counted before any filter, as the number that Restore has to bring back.
    const int all = model.rowCount();
    model.Filter().SetShowAll(false);
    model.Filter().SetShowsType(CFileTypeFilter::PDF, true);
    // Setting the filter alone changes no rows; they are filtered here. The folder row passes
    // although it is no PDF.
    model.ApplyFilter();
    for (int row = 0; row < model.rowCount(); ++row) {
        const DragDropFileItem& item = model.Item(row);
        EXPECT_TRUE(item.FileName.endsWith(".pdf") || item.FileName == "sub") << item.FileName.toStdString();
    }
    EXPECT_EQ(model.rowCount(), 5); // four PDFs and the folder record
    std::vector<int> last{model.rowCount() - 1};
    // Returns the row to make current: with row 4 of five removed, rows 0 to 3 remain and the
    // answer is 3.
    const int current = model.Remove(last);
    EXPECT_EQ(current, model.rowCount() - 1);
    model.Filter().SetShowAll(true);
    model.Restore();
    // The row removed under the filter is back too, so Remove took it from the shown rows and not
    // from the stored records.
    EXPECT_EQ(model.rowCount(), all);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Clear, unlike Remove, empties the stored records as well, which leaves nothing for a later
    // Restore.
    EXPECT_EQ(model.StoredCount(), 0);
}

} // namespace
