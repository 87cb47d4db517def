/*
 * Loads fonts, keeps the current font and size, and writes colours and single lines of text to the
 * page. A line is split into pieces by font, encoded, measured at size 1, scaled, fitted by pdfFit
 * and then placed as one block of operators. Setting a font writes nothing: the choice stays in
 * m_state until fitTextLine uses it, and m_saved follows the page's saved graphics states. The
 * public calls at the end run these methods inside pdfApiCall. Fonts are finished only when the
 * document closes.
 */
#include "pdflib/PdfText_p.h"

#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfOptionList_p.h"
#include "pdflib/PdfPlacement_p.h"

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void badValue(const std::string& message)
{
    pdfFail(PdfErrValue, PdfLibError::Category::Internal, message);
}

// Texts are read up to their terminating zero, so an explicit length is refused rather than
// ignored.
void requireNoLength(int len)
{
    if (len != 0)
        badValue("The length argument of texts must be 0");
}

// Hex form needs no escaping of parentheses or backslashes: the bytes 00 41 become <0041>.
std::string hexString(const QByteArray& codes)
{
    return '<' + codes.toHex().toUpper().toStdString() + '>';
}

std::string filledRect(double x, double y, double width, double height)
{
    return pdfNumber(x) + ' ' + pdfNumber(y) + ' ' + pdfNumber(width) + ' ' + pdfNumber(height) + " re f\n";
}

// Lines under, over and through the text, in the text's own space (origin
// on the baseline, units of points at the set size).
std::string decorations(const PdfFontMetrics& m, double size, double width, const PdfOptionList& options)
{
    // Font metrics are for size 1. With thickness 0.05, underline position -0.1 and size 20, the
    // bar is 1 point thick and its lower edge is at -2 - 0.5 = -2.5.
    const double thickness = m.underlineThickness * size;
    std::string ops;
    if (options.flag("underline", false))
        ops += filledRect(0, m.underlinePosition * size - thickness / 2, width, thickness);
    // Here the ascender is the bar's top edge, whereas the underline and strikeout positions are
    // the middle of theirs.
    if (options.flag("overline", false))
        ops += filledRect(0, m.ascender * size - thickness, width, thickness);
    if (options.flag("strikeout", false))
        ops += filledRect(0, m.strikeoutPosition * size - thickness / 2, width, thickness);
    return ops;
}

// Part of a line set in one font, with its text already encoded for that font.
struct Shown {
    PdfFont* font;
    QByteArray codes;
};

// Pieces that encode to nothing are left out, so the result can be empty even when the text is
// not.
std::vector<Shown> encodeLine(const std::vector<PdfFontSet::Piece>& pieces)
{
    std::vector<Shown> shown;
    for (const PdfFontSet::Piece& piece : pieces)
        if (QByteArray codes = piece.font->encode(piece.utf8); !codes.isEmpty())
            shown.push_back({piece.font, codes});
    return shown;
}

// The box of a line's pieces set one after the other, and its advance
// width, at font size 1.
struct LineExtent {
    PdfFont::Extent box;
    // The sum of the pieces' advances. It can differ from the width of `box`, because ink may
    // overhang or fall short of the advance.
    double width;
};

// `shown` must not be empty, as the first piece is read without a check.
LineExtent lineExtent(const std::vector<Shown>& shown)
{
    // Starts from the first piece's own box and not from zeros, which would stretch the box to the
    // origin even where there is no ink.
    LineExtent line{shown.front().font->extent(shown.front().codes), 0};
    for (const Shown& piece : shown) {
        const PdfFont::Extent e = piece.font->extent(piece.codes);
        // Only x moves by the advance so far. After a first piece 1.2 wide, a second one whose ink
        // runs from 0.05 to 0.6 covers 1.25 to 1.8.
        line.box = {std::min(line.box.xMin, line.width + e.xMin), std::min(line.box.yMin, e.yMin),
                    std::max(line.box.xMax, line.width + e.xMax), std::max(line.box.yMax, e.yMax)};
        line.width += piece.font->width(piece.codes);
    }
    return line;
}

} // namespace

PdfText::PdfText(PdfDocument& document)
    : m_document(document)
{
    m_fonts.setFileSource(&document.fontFileSource());
}

// Null names are passed on as empty strings. A negative handle from the font set becomes a failure
// carrying the font set's own message.
int PdfText::loadFont(const char* name, const char* encoding, const char* optlist)
{
    m_document.requireDocument();
    const PdfOptionList options(
        optlist, {{"embedding", PdfOptionList::Kind::Flag}, {"standinfaces", PdfOptionList::Kind::Flag}});
    QString error;
    const int handle = m_fonts.load(QString::fromUtf8(name ? name : ""), QString::fromUtf8(encoding ? encoding : ""),
                                    options.flag("embedding", false), &error, options.flag("standinfaces", false));
    if (handle < 0)
        pdfFail(PdfErrFont, PdfLibError::Category::Unsupported, error.toStdString());
    return handle;
}

void PdfText::setFont(int font, double size)
{
    m_document.requirePage();
    if (!m_fonts.font(font))
        pdfFail(PdfErrBadHandle, PdfLibError::Category::Internal,
                "Font handle " + std::to_string(font) + " is not valid");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(size > 0 && size <= 10000))
        badValue("Font size " + pdfNumber(size) + " is outside 0 to 10000");
    m_state = {font, size};
}

// Colour goes straight into the page content, unlike the font. Fill with cmyk 0, 0, 0, 1 writes
// those four operands and "k". Components the space does not use are neither checked nor written.
void PdfText::setColor(const char* fstype, const char* colorspace, double c1, double c2, double c3, double c4)
{
    m_document.requirePage();
    const std::string type = pdfLowered(fstype ? fstype : "");
    const std::string space = pdfLowered(colorspace ? colorspace : "");
    if (type != "fill" && type != "stroke" && type != "fillstroke")
        badValue("Colour type \"" + type + "\" is not fill, stroke or fillstroke");
    std::vector<double> values;
    // PDF uses lower-case operators for filling and upper-case ones for stroking.
    const char* fillOperator = "rg";
    const char* strokeOperator = "RG";
    if (space == "rgb") {
        values = {c1, c2, c3};
    } else if (space == "gray") {
        values = {c1};
        fillOperator = "g";
        strokeOperator = "G";
    } else if (space == "cmyk") {
        values = {c1, c2, c3, c4};
        fillOperator = "k";
        strokeOperator = "K";
    } else {
        badValue("Colour space \"" + space + "\" is not rgb, gray or cmyk");
    }
    std::string operands;
    // All operands are checked before anything is appended, so a bad value leaves the content
    // untouched.
    for (const double v : values) {
        if (!(v >= 0 && v <= 1))
            badValue("Colour value " + pdfNumber(v) + " is outside 0 to 1");
        operands += pdfNumber(v, 4) + ' ';
    }
    // "fillstroke" passes both tests and writes the operands twice, once for each operator.
    if (type != "stroke")
        m_document.appendContent(operands + fillOperator);
    if (type != "fill")
        m_document.appendContent(operands + strokeOperator);
}

// Builds the line in its own space with the baseline starting at the origin; `placement` then
// carries it to x, y. The options are parsed before the text is looked at, so bad ones are
// reported even for an empty line.
void PdfText::fitTextLine(const char* text, double x, double y, const char* optlist)
{
    m_document.requirePage();
    using Kind = PdfOptionList::Kind;
    const PdfOptionList options(optlist, {{"boxsize", Kind::Value},
                                          {"position", Kind::Value},
                                          {"fitmethod", Kind::Value},
                                          {"scale", Kind::Value},
                                          {"orientate", Kind::Value},
                                          {"underline", Kind::Flag},
                                          {"overline", Kind::Flag},
                                          {"strikeout", Kind::Flag},
                                          {"textrendering", Kind::Value}});
    // pageBegun clears the state, so a font set on an earlier page does not count here.
    PdfFont* set = m_fonts.font(m_state.font);
    if (!set)
        pdfFail(PdfErrScope, PdfLibError::Category::Internal,
                "No font is set: PDF_setfont must come before PDF_fit_textline");
    const int rendering = options.integer("textrendering", 0, 0, 7);
    const std::vector<Shown> shown = encodeLine(m_fonts.pieces(set, text ? text : ""));
    // Also guards lineExtent and the front() below, which need at least one piece.
    if (shown.empty())
        return;
    const double size = m_state.size;
    const LineExtent e = lineExtent(shown);
    // The bars span the advance width, while the fitting below uses the ink box.
    const double width = e.width * size;
    // One set of metrics serves the whole line, so the bars stay straight where later pieces use
    // another font.
    const PdfFontMetrics& m = shown.front().font->metrics();
    // The line's box holds its glyphs' outlines, so a fitted line keeps its
    // ink inside the fit box.
    const PdfRect box{e.box.xMin * size, e.box.yMin * size, e.box.xMax * size, e.box.yMax * size};
    const PdfPlacement placement = pdfFit(box, box.width(), box.height(), PdfFitOptions::from(options), x, y);
    std::string ops = "BT\n";
    // Mode 0, plain filling, is what PDF starts with, so it is not written.
    if (rendering != 0)
        ops += std::to_string(rendering) + " Tr\n";
    // No positioning operator is needed between runs: each Tj moves the text position on by its
    // advance, so the next run continues there, even in another font.
    for (const Shown& piece : shown) {
        for (const PdfFont::Run& run : piece.font->runs(m_document.output(), piece.codes)) {
            m_document.holdUntilClose(run.font); // completed with its subset when the document closes
            const std::string resource = m_document.addResource("/Font", run.font, "F");
            ops += '/' + resource + ' ' + pdfNumber(size) + " Tf\n" + hexString(run.codes) + " Tj\n";
        }
    }
    // The text object must end before the bars, because paths may not be drawn between BT and ET.
    ops += "ET";
    if (rendering != 3) // invisible text gets no visible lines either
        ops += '\n' + decorations(m, size, width, options);
    pdfPlaceObject(m_document, placement, ops, false, x, y);
}

// PDF graphics state does not carry over from page to page, so the font and the saved states go
// too.
void PdfText::pageBegun()
{
    m_state = {};
    m_saved.clear();
}

// Has to be paired with stateRestored in step with the page's own saves, or the font used here
// would differ from the one the caller expects.
void PdfText::stateSaved()
{
    m_saved.push_back(m_state);
}

void PdfText::stateRestored()
{
    // An empty stack means this part began inside the saved state, when no
    // font was set yet.
    if (m_saved.empty()) {
        m_state = {};
        return;
    }
    // After font A, save, font B and restore, the next line is set in A again.
    m_state = m_saved.back();
    m_saved.pop_back();
}

// Runs at closing, when no more text can add glyphs to the fonts' subsets.
void PdfText::documentClosing()
{
    m_fonts.finish(m_document.output(), m_document.parameters().autoSubsetting);
}

// ---------------------------------------------------------------------------
// The public calls

int PDF_load_font(PDF* p, const char* fontname, int len, const char* encoding, const char* optlist)
{
    return pdfApiCall(p, "PDF_load_font", false, [&](PdfDocument& d) {
        // Checked inside the callback, so that a wrong length is reported through pdfApiCall like
        // other failures.
        requireNoLength(len);
        // The load runs as a callback so that loadOrWarn, given the fontWarning parameter, can
        // deal with a failure.
        return d.loadOrWarn(d.parameters().fontWarning,
                            [&] { return d.part<PdfText>().loadFont(fontname, encoding, optlist); });
    });
}

void PDF_setfont(PDF* p, int font, double fontsize)
{
    pdfApiCall(p, "PDF_setfont", false, [&](PdfDocument& d) { d.part<PdfText>().setFont(font, fontsize); });
}

void PDF_fit_textline(PDF* p, const char* text, int len, double x, double y, const char* optlist)
{
    pdfApiCall(p, "PDF_fit_textline", false, [&](PdfDocument& d) {
        requireNoLength(len);
        d.part<PdfText>().fitTextLine(text, x, y, optlist);
    });
}

void PDF_setcolor(PDF* p, const char* fstype, const char* colorspace, double c1, double c2, double c3, double c4)
{
    pdfApiCall(p, "PDF_setcolor", false,
               [&](PdfDocument& d) { d.part<PdfText>().setColor(fstype, colorspace, c1, c2, c3, c4); });
}
