/*
 * Composes the option strings that size, place and style the header, footer and watermark stamps,
 * and stores them in the build settings. PrepareStamps is the entry that runs the whole sequence.
 * Each list is joined from small helpers, and each helper's piece begins and ends with a blank, so
 * pieces can be joined without a separator. The box-size helpers also write to the settings, which
 * is why these are passed as non-const.
 */
#include "CStampOptions.h"

#include "CStampTemplate.h"
#include "CWatermarkGeometry.h"
#include "PDFBuildSettings.h"

namespace {

// Turns a position choice into the percentage the option list wants: 0 gives 0, 1 gives 50 for the
// centre, and any other value gives 100.
int percentOf(int choice)
{
    return choice == 0 ? 0 : choice == 1 ? 50 : 100;
}

// The configured page size is the stamp page until a page says otherwise.
void useConfiguredPage(PDFBuildSettings& s)
{
    s.StampPageWidth = s.PageWidth;
    s.StampPageHeight = s.PageHeight;
}

// Stands in for the boxsize option when the page size is not fixed, as there are no configured
// dimensions to derive a box from.
const QString kAutoSizeBox = QStringLiteral(" ");

} // namespace

void CStampOptions::PrepareStamps(PDFBuildSettings& s)
{
    s.WatermarkPositionCode = CWatermarkGeometry::GetWatermarkPositionCode(s);
    ComposeHeaderOptionLists(s);
    CStampTemplate::PrepareHeaderText(s);
    ComposeFooterOptionLists(s);
    CStampTemplate::PrepareFooterText(s);
    // Composing these lists also runs ComputeWatermarkArea, so the area has been worked out before
    // ComputeWatermarkBox is called.
    ComposeWatermarkOptionLists(s);
    CWatermarkGeometry::ComputeWatermarkBox(s);
}

void CStampOptions::ComposeHeaderOptionLists(PDFBuildSettings& s)
{
    s.HeaderTextFitOptions = ComposeTextFitOptions(s);
    s.HeaderImageFitOptions = ComposeImageStampFitOptions(s);
    // The base copies are taken from the stored lists, not composed again, so both start out with
    // the same text.
    s.HeaderTextFitOptionsBase = s.HeaderTextFitOptions.str();
    s.HeaderImageFitOptionsBase = s.HeaderImageFitOptions.str();
}

void CStampOptions::ComposeFooterOptionLists(PDFBuildSettings& s)
{
    s.FooterTextFitOptions = ComposeFooterTextFitOptions(s);
    s.FooterImageFitOptions = ComposeFooterImageFitOptions(s);
    s.FooterTextFitOptionsBase = s.FooterTextFitOptions.str();
    s.FooterImageFitOptionsBase = s.FooterImageFitOptions.str();
}

void CStampOptions::ComposeWatermarkOptionLists(PDFBuildSettings& s)
{
    s.WatermarkTextFitOptions = ComposeWatermarkTextFitOptions(s);
    s.WatermarkImageFitOptions = ComposeWatermarkImageFitOptions(s);
    s.WatermarkTextFitOptionsBase = s.WatermarkTextFitOptions.str();
    s.WatermarkImageFitOptionsBase = s.WatermarkImageFitOptions.str();
}

// Despite the general name this composes the header's text list, as ComposeImageStampFitOptions
// does for its image; the footer has its own pair.
QString CStampOptions::ComposeTextFitOptions(PDFBuildSettings& s)
{
    return ComposeHeaderFooterTextBoxSize(s, Stamp::Header) + ComposeStampTextPosition(s.PageHeaderPosition) +
           GetTextEffectOption(s.TextPageHeaderEffect) + ComposeStampTextFitMethod(s.TextPageHeaderSize) +
           ComposeTextRenderingOption(s.TextPageHeaderRenderMode);
}

QString CStampOptions::ComposeImageStampFitOptions(PDFBuildSettings& s)
{
    return ComposeHeaderFooterImageBoxSize(s, Stamp::Header) + ComposeStampImagePosition(s.PageHeaderPosition) +
           ComposeImageFitMethod(s.ImagePageHeaderFitOptions);
}

QString CStampOptions::ComposeFooterTextFitOptions(PDFBuildSettings& s)
{
    return ComposeHeaderFooterTextBoxSize(s, Stamp::Footer) + ComposeStampTextPosition(s.PageFooterPosition) +
           GetTextEffectOption(s.TextPageFooterEffect) + ComposeStampTextFitMethod(s.TextPageFooterSize) +
           ComposeTextRenderingOption(s.TextPageFooterRenderMode);
}

QString CStampOptions::ComposeFooterImageFitOptions(PDFBuildSettings& s)
{
    return ComposeHeaderFooterImageBoxSize(s, Stamp::Footer) + ComposeStampImagePosition(s.PageFooterPosition) +
           ComposeImageFitMethod(s.ImagePageFooterFitOptions);
}

QString CStampOptions::ComposeWatermarkTextFitOptions(PDFBuildSettings& s)
{
    // Both position arguments are 1, which gives {50 50}: the watermark is centred within its box
    // whatever position code PrepareStamps stored. The fit method is fixed as well, unlike that of
    // header and footer text.
    return ComposeWatermarkTextBoxSize(s) + ComposeWatermarkPosition(1, 1) +
           GetTextEffectOption(s.TextWatermarkEffect) + QStringLiteral(" fitmethod meet ") +
           ComposeTextRenderingOption(s.TextWatermarkRenderMode);
}

QString CStampOptions::ComposeWatermarkImageFitOptions(PDFBuildSettings& s)
{
    return ComposeWatermarkImageBoxSize(s) + ComposeWatermarkPosition(1, 1) +
           ComposeImageFitMethod(s.ImageWatermarkFitOptions);
}

// A stamp belongs to a cell instead of the page only with a fixed page size, more than one image
// per page and fit mode 1. Header and footer pass their own fit modes, so one can follow the cells
// while the other spans the page.
bool CStampOptions::IsSectionMode(const PDFBuildSettings& s, int fitMode)
{
    return s.HasFixedPageSize() && s.ImagesPerPage > 1 && fitMode == 1;
}

QString CStampOptions::ComposeHeaderFooterTextBoxSize(PDFBuildSettings& s, Stamp stamp)
{
    // Comes before the early return, so the stamp page is reset to the configured size even when
    // no box is stated.
    useConfiguredPage(s);
    if (!s.HasFixedPageSize())
        return kAutoSizeBox;
    const int fitMode = stamp == Stamp::Header ? s.PageHeaderFitMode : s.PageFooterFitMode;
    // A cell of 200 by 300 gives a box of 196.0 by 13.5.
    if (IsSectionMode(s, fitMode))
        return ComposeBoxSize(s.CellWidth * 0.98, s.CellHeight * 0.045);
    // A page of 595 by 842 gives a box of 583.1 by 37.9.
    return ComposeBoxSize(s.StampPageWidth * 0.98, s.StampPageHeight * 0.045);
}

QString CStampOptions::ComposeHeaderFooterImageBoxSize(PDFBuildSettings& s, Stamp stamp)
{
    useConfiguredPage(s);
    if (!s.HasFixedPageSize())
        return kAutoSizeBox;
    const int fitMode = stamp == Stamp::Header ? s.PageHeaderFitMode : s.PageFooterFitMode;
    // In a section the image takes the text's box.
    if (IsSectionMode(s, fitMode))
        return ComposeBoxSize(s.CellWidth * 0.98, s.CellHeight * 0.045);
    // A page image gets the full width and a tenth of the height, 595.0 by 84.2 on a page of 595
    // by 842, so it is taller than the text's box.
    return ComposeBoxSize(s.StampPageWidth * 1.0, s.StampPageHeight * 0.1);
}

QString CStampOptions::ComposeWatermarkTextBoxSize(PDFBuildSettings& s)
{
    useConfiguredPage(s);
    CWatermarkGeometry::ComputeWatermarkArea(s);
    if (!s.HasFixedPageSize())
        return kAutoSizeBox;
    // Text gets a third of the area's height, while the watermark image below gets all of it.
    return ComposeBoxSize(s.WatermarkAreaWidth * 1.0, s.WatermarkAreaHeight / 3.0);
}

QString CStampOptions::ComposeWatermarkImageBoxSize(PDFBuildSettings& s)
{
    useConfiguredPage(s);
    CWatermarkGeometry::ComputeWatermarkArea(s);
    if (!s.HasFixedPageSize())
        return kAutoSizeBox;
    return ComposeBoxSize(s.WatermarkAreaWidth * 1.0, s.WatermarkAreaHeight * 1.0);
}

QString CStampOptions::ComposeBoxSize(double width, double height)
{
    // QString::number ignores the user's locale, so the decimal separator is always a point; a
    // comma would break the option list.
    return QStringLiteral(" boxsize {%1 %2} ").arg(QString::number(width, 'f', 1), QString::number(height, 'f', 1));
}

QString CStampOptions::ComposeStampTextPosition(int horizontal)
{
    // Only the horizontal place varies, the vertical one stays in the middle: choice 2 gives {100
    // 50}.
    return QStringLiteral(" position {%1 50} ").arg(percentOf(horizontal));
}

QString CStampOptions::ComposeStampImagePosition(int horizontal)
{
    return ComposeStampTextPosition(horizontal);
}

QString CStampOptions::ComposeWatermarkPosition(int horizontal, int vertical)
{
    return QStringLiteral(" position {%1 %2} ").arg(percentOf(horizontal)).arg(percentOf(vertical));
}

// Choice 0 lets the library scale the text to the box; any other choice keeps the text's size and
// clips it at the box edges.
QString CStampOptions::ComposeStampTextFitMethod(int sizeChoice)
{
    return sizeChoice == 0 ? QStringLiteral(" fitmethod meet ") : QStringLiteral(" fitmethod clip ");
}

// Each string sets all three decorations, so at most one is on; values other than 0, 1 and 2 mean
// strikeout.
QString CStampOptions::GetTextEffectOption(int effect)
{
    switch (effect) {
    case 0: return QStringLiteral(" underline false overline false strikeout false ");
    case 1: return QStringLiteral(" underline true overline false strikeout false ");
    case 2: return QStringLiteral(" overline true underline false strikeout false ");
    default: return QStringLiteral(" strikeout true underline false overline false ");
    }
}

QString CStampOptions::ComposeTextRenderingOption(int renderMode)
{
    return QStringLiteral(" textrendering %1 ").arg(renderMode);
}

// meet keeps the proportions inside the box, entire stretches to fill it, and slice fills it and
// cuts the excess. nofit and clip leave the size alone, but only clip cuts at the box edges.
QString CStampOptions::ComposeImageFitMethod(int choice)
{
    switch (choice) {
    case 0: return QStringLiteral(" fitmethod meet ");
    case 1: return QStringLiteral(" fitmethod entire ");
    case 2: return QStringLiteral(" fitmethod slice ");
    case 3: return QStringLiteral(" fitmethod nofit ");
    default: return QStringLiteral(" fitmethod clip ");
    }
}
