#include "PdfLib.h"

#include <string>

// Placeholder bodies: every call but the object, error and quoting calls
// throws "not implemented" until the layer is complete.

struct PDF {
    int errnum = 0;
    std::string errmsg;
};

namespace {

[[noreturn]] void notImplemented(PDF* p, const char* api)
{
    PdfLibError error(PdfErrNotImplemented, PdfLibError::Category::Unsupported,
                      std::string(api) + " is not implemented yet", api);
    if (p) {
        p->errnum = error.number();
        p->errmsg = error.message();
    }
    throw error;
}

} // namespace

std::string PdfLibQuote(std::string_view text)
{
    std::string quoted = "{";
    for (char c : text) {
        if (c == '{' || c == '}' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '}';
    return quoted;
}

PDF* PDF_new() { return new (std::nothrow) PDF; }
void PDF_delete(PDF* p) { delete p; }
int PDF_get_errnum(PDF* p) { return p ? p->errnum : 0; }
const char* PDF_get_errmsg(PDF* p) { return p ? p->errmsg.c_str() : ""; }

int PDF_begin_document(PDF* p, const char*, int, const char*) { notImplemented(p, "PDF_begin_document"); }
void PDF_close(PDF* p) { notImplemented(p, "PDF_close"); }
void PDF_begin_page(PDF* p, double, double) { notImplemented(p, "PDF_begin_page"); }
void PDF_end_page(PDF* p) { notImplemented(p, "PDF_end_page"); }
void PDF_set_parameter(PDF* p, const char*, const char*) { notImplemented(p, "PDF_set_parameter"); }
void PDF_set_value(PDF* p, const char*, double) { notImplemented(p, "PDF_set_value"); }
double PDF_get_value(PDF* p, const char*, double) { notImplemented(p, "PDF_get_value"); }
void PDF_set_info(PDF* p, const char*, const char*) { notImplemented(p, "PDF_set_info"); }
int PDF_load_image(PDF* p, const char*, const char*, int, const char*) { notImplemented(p, "PDF_load_image"); }
void PDF_fit_image(PDF* p, int, double, double, const char*) { notImplemented(p, "PDF_fit_image"); }
void PDF_close_image(PDF* p, int) { notImplemented(p, "PDF_close_image"); }
int PDF_open_pdi(PDF* p, const char*, const char*, int) { notImplemented(p, "PDF_open_pdi"); }
int PDF_open_pdi_document(PDF* p, const char*, int, const char*) { notImplemented(p, "PDF_open_pdi_document"); }
int PDF_open_pdi_page(PDF* p, int, int, const char*) { notImplemented(p, "PDF_open_pdi_page"); }
void PDF_fit_pdi_page(PDF* p, int, double, double, const char*) { notImplemented(p, "PDF_fit_pdi_page"); }
void PDF_close_pdi_page(PDF* p, int) { notImplemented(p, "PDF_close_pdi_page"); }
void PDF_close_pdi(PDF* p, int) { notImplemented(p, "PDF_close_pdi"); }
double PDF_get_pdi_value(PDF* p, const char*, int, int, int) { notImplemented(p, "PDF_get_pdi_value"); }
const char* PDF_get_pdi_parameter(PDF* p, const char*, int, int, int) { notImplemented(p, "PDF_get_pdi_parameter"); }
void PDF_save(PDF* p) { notImplemented(p, "PDF_save"); }
void PDF_restore(PDF* p) { notImplemented(p, "PDF_restore"); }
void PDF_translate(PDF* p, double, double) { notImplemented(p, "PDF_translate"); }
void PDF_rotate(PDF* p, double) { notImplemented(p, "PDF_rotate"); }
int PDF_load_font(PDF* p, const char*, int, const char*, const char*) { notImplemented(p, "PDF_load_font"); }
void PDF_setfont(PDF* p, int, double) { notImplemented(p, "PDF_setfont"); }
void PDF_fit_textline(PDF* p, const char*, int, double, double, const char*) { notImplemented(p, "PDF_fit_textline"); }
void PDF_setcolor(PDF* p, const char*, const char*, double, double, double, double) { notImplemented(p, "PDF_setcolor"); }
void PDF_add_weblink(PDF* p, double, double, double, double, const char*) { notImplemented(p, "PDF_add_weblink"); }
void PDF_set_border_style(PDF* p, const char*, double) { notImplemented(p, "PDF_set_border_style"); }
void PDF_set_border_color(PDF* p, double, double, double) { notImplemented(p, "PDF_set_border_color"); }
void PDF_set_border_dash(PDF* p, double, double) { notImplemented(p, "PDF_set_border_dash"); }
