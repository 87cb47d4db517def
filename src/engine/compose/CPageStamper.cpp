/*
 * Draws the header, the footer and the watermark onto the output page that is currently open. Each
 * of the three goes through the same steps: compute its box if the page size is not fixed, load
 * its font or image if that has not been done, then draw. The steps share their results through
 * the stamp records in the settings, which hold the fit options and the library handles, so the
 * order within a stamp matters and the handles serve later pages as well. Header and footer share
 * one code path and differ in their records and height factors; the watermark has its own, drawn
 * in a rotated coordinate system.
 */
#include "engine/compose/CPageStamper.h"

#include "engine/compose/CPageGeometry.h"
#include "engine/compose/CStampOptions.h"
#include "engine/compose/CStampTemplate.h"
#include "engine/compose/CWatermarkGeometry.h"
#include "pdflib/PdfLib.h"

#include <string>

namespace {

// Height factors of the reference point and of the link rectangle's lower
// and upper edge, in page mode and in section mode.
struct StampFactors {
    // Fractions of the page height or the cell height, measured upward from the lower edge.
    double Point;
    double PageLinkLow;
    double PageLinkHigh;
    double SectionLinkLow;
    double SectionLinkHigh;
};

// On a page 842 points high, header text sits at 0.95 * 842 = 799.9 and its link reaches from
// there to the top edge. In section mode the link starts lower, at 0.9 of the cell height.
constexpr StampFactors kHeaderText{0.95, 0.95, 1.0, 0.9, 1.0};
constexpr StampFactors kHeaderImage{0.9, 0.9, 1.0, 0.9, 1.0};
// On the same page, footer text sits at 0.015 * 842 = 12.63, and its link covers 0 to 0.06 * 842 =
// 50.52.
constexpr StampFactors kFooterText{0.015, 0.0, 0.06, 0.0, 0.1};
constexpr StampFactors kFooterImage{0.0, 0.0, 0.1, 0.0, 0.1};

// Red is in the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128 / 255 =
// 0.502 and blue 1.
void setFillColor(PDF* pdf, quint32 color)
{
    PDF_setcolor(pdf, "fill", "rgb", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                 ((color >> 16) & 0xFF) / 255.0, 0);
}

// A dashed red rectangle that opens `link`.
void addLink(PDF* pdf, double llx, double lly, double urx, double ury, const LibraryText& link)
{
    // The border settings apply to links created afterwards, so they have to come before
    // PDF_add_weblink.
    PDF_set_border_color(pdf, 1, 0, 0);
    PDF_set_border_style(pdf, "dashed", 1);
    PDF_set_border_dash(pdf, 1, 1);
    PDF_add_weblink(pdf, llx, lly, urx, ury, link.c_str());
}

// Asks the library for the size of the open page, since an automatic size is not known from the
// settings.
void readStampPage(PDF* pdf, PDFBuildSettings& s)
{
    s.StampPageWidth = static_cast<float>(PDF_get_value(pdf, "pagewidth", 0));
    s.StampPageHeight = static_cast<float>(PDF_get_value(pdf, "pageheight", 0));
}

std::string withBox(double width, double height, const LibraryText& base)
{
    return CStampOptions::ComposeBoxSize(width, height).toStdString() + base.str();
}

// The stamp's font, or the default one when it has none or it is not
// installed. The default is a standard font, which would turn characters
// beyond Windows-1252 into "?": it takes those from an installed face.
int loadFont(PDF* pdf, const PDFBuildSettings& s, const LibraryText& name)
{
    if (name.str() != s.DefaultStampFontName.str()) {
        // A result of -1 is not an error here; it falls through to the default font. The caller
        // gets -1 if that one cannot be loaded either.
        const int font = PDF_load_font(pdf, name.c_str(), 0, s.StampFontEncoding.c_str(), s.StampFontOption.c_str());
        if (font != -1)
            return font;
    }
    const std::string options = s.StampFontOption.str() + " standinfaces true";
    return PDF_load_font(pdf, s.DefaultStampFontName.c_str(), 0, s.StampFontEncoding.c_str(), options.c_str());
}

int loadImage(PDF* pdf, const LibraryText& file)
{
    return PDF_load_image(pdf, "auto", file.c_str(), 0, "");
}

// Leaves a saved graphics state open, which the caller must close with PDF_restore. Afterwards (0,
// 0) is the stamp's own corner.
void beginRotatedStamp(PDF* pdf, double x, double y, double degrees)
{
    // Makes link rectangles follow the translated and rotated system; without it a link at (0, 0)
    // would lie at the corner of the page instead of on the watermark.
    PDF_set_parameter(pdf, "usercoordinates", "true");
    PDF_save(pdf);
    // The move must precede the rotation. The other way round the offset itself would be turned:
    // (100, 0) at 90 degrees would end up at (0, 100).
    PDF_translate(pdf, x, y);
    PDF_rotate(pdf, degrees);
}

} // namespace

// An empty clock is replaced by the system time, so m_clock can be called without a check.
CPageStamper::CPageStamper(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
}

// The watermark comes last and therefore lies over the header, the footer and the page content.
// The source index is not used.
void CPageStamper::StampPage(PDF* pdf, PDFBuildSettings& s, int cellIndex, int, int pageNumber)
{
    ComputeHeaderBoxes(pdf, s);
    LoadHeaderResources(pdf, s);
    DrawHeader(pdf, s, cellIndex, pageNumber);
    ComputeFooterBoxes(pdf, s);
    LoadFooterResources(pdf, s);
    DrawFooter(pdf, s, cellIndex, pageNumber);
    ComputeWatermarkBoxes(pdf, s);
    LoadWatermarkResources(pdf, s);
    DrawWatermark(pdf, s);
}

// ---------------------------------------------------------------------------
// Boxes with "Auto Size"

void CPageStamper::ComputeHeaderBoxes(PDF* pdf, PDFBuildSettings& s)
{
    ComputePageStampBoxes(pdf, s, s.HeaderStamp);
}

void CPageStamper::ComputeFooterBoxes(PDF* pdf, PDFBuildSettings& s)
{
    ComputePageStampBoxes(pdf, s, s.FooterStamp);
}

void CPageStamper::ComputePageStampBoxes(PDF* pdf, PDFBuildSettings& s, PDFBuildSettings::PageStampRecord& stamp)
{
    // With a fixed page size the fit options already in the record are used unchanged on every
    // page.
    if (s.HasFixedPageSize())
        return;
    readStampPage(pdf, s);
    const double w = s.StampPageWidth;
    const double h = s.StampPageHeight;
    // Built from the base options each time, not from the last result, so box sizes do not pile up
    // from page to page. A 595 x 842 page gives a text box of 583.1 x 37.89 and an image box of
    // 595 x 84.2.
    stamp.TextFitOptions = withBox(0.98 * w, 0.045 * h, stamp.TextFitOptionsBase);
    stamp.ImageFitOptions = withBox(w, 0.1 * h, stamp.ImageFitOptionsBase);
}

void CPageStamper::ComputeWatermarkBoxes(PDF* pdf, PDFBuildSettings& s)
{
    if (s.HasFixedPageSize())
        return;
    // The size has to be current before the rotated positions are computed, because those calls
    // work from the same settings.
    readStampPage(pdf, s);
    CWatermarkGeometry::ComputeRotatedBoxPosition(s.Watermarks.TextWatermarkRotationDegree, s.WatermarkTextOriginX,
                                                  s.WatermarkTextOriginY, false, s, s.WatermarkPositionCode);
    PDFBuildSettings::PageStampRecord& stamp = s.WatermarkStamp;
    // The text box takes a third of the area's height. DrawWatermark uses the same third for the
    // text link, so the two must change together.
    stamp.TextFitOptions = withBox(s.WatermarkAreaWidth, s.WatermarkAreaHeight / 3.0, stamp.TextFitOptionsBase);
    CWatermarkGeometry::ComputeRotatedBoxPosition(s.Watermarks.ImageWatermarkRotationDegree, s.WatermarkImageOriginX,
                                                  s.WatermarkImageOriginY, true, s, s.WatermarkPositionCode);
    stamp.ImageFitOptions = withBox(s.WatermarkAreaWidth, s.WatermarkAreaHeight, stamp.ImageFitOptionsBase);
}

// ---------------------------------------------------------------------------
// Fonts and images, once per document

void CPageStamper::LoadHeaderResources(PDF* pdf, PDFBuildSettings& s)
{
    LoadStampResources(pdf, s, s.HeaderStamp, s.HeaderFooter.Header.Type == 1);
}

void CPageStamper::LoadFooterResources(PDF* pdf, PDFBuildSettings& s)
{
    LoadStampResources(pdf, s, s.FooterStamp, s.HeaderFooter.Footer.Type == 1);
}

void CPageStamper::LoadWatermarkResources(PDF* pdf, PDFBuildSettings& s)
{
    LoadStampResources(pdf, s, s.WatermarkStamp, s.Watermarks.WatermarkType == 1);
}

// Loads just the kind of resource that the stamp's type calls for, and just while its handle is
// still kNoHandle. This is what lets StampPage call it for each placement without loading the same
// file or font again.
void CPageStamper::LoadStampResources(PDF* pdf, PDFBuildSettings& s, PDFBuildSettings::PageStampRecord& stamp,
                                      bool isImage)
{
    if (isImage) {
        if (stamp.ImageHandle == PDFBuildSettings::kNoHandle && !stamp.ImageFile.empty())
            stamp.ImageHandle = loadImage(pdf, stamp.ImageFile);
    } else if (stamp.FontHandle == PDFBuildSettings::kNoHandle && !stamp.Text.empty()) {
        stamp.FontHandle = loadFont(pdf, s, stamp.FontName);
    }
}

// ---------------------------------------------------------------------------
// Header and footer

CPageStamper::Placement CPageStamper::GetStampPlacement(const PDFBuildSettings& s, bool isHeader, bool isImage,
                                                        int cellIndex)
{
    // The factors depend on both position and kind, because text needs a lower edge different from
    // that of an image.
    const StampFactors& k = isHeader ? (isImage ? kHeaderImage : kHeaderText) : (isImage ? kFooterImage : kFooterText);
    const int fitMode = isHeader ? s.HeaderFooter.Header.FitMode : s.HeaderFooter.Footer.FitMode;
    Placement p;
    if (CStampOptions::IsSectionMode(s, fitMode)) {
        double cx = 0;
        double cy = 0;
        CPageGeometry::GetCellOrigin(cx, cy, cellIndex, s);
        const double cw = s.CellWidth;
        const double ch = s.CellHeight;
        // For a cell at (50, 400) of 200 x 300, footer text starts at y = 400 + 0.015 * 300 =
        // 404.5 and its link runs from 400 to 430, across x 50 to 250.
        p = {cx, cy + k.Point * ch, cx, cy + k.SectionLinkLow * ch, cx + cw, cy + k.SectionLinkHigh * ch};
    } else {
        const double w = s.StampPageWidth;
        const double h = s.StampPageHeight;
        // In page mode the cell plays no part: the stamp starts at the left edge and its link
        // spans the full page width.
        p = {0, k.Point * h, 0, k.PageLinkLow * h, w, k.PageLinkHigh * h};
    }
    return p;
}

void CPageStamper::DrawHeader(PDF* pdf, PDFBuildSettings& s, int cellIndex, int pageNumber)
{
    DrawPageStamp(pdf, s, true, cellIndex, pageNumber);
}

void CPageStamper::DrawFooter(PDF* pdf, PDFBuildSettings& s, int cellIndex, int pageNumber)
{
    DrawPageStamp(pdf, s, false, cellIndex, pageNumber);
}

void CPageStamper::DrawPageStamp(PDF* pdf, PDFBuildSettings& s, bool isHeader, int cellIndex, int pageNumber)
{
    const PageStampValues& v = isHeader ? s.HeaderFooter.Header : s.HeaderFooter.Footer;
    const PDFBuildSettings::PageStampRecord& f = isHeader ? s.HeaderStamp : s.FooterStamp;
    const bool isImage = v.Type == 1;
    const Placement p = GetStampPlacement(s, isHeader, isImage, cellIndex);
    if (isImage) {
        // A negative handle means that there is no usable image; the stamp is then left out and
        // the page goes on.
        if (f.ImageHandle >= 0)
            PDF_fit_image(pdf, f.ImageHandle, p.X, p.Y, f.ImageFitOptions.c_str());
    } else if (!v.TextContent.isEmpty() && f.FontHandle >= 0) {
        // Without a font there is nothing to set the text in: it is left out.
        PDF_setfont(pdf, f.FontHandle, f.FontSize);
        setFillColor(pdf, f.TextColor);
        // The clock is read anew for each stamp drawn, so a time token can differ between pages,
        // and between the header and the footer of one page.
        const QDateTime now = m_clock();
        const CStampTemplate::TokenValues values{pageNumber, m_sourceName, FormatBuildDate(now), FormatBuildTime(now)};
        std::string text;
        // The tokens are expanded on every call because the page number and the time change; the
        // segments and the fit options are reused.
        CStampTemplate::ExpandHeaderTokens(f.Segments, f.Tokens, f.SegmentCount, text, f.Text.str(), values);
        PDF_fit_textline(pdf, text.c_str(), 0, p.X, p.Y, f.TextFitOptions.c_str());
    }
    // The link does not depend on the drawing above: it is added even if the image or the font
    // could not be loaded.
    if (!f.WebLink.empty())
        addLink(pdf, p.Llx, p.Lly, p.Urx, p.Ury, f.WebLink);
}

// ---------------------------------------------------------------------------
// Watermark

void CPageStamper::DrawWatermark(PDF* pdf, PDFBuildSettings& s)
{
    const double aw = s.WatermarkAreaWidth;
    const double ah = s.WatermarkAreaHeight;
    const PDFBuildSettings::PageStampRecord& stamp = s.WatermarkStamp;
    if (s.Watermarks.WatermarkType == 1) {
        // A page without a watermark keeps its content as it was.
        if (stamp.ImageHandle < 0 && stamp.ImageWebLink.empty())
            return;
        // The early return stands before this call, so each saved state is matched by the single
        // PDF_restore at the end.
        beginRotatedStamp(pdf, s.WatermarkImageOriginX, s.WatermarkImageOriginY,
                          s.Watermarks.ImageWatermarkRotationDegree);
        if (stamp.ImageHandle >= 0)
            PDF_fit_image(pdf, stamp.ImageHandle, 0, 0, stamp.ImageFitOptions.c_str());
        if (!stamp.ImageWebLink.empty())
            addLink(pdf, 0, 0, aw, ah, stamp.ImageWebLink);
    } else {
        // A link alone is enough to go on, so a watermark without a usable font still gets its
        // clickable area.
        const bool drawsText = !s.Watermarks.TextWatermarkContent.isEmpty() && stamp.FontHandle >= 0;
        if (!drawsText && stamp.WebLink.empty())
            return;
        beginRotatedStamp(pdf, s.WatermarkTextOriginX, s.WatermarkTextOriginY,
                          s.Watermarks.TextWatermarkRotationDegree);
        if (drawsText) {
            PDF_setfont(pdf, stamp.FontHandle, stamp.FontSize);
            setFillColor(pdf, stamp.TextColor);
            // The text is set as stored, without the token expansion that headers and footers get.
            // The position is (0, 0) because the origin has already been moved.
            PDF_fit_textline(pdf, stamp.Text.c_str(), 0, 0, 0, stamp.TextFitOptions.c_str());
        }
        if (!stamp.WebLink.empty())
            addLink(pdf, 0, 0, aw, ah / 3.0, stamp.WebLink);
    }
    PDF_restore(pdf);
}

// Month, day, year, independent of the locale: 7 March 2024 gives "03/07/2024". A year of fewer
// than four digits is padded with spaces, not zeros.
QString CPageStamper::FormatBuildDate(const QDateTime& when)
{
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char(' '));
}

// 24-hour time with leading zeros: five minutes and seven seconds past nine in the morning gives
// "09:05:07".
QString CPageStamper::FormatBuildTime(const QDateTime& when)
{
    const QTime time = when.time();
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}
