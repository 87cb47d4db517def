#pragma once

#include <QString>

#include <string>

struct PDFBuildSettings;
struct PageOptionsValues;

// Page size, margins, crop box and the option lists with which images and
// imported pages are placed. Lengths are in points; the page options'
// unit is 0 millimetres, 1 points, 2 inches. Option-list numbers are
// written without the locale.
class CPageGeometry
{
public:
    struct StandardPageSize {
        const char* Name;
        float Width;
        float Height;
    };
    static constexpr int kStandardSizeCount = 17;
    // Index 0 is "Auto Size" (595 x 842, a placeholder: the page adapts to
    // its image); an index out of range gives that entry too.
    static const StandardPageSize& GetStandardPageSize(int index);

    static constexpr double kPointsPerMillimetre = 2.8346457;
    static constexpr double kPointsPerInch = 72.0;
    static float ToPoints(float value, int unit);

    // Page size in points from the page options (custom or standard).
    static void GetPageSize(const PageOptionsValues& options, float& width, float& height);
    static void LoadPageMargins(const PageOptionsValues& options, float& top, float& left, float& right, float& bottom);
    static void LoadPageCropBox(const PageOptionsValues& options, float& top, float& left, float& right, float& bottom);
    // The crop-box corners, only with a fixed page size; otherwise the
    // corners are left as they are.
    static void ApplyCropBox(float top, float left, float right, float bottom, float pageWidth, float pageHeight,
                             int pageSizeKind, int standardIndex, float& llx, float& lly, float& urx, float& ury);

    // The placement option list: box size + position + fit method.
    static QString ComposeImageFitOptionList(const PDFBuildSettings& s);
    static QString ComposeBoxSizeOption(const PDFBuildSettings& s);
    static QString ComposePositionOption(const PDFBuildSettings& s);
    static QString ComposeFitMethodOption(const PDFBuildSettings& s);
    // The resolution of the dpi choice (0 "Default" gives 0; 14 "Custom").
    static int GetDpiOfChoice(const PDFBuildSettings& s);

    // " orientate west|south|east " or nothing, by the rotate-all choice or
    // the source's own rotation text ("0", "90", "180", else 270).
    static QString GetOrientateOption(const PDFBuildSettings& s, const QString& rotationText);
    // The option list of one fit: ImageFitOptionList + the orientation,
    // held within the PDF layer's 2048-byte budget.
    static std::string ComposePlacementOptions(const PDFBuildSettings& s, const QString& rotationText);

    // The lower-left corner of cell `cellIndex`: the margins moved by the
    // cell arithmetic with a fixed page size, (0, 0) without one.
    static void GetCellOrigin(double& x, double& y, int cellIndex, const PDFBuildSettings& s);

    // The fixed geometry of tool jobs.
    static void GetToolPageSize(float& width, float& height);
    static QString ComposeToolFitOptionList();
};
