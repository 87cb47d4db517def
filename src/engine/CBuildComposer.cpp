#include "CBuildComposer.h"

#include "CCreatingDestinationPDFFileDlg.h"
#include "PDFBuildSettings.h"
#include "PdfLib.h"

#include <QByteArray>

namespace {

std::string fitBox(const PDFBuildSettings& s)
{
    const double width = s.PageWidth - s.MarginLeft - s.MarginRight;
    const double height = s.PageHeight - s.MarginTop - s.MarginBottom;
    return " boxsize {" + std::to_string(width) + " " + std::to_string(height) + "} fitmethod meet position {50 50} ";
}

} // namespace

IBuildComposer::OpenResult CBuildComposer::OpenDocument(PDF*& kit, const QString& destination,
                                                        PDFBuildSettings& settings, CCreatingDestinationPDFFileDlg& job)
{
    m_pagesPlaced = 0;
    kit = destination.isEmpty() ? nullptr : PDF_new();
    if (!kit)
        return OpenResult::NoLibraryObject;
    const QByteArray name = destination.toUtf8();
    if (PDF_begin_document(kit, name.constData(), 0, settings.DocumentOptionList.c_str()) == -1) {
        MessageRequest request;
        request.text = QStringLiteral("Creating destination PDF file failed.\nDestination PDF file already exist and "
                                      "please check whether:\n(1) the PDF file has been used by other programs.\n(2) "
                                      "the PDF file has 'Read-only' or 'Hidden' attributes.");
        request.caption = QStringLiteral("Building ");
        request.icon = MessageIcon::Error;
        job.ReportMessage(request);
        PDF_delete(kit);
        kit = nullptr;
        return OpenResult::Failed;
    }
    PDF_set_parameter(kit, "imagewarning", "false");
    PDF_set_parameter(kit, "pdiwarning", "false");
    return OpenResult::Opened;
}

bool CBuildComposer::PlaceSource(PDF* kit, const BuildSource& source, PDFBuildSettings& settings,
                                 CCreatingDestinationPDFFileDlg& job)
{
    if (source.Type == SourceTypePdf)
        return PlacePdfPages(kit, source, settings, job);
    return PlaceImage(kit, source, settings);
}

void CBuildComposer::BeginPage(PDF* kit, const PDFBuildSettings& settings)
{
    if (settings.HasFixedPageSize())
        PDF_begin_page(kit, settings.PageWidth, settings.PageHeight);
    else
        PDF_begin_page(kit, 100, 100); // "adjustpage" gives the page its content's size
}

bool CBuildComposer::PlaceImage(PDF* kit, const BuildSource& source, PDFBuildSettings& settings)
{
    const QByteArray path = source.Path.toUtf8();
    const int image = PDF_load_image(kit, CSourceFileTypes::GetImageTypeName(source.Type), path.constData(), 0, "");
    if (image < 0)
        return false;
    BeginPage(kit, settings);
    if (settings.HasFixedPageSize())
        PDF_fit_image(kit, image, settings.MarginLeft, settings.MarginBottom, fitBox(settings).c_str());
    else
        PDF_fit_image(kit, image, 0, 0, " adjustpage ");
    PDF_end_page(kit);
    PDF_close_image(kit, image);
    ++m_pagesPlaced;
    return true;
}

bool CBuildComposer::PlacePdfPages(PDF* kit, const BuildSource& source, PDFBuildSettings& settings,
                                   CCreatingDestinationPDFFileDlg& job)
{
    const QByteArray path = source.Path.toUtf8();
    const int document = PDF_open_pdi_document(kit, path.constData(), 0, "");
    if (document < 0)
        return false;
    const int pages = static_cast<int>(PDF_get_pdi_value(kit, "/Root/Pages/Count", document, 0, 0));
    bool placed = false;
    for (int n = 1; n <= pages; ++n) {
        if (job.CheckBuildState() == BuildCancelled)
            break;
        job.ShowPageProgress(n - 1, pages, source.Index);
        const int page = PDF_open_pdi_page(kit, document, n, "");
        if (page < 0) {
            if (!settings.SkipUnsupportedFile && !job.AlwaysSkipPdfPages())
                job.SetAlwaysSkipPdfPages(job.AskSkipPdfPage(source.Index, n));
            continue;
        }
        BeginPage(kit, settings);
        if (settings.HasFixedPageSize())
            PDF_fit_pdi_page(kit, page, settings.MarginLeft, settings.MarginBottom, fitBox(settings).c_str());
        else
            PDF_fit_pdi_page(kit, page, 0, 0, " adjustpage ");
        PDF_end_page(kit);
        PDF_close_pdi_page(kit, page);
        ++m_pagesPlaced;
        placed = true;
    }
    job.ShowPageProgress(pages + 1, pages, source.Index);
    PDF_close_pdi(kit, document);
    return placed;
}

void CBuildComposer::FinishDocument(PDF*& kit, PDFBuildSettings&, CCreatingDestinationPDFFileDlg&)
{
    if (!kit)
        return;
    PDF* document = kit;
    kit = nullptr;
    const bool hasPages = m_pagesPlaced > 0;
    m_pagesPlaced = 0;
    try {
        // A document without pages is dropped: no file, an old one untouched.
        if (hasPages)
            PDF_close(document);
    } catch (...) {
        PDF_delete(document);
        throw;
    }
    PDF_delete(document);
}
