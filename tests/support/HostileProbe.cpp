// Runs one input through the PDF layer as a job would and says how it
// ended, so that a test can run a hostile file in a child process under a
// memory and time cap: a crash, a sanitizer report or a cap reached fails
// that test instead of killing the test runner.
//
//   velmora_hostile_probe pdf|image INPUT OUTPUT
//
// Prints "ok PAGES" or "error NUMBER MESSAGE" and exits 0; anything else
// (a crash, an exception that is not the layer's) is a fault.

#include "pdflib/PdfLib.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int placePdf(PDF* p, const char* input)
{
    const int doc = PDF_open_pdi(p, input, "", 0);
    if (doc < 0)
        throw PdfLibError(PDF_get_errnum(p), PdfLibError::Category::Damaged, PDF_get_errmsg(p));
    const int pages = int(PDF_get_pdi_value(p, "/Root/Pages/Count", doc, -1, 0));
    for (int n = 1; n <= pages && n <= 5; ++n) {
        const int page = PDF_open_pdi_page(p, doc, n, "");
        if (page < 0)
            throw PdfLibError(PDF_get_errnum(p), PdfLibError::Category::Damaged, PDF_get_errmsg(p));
        PDF_begin_page(p, 595, 842);
        PDF_fit_pdi_page(p, page, 0, 0, "adjustpage");
        PDF_close_pdi_page(p, page);
        PDF_end_page(p);
    }
    PDF_close_pdi(p, doc);
    return pages;
}

void placeImage(PDF* p, const char* input)
{
    const int image = PDF_load_image(p, "auto", input, 0, "");
    PDF_begin_page(p, 595, 842);
    PDF_fit_image(p, image, 0, 0, "boxsize {595 842} fitmethod meet");
    PDF_close_image(p, image);
    PDF_end_page(p);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "pdf") != 0 && std::strcmp(argv[1], "image") != 0)) {
        std::fprintf(stderr, "usage: %s pdf|image INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    PDF* p = PDF_new();
    int pages = 1;
    try {
        PDF_begin_document(p, argv[3], 0, "");
        if (std::strcmp(argv[1], "pdf") == 0)
            pages = placePdf(p, argv[2]);
        else
            placeImage(p, argv[2]);
        PDF_close(p);
        std::printf("ok %d\n", pages);
    } catch (const PdfLibError& error) {
        std::printf("error %d %s\n", error.number(), error.message().c_str());
    }
    PDF_delete(p);
    return 0;
}
