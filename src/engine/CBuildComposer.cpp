#include "CBuildComposer.h"

#include "BoundedText.h"
#include "CCreatingDestinationPDFFileDlg.h"
#include "CDestinationDocument.h"
#include "CPagePlacer.h"
#include "PDFBuildSettings.h"
#include "PdfLib.h"

CBuildComposer::CBuildComposer() = default;
CBuildComposer::~CBuildComposer() = default;

IBuildComposer::OpenResult CBuildComposer::OpenDocument(const QString& destination, PDFBuildSettings& settings,
                                                        CCreatingDestinationPDFFileDlg& job)
{
    m_placer.reset();
    m_document = std::make_unique<CDestinationDocument>(settings, job, job.HasPdfSources());
    if (!m_document->CreatePdfObject(destination) || !m_document->BeginDestinationDocument(destination)) {
        m_document.reset();
        return OpenResult::Failed;
    }
    if (!m_document->ApplyBuildDocumentSettings()) {
        // Reported already; the document can only be given up now.
        FinishDocument(0, 0, 0);
        return OpenResult::LibraryError;
    }
    m_placer = std::make_unique<CPagePlacer>(*m_document, settings);
    return OpenResult::Opened;
}

bool CBuildComposer::HasDocument() const
{
    return m_document && m_document->HasPdfObject();
}

bool CBuildComposer::PlaceSource(const BuildSource& source, PDFBuildSettings& settings,
                                 CCreatingDestinationPDFFileDlg& job)
{
    m_document->SourceFailed = false;
    m_placer->SetConvertedCount(job.GetConvertedCount());
    bool placed = false;
    if (source.Type == SourceTypePdf)
        placed = PlacePdfPages(source, settings, job);
    else
        placed = m_placer->BuildImageFilePage(source.Path, source.Type, source.RotationText, source.Index);
    if (m_document->SourceFailed)
        job.MarkSourceFailed();
    return placed;
}

bool CBuildComposer::PlacePdfPages(const BuildSource& source, PDFBuildSettings& settings,
                                   CCreatingDestinationPDFFileDlg& job)
{
    PDF* kit = m_document->Kit();
    const int document = job.OpenSourcePdf(kit, source.Path);
    if (document < 0)
        return false;
    const int pages = static_cast<int>(PDF_get_pdi_value(kit, "/Root/Pages/Count", document, 0, 0));
    bool placed = false;
    for (int n = 1; n <= pages && job.CheckBuildState() != BuildCancelled; ++n) {
        job.ShowPageProgress(n - 1, pages, source.Index);
        if (m_placer->PlacePdfPageForBuild(document, n, source.RotationText, source.Index)) {
            placed = true;
            continue;
        }
        if (m_document->SourceFailed)
            break;
        if (!settings.SkipUnsupportedFile && !job.AlwaysSkipPdfPages())
            job.SetAlwaysSkipPdfPages(job.AskSkipPdfPage(source.Index, n));
    }
    job.ShowPageProgress(pages + 1, pages, source.Index);
    // The source stays readable until the document is written.
    return placed;
}

void CBuildComposer::FinishDocument(int convertedCount, int sourceResult, int buildMode)
{
    if (!m_document)
        return;
    std::unique_ptr<CDestinationDocument> document = std::move(m_document);
    m_placer.reset();
    document->Finish(convertedCount, sourceResult, buildMode);
}
