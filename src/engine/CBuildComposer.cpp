/*
 * Turns the sources of a build into pages of one destination document at a time. OpenDocument
 * creates the document and the placer built on it, PlaceSource then adds one source per call, and
 * FinishDocument writes the document and lets both go. A PDF source goes through the placer's page
 * loop, which reaches the job through PageLoopHost; other types go to the placer as an image page.
 * The placer depends on the document, so it is dropped before the document is destroyed.
 */
#include "CBuildComposer.h"

#include "BoundedText.h"
#include "CCreatingDestinationPDFFileDlg.h"
#include "CDestinationDocument.h"
#include "CPageList.h"
#include "CPagePlacer.h"
#include "IPageLoopHost.h"
#include "PDFBuildSettings.h"
#include "PdfLib.h"

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the complete types.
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
    // The document has begun by now, so it is ended through FinishDocument with zero counts
    // instead of just being dropped as above.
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

// Needs an earlier OpenDocument that returned Opened, as the document and the placer are used
// without a test.
bool CBuildComposer::PlaceSource(const BuildSource& source, PDFBuildSettings& settings,
                                 CCreatingDestinationPDFFileDlg& job)
{
    // Cleared for each source, so that a failure left by the one before is not charged to this
    // one.
    m_document->SourceFailed = false;
    m_placer->SetConvertedCount(job.GetConvertedCount());
    bool placed = false;
    if (source.Type == SourceTypePdf)
        placed = PlacePdfPages(source, settings, job);
    else
        placed = m_placer->BuildImageFilePage(source.Path, source.Type, source.RotationText, source.Index);
    // Kept apart from the result: a source that placed some pages can still be marked as failed.
    if (m_document->SourceFailed)
        job.MarkSourceFailed();
    return placed;
}

namespace {

// The page loop's view of the job: its state, the page bar and the page question.
class PageLoopHost : public IPageLoopHost
{
public:
    PageLoopHost(CCreatingDestinationPDFFileDlg& job, const PDFBuildSettings& settings, int sourceIndex)
        : m_job(job), m_settings(settings), m_sourceIndex(sourceIndex)
    {
    }
    bool IsCancelled() override { return m_job.CheckBuildState() == BuildCancelled; }
    void Cancel() override { m_job.JobState().Set(BuildCancelled); }
    void ShowPageProgress(int done, int total) override { m_job.ShowPageProgress(done, total, m_sourceIndex); }
    bool SkipsFailedPagesQuietly() override { return m_settings.SkipUnsupportedFile || m_job.AlwaysSkipPdfPages(); }
    void AskSkipPage(int pageNumber) override
    {
        // The answer is stored in the job, where SkipsFailedPagesQuietly() reads it; after a true
        // answer the later pages count as skipped quietly.
        m_job.SetAlwaysSkipPdfPages(m_job.AskSkipPdfPage(m_sourceIndex, pageNumber));
    }

private:
    CCreatingDestinationPDFFileDlg& m_job;
    const PDFBuildSettings& m_settings;
    int m_sourceIndex;
};

} // namespace

bool CBuildComposer::PlacePdfPages(const BuildSource& source, PDFBuildSettings& settings,
                                   CCreatingDestinationPDFFileDlg& job)
{
    PDF* kit = m_document->Kit();
    const LibraryText path(source.Path);
    // The source stays open until the document is written.
    const int document = PDF_open_pdi_document(kit, path.c_str(), 0, "");
    if (document < 0)
        return false;
    const int pageCount = static_cast<int>(PDF_get_pdi_value(kit, "/Root/Pages/Count", document, -1, 0));
    const CPageList::Pages pages = CPageList::BuildPdfSourcePageList(settings, pageCount);
    PageLoopHost host(job, settings, source.Index);
    const bool placed = m_placer->BuildPdfFilePages(document, pages, source.RotationText, source.Index, host, job);
    // Reported once the loop returns, whatever it placed, with done one past the total: 6 of 5 for
    // a source of five pages.
    job.ShowPageProgress(pageCount + 1, pageCount, source.Index);
    return placed;
}

void CBuildComposer::FinishDocument(int convertedCount, int sourceResult, int buildMode)
{
    if (!m_document)
        return;
    // Moved to a local first, so that m_document is already empty and the object is still deleted
    // when Finish throws. A second call then finds no document and does nothing.
    std::unique_ptr<CDestinationDocument> document = std::move(m_document);
    m_placer.reset();
    document->Finish(convertedCount, sourceResult, buildMode);
}
