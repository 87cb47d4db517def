/*
 * Turns page settings into sizes in points and into the option strings that place an image on its
 * page. Lengths go through ToPoints, and standard sizes come from a table indexed by the user's
 * choice. ComposeImageFitOptionList joins box size, position and fit method;
 * ComposePlacementOptions later adds the rotation of one image. Whether the page size is fixed
 * decides much of this: without one there is no box or position, and the page adjusts to the
 * image.
 */
#include "engine/compose/CPageGeometry.h"

#include "engine/base/BoundedText.h"
#include "engine/compose/CCellLayout.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/settings/PDFSettingsSnapshot.h"

#include <array>

namespace {

// The position in this table is the stored choice, so moving a row changes what saved settings
// mean. Sizes are width and height in points; "Auto Size" carries the A4 size as its nominal one.
constexpr std::array<CPageGeometry::StandardPageSize, CPageGeometry::kStandardSizeCount> kStandardSizes = {{
    {"Auto Size", 595, 842},
    {"A0", 2380, 3368},
    {"A1", 1684, 2380},
    {"A2", 1190, 1684},
    {"A3", 842, 1190},
    {"A4", 595, 842},
    {"A5", 421, 595},
    {"A6", 297, 421},
    {"B5", 501, 709},
    {"Letter", 612, 792},
    {"US Legal", 612, 1008},
    {"Ledger", 1224, 792},
    {"11''x17''", 792, 1224},
    {"Folio", 611, 934},
    {"Executive", 521, 755},
    {"Envelope #9", 637, 278},
    {"Envelope #10", 683, 296},
}};

// Choice 0 has no entry here, so choice n is found at n - 1.
constexpr std::array<int, 13> kDpiOfChoice = {72, 96, 100, 144, 150, 200, 288, 300, 400, 600, 1200, 2400, 2540};

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals); // never the locale's decimal comma
}

QString scaleText(const PDFBuildSettings& s)
{
    // The factor is a percentage: 50 with DPI choice 1 gives " scale 0.50 dpi 72 ".
    return QStringLiteral(" scale %1 dpi %2 ")
        .arg(fixed(s.ImageLayout.ImageFitIntoPDFPage_ScalingFactors / 100.0, 2))
        .arg(CPageGeometry::GetDpiOfChoice(s));
}

} // namespace

const CPageGeometry::StandardPageSize& CPageGeometry::GetStandardPageSize(int index)
{
    // An unknown index becomes "Auto Size", so the reference returned is valid for any input.
    if (index < 0 || index >= kStandardSizeCount)
        index = 0;
    return kStandardSizes[static_cast<size_t>(index)];
}

float CPageGeometry::ToPoints(float value, int unit)
{
    // Unit 0 is millimetres and 2 is inches; any other unit is taken as points already.
    switch (unit) {
    case 0: return static_cast<float>(value * kPointsPerMillimetre);
    case 2: return static_cast<float>(value * kPointsPerInch);
    default: return value;
    }
}

void CPageGeometry::GetPageSize(const PageOptionsValues& o, float& width, float& height)
{
    // Kind 1 is a custom size in the user's unit; any other kind uses the table, whose values need
    // no conversion.
    if (o.PageSizeOptions == 1) {
        width = ToPoints(o.PageSizeCustomWidth, o.PageSizeUnits_ComboIndex);
        height = ToPoints(o.PageSizeCustomHeight, o.PageSizeUnits_ComboIndex);
        return;
    }
    const StandardPageSize& size = GetStandardPageSize(o.PageSizeStandard_ComboIndex);
    width = size.Width;
    height = size.Height;
}

void CPageGeometry::LoadPageMargins(const PageOptionsValues& o, float& top, float& left, float& right, float& bottom)
{
    // The page's unit applies to margins even when the page itself is a standard size.
    const int unit = o.PageSizeUnits_ComboIndex;
    top = ToPoints(o.PageSizeMarginTop, unit);
    left = ToPoints(o.PageSizeMarginLeft, unit);
    right = ToPoints(o.PageSizeMarginRight, unit);
    bottom = ToPoints(o.PageSizeMarginBottom, unit);
}

void CPageGeometry::LoadPageCropBox(const PageOptionsValues& o, float& top, float& left, float& right, float& bottom)
{
    // These are insets from the page edges, not coordinates; ApplyCropBox turns them into corners.
    const int unit = o.PageSizeUnits_ComboIndex;
    top = ToPoints(o.PageCropBoxTop, unit);
    left = ToPoints(o.PageCropBoxLeft, unit);
    right = ToPoints(o.PageCropBoxRight, unit);
    bottom = ToPoints(o.PageCropBoxBottom, unit);
}

void CPageGeometry::ApplyCropBox(float top, float left, float right, float bottom, float pageWidth, float pageHeight,
                                 int pageSizeKind, int standardIndex, float& llx, float& lly, float& urx, float& ury)
{
    // An automatic page has no fixed edges to measure from, so the corners keep the caller's
    // values.
    if (pageSizeKind != 1 && standardIndex == 0)
        return;
    // The origin is the lower left corner, so top and right are subtracted. On a 595 by 842 page,
    // insets of left 10, bottom 20, right 95 and top 42 give (10, 20) to (500, 800).
    llx = left;
    lly = bottom;
    urx = pageWidth - right;
    ury = pageHeight - top;
}

QString CPageGeometry::ComposeImageFitOptionList(const PDFBuildSettings& s)
{
    return ComposeBoxSizeOption(s) + ComposePositionOption(s) + ComposeFitMethodOption(s);
}

QString CPageGeometry::ComposeBoxSizeOption(const PDFBuildSettings& s)
{
    if (!s.HasFixedPageSize())
        return QString();
    // Works on local copies, because GetCellSize overwrites its arguments and the record's page
    // size must stay. A cell of 297.5 by 421 gives "boxsize {297.5 421.0} ".
    float width = s.PageWidth;
    float height = s.PageHeight;
    CCellLayout::GetCellSize(width, height, s);
    return QStringLiteral("boxsize {%1 %2} ").arg(fixed(width, 1), fixed(height, 1));
}

QString CPageGeometry::ComposePositionOption(const PDFBuildSettings& s)
{
    if (!s.HasFixedPageSize())
        return QString();
    // Percentages run from the lower left, so the vertical table is reversed: left and top give
    // "position {0 100} ". An unknown choice is centred.
    static constexpr int horizontal[] = {0, 50, 100}; // left, centre, right
    static constexpr int vertical[] = {100, 50, 0}; // top, centre, bottom
    const int h = s.ImageLayout.ImagePositionHorizontal_ComboIndex;
    const int v = s.ImageLayout.ImagePositionVertical_ComboIndex;
    return QStringLiteral("position {%1 %2} ")
        .arg(h >= 0 && h < 3 ? horizontal[h] : 50)
        .arg(v >= 0 && v < 3 ? vertical[v] : 50);
}

QString CPageGeometry::ComposeFitMethodOption(const PDFBuildSettings& s)
{
    // Without a fixed size the fit choice matters just for option 2, which adds the scale and DPI
    // to adjustpage.
    if (!s.HasFixedPageSize())
        return QStringLiteral(" adjustpage ")
               + (s.ImageLayout.ImageFitIntoPDFPageOptions == 2 ? scaleText(s) : QString());
    // Option 0 scales to the box, 1 keeps the image's size and either clips it or not, and any
    // other value uses the user's scale.
    switch (s.ImageLayout.ImageFitIntoPDFPageOptions) {
    case 0: {
        static const char* const methods[] = {" fitmethod meet ", " fitmethod entire ", " fitmethod slice "};
        const int choice = s.ImageLayout.ImageFitIntoPDFPage_ScalingAuto_ComboIndex;
        return QLatin1String(methods[choice >= 0 && choice < 3 ? choice : 0]);
    }
    case 1:
        return QLatin1String(s.ImageLayout.ImageFitIntoPDFPage_WithoutScaling_ComboIndex == 1 ? " fitmethod clip "
                                                                                              : " fitmethod nofit ");
    default: return scaleText(s);
    }
}

int CPageGeometry::GetDpiOfChoice(const PDFBuildSettings& s)
{
    const int choice = s.ImageLayout.ImageFitIntoPDFPage_DPISettings_ComboIndex;
    // Choice 7, for example, reads entry 6 and gives 288.
    if (choice >= 1 && choice <= 13)
        return kDpiOfChoice[static_cast<size_t>(choice - 1)];
    if (choice == 14)
        return s.ImageLayout.ImageFitIntoPDFPage_DPISettings_Custom;
    // Choice 0 and unknown choices give 0, which scaleText writes out as "dpi 0".
    return 0;
}

QString CPageGeometry::GetOrientateOption(const PDFBuildSettings& s, const QString& rotationText)
{
    // Indexed by quarter turns, so 90 degrees is west and 180 is south.
    static const char* const byQuarter[] = {"", " orientate west ", " orientate south ", " orientate east "};
    int quarter = 0;
    if (s.ImageLayout.ImageRotationOptions == 1) {
        const int choice = s.ImageLayout.RotationDegreeForAllImage_ComboIndex;
        quarter = choice >= 0 && choice < 4 ? choice : 0;
    } else if (rotationText == QLatin1String("0")) {
        quarter = 0;
    } else if (rotationText == QLatin1String("90")) {
        quarter = 1;
    } else if (rotationText == QLatin1String("180")) {
        quarter = 2;
    } else {
        // Any text other than "0", "90" or "180" ends here, "270" among them.
        quarter = 3;
    }
    return QLatin1String(byQuarter[quarter]);
}

std::string CPageGeometry::ComposePlacementOptions(const PDFBuildSettings& s, const QString& rotationText)
{
    // The fit options are composed once for the job; the rotation is added per image. LibraryText
    // holds the joined string to its byte budget.
    LibraryText options(s.ImageFitOptionList.str() + GetOrientateOption(s, rotationText).toStdString());
    return options.str();
}

void CPageGeometry::GetCellOrigin(double& x, double& y, int cellIndex, const PDFBuildSettings& s)
{
    x = 0;
    y = 0;
    // With no fixed size the origin stays at 0, 0, whatever the margins are.
    if (!s.HasFixedPageSize())
        return;
    // Cells exist in build mode 1; in other modes the image is placed as the sole one on its page,
    // whatever cellIndex says.
    const int images = s.General.BuildMode == 1 ? s.ImagesPerPage : 1;
    const int cell = s.General.BuildMode == 1 ? cellIndex : 0;
    x = CCellLayout::ComputeCellX(s.MarginLeft, images, cell, s);
    y = CCellLayout::ComputeCellY(s.MarginBottom, images, cell, s);
}

void CPageGeometry::GetToolPageSize(float& width, float& height)
{
    // The same size as the "Auto Size" row of the table.
    width = 595;
    height = 842;
}

QString CPageGeometry::ComposeToolFitOptionList()
{
    return QStringLiteral(" adjustpage ");
}
