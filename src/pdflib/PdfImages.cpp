#include "PdfImages_p.h"

#include "PdfDocument_p.h"

PdfImages::PdfImages(PdfDocument& document) : m_document(document) {}
PdfImages::~PdfImages() = default;

int PdfImages::load(const std::string&, const std::string&, const char*)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Images are not available yet");
}
void PdfImages::fit(int, double, double, const char*)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Images are not available yet");
}
void PdfImages::close(int) {}
