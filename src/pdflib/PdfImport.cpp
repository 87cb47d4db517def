#include "PdfImport_p.h"

#include "PdfDocument_p.h"

#include <qpdf/QPDF.hh>

struct PdfImport::Source {};
struct PdfImport::Page {};

PdfImport::PdfImport(PdfDocument& document) : m_document(document) {}
PdfImport::~PdfImport() = default;

int PdfImport::open(const std::string&, const char*)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Importing PDF files is not available yet");
}
int PdfImport::openPage(int, int, const char*)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Importing PDF files is not available yet");
}
void PdfImport::fitPage(int, double, double, const char*)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Importing PDF files is not available yet");
}
void PdfImport::closePage(int) {}
void PdfImport::close(int) {}
double PdfImport::value(const std::string&, int, int)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Importing PDF files is not available yet");
}
const std::string& PdfImport::parameter(const std::string&, int, int)
{
    pdfFail(PdfErrNotImplemented, PdfLibError::Category::Unsupported, "Importing PDF files is not available yet");
}
std::string PdfImport::highestPlacedVersion() const
{
    return {};
}
