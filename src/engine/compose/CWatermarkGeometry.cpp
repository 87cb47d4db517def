/*
 * Turns the watermark settings into a cell size and a box origin, both stored back in those
 * settings. ComputeWatermarkBox picks text or image and hands over to ComputeRotatedBoxPosition,
 * which has ComputeWatermarkArea size the cell, then finds the cell's corner and last corrects it
 * for the rotation.
 */
#include "engine/compose/CWatermarkGeometry.h"

#include "engine/compose/CCellLayout.h"
#include "engine/settings/PDFBuildSettings.h"

#include <cmath>

namespace {

// Degrees to radians as the watermark has always turned them; slightly
// more than pi / 180, so a quarter turn is not exactly upright.
constexpr double kRadiansPerDegree = 0.017444445;
constexpr int kGridImages = 9;

} // namespace

int CWatermarkGeometry::GetWatermarkPositionCode(const PDFBuildSettings& s)
{
    const int h = s.Watermarks.WatermarkHorizontalPosition;
    const int v = s.Watermarks.WatermarkVerticalPosition;
    if (h < 0 || h > 2 || v < 0 || v > 2)
        return 8;
    return 3 * v + h;
}

void CWatermarkGeometry::ComputeWatermarkArea(PDFBuildSettings& s, int choiceIndex)
{
    const float w = s.StampPageWidth;
    const float h = s.StampPageHeight;
    // On a stamp page 600 wide with a left margin of 20, the left inset passed on is 20 + 12 = 32.
    s.WatermarkAreaWidth =
        CCellLayout::ComputeCellWidth(w, s.MarginLeft + 0.02f * w, s.MarginRight + 0.02f * w, choiceIndex);
    s.WatermarkAreaHeight =
        CCellLayout::ComputeCellHeight(h, s.MarginTop + 0.1f * h, s.MarginBottom + 0.1f * h, choiceIndex);
}

void CWatermarkGeometry::ComputeRotatedBoxPosition(int degrees, float& originX, float& originY, bool isImage,
                                                   PDFBuildSettings& s, int positionCode)
{
    // Has to come first: the width and height read next are the fields this call fills.
    ComputeWatermarkArea(s);
    const double aw = s.WatermarkAreaWidth;
    const double ah = s.WatermarkAreaHeight;

    // The grid cell by the cell arithmetic of nine images in the first fill
    // order, with cells of the area's size.
    const auto cell = CCellLayout::CellPosition(kGridImages, CCellLayout::AcrossFromTopLeft, positionCode);
    // Without a cell for the code, the grid corner stays where the left and bottom margins meet.
    double gridX = s.MarginLeft;
    double gridY = s.MarginBottom;
    if (cell) {
        gridX += CCellLayout::CellOffset(cell->Column, aw, s.PageWidth);
        gridY += CCellLayout::CellOffset(cell->Row, ah, s.PageHeight);
    }

    const double cx = gridX + 0.02 * s.StampPageWidth;
    double cy = gridY + 0.1 * s.StampPageHeight;
    if (!isImage)
        cy += 0.45 * ah;

    // The remainder of a negative angle is negative, hence the second round: -90 becomes 270, and
    // 360 becomes 0.
    const int a = ((degrees % 360) + 360) % 360;
    double x = 0;
    double y = 0;
    // Each quadrant steps half a width back from the middle of the lower edge, along the turned
    // edge. With cx = 50 and aw = 200 that middle is at x = 150, so 0 degrees gives x = 50 and 180
    // gives x = 250, both at y = cy.
    if (a < 90) {
        const double t = a * kRadiansPerDegree;
        x = cx + (1 - std::cos(t)) * aw / 2;
        y = cy - std::sin(t) * aw / 2;
    } else if (a < 180) {
        const double t = (180 - a) * kRadiansPerDegree;
        x = cx + (1 + std::cos(t)) * aw / 2;
        y = cy - std::sin(t) * aw / 2;
    } else if (a < 270) {
        const double t = (a - 180) * kRadiansPerDegree;
        x = cx + (1 + std::cos(t)) * aw / 2;
        y = cy + std::sin(t) * aw / 2;
    } else {
        const double t = (360 - a) * kRadiansPerDegree;
        x = cx + (1 - std::cos(t)) * aw / 2;
        y = cy + std::sin(t) * aw / 2;
    }
    originX = static_cast<float>(x);
    originY = static_cast<float>(y);
}

void CWatermarkGeometry::ComputeWatermarkBox(PDFBuildSettings& s)
{
    // The position code is read as stored, not worked out here, so it must be set beforehand. Any
    // type but 0 counts as an image.
    if (s.Watermarks.WatermarkType == 0)
        ComputeRotatedBoxPosition(s.Watermarks.TextWatermarkRotationDegree, s.WatermarkTextOriginX,
                                  s.WatermarkTextOriginY, false, s, s.WatermarkPositionCode);
    else
        ComputeRotatedBoxPosition(s.Watermarks.ImageWatermarkRotationDegree, s.WatermarkImageOriginX,
                                  s.WatermarkImageOriginY, true, s, s.WatermarkPositionCode);
}
