/*
 * Tests how CJobSources picks the files a job will use and adds up their sizes. Items are made in
 * memory with a name and a size, so no file needs to exist. The last test takes the path of a
 * build: indexes from a file list, items from the indexes, then the list's own filter.
 */
#include "engine/sources/CJobSources.h"
#include "engine/job/IBuildFileList.h"
#include "engine/sources/SourceFileType.h"

#include <gtest/gtest.h>

namespace {

DragDropFileItem file(const char* name, quint64 size)
{
    DragDropFileItem item;
    item.FileName = QString::fromLatin1(name);
    item.FullPath = QStringLiteral("/in/") + item.FileName;
    item.Size = size;
    return item;
}

QStringList names(const std::vector<DragDropFileItem>& items)
{
    QStringList list;
    for (const auto& item : items)
        list << item.FileName;
    return list;
}

TEST(CJobSourcesTest, KeepsAcceptedTypesOfAtLeast100BytesInOrder)
{
    // 99 and 100 bytes lie on either side of the limit. The text file and README are large enough,
    // so only their type can exclude them, and the capitals show that extensions match in any
    // case.
    const std::vector<DragDropFileItem> chosen = {file("b.JPG", 100),   file("tiny.png", 99),   file("notes.txt", 5000),
                                                  file("README", 5000), file("SCAN.TIF", 4096), file("doc.pdf", 300)};
    const QString imagesOnly = QStringLiteral(".jpg .jpeg .tif .tiff .png ");
    EXPECT_EQ(names(CJobSources::FilterSources(chosen, imagesOnly, false)), (QStringList{"b.JPG", "SCAN.TIF"}));
    EXPECT_EQ(names(CJobSources::FilterSources(chosen, QLatin1String(ExtensionLists::kAllTypes), true)),
              (QStringList{"b.JPG", "tiny.png", "SCAN.TIF", "doc.pdf"})); // list-file mode: no size check
}

TEST(CJobSourcesTest, TotalSizeIsSixtyFourBit)
{
    // The sum is one more than 32 bits can hold by a margin of 2: a 32-bit total would wrap round
    // to 1.
    const std::vector<DragDropFileItem> sources = {file("a.jpg", 0xFFFFFFFFull), file("b.jpg", 2)};
    EXPECT_EQ(CJobSources::GetTotalSourceSize(sources), 0x100000001ull);
    EXPECT_FALSE(CJobSources::FormatByteSize(1536).isEmpty());
}

// A file list with plain values, as the main window's list will offer them.
class PlainFileList : public IBuildFileList
{
public:
    std::vector<DragDropFileItem> items;
    QString GetFileFilter() const override { return QStringLiteral(".png "); }
    // Fixed positions, so a test must fill in three items before it walks them.
    std::vector<int> GetAllItemIndexes() const override { return {0, 1, 2}; }
    std::vector<int> GetSelectedItemIndexes() const override { return {2}; }
    std::vector<int> GetShellInvokeItemIndexes() const override { return {}; }
    // at() throws for a position outside the list instead of reading past its end.
    DragDropFileItem GetBuildItem(int position) const override { return items.at(size_t(position)); }
    QString GetCurrentFolder() const override { return QStringLiteral("/in"); }
    void Refresh() override { }
};

TEST(CJobSourcesTest, ChosenItemsOfAListAreFilteredByItsFilter)
{
    PlainFileList list;
    list.items = {file("a.png", 500), file("b.jpg", 500), file("c.png", 500)};
    std::vector<DragDropFileItem> chosen;
    for (int position : list.GetAllItemIndexes())
        chosen.push_back(list.GetBuildItem(position));
    // The .jpg is large enough and is dropped by the list's ".png " filter alone.
    EXPECT_EQ(names(CJobSources::FilterSources(chosen, list.GetFileFilter(), false)), (QStringList{"a.png", "c.png"}));
}

} // namespace
