/*
 * Works out where each image goes on a sheet that holds several. An image count is turned into an
 * index into two parallel tables, which gives the grid; the used grid positions are then listed in
 * fill order, and the k-th one is turned into an offset from the given origin. The cell size must
 * already be in the settings when offsets are asked for.
 */
#include "engine/compose/CCellLayout.h"

#include "engine/settings/PDFBuildSettings.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// Parallel to kGridPerChoice: the same index must stand for the same choice in both, and
// ImagesForChoice repeats these counts in its own arithmetic.
constexpr std::array<int, 12> kImagesPerChoice = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 32};
constexpr std::array<CCellLayout::Grid, 12> kGridPerChoice = {{
    {1, 1},
    {1, 2},
    {1, 3},
    {2, 2},
    {3, 3},
    {2, 3},
    {3, 3},
    {2, 4},
    {3, 3},
    {2, 5},
    {4, 4},
    {4, 8},
}};
constexpr double kSpacing = 0.02;

// The used positions of a sheet in fill order.
std::vector<CCellLayout::Position> positionsInOrder(int imagesPerPage, int order)
{
    const CCellLayout::Grid grid = CCellLayout::GridForChoice(CCellLayout::ChoiceForImages(imagesPerPage));
    using L = CCellLayout;
    const bool across = order < L::UpFromLeft;
    // firstFromEnd: rows from the top (across) or columns from the right;
    // secondFromEnd: right to left in a row or top to bottom in a column.
    const bool firstFromEnd = across ? (order == L::AcrossFromTopLeft || order == L::AcrossFromTopRight)
                                     : (order == L::UpFromRight || order == L::DownFromRight);
    const bool secondFromEnd = across ? (order == L::AcrossFromTopRight || order == L::AcrossFromBottomRight)
                                      : (order == L::DownFromLeft || order == L::DownFromRight);
    const int outer = across ? grid.Rows : grid.Columns;
    const int inner = across ? grid.Columns : grid.Rows;

    std::vector<CCellLayout::Position> positions;
    for (int i = 0; i < outer; ++i) {
        // Row 0 is the bottom row, so filling from the top starts at the last index: a 2 by 2
        // sheet filled across from the top left gives (column, row) (0,1), (1,1), (0,0), (1,0).
        const int a = firstFromEnd ? outer - 1 - i : i;
        for (int j = 0; j < inner; ++j) {
            const int b = secondFromEnd ? inner - 1 - j : j;
            const CCellLayout::Position p = across ? CCellLayout::Position{b, a} : CCellLayout::Position{a, b};
            // Unused positions are dropped here, so k counts images and not grid cells: with 5
            // images the 3 by 3 grid yields 5 entries.
            if (CCellLayout::IsPositionUsed(imagesPerPage, p))
                positions.push_back(p);
        }
    }
    return positions;
}

} // namespace

int CCellLayout::ImagesForChoice(int choiceIndex)
{
    if (choiceIndex < 10)
        return choiceIndex < 0 ? 1 : choiceIndex + 1;
    return choiceIndex == 10 ? 16 : 32;
}

int CCellLayout::ChoiceForImages(int imagesPerPage)
{
    for (size_t i = 0; i < kImagesPerChoice.size(); ++i) {
        if (kImagesPerChoice[i] == imagesPerPage)
            return static_cast<int>(i);
    }
    return -1;
}

CCellLayout::Grid CCellLayout::GridForChoice(int choiceIndex)
{
    if (choiceIndex < 0 || choiceIndex >= static_cast<int>(kGridPerChoice.size()))
        return Grid{};
    return kGridPerChoice[static_cast<size_t>(choiceIndex)];
}

bool CCellLayout::IsPositionUsed(int imagesPerPage, Position p)
{
    if (imagesPerPage == 5) // the four corners and the centre
        return (p.Column != 1 && p.Row != 1) || (p.Column == 1 && p.Row == 1);
    if (imagesPerPage == 7) // all but the sides of the middle row
        return !(p.Row == 1 && p.Column != 1);
    return true;
}

std::optional<CCellLayout::Position> CCellLayout::CellPosition(int imagesPerPage, int order, int k)
{
    if (ChoiceForImages(imagesPerPage) < 0 || k < 0)
        return std::nullopt;
    const std::vector<Position> positions = positionsInOrder(imagesPerPage, order);
    if (k >= static_cast<int>(positions.size()))
        return std::nullopt;
    return positions[static_cast<size_t>(k)];
}

float CCellLayout::ComputeCellWidth(float pageWidth, float left, float right, int choiceIndex)
{
    const int columns = GridForChoice(choiceIndex).Columns;
    // Each gap between columns takes 2% of the page width: width 600, margins of 30 and 30 and two
    // columns give (600 - 60 - 12) / 2 = 264.
    return static_cast<float>((double(pageWidth) - (double(left) + right) - (columns - 1) * kSpacing * pageWidth)
                              / columns);
}

float CCellLayout::ComputeCellHeight(float pageHeight, float top, float bottom, int choiceIndex)
{
    const int rows = GridForChoice(choiceIndex).Rows;
    return static_cast<float>((double(pageHeight) - (double(top) + bottom) - (rows - 1) * kSpacing * pageHeight)
                              / rows);
}

void CCellLayout::GetCellSize(float& width, float& height, const PDFBuildSettings& s)
{
    // Outside build mode 1 the choice is 0, a single cell filling the page inside its margins.
    // width and height come in as the page size and leave as the cell size.
    const int choice = s.General.BuildMode == 1 ? ChoiceForImages(s.ImagesPerPage) : 0;
    const float pageWidth = width;
    const float pageHeight = height;
    width = ComputeCellWidth(pageWidth, s.MarginLeft, s.MarginRight, choice);
    height = ComputeCellHeight(pageHeight, s.MarginTop, s.MarginBottom, choice);
}

double CCellLayout::ComputeCellX(double x0, int imagesPerPage, int k, const PDFBuildSettings& s)
{
    if (imagesPerPage == 1)
        return x0;
    const auto p = CellPosition(imagesPerPage, s.PageOptions.ImagesPerPageOrders_ComboIndex, k);
    if (!p)
        return x0;
    return x0 + CellOffset(p->Column, s.CellWidth, s.PageWidth);
}

double CCellLayout::ComputeCellY(double y0, int imagesPerPage, int k, const PDFBuildSettings& s)
{
    if (imagesPerPage == 1)
        return y0;
    const auto p = CellPosition(imagesPerPage, s.PageOptions.ImagesPerPageOrders_ComboIndex, k);
    if (!p)
        return y0;
    // Two images truncate the whole step and not just the gap: with cell height 380.6 and page
    // height 800, row 1 is 396 from y0, where CellOffset would give 396.6.
    if (imagesPerPage == 2)
        return y0 + p->Row * std::trunc(static_cast<double>(s.CellHeight) + kSpacing * s.PageHeight);
    return y0 + CellOffset(p->Row, s.CellHeight, s.PageHeight);
}

double CCellLayout::CellOffset(int index, double cellSize, double pageSize)
{
    // Only the gap is cut to a whole number: for a page width of 595 it is 11 and not 11.9, so
    // cells 264 wide start 275 apart.
    return index * (cellSize + std::trunc(kSpacing * pageSize));
}
