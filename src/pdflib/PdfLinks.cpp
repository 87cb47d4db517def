/*
 * Keeps the border settings of a document's links and turns web addresses into link annotations.
 * The PDF_ functions go through pdfApiCall to the document's PdfLinks part, where the setters
 * check their arguments before storing them. addWebLink reads the stored style, width, colour and
 * dash when it builds an annotation, so a setter has to run before the link it should affect;
 * links already added keep the border they got.
 */
#include "pdflib/PdfLinks_p.h"

#include "pdflib/PdfNumbers_p.h"

#include <cmath>

namespace {

[[noreturn]] void badValue(const std::string& message)
{
    pdfFail(PdfErrValue, PdfLibError::Category::Internal, message);
}

void requireRange(double value, double min, double max, const char* what)
{
    // Written as a negated test so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(value >= min && value <= max))
        badValue(std::string(what) + ' ' + pdfNumber(value) + " is outside " + pdfNumber(min) + " to "
                 + pdfNumber(max));
}

QPDFObjectHandle numbers(std::initializer_list<double> values)
{
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (const double v : values)
        array.appendItem(QPDFObjectHandle::newReal(v, 4, true));
    return array;
}

} // namespace

PdfLinks::PdfLinks(PdfDocument& document)
    : m_document(document)
{
}

void PdfLinks::setBorderStyle(const char* style, double width)
{
    const std::string s = style ? style : "";
    if (s != "solid" && s != "dashed")
        badValue("Border style \"" + s + "\" is not solid or dashed");
    // Both arguments are checked before either is stored, so a refused width leaves the old style
    // in place.
    requireRange(width, 0, 1000, "Border width");
    m_dashed = s == "dashed";
    m_width = width;
}

void PdfLinks::setBorderColor(double red, double green, double blue)
{
    requireRange(red, 0, 1, "Border colour value");
    requireRange(green, 0, 1, "Border colour value");
    requireRange(blue, 0, 1, "Border colour value");
    m_color[0] = red;
    m_color[1] = green;
    m_color[2] = blue;
}

// Only stores the lengths: they reach a link once the style is "dashed", and the two setters can
// be called in either order. One length may be zero, but not both.
void PdfLinks::setBorderDash(double black, double white)
{
    requireRange(black, 0, 1000, "Dash length");
    requireRange(white, 0, 1000, "Gap length");
    if (black == 0 && white == 0)
        badValue("A dash pattern needs a dash or a gap");
    m_dash[0] = black;
    m_dash[1] = white;
}

std::string PdfLinks::uriText(std::string_view url)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : url) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // index outside digits.
        const auto c = static_cast<unsigned char>(ch);
        // The space is escaped too, while "%" passes unchanged, so an address that already holds
        // "%20" is not escaped twice.
        if (c > 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += '%';
            // The high half of the byte comes first: 0xE9 splits into 0xE and 9, written as "%E9".
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

void PdfLinks::addWebLink(double llx, double lly, double urx, double ury, const char* url)
{
    m_document.requirePage();
    for (const double v : {llx, lly, urx, ury})
        if (!std::isfinite(v))
            badValue("A link rectangle needs finite coordinates");
    if (!url || !*url)
        badValue("A web link needs an address");
    // Corners may come in any order: (100, 50, 20, 10) becomes (20, 10, 100, 50).
    PdfRect rect{std::min(llx, urx), std::min(lly, ury), std::max(llx, urx), std::max(lly, ury)};
    if (m_document.parameters().userCoordinates)
        rect = rect.mapped(m_document.ctm());

    QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
    action.replaceKey("/Type", QPDFObjectHandle::newName("/Action"));
    action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
    action.replaceKey("/URI", QPDFObjectHandle::newString(uriText(url)));

    QPDFObjectHandle border = QPDFObjectHandle::newDictionary();
    border.replaceKey("/Type", QPDFObjectHandle::newName("/Border"));
    border.replaceKey("/W", QPDFObjectHandle::newReal(m_width, 4, true));
    border.replaceKey("/S", QPDFObjectHandle::newName(m_dashed ? "/D" : "/S"));
    if (m_dashed)
        border.replaceKey("/D", numbers({m_dash[0], m_dash[1]}));

    QPDFObjectHandle link = QPDFObjectHandle::newDictionary();
    link.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    link.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
    link.replaceKey("/Rect", numbers({rect.llx, rect.lly, rect.urx, rect.ury}));
    link.replaceKey("/BS", border);
    link.replaceKey("/C", numbers({m_color[0], m_color[1], m_color[2]}));
    link.replaceKey("/A", action);
    // Comes after all the checks above, so a call they refuse adds no annotation.
    m_document.addAnnotation(link);
}

// ---------------------------------------------------------------------------
// The public calls

void PDF_add_weblink(PDF* p, double llx, double lly, double urx, double ury, const char* url)
{
    pdfApiCall(p, "PDF_add_weblink", false,
               [&](PdfDocument& d) { d.part<PdfLinks>().addWebLink(llx, lly, urx, ury, url); });
}

void PDF_set_border_style(PDF* p, const char* style, double width)
{
    pdfApiCall(p, "PDF_set_border_style", false,
               [&](PdfDocument& d) { d.part<PdfLinks>().setBorderStyle(style, width); });
}

void PDF_set_border_color(PDF* p, double red, double green, double blue)
{
    pdfApiCall(p, "PDF_set_border_color", false,
               [&](PdfDocument& d) { d.part<PdfLinks>().setBorderColor(red, green, blue); });
}

void PDF_set_border_dash(PDF* p, double b, double w)
{
    pdfApiCall(p, "PDF_set_border_dash", false, [&](PdfDocument& d) { d.part<PdfLinks>().setBorderDash(b, w); });
}
