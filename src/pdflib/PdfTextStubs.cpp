/*
 * Public text, font, colour and link entry points that do no work of their own. Each hands
 * pdfApiCall its own name and a callback that ends in notAvailable, so the failure is raised
 * inside that wrapper; the arguments after the handle are unnamed and never read.
 */
#include "PdfLib.h"

#include "PdfDocument_p.h"

// Text, fonts and links are not part of this build yet: each call fails
// with PdfErrNotImplemented (a load honours "fontwarning").

namespace {

// Being noreturn lets the font callback promise an int without a return statement. For
// "PDF_setfont" the message reads "PDF_setfont is not available in this build".
[[noreturn]] void notAvailable(const char* api)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported,
            std::string(api) + " is not available in this build");
}

} // namespace

int PDF_load_font(PDF* p, const char*, int, const char*, const char*)
{
    return pdfApiCall(p, "PDF_load_font", false, [&](PdfDocument& d) {
        // The explicit int matters: with no return statement the lambda's type would be deduced as
        // void.
        return d.loadOrWarn(d.parameters().fontWarning, []() -> int { notAvailable("PDF_load_font"); });
    });
}

void PDF_setfont(PDF* p, int, double)
{
    pdfApiCall(p, "PDF_setfont", false, [](PdfDocument&) { notAvailable("PDF_setfont"); });
}

void PDF_fit_textline(PDF* p, const char*, int, double, double, const char*)
{
    pdfApiCall(p, "PDF_fit_textline", false, [](PdfDocument&) { notAvailable("PDF_fit_textline"); });
}

void PDF_setcolor(PDF* p, const char*, const char*, double, double, double, double)
{
    pdfApiCall(p, "PDF_setcolor", false, [](PdfDocument&) { notAvailable("PDF_setcolor"); });
}

void PDF_add_weblink(PDF* p, double, double, double, double, const char*)
{
    pdfApiCall(p, "PDF_add_weblink", false, [](PdfDocument&) { notAvailable("PDF_add_weblink"); });
}

void PDF_set_border_style(PDF* p, const char*, double)
{
    pdfApiCall(p, "PDF_set_border_style", false, [](PdfDocument&) { notAvailable("PDF_set_border_style"); });
}

void PDF_set_border_color(PDF* p, double, double, double)
{
    pdfApiCall(p, "PDF_set_border_color", false, [](PdfDocument&) { notAvailable("PDF_set_border_color"); });
}

// Dash lengths are not checked, so valid and invalid values fail alike.
void PDF_set_border_dash(PDF* p, double, double)
{
    pdfApiCall(p, "PDF_set_border_dash", false, [](PdfDocument&) { notAvailable("PDF_set_border_dash"); });
}
