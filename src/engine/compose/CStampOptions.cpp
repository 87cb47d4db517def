/*
 * Turns the header, footer and watermark settings into the option strings the stamps are fitted
 * with. PrepareStamps is the entry point; below it, each stamp gets a text list and an image list,
 * built by joining small helpers that each return one part. The header and the footer share one
 * path, told apart by the Stamp value, while the watermark has its own because its box comes from
 * the watermark area. All results go into the settings object, and the box-size helpers also write
 * the stamp page size there.
 */
#include "engine/compose/CStampOptions.h"

#include "engine/compose/CStampTemplate.h"
#include "engine/compose/CWatermarkGeometry.h"
#include "engine/settings/PDFBuildSettings.h"

namespace {

// Every value other than 0 and 1 gives 100, negative ones included.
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

const QString kAutoSizeBox = QStringLiteral(" ");

// Each list's copy before any page's box is put in front of it.
void keepBaseCopies(PDFBuildSettings::PageStampRecord& stamp)
{
    // With "Auto Size" each page starts again from this copy, so the boxes of earlier pages do not
    // pile up in the list.
    stamp.TextFitOptionsBase = stamp.TextFitOptions.str();
    stamp.ImageFitOptionsBase = stamp.ImageFitOptions.str();
}

} // namespace

// Composing the watermark lists also sets the stamp page size and the watermark area, so the
// watermark box comes last, when the position code, page size and area are all filled in. The
// header and footer steps do not depend on each other.
void CStampOptions::PrepareStamps(PDFBuildSettings& s)
{
    s.WatermarkPositionCode = CWatermarkGeometry::GetWatermarkPositionCode(s);
    ComposeHeaderOptionLists(s);
    CStampTemplate::PrepareHeaderText(s);
    ComposeFooterOptionLists(s);
    CStampTemplate::PrepareFooterText(s);
    ComposeWatermarkOptionLists(s);
    CWatermarkGeometry::ComputeWatermarkBox(s);
}

void CStampOptions::ComposeHeaderOptionLists(PDFBuildSettings& s)
{
    s.HeaderStamp.TextFitOptions = ComposeTextFitOptions(s);
    s.HeaderStamp.ImageFitOptions = ComposeImageStampFitOptions(s);
    keepBaseCopies(s.HeaderStamp);
}

void CStampOptions::ComposeFooterOptionLists(PDFBuildSettings& s)
{
    s.FooterStamp.TextFitOptions = ComposeFooterTextFitOptions(s);
    s.FooterStamp.ImageFitOptions = ComposeFooterImageFitOptions(s);
    keepBaseCopies(s.FooterStamp);
}

void CStampOptions::ComposeWatermarkOptionLists(PDFBuildSettings& s)
{
    s.WatermarkStamp.TextFitOptions = ComposeWatermarkTextFitOptions(s);
    s.WatermarkStamp.ImageFitOptions = ComposeWatermarkImageFitOptions(s);
    keepBaseCopies(s.WatermarkStamp);
}

QString CStampOptions::ComposeTextFitOptions(PDFBuildSettings& s)
{
    return ComposePageStampTextFitOptions(s, Stamp::Header);
}

QString CStampOptions::ComposeImageStampFitOptions(PDFBuildSettings& s)
{
    return ComposePageStampImageFitOptions(s, Stamp::Header);
}

QString CStampOptions::ComposeFooterTextFitOptions(PDFBuildSettings& s)
{
    return ComposePageStampTextFitOptions(s, Stamp::Footer);
}

QString CStampOptions::ComposeFooterImageFitOptions(PDFBuildSettings& s)
{
    return ComposePageStampImageFitOptions(s, Stamp::Footer);
}

// For a fixed 600 x 800 page without section mode, a centred text with size choice 0, effect 0 and
// render mode 0 gives "boxsize {588.0 36.0}", "position {50 50}", the three effect switches set to
// false, "fitmethod meet" and "textrendering 0". Where two parts meet there are two blanks, which
// keeps the options apart without any joining code.
QString CStampOptions::ComposePageStampTextFitOptions(PDFBuildSettings& s, Stamp stamp)
{
    const PageStampValues& v = stamp == Stamp::Header ? s.HeaderFooter.Header : s.HeaderFooter.Footer;
    return ComposeHeaderFooterTextBoxSize(s, stamp) + ComposeStampTextPosition(v.Position)
           + GetTextEffectOption(v.TextEffect) + ComposeStampTextFitMethod(v.TextSize)
           + ComposeTextRenderingOption(v.TextRenderMode);
}

QString CStampOptions::ComposePageStampImageFitOptions(PDFBuildSettings& s, Stamp stamp)
{
    const PageStampValues& v = stamp == Stamp::Header ? s.HeaderFooter.Header : s.HeaderFooter.Footer;
    return ComposeHeaderFooterImageBoxSize(s, stamp) + ComposeStampImagePosition(v.Position)
           + ComposeImageFitMethod(v.ImageFitOptions);
}

// The watermark is centred within its own box whatever position the user chose, and its text is
// scaled to the box: it has no size choice that could switch to clipping, as header and footer
// texts have.
QString CStampOptions::ComposeWatermarkTextFitOptions(PDFBuildSettings& s)
{
    return ComposeWatermarkTextBoxSize(s) + ComposeWatermarkPosition(1, 1)
           + GetTextEffectOption(s.Watermarks.TextWatermarkEffect) + QStringLiteral(" fitmethod meet ")
           + ComposeTextRenderingOption(s.Watermarks.TextWatermarkRenderMode);
}

QString CStampOptions::ComposeWatermarkImageFitOptions(PDFBuildSettings& s)
{
    return ComposeWatermarkImageBoxSize(s) + ComposeWatermarkPosition(1, 1)
           + ComposeImageFitMethod(s.Watermarks.ImageWatermarkFitOptions);
}

// With "Auto Size" or a single image per page the fit mode is ignored and the stamp refers to the
// page.
bool CStampOptions::IsSectionMode(const PDFBuildSettings& s, int fitMode)
{
    return s.HasFixedPageSize() && s.ImagesPerPage > 1 && fitMode == 1;
}

QString CStampOptions::ComposeHeaderFooterTextBoxSize(PDFBuildSettings& s, Stamp stamp)
{
    return ComposePageStampBoxSize(s, stamp, 0.98, 0.045);
}

QString CStampOptions::ComposeHeaderFooterImageBoxSize(PDFBuildSettings& s, Stamp stamp)
{
    return ComposePageStampBoxSize(s, stamp, 1.0, 0.1);
}

// The stamp page size is set before the early return, so it holds the configured values with "Auto
// Size" too.
QString CStampOptions::ComposePageStampBoxSize(PDFBuildSettings& s, Stamp stamp, double widthShare, double heightShare)
{
    useConfiguredPage(s);
    if (!s.HasFixedPageSize())
        return kAutoSizeBox;
    // Section mode ignores both shares passed in. A cell of 300 x 400 gives a box of 294.0 x 18.0
    // for a text and for an image alike, where an image on the whole page would get the full width
    // and a tenth of the height.
    const int fitMode = stamp == Stamp::Header ? s.HeaderFooter.Header.FitMode : s.HeaderFooter.Footer.FitMode;
    // In a section an image takes the text's box.
    if (IsSectionMode(s, fitMode))
        return ComposeBoxSize(s.CellWidth * 0.98, s.CellHeight * 0.045);
    return ComposeBoxSize(s.StampPageWidth * widthShare, s.StampPageHeight * heightShare);
}

QString CStampOptions::ComposeWatermarkTextBoxSize(PDFBuildSettings& s)
{
    useConfiguredPage(s);
    CWatermarkGeometry::ComputeWatermarkArea(s);
    if (!s.HasFixedPageSize())
        return kAutoSizeBox;
    // The text box takes the full width but a third of the height of the area: 600 x 900 gives
    // {600.0 300.0}. The image box below takes the whole area.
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

// 599.76 is written as 599.8 and 35.64 as 35.6. QString::number uses a point as the decimal sign
// in every locale; a decimal comma would change the list's syntax.
QString CStampOptions::ComposeBoxSize(double width, double height)
{
    return QStringLiteral(" boxsize {%1 %2} ").arg(QString::number(width, 'f', 1), QString::number(height, 'f', 1));
}

QString CStampOptions::ComposeStampTextPosition(int horizontal)
{
    // The vertical share is fixed at 50: a header or footer text stands halfway up its box, and
    // only the horizontal choice varies.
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

QString CStampOptions::ComposeStampTextFitMethod(int sizeChoice)
{
    return sizeChoice == 0 ? QStringLiteral(" fitmethod meet ") : QStringLiteral(" fitmethod clip ");
}

// Each list names all three switches, so no effect depends on a default of the PDF layer. Any
// value but 0, 1 and 2 means strikeout.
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

// Choice 4 and every value outside the known ones clip, so an unexpected setting still gives a
// complete option.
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
