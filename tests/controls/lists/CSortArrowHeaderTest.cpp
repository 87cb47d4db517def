/*
 * Checks a header that replaces a tree's own header and paints a sort arrow per column. The
 * fixture puts the header on a three-column tree and shows it; tests then set or clear arrows and
 * judge the result from a grab of the header, by counting dark pixels or comparing strips. The
 * last test builds a tree of its own, because it needs titles and widths chosen around the arrow's
 * place.
 */
#include "controls/lists/CSortArrowHeader.h"

#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class CSortArrowHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.setColumnCount(3);
        tree.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type")});
        // Set on the tree's first header, before the swap, so the 140 found later on the new
        // header shows that widths are carried over.
        tree.header()->resizeSection(0, 140);
        tree.resize(420, 200);
        header = new CSortArrowHeader;
        ASSERT_EQ(header->SubclassHeader(&tree), 1);
        tree.show();
    }

    // Dark pixels in the arrow's place at the right end of a column's title.
    int arrowPixels(int column)
    {
        const QImage image = header->grab().toImage();
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        int dark = 0;
        // Scans 16 pixel columns and leaves out the 4 at the section's end: column 0, 140 wide at
        // position 0, is read from x 120 to 135. The section must be in view, or the positions
        // fall outside the grab.
        for (int x = right - 20; x < right - 4; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 140)
                    ++dark;
            }
        }
        return dark;
    }

    QTreeWidget tree;
    CSortArrowHeader* header = nullptr;
};

} // namespace

TEST_F(CSortArrowHeaderTest, TakesOverTheViewsHeaderWithItsWidthsAndTwoArrowImages)
{
    EXPECT_EQ(tree.header(), header);
    EXPECT_EQ(header->sectionSize(0), 140);
    EXPECT_EQ(header->Images().size(), 2);
    EXPECT_EQ(header->SubclassHeader(static_cast<QTreeView*>(nullptr)), 0);
    EXPECT_EQ(header->SubclassHeader(&tree), 0);
}

TEST_F(CSortArrowHeaderTest, EachColumnShowsItsOwnArrowUntilTheCallerClearsIt)
{
    // The short titles leave this place free of dark pixels, so later counts above 0 come from the
    // arrow.
    EXPECT_EQ(arrowPixels(1), 0);
    EXPECT_EQ(header->SetSortArrow(1, 0), 1);
    EXPECT_EQ(header->SetSortArrow(2, 1), 1);
    EXPECT_GT(arrowPixels(1), 0);
    EXPECT_GT(arrowPixels(2), 0);
    EXPECT_EQ(arrowPixels(0), 0);

    // Marking a column leaves the other's arrow; -1 clears but keeps the image format.
    EXPECT_EQ(header->SetSortArrow(1, -1), 1);
    EXPECT_EQ(arrowPixels(1), 0);
    EXPECT_GT(arrowPixels(2), 0);
    EXPECT_TRUE(header->HasImageFormat(1));
    EXPECT_EQ(header->GetSortArrow(1), -1);
    EXPECT_FALSE(header->HasImageFormat(0));
}

TEST_F(CSortArrowHeaderTest, UpAndDownArrowsDiffer)
{
    header->SetSortArrow(0, 0);
    const QImage up = header->grab().toImage();
    header->SetSortArrow(0, 1);
    EXPECT_NE(header->grab().toImage(), up);
}

TEST_F(CSortArrowHeaderTest, AColumnThatDoesNotExistIsRefusedAndNothingChanges)
{
    EXPECT_EQ(header->SetSortArrow(3, 0), 0);
    EXPECT_EQ(header->SetSortArrow(-1, 0), 0);
    EXPECT_FALSE(header->HasImageFormat(3));
}

// The arrow stands right of the title, left or right aligned, long or short:
// its place shows the arrow alone, as over an empty title, and the title
// stays in sight beside it.
// Fault guarded: the arrow was painted over right-aligned titles ("Si▲e").
TEST(CSortArrowHeaderTitleTest, TheArrowStandsRightOfTheTitleNeverOverIt)
{
    QTreeWidget tree;
    const QStringList titles{QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Rotation Degree"),
                             QStringLiteral("Rotation Degree"), QString()};
    tree.setColumnCount(int(titles.size()));
    tree.setHeaderLabels(titles);
    // Column 1 gets a short right-aligned title and column 2 a long one; column 3 has the same
    // long text left aligned.
    for (int column : {1, 2})
        tree.headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    auto* header = new CSortArrowHeader;
    ASSERT_EQ(header->SubclassHeader(&tree), 1);
    // The long titles just fit their sections without the arrow.
    const int fitting = header->fontMetrics().horizontalAdvance(titles[2]) + 12;
    for (int column = 0; column < titles.size(); ++column)
        header->resizeSection(column, column == 1 ? 90 : fitting);
    // Wide enough for the five sections without scrolling; a section out of view would be missing
    // from the grab.
    tree.resize(90 + 4 * fitting + 40, 120);
    tree.show();
    for (int column = 1; column < titles.size(); ++column)
        header->SetSortArrow(column, 0);
    // One grab serves both helpers below, so it has to follow the SetSortArrow calls.
    const QImage shot = header->grab().toImage();
    const auto arrowPlace = [&](int column) {
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        return shot.copy(right - CSortArrowHeader::kImageSize - CSortArrowHeader::kArrowMargin, 0,
                         CSortArrowHeader::kImageSize, shot.height());
    };
    // Keeps the strip comparison honest: a header that simply dropped the title would pass that
    // check, but leaves no dark pixels here.
    const auto titleInk = [&](int column) {
        const QImage title = shot.copy(header->sectionViewportPosition(column), 0,
                                       header->sectionSize(column) - CSortArrowHeader::kImageSize - 6, shot.height());
        int dark = 0;
        for (int y = 0; y < title.height(); ++y) {
            for (int x = 0; x < title.width(); ++x)
                dark += qGray(title.pixel(x, y)) < 140 ? 1 : 0;
        }
        return dark;
    };
    // Column 4 has an empty title, so its strip is the arrow on plain ground.
    const QImage alone = arrowPlace(4);
    for (int column = 1; column < 4; ++column) {
        EXPECT_EQ(arrowPlace(column), alone) << "the title runs under the arrow in column " << column;
        EXPECT_GT(titleInk(column), 0) << "no title in column " << column;
    }
}
