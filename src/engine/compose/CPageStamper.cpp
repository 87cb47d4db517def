#include "CPageStamper.h"

#include "CPageGeometry.h"
#include "CStampOptions.h"
#include "CStampTemplate.h"
#include "CWatermarkGeometry.h"
#include "PdfLib.h"

#include <string>

namespace {

// Height factors of the reference point and of the link rectangle's lower
// and upper edge, in page mode and in section mode.
struct StampFactors {
    double Point;
    double PageLinkLow;
    double PageLinkHigh;
    double SectionLinkLow;
    double SectionLinkHigh;
};

constexpr StampFactors kHeaderText{0.95, 0.95, 1.0, 0.9, 1.0};
constexpr StampFactors kHeaderImage{0.9, 0.9, 1.0, 0.9, 1.0};
constexpr StampFactors kFooterText{0.015, 0.0, 0.06, 0.0, 0.1};
constexpr StampFactors kFooterImage{0.0, 0.0, 0.1, 0.0, 0.1};

void setFillColor(PDF* kit, quint32 color)
{
    PDF_setcolor(kit, "fill", "rgb", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                 ((color >> 16) & 0xFF) / 255.0, 0);
}

// A dashed red rectangle that opens `link`.
void addLink(PDF* kit, double llx, double lly, double urx, double ury, const LibraryText& link)
{
    PDF_set_border_color(kit, 1, 0, 0);
    PDF_set_border_style(kit, "dashed", 1);
    PDF_set_border_dash(kit, 1, 1);
    PDF_add_weblink(kit, llx, lly, urx, ury, link.c_str());
}

void readStampPage(PDF* kit, PDFBuildSettings& s)
{
    s.StampPageWidth = static_cast<float>(PDF_get_value(kit, "pagewidth", 0));
    s.StampPageHeight = static_cast<float>(PDF_get_value(kit, "pageheight", 0));
}

std::string withBox(double width, double height, const LibraryText& base)
{
    return CStampOptions::ComposeBoxSize(width, height).toStdString() + base.str();
}

int loadFont(PDF* kit, const PDFBuildSettings& s, const LibraryText& name)
{
    int font = PDF_load_font(kit, name.c_str(), 0, s.StampFontEncoding.c_str(), s.StampFontOption.c_str());
    if (font == -1)
        font = PDF_load_font(kit, s.DefaultStampFontName.c_str(), 0, s.StampFontEncoding.c_str(),
                             s.StampFontOption.c_str());
    return font;
}

int loadImage(PDF* kit, const LibraryText& file)
{
    return PDF_load_image(kit, "auto", file.c_str(), 0, "");
}

void beginRotatedStamp(PDF* kit, double x, double y, double degrees)
{
    PDF_set_parameter(kit, "usercoordinates", "true");
    PDF_save(kit);
    PDF_translate(kit, x, y);
    PDF_rotate(kit, degrees);
}

} // namespace

CPageStamper::CPageStamper(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
}

void CPageStamper::StampPage(PDF* kit, PDFBuildSettings& s, int cellIndex, int, int pageNumber)
{
    ComputeHeaderBoxes(kit, s);
    LoadHeaderResources(kit, s);
    DrawHeader(kit, s, cellIndex, pageNumber);
    ComputeFooterBoxes(kit, s);
    LoadFooterResources(kit, s);
    DrawFooter(kit, s, cellIndex, pageNumber);
    ComputeWatermarkBoxes(kit, s);
    LoadWatermarkResources(kit, s);
    DrawWatermark(kit, s);
}

// ---------------------------------------------------------------------------
// Boxes with "Auto Size"

void CPageStamper::ComputeHeaderBoxes(PDF* kit, PDFBuildSettings& s)
{
    ComputePageStampBoxes(kit, s, s.HeaderStamp());
}

void CPageStamper::ComputeFooterBoxes(PDF* kit, PDFBuildSettings& s)
{
    ComputePageStampBoxes(kit, s, s.FooterStamp());
}

void CPageStamper::ComputePageStampBoxes(PDF* kit, PDFBuildSettings& s, const PDFBuildSettings::PageStampFields& f)
{
    if (s.HasFixedPageSize())
        return;
    readStampPage(kit, s);
    const double w = s.StampPageWidth;
    const double h = s.StampPageHeight;
    f.TextFitOptions = withBox(0.98 * w, 0.045 * h, f.TextFitOptionsBase);
    f.ImageFitOptions = withBox(w, 0.1 * h, f.ImageFitOptionsBase);
}

void CPageStamper::ComputeWatermarkBoxes(PDF* kit, PDFBuildSettings& s)
{
    if (s.HasFixedPageSize())
        return;
    readStampPage(kit, s);
    CWatermarkGeometry::ComputeRotatedBoxPosition(s.TextWatermarkRotationDegree, s.WatermarkTextOriginX,
                                                  s.WatermarkTextOriginY, false, s, s.WatermarkPositionCode);
    s.WatermarkTextFitOptions = withBox(s.WatermarkAreaWidth, s.WatermarkAreaHeight / 3.0,
                                        s.WatermarkTextFitOptionsBase);
    CWatermarkGeometry::ComputeRotatedBoxPosition(s.ImageWatermarkRotationDegree, s.WatermarkImageOriginX,
                                                  s.WatermarkImageOriginY, true, s, s.WatermarkPositionCode);
    s.WatermarkImageFitOptions = withBox(s.WatermarkAreaWidth, s.WatermarkAreaHeight,
                                         s.WatermarkImageFitOptionsBase);
}

// ---------------------------------------------------------------------------
// Fonts and images, once per document

void CPageStamper::LoadHeaderResources(PDF* kit, PDFBuildSettings& s)
{
    LoadPageStampResources(kit, s, s.HeaderStamp());
}

void CPageStamper::LoadFooterResources(PDF* kit, PDFBuildSettings& s)
{
    LoadPageStampResources(kit, s, s.FooterStamp());
}

void CPageStamper::LoadPageStampResources(PDF* kit, PDFBuildSettings& s, const PDFBuildSettings::PageStampFields& f)
{
    if (f.Type == 1) {
        if (f.ImageHandle == PDFBuildSettings::kNoHandle && !f.ImageFile.empty())
            f.ImageHandle = loadImage(kit, f.ImageFile);
    } else if (f.FontHandle == PDFBuildSettings::kNoHandle && !f.Text.empty()) {
        f.FontHandle = loadFont(kit, s, f.FontName);
    }
}

void CPageStamper::LoadWatermarkResources(PDF* kit, PDFBuildSettings& s)
{
    if (s.WatermarkType == 1) {
        if (s.WatermarkImageHandle == PDFBuildSettings::kNoHandle && !s.WatermarkImageFile.empty())
            s.WatermarkImageHandle = loadImage(kit, s.WatermarkImageFile);
    } else if (s.WatermarkFontHandle == PDFBuildSettings::kNoHandle && !s.WatermarkText.empty()) {
        s.WatermarkFontHandle = loadFont(kit, s, s.WatermarkFontName);
    }
}

// ---------------------------------------------------------------------------
// Header and footer

CPageStamper::Placement CPageStamper::GetStampPlacement(const PDFBuildSettings& s, bool isHeader, bool isImage,
                                                        int cellIndex)
{
    const StampFactors& k = isHeader ? (isImage ? kHeaderImage : kHeaderText) : (isImage ? kFooterImage : kFooterText);
    const int fitMode = isHeader ? s.PageHeaderFitMode : s.PageFooterFitMode;
    Placement p;
    if (CStampOptions::IsSectionMode(s, fitMode)) {
        double cx = 0;
        double cy = 0;
        CPageGeometry::GetCellOrigin(cx, cy, cellIndex, s);
        const double cw = s.CellWidth;
        const double ch = s.CellHeight;
        p = {cx, cy + k.Point * ch, cx, cy + k.SectionLinkLow * ch, cx + cw, cy + k.SectionLinkHigh * ch};
    } else {
        const double w = s.StampPageWidth;
        const double h = s.StampPageHeight;
        p = {0, k.Point * h, 0, k.PageLinkLow * h, w, k.PageLinkHigh * h};
    }
    return p;
}

void CPageStamper::DrawHeader(PDF* kit, PDFBuildSettings& s, int cellIndex, int pageNumber)
{
    DrawPageStamp(kit, s, s.HeaderStamp(), true, cellIndex, pageNumber);
}

void CPageStamper::DrawFooter(PDF* kit, PDFBuildSettings& s, int cellIndex, int pageNumber)
{
    DrawPageStamp(kit, s, s.FooterStamp(), false, cellIndex, pageNumber);
}

void CPageStamper::DrawPageStamp(PDF* kit, PDFBuildSettings& s, const PDFBuildSettings::PageStampFields& f,
                                 bool isHeader, int cellIndex, int pageNumber)
{
    const bool isImage = f.Type == 1;
    const Placement p = GetStampPlacement(s, isHeader, isImage, cellIndex);
    if (isImage) {
        if (f.ImageHandle >= 0)
            PDF_fit_image(kit, f.ImageHandle, p.X, p.Y, f.ImageFitOptions.c_str());
    } else if (!f.TextContent.isEmpty() && f.FontHandle >= 0) {
        // Without a font there is nothing to set the text in: it is left out.
        PDF_setfont(kit, f.FontHandle, f.FontSize);
        setFillColor(kit, f.TextColor);
        const QDateTime now = m_clock();
        const CStampTemplate::TokenValues values{pageNumber, m_sourceName, FormatBuildDate(now), FormatBuildTime(now)};
        std::string text;
        CStampTemplate::ExpandHeaderTokens(f.Segments, f.Tokens, f.SegmentCount, text, f.Text.str(), values);
        PDF_fit_textline(kit, text.c_str(), 0, p.X, p.Y, f.TextFitOptions.c_str());
    }
    if (!f.WebLinkText.empty())
        addLink(kit, p.Llx, p.Lly, p.Urx, p.Ury, f.WebLinkText);
}

// ---------------------------------------------------------------------------
// Watermark

void CPageStamper::DrawWatermark(PDF* kit, PDFBuildSettings& s)
{
    const double aw = s.WatermarkAreaWidth;
    const double ah = s.WatermarkAreaHeight;
    if (s.WatermarkType == 1) {
        // A page without a watermark keeps its content as it was.
        if (s.WatermarkImageHandle < 0 && s.WatermarkImageWebLink.empty())
            return;
        beginRotatedStamp(kit, s.WatermarkImageOriginX, s.WatermarkImageOriginY, s.ImageWatermarkRotationDegree);
        if (s.WatermarkImageHandle >= 0)
            PDF_fit_image(kit, s.WatermarkImageHandle, 0, 0, s.WatermarkImageFitOptions.c_str());
        if (!s.WatermarkImageWebLink.empty())
            addLink(kit, 0, 0, aw, ah, s.WatermarkImageWebLink);
    } else {
        const bool drawsText = !s.TextWatermarkContent.isEmpty() && s.WatermarkFontHandle >= 0;
        if (!drawsText && s.WatermarkTextWebLink.empty())
            return;
        beginRotatedStamp(kit, s.WatermarkTextOriginX, s.WatermarkTextOriginY, s.TextWatermarkRotationDegree);
        if (drawsText) {
            PDF_setfont(kit, s.WatermarkFontHandle, s.WatermarkFontSize);
            setFillColor(kit, s.TextWatermarkColor);
            PDF_fit_textline(kit, s.WatermarkText.c_str(), 0, 0, 0, s.WatermarkTextFitOptions.c_str());
        }
        if (!s.WatermarkTextWebLink.empty())
            addLink(kit, 0, 0, aw, ah / 3.0, s.WatermarkTextWebLink);
    }
    PDF_restore(kit);
}

QString CPageStamper::FormatBuildDate(const QDateTime& when)
{
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char(' '));
}

QString CPageStamper::FormatBuildTime(const QDateTime& when)
{
    const QTime time = when.time();
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}
