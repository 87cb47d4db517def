#pragma once

struct PDFBuildSettings;

// Where the watermark stands: one cell of a 3 x 3 grid over the stamp page
// (StampPageWidth x StampPageHeight), chosen by its horizontal and vertical
// position, with the origin moved so that the middle of the box's lower
// edge stays in place when the box turns. Lengths in points, angles in
// whole degrees counter-clockwise.
class CWatermarkGeometry
{
public:
    // 3 x vertical + horizontal (top/left 0, centre 1, bottom/right 2), so
    // 0 is top left and 8 bottom right; any other pair gives 8.
    static int GetWatermarkPositionCode(const PDFBuildSettings& s);

    // WatermarkAreaWidth and WatermarkAreaHeight: one cell of the grid of
    // `choiceIndex` (8, a 3 x 3 grid) inside the margins, with 0.02 of the
    // width at the sides and 0.1 of the height at top and bottom.
    static void ComputeWatermarkArea(PDFBuildSettings& s, int choiceIndex = 8);

    // The area, then the rotated origin of the text box (aw x ah / 3, its
    // corner 0.45 ah above the cell's bottom band) or the image box (aw x
    // ah) in cell `positionCode`.
    static void ComputeRotatedBoxPosition(int degrees, float& originX, float& originY, bool isImage,
                                          PDFBuildSettings& s, int positionCode);

    // The origin of the watermark of the settings' type (text 0, image 1).
    static void ComputeWatermarkBox(PDFBuildSettings& s);
};
