#pragma once

// Link annotations of a document and the border they get: behind
// PDF_add_weblink and the PDF_set_border_* calls. The border settings hold
// for the links added after them, across pages, until changed.

#include "pdflib/PdfDocument_p.h"

#include <string>

class PdfLinks : public PdfDocumentPart
{
public:
    explicit PdfLinks(PdfDocument& document);

    void setBorderStyle(const char* style, double width);
    void setBorderColor(double red, double green, double blue);
    void setBorderDash(double black, double white);
    // The rectangle is in the current coordinates with "usercoordinates"
    // on (the annotation gets its bounding box on the page), else in the
    // page's. The address is written 7-bit clean: bytes outside printable
    // ASCII become %XX escapes (RFC 3986), everything else stays as given.
    void addWebLink(double llx, double lly, double urx, double ury, const char* url);

    // The address as a link annotation holds it.
    static std::string uriText(std::string_view url);

private:
    PdfDocument& m_document;
    bool m_dashed = false;
    double m_width = 1;
    double m_color[3] = {0, 0, 0};
    double m_dash[2] = {3, 3};
};
