/*
 * Checks how a build's source list is filtered by extension and size, and how sizes are totalled.
 * The items are made up in memory with chosen names and sizes, and results are compared by file
 * name so that order counts too.
 */
#include "CJobSources.h"
#include "SourceFileType.h"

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
    // 100 and 99 bytes sit on either side of the size limit; the upper-case names show that
    // matching ignores case, and README has no extension to match.
    const std::vector<DragDropFileItem> chosen = {file("b.JPG", 100), file("tiny.png", 99),
                                                  file("notes.txt", 5000), file("README", 5000),
                                                  file("SCAN.TIF", 4096), file("doc.pdf", 300)};
    const QString imagesOnly = QStringLiteral(".jpg .jpeg .tif .tiff .png ");
    EXPECT_EQ(names(CJobSources::FilterSources(chosen, imagesOnly, false)),
              (QStringList{"b.JPG", "SCAN.TIF"}));
    EXPECT_EQ(names(CJobSources::FilterSources(chosen, QLatin1String(ExtensionLists::kAllTypes), true)),
              (QStringList{"b.JPG", "tiny.png", "SCAN.TIF", "doc.pdf"})); // list-file mode: no size check
}

TEST(CJobSourcesTest, TotalSizeIsSixtyFourBit)
{
    // 4294967295 + 2 gives 0x100000001, where a 32-bit sum would wrap to 1.
    const std::vector<DragDropFileItem> sources = {file("a.jpg", 0xFFFFFFFFull), file("b.jpg", 2)};
    EXPECT_EQ(CJobSources::GetTotalSourceSize(sources), 0x100000001ull);
    EXPECT_FALSE(CJobSources::FormatByteSize(1536).isEmpty());
}

} // namespace
