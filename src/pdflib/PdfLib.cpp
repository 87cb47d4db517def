/*
 * Adapts the C-style calls to the objects that do the work: null texts and must-be-zero arguments
 * are dealt with here, then a lambda runs on the PdfDocument that pdfApiCall hands it, or on its
 * images, import, info or parameters. The callback setters and error getters bypass that frame, go
 * straight to the PDF object and test it for null themselves. Loads and opens also pass through
 * loadOrWarn with the warning parameter that chooses between an exception and -1. The handles they
 * return are what the fit and close calls take.
 */
#include "pdflib/PdfLib.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfImages_p.h"
#include "pdflib/PdfImport_p.h"
#include "pdflib/PdfInfo_p.h"

#include <malloc.h>
#include <mutex>
#include <new>

// Each call runs in the error frame of pdfApiCall; the finishing calls
// (third argument true) are also accepted after an error.

namespace {

// Building a std::string from a null pointer is undefined behaviour, so null becomes the empty
// string here; a null key is then treated like "".
std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// Must run inside the pdfApiCall lambda, so that its failure is handled like any other error of
// the call. It also checks the `reserved` arguments of the PDF_get_pdi_* calls.
void requireNoLength(int len, const char* what)
{
    if (len != 0)
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal,
                std::string("The length argument of ") + what + " must be 0");
}

} // namespace

std::string PdfLibQuote(std::string_view value)
{
    std::string quoted = "{";
    for (char c : value) {
        // An unescaped "}" would end the value early and let the rest be read as further options:
        // a}b\c becomes {a\}b\\c}, and an empty value becomes {}. Going byte by byte is right for
        // UTF-8, because the bytes of a multi-byte character are never ASCII.
        if (c == '{' || c == '}' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '}';
    return quoted;
}

namespace {

// The writer holds each image stream in memory twice while it writes it, in
// fresh allocations of a few megabytes. glibc returns such blocks to the
// system at once, so every image faulted its pages in anew, which cost more
// than all the copying. Keeping freed blocks up to this size for reuse makes
// that cost go away; memory stays flat, bounded by the largest image.
void tuneAllocatorOnce()
{
    static std::once_flag once;
    // The settings hold for the whole process, while objects may be made on several threads at
    // once; later callers wait until the first has finished.
    std::call_once(once, [] {
        // Both limits are needed: the first (32 << 20 = 33554432 bytes) keeps smaller blocks out
        // of mappings of their own, which free would unmap, and the second keeps the heap from
        // being trimmed as soon as they are freed.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

} // namespace

PDF* PDF_new()
{
    tuneAllocatorOnce();
    try {
        return new PDF;
    } catch (...) {
        return nullptr;
    }
}

void PDF_delete(PDF* p)
{
    // The header only declares PDF, so the delete has to stay here, where the type is complete and
    // its destructor runs.
    delete p;
}

void PDF_set_cancel_check(PDF* p, std::function<bool()> check)
{
    // Not run through pdfApiCall, so that frame's refusal of calls after an error does not apply.
    if (p)
        p->setCancelCheck(std::move(check));
}

void PDF_set_write_progress(PDF* p, std::function<void(int percent)> progress)
{
    if (p)
        p->setWriteProgress(std::move(progress));
}

void PDF_set_font_file_source(PDF* p, PdfFontFileSource source)
{
    if (p)
        p->setFontFileSource(std::move(source));
}

void PDF_set_file_gate(PDF* p, PdfFileGate gate)
{
    if (p)
        p->setFileGate(std::move(gate));
}

int PDF_get_errnum(PDF* p)
{
    // A null object gives 0 just as an object without errors does, so a failed PDF_new shows only
    // in its null result.
    return p ? p->lastErrorNumber() : 0;
}

const char* PDF_get_errmsg(PDF* p)
{
    return p ? p->lastErrorMessage().c_str() : "";
}

const char* PDF_get_errreason(PDF* p)
{
    return p ? p->lastErrorReason().c_str() : "";
}

bool PDF_document_failed(PDF* p)
{
    // An error remembered while no document is begun does not count, hence the hasDocument test
    // beside failed.
    return p && p->hasDocument() && p->failed();
}

int PDF_begin_document(PDF* p, const char* filename, int len, const char* optlist)
{
    return pdfApiCall(p, "PDF_begin_document", false, [&](PdfDocument& d) {
        requireNoLength(len, "file names");
        return d.beginDocument(filename, optlist);
    });
}

int PDF_begin_document_in(PDF* p, const CTargetFolder& folder, const char* filename, const char* optlist)
{
    return pdfApiCall(p, "PDF_begin_document_in", false,
                      [&](PdfDocument& d) { return d.beginDocument(filename, optlist, &folder); });
}

void PDF_set_placement(PDF* p, bool replace, PdfNameTaken nameTaken)
{
    if (p)
        p->setPlacement(replace, std::move(nameTaken));
}

void PDF_close(PDF* p)
{
    pdfApiCall(p, "PDF_close", true, [&](PdfDocument& d) { d.close(); });
}

void PDF_begin_page(PDF* p, double width, double height)
{
    pdfApiCall(p, "PDF_begin_page", false, [&](PdfDocument& d) { d.beginPage(width, height); });
}

void PDF_end_page(PDF* p)
{
    pdfApiCall(p, "PDF_end_page", true, [&](PdfDocument& d) { d.endPage(); });
}

void PDF_set_parameter(PDF* p, const char* key, const char* value)
{
    pdfApiCall(p, "PDF_set_parameter", false, [&](PdfDocument& d) {
        // The order matters: a refused key or value throws here, before the open page is touched.
        // The page is then updated after every accepted key, whichever it is, so
        // applyPageParameters must bear being repeated.
        d.parameters().set(text(key), text(value));
        if (d.hasPage())
            d.applyPageParameters();
    });
}

void PDF_set_value(PDF* p, const char* key, double value)
{
    pdfApiCall(p, "PDF_set_value", false, [&](PdfDocument& d) {
        // A crop box arrives in four calls, and an open page is updated after each one: on the way
        // to 10 10 200 300, the first call leaves the other three corners at their earlier values.
        // applyPageParameters must cope with such half-set boxes.
        d.parameters().setValue(text(key), value);
        if (d.hasPage())
            d.applyPageParameters();
    });
}

double PDF_get_value(PDF* p, const char* key, double modifier)
{
    return pdfApiCall(p, "PDF_get_value", false, [&](PdfDocument& d) {
        const std::string name = text(key);
        if (modifier != 0)
            pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "The modifier of \"" + name + "\" must be 0");
        if (name == "pagewidth")
            return d.pageWidth();
        if (name == "pageheight")
            return d.pageHeight();
        // The lambda has no return after this, so pdfFail must leave by throwing.
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Unknown value \"" + name + "\"");
    });
}

void PDF_set_info(PDF* p, const char* key, const char* value)
{
    pdfApiCall(p, "PDF_set_info", false, [&](PdfDocument& d) { d.info().set(text(key), text(value)); });
}

int PDF_load_image(PDF* p, const char* imagetype, const char* filename, int len, const char* optlist)
{
    return pdfApiCall(p, "PDF_load_image", false, [&](PdfDocument& d) {
        requireNoLength(len, "file names");
        // The load is handed over as a closure so that loadOrWarn can turn its failure into -1.
        // The length check above stays outside it: a `len` of 5 is an error even with
        // "imagewarning" set to "false".
        return d.loadOrWarn(d.parameters().imageWarning,
                            [&] { return d.images().load(text(imagetype), text(filename), optlist); });
    });
}

void PDF_fit_image(PDF* p, int image, double x, double y, const char* optlist)
{
    pdfApiCall(p, "PDF_fit_image", false, [&](PdfDocument& d) { d.images().fit(image, x, y, optlist); });
}

void PDF_close_image(PDF* p, int image)
{
    pdfApiCall(p, "PDF_close_image", true, [&](PdfDocument& d) {
        // Without a document no handle can be open, so the call does nothing; cleanup code may
        // close its handles after PDF_close too.
        if (d.hasDocument())
            d.images().close(image);
    });
}

int PDF_open_pdi(PDF* p, const char* filename, const char* optlist, int len)
{
    return pdfApiCall(p, "PDF_open_pdi", false, [&](PdfDocument& d) {
        requireNoLength(len, "file names");
        return d.loadOrWarn(d.parameters().pdiWarning, [&] { return d.import().open(text(filename), optlist); });
    });
}

int PDF_open_pdi_document(PDF* p, const char* filename, int len, const char* optlist)
{
    return pdfApiCall(p, "PDF_open_pdi_document", false, [&](PdfDocument& d) {
        requireNoLength(len, "file names");
        // Same work as PDF_open_pdi, only with `len` and the options in the other order; a change
        // to one belongs in the other.
        return d.loadOrWarn(d.parameters().pdiWarning, [&] { return d.import().open(text(filename), optlist); });
    });
}

int PDF_open_pdi_page(PDF* p, int doc, int pagenumber, const char* optlist)
{
    return pdfApiCall(p, "PDF_open_pdi_page", false, [&](PdfDocument& d) {
        // Whatever openPage throws is raised inside the closure, so it passes through loadOrWarn
        // as a failing open does.
        return d.loadOrWarn(d.parameters().pdiWarning, [&] { return d.import().openPage(doc, pagenumber, optlist); });
    });
}

void PDF_fit_pdi_page(PDF* p, int page, double x, double y, const char* optlist)
{
    pdfApiCall(p, "PDF_fit_pdi_page", false, [&](PdfDocument& d) { d.import().fitPage(page, x, y, optlist); });
}

void PDF_close_pdi_page(PDF* p, int page)
{
    pdfApiCall(p, "PDF_close_pdi_page", true, [&](PdfDocument& d) {
        if (d.hasDocument())
            d.import().closePage(page);
    });
}

void PDF_close_pdi(PDF* p, int doc)
{
    pdfApiCall(p, "PDF_close_pdi", true, [&](PdfDocument& d) {
        if (d.hasDocument())
            d.import().close(doc);
    });
}

double PDF_get_pdi_value(PDF* p, const char* key, int doc, int page, int reserved)
{
    return pdfApiCall(p, "PDF_get_pdi_value", false, [&](PdfDocument& d) {
        // The shared check words its message for lengths, so a `reserved` of 1 reports "The length
        // argument of PDF_get_pdi_value must be 0".
        requireNoLength(reserved, "PDF_get_pdi_value");
        return d.import().value(text(key), doc, page);
    });
}

const char* PDF_get_pdi_parameter(PDF* p, const char* key, int doc, int page, int reserved)
{
    return pdfApiCall(p, "PDF_get_pdi_parameter", false, [&](PdfDocument& d) {
        requireNoLength(reserved, "PDF_get_pdi_parameter");
        // The pointer outlives the lambda, so the string behind it has to be kept by the object
        // until the next call; a local copy would be destroyed before the caller could read it.
        return d.import().parameter(text(key), doc, page).c_str();
    });
}

void PDF_save(PDF* p)
{
    pdfApiCall(p, "PDF_save", false, [&](PdfDocument& d) { d.save(); });
}

void PDF_restore(PDF* p)
{
    pdfApiCall(p, "PDF_restore", false, [&](PdfDocument& d) { d.restore(); });
}

void PDF_translate(PDF* p, double tx, double ty)
{
    pdfApiCall(p, "PDF_translate", false, [&](PdfDocument& d) { d.concat(PdfMatrix::translation(tx, ty)); });
}

void PDF_rotate(PDF* p, double phi)
{
    // The turn is about the current origin, so its order with PDF_translate matters: after a
    // translation by (100, 50) and a turn of 90 degrees, the point (10, 0) lies at (100, 60) on an
    // otherwise unchanged page; with the two calls swapped it lies at (-50, 110).
    pdfApiCall(p, "PDF_rotate", false, [&](PdfDocument& d) { d.concat(PdfMatrix::rotation(phi)); });
}
