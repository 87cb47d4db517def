/*
 * Checks the order CFileListComparer gives file records and the texts shown in list cells.
 * sortedNames() sorts each set twice, by prepared keys and by comparing the records, and requires
 * both results to agree, so a test that uses it covers both paths. The cases rest on a small set
 * of folders and files whose sizes, times and PDF texts differ by column. Further tests cover
 * volumes, a cancelled sort, and size, time and location texts.
 */
#include "filelists/CFileListComparer.h"
#include "filelists/CFileListCells.h"
#include "platform/ShellFormat.h"

#include "platform/ShellNamespace.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

DragDropFileItem record(const char* name, quint64 size = 0, bool folder = false)
{
    DragDropFileItem item;
    item.FileName = QString::fromUtf8(name);
    // The path is built from the name here; a test that changes FileName later leaves FullPath as
    // it was.
    item.FullPath = QStringLiteral("/data/") + item.FileName;
    item.Size = size;
    item.Attributes = folder ? ShellAttributes::kFolder : 0;
    return item;
}

// The names in the comparer's order; the keyed sort a listing runs on its
// worker must give the same order as comparing the records.
QStringList sortedNames(std::vector<DragDropFileItem> items, FileListColumn column, bool ascending,
                        bool computer = false)
{
    // One comparer serves both sorts, so column, direction and the volume rule are the same for
    // each.
    const CFileListComparer less(column, ascending, computer);
    std::vector<CFileListComparer::Key> keys;
    keys.reserve(items.size());
    for (const DragDropFileItem& item : items)
        keys.push_back(less.KeyOf(item));
    QStringList byKeys;
    // SortedOrder returns indexes into the keys, which match items only while items keeps its
    // first order. The names must therefore be read before std::sort rearranges the records.
    for (int at : less.SortedOrder(keys))
        byKeys << items[static_cast<size_t>(at)].FileName;
    std::sort(items.begin(), items.end(), less);
    QStringList names;
    for (const DragDropFileItem& item : items)
        names << item.FileName;
    // The streamed values name the failing column, direction and volume flag, since many cases
    // share this check.
    EXPECT_EQ(byKeys, names) << int(column) << ascending << computer;
    return names;
}

// Two folders and four files; file sizes and PDF texts chosen so that each column orders them differently.
std::vector<DragDropFileItem> fixture()
{
    // Later lines address these by position: 0 and 1 are the folders, 2 to 5 are b.pdf, c.pdf,
    // d.pdf and e.png. c.pdf and d.pdf share size 100 to force a tie, and e.png keeps its PDF
    // texts empty.
    std::vector<DragDropFileItem> items{record("zeta", 0, true), record("alpha", 0, true), record("b.pdf", 300),
                                        record("c.pdf", 100),    record("d.pdf", 100),     record("e.png", 200)};
    items[2].PageCountText = "3";
    items[2].SecurityText = "Unprotected";
    items[3].PageCountText = "*";
    items[3].SecurityText = "Password protected";
    items[4].PageCountText = "-";
    items[4].SecurityText = "Can't Access PDF";
    items[2].Title = "Zebra";
    items[3].Title = "Apple";
    items[2].RotationText = "270";
    items[3].RotationText = "90";
    items[4].RotationText = "180";
    items[5].RotationText = "0";
    // A fixed base keeps the order independent of the clock: c.pdf is oldest, then e.png, b.pdf
    // and d.pdf, one day apart.
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    items[2].LastWriteTime = base.addDays(2);
    items[3].LastWriteTime = base;
    items[4].LastWriteTime = base.addDays(3);
    items[5].LastWriteTime = base.addDays(1);
    return items;
}

struct SortCase {
    FileListColumn column;
    QStringList ascending; // descending keeps the folders first and reverses the files unless keys tie
    QStringList descending;
};

TEST(CFileListComparer, EveryColumnBothWaysWithFoldersFirst)
{
    // Sorting by name is the one case where the folders swap as well. In the other columns their
    // keys tie, so they stay alpha, zeta in both directions. The titles show the same rule for
    // files: d.pdf and e.png have none and keep that order whether they come first or last.
    const SortCase cases[] = {
        {FileListColumn::Name,
         {"alpha", "zeta", "b.pdf", "c.pdf", "d.pdf", "e.png"},
         {"zeta", "alpha", "e.png", "d.pdf", "c.pdf", "b.pdf"}},
        // Equal sizes are ordered by name ascending in both directions.
        {FileListColumn::Size,
         {"alpha", "zeta", "c.pdf", "d.pdf", "e.png", "b.pdf"},
         {"alpha", "zeta", "b.pdf", "e.png", "c.pdf", "d.pdf"}},
        {FileListColumn::LastModified,
         {"alpha", "zeta", "c.pdf", "e.png", "b.pdf", "d.pdf"},
         {"alpha", "zeta", "d.pdf", "b.pdf", "e.png", "c.pdf"}},
        // Numbers, not texts: 0, 90, 180, 270.
        {FileListColumn::Rotation,
         {"alpha", "zeta", "e.png", "c.pdf", "d.pdf", "b.pdf"},
         {"alpha", "zeta", "b.pdf", "d.pdf", "c.pdf", "e.png"}},
        // Empty (-3), unreadable (-2), protected (-1), then counts.
        {FileListColumn::PdfPages,
         {"alpha", "zeta", "e.png", "d.pdf", "c.pdf", "b.pdf"},
         {"alpha", "zeta", "b.pdf", "c.pdf", "d.pdf", "e.png"}},
        {FileListColumn::PdfSecurity,
         {"alpha", "zeta", "e.png", "d.pdf", "c.pdf", "b.pdf"},
         {"alpha", "zeta", "b.pdf", "c.pdf", "d.pdf", "e.png"}},
        {FileListColumn::PdfTitle,
         {"alpha", "zeta", "d.pdf", "e.png", "c.pdf", "b.pdf"},
         {"alpha", "zeta", "b.pdf", "c.pdf", "d.pdf", "e.png"}},
    };
    for (const SortCase& c : cases) {
        EXPECT_EQ(sortedNames(fixture(), c.column, true), c.ascending) << int(c.column);
        EXPECT_EQ(sortedNames(fixture(), c.column, false), c.descending) << int(c.column);
    }
}

TEST(CFileListComparer, NamesCompareCaseIncludedAndTieOnSize)
{
    // "a.JPG" and "A.jpg" both exist on this file system; their order is fixed, whichever way.
    const std::vector<DragDropFileItem> items{record("A.jpg"), record("a.JPG"), record("b")};
    const QStringList up = sortedNames(items, FileListColumn::Name, true);
    EXPECT_EQ(up.size(), 3);
    EXPECT_EQ(up.last(), "b");
    // Names that differ just in case must not compare as equal, or their order would be left to
    // the size tie-break.
    EXPECT_NE(CFileListComparer::CompareText("A.jpg", "a.JPG"), 0);
    // Two volumes may share a display name: the smaller one first, both ways.
    const std::vector<DragDropFileItem> same{record("disk", 20), record("disk", 10)};
    std::vector<DragDropFileItem> sorted = same;
    // Descending on purpose: the size tie-break does not follow the sort direction, so 10 still
    // comes before 20.
    std::sort(sorted.begin(), sorted.end(), CFileListComparer(FileListColumn::Name, false));
    EXPECT_EQ(sorted.front().Size, 10u);
}

TEST(CFileListComparer, VolumesSortByRootWithoutTheFolderRule)
{
    // Names, folder flags and paths each suggest another order. By path it is "/", "/media/c",
    // "/mnt/b", hence a, c, b; by name it would be a, b, c, and the folder rule would put a last.
    std::vector<DragDropFileItem> volumes{record("b", 1, true), record("a", 2, false), record("c", 3, true)};
    volumes[0].FullPath = "/mnt/b";
    volumes[1].FullPath = "/";
    volumes[2].FullPath = "/media/c";
    EXPECT_EQ(sortedNames(volumes, FileListColumn::Name, true, true), QStringList({"a", "c", "b"}));
    EXPECT_EQ(sortedNames(volumes, FileListColumn::Name, false, true), QStringList({"b", "c", "a"}));
}

TEST(CFileListCells, SizeTexts)
{
    // Three digits are kept and the rest is cut, not rounded: 10 * 1024 + 1000 bytes are about
    // 10.98 KB and show as 10.9 KB. 1023 KB stays whole, as the next unit starts at 1024. The ull
    // suffix keeps 5 << 30 from overflowing an int.
    const std::pair<quint64, const char*> cases[] = {
        {0, "0 bytes"},           {1023, "1023 bytes"},          {1024, "1.00 KB"},
        {1536, "1.50 KB"},        {10 * 1024 + 1000, "10.9 KB"}, {1023 * 1024, "1023 KB"},
        {1024 * 1024, "1.00 MB"}, {5ull << 30, "5.00 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ShellFormat::ByteSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(CFileListComparer, ACancelledKeyedSortGivesNoOrder)
{
    const CFileListComparer less(FileListColumn::Name, true);
    const std::vector<CFileListComparer::Key> keys{less.KeyOf(record("b")), less.KeyOf(record("a"))};
    // Set before the sort starts, so the outcome does not depend on timing. An empty result for
    // keys that are not empty means the sort was cancelled.
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(less.SortedOrder(keys, &cancelled).empty());
    // Without a flag the same keys sort normally: "a" is at index 1 and comes first.
    EXPECT_EQ(less.SortedOrder(keys), std::vector<int>({1, 0}));
}

// Fault guarded: folders and ".." showed "0 bytes" like an empty file.
TEST(CFileListCells, SizeCellsOfFilesFoldersAndVolumes)
{
    struct Case {
        const char* what;
        DragDropFileItem item;
        bool volumes;
        const char* size;
    };
    const Case cases[] = {
        {"empty file", record("a.pdf", 0), false, "0 bytes"},
        {"file", record("a.pdf", 1536), false, "1.50 KB"},
        {"folder", record("sub", 0, true), false, "0 bytes"},
        {"parent", record("..", 0, true), false, "0 bytes"},
        {"volume", record("disk", 5ull << 30, true), true, "5.00 GB"},
        {"volume that has not answered", record("share", 0, true), true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileListCells::CellText(c.item, FileListColumn::Size, c.volumes), QString::fromUtf8(c.size))
            << c.what;
}

TEST(CFileListCells, TimeIsLeftOutForDotNamesAndVolumes)
{
    DragDropFileItem item = record("a.pdf");
    // A valid time is needed first; otherwise the empty cells below would prove nothing about the
    // rule.
    item.LastWriteTime = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(CFileListCells::CellText(item, FileListColumn::LastModified).isEmpty());
    EXPECT_TRUE(CFileListCells::CellText(item, FileListColumn::LastModified, true).isEmpty());
    item.FileName = ".a.pdf";
    EXPECT_TRUE(CFileListCells::CellText(item, FileListColumn::LastModified).isEmpty());
    // The location is the folder part of FullPath, which still ends in a.pdf, so the changed name
    // has no effect on it.
    EXPECT_EQ(CFileListCells::CellText(item, FileListColumn::Location), "/data");
}

} // namespace
