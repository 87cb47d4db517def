#pragma once

#include <optional>

struct PDFBuildSettings;

// The arithmetic of several images on one sheet: the grid of each count,
// the size of one cell, the fill orders and the lower-left corner of each
// cell, in points. Cells apply only in "All to One" with a fixed page size.
class CCellLayout
{
public:
    struct Grid {
        int Columns = 1;
        int Rows = 1;
    };
    struct Position {
        int Column = 0; // 0 at the left
        int Row = 0; // 0 at the bottom
        friend bool operator==(const Position&, const Position&) = default;
    };

    // Fill orders 0..7.
    enum FillOrder {
        AcrossFromTopLeft,
        AcrossFromTopRight,
        AcrossFromBottomLeft,
        AcrossFromBottomRight,
        UpFromLeft,
        UpFromRight,
        DownFromLeft,
        DownFromRight,
    };

    // Images per page for the choice index 0..11 (1..10, 16, 32), and back
    // (-1 for a count not offered).
    static int ImagesForChoice(int choiceIndex);
    static int ChoiceForImages(int imagesPerPage);

    // The grid of a choice index; an index out of range gives 1 x 1.
    static Grid GridForChoice(int choiceIndex);
    // Whether a grid position holds an image for `imagesPerPage`.
    static bool IsPositionUsed(int imagesPerPage, Position position);

    // The grid position of cell k (0-based) of a sheet of `imagesPerPage`
    // images in `order`; none when k is beyond the sheet or the count is not
    // offered.
    static std::optional<Position> CellPosition(int imagesPerPage, int order, int k);

    // Cells are spaced by 0.02 of the page width and height.
    static float ComputeCellWidth(float pageWidth, float left, float right, int choiceIndex);
    static float ComputeCellHeight(float pageHeight, float top, float bottom, int choiceIndex);

    // Turns a page size into the size of one cell: the chosen grid in
    // "All to One", one cell in "One to One"; margins from the settings.
    static void GetCellSize(float& width, float& height, const PDFBuildSettings& settings);

    // How far cell `index` of a row or column lies from the first one, for
    // cells `cellSize` long spaced by 0.02 of `pageSize` truncated to whole
    // points.
    static double CellOffset(int index, double cellSize, double pageSize);

    // Left and bottom edge of cell k. x0 and y0 are the left and bottom
    // margins. The origins use the spacing truncated to whole points (the
    // cell size uses it exactly); with two images the upper cell lies at
    // y0 + the truncated sum of cell height and spacing. A count of 1, or a
    // count not offered, leaves x0 and y0 as they are.
    static double ComputeCellX(double x0, int imagesPerPage, int k, const PDFBuildSettings& settings);
    static double ComputeCellY(double y0, int imagesPerPage, int k, const PDFBuildSettings& settings);
};
