/*
 * Places sources one at a time as pages of destination PDFs. A readable TIFF goes through a page
 * loop of its own, a PDF through its page list, and everything else through the placer as a single
 * image. NeedsDestination tells whether a source needs OpenDocument before PlaceSource;
 * FinishDocument writes the open document. Temporary copies follow the document that reads them:
 * they pass from the current source to the open document and are removed after it is finished. The
 * error, reason and single-page flag kept here describe the last source placed.
 */
#include "engine/compose/CBuildComposer.h"

#include "engine/compose/CDestinationDocument.h"
#include "engine/compose/CPageList.h"
#include "engine/compose/CPagePlacer.h"
#include "engine/compose/IBuildHost.h"
#include "engine/compose/IPageLoopHost.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/sources/CPdfFileInfoReader.h"
#include "engine/sources/CSourceFileGate.h"
#include "pdflib/PdfLib.h"
#include "platform/CBoundedPathQuery.h"

namespace {

// The type is checked first, so only TIFF files are opened, and counts is of use only when this
// returns true. A TIFF whose pages cannot be counted is then handled as a plain image.
bool isReadableTiff(const BuildSource& source, CTiffConverter::TiffCounts& counts)
{
    return source.Type == SourceTypeTiff && CTiffConverter::CountTiffPages(source.Path, counts) && counts.PageCount > 0;
}

bool isCopiedFirst(const BuildSource& source)
{
    return source.Type == SourceTypeTiff;
}

} // namespace

CBuildComposer::CBuildComposer()
    : m_stamper(std::make_unique<CPageStamper>())
{
}

CBuildComposer::~CBuildComposer()
{
    // The document goes first: its copies are removed after it.
    m_placer.reset();
    // Left to the members' own destruction, the copies would go first, as they are declared after
    // m_document.
    m_document.reset();
}

void CBuildComposer::SetClock(CPageStamper::Clock clock)
{
    // The placer is given this object's raw pointer, so the clock has to be set while no document
    // is open.
    m_stamper = std::make_unique<CPageStamper>(std::move(clock));
}

IBuildComposer::OpenResult CBuildComposer::OpenDocument(const QString& destination, PDFBuildSettings& settings,
                                                        IBuildHost& job)
{
    // The placer works on the old document by reference, so it goes before that document is
    // replaced.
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
    // Made last, so a placer exists only for a document that took its settings.
    m_placer = std::make_unique<CPagePlacer>(*m_document, settings, m_stamper.get());
    return OpenResult::Opened;
}

bool CBuildComposer::HasDocument() const
{
    return m_document && m_document->HasPdfObject();
}

bool CBuildComposer::SourceWasTooLarge() const
{
    return m_lastSourceError == PdfErrImageTooLarge;
}

bool CBuildComposer::NeedsDestination(const BuildSource& source, const PDFBuildSettings& settings, IBuildHost& job)
{
    if (settings.MultipageTIFF.TIFFConvertModeOptions != 0 || source.Type != SourceTypeTiff)
        return true;
    // What is not read needs no document: PlaceSource says why.
    BuildSource read;
    CTiffConverter::TiffCounts counts;
    // A TIFF whose pages cannot be counted falls to the image path, which needs an open document.
    // The copy made here is kept, and PlaceSource for the same index reads it without copying
    // again.
    return ReadableSource(source, job, read) && !isReadableTiff(read, counts);
}

bool CBuildComposer::ReadableSource(const BuildSource& source, IBuildHost& job, BuildSource& read)
{
    read = source;
    if (!isCopiedFirst(source))
        return true;
    // The index is the key for the copy and for its outcome, so a failed attempt is not repeated
    // either when PlaceSource follows NeedsDestination.
    if (m_copiedIndex != source.Index) {
        m_sourceCopy.RemoveAll();
        m_copiedIndex = source.Index;
        m_copy = CJobFileCopies::CopyInto(m_sourceCopy, source.Path, [&job] { return job.IsJobCancelled(); });
    }
    read.Path = m_copy.Path;
    return m_copy.Result == CJobFileCopies::Outcome::Copied || m_copy.Result == CJobFileCopies::Outcome::Original;
}

void CBuildComposer::HandOverSourceCopy()
{
    // Forgetting the index makes a later placing of the same source copy it afresh, since the old
    // copy now belongs to the document or is gone.
    m_copiedIndex = -1;
    if (HasDocument())
        m_sourceCopy.MoveTo(m_documentCopies);
    else
        m_sourceCopy.RemoveAll();
}

bool CBuildComposer::PlaceSource(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job)
{
    m_singlePageTiff = false;
    m_lastSourceError = 0;
    m_lastSourceReason.clear();
    m_stamper->SetSourceName(source.Name);
    // However placing ends, an error thrown by the PDF layer too, the copy
    // goes with the open document or now.
    struct HandOver {
        CBuildComposer& composer;
        ~HandOver() { composer.HandOverSourceCopy(); }
    } handOver{*this};
    // Differs from source only in its path: placing reads the copy, while the message about a
    // silent disk names the user's own file.
    BuildSource read;
    if (!ReadableSource(source, job, read)) {
        if (m_copy.Result == CJobFileCopies::Outcome::NoAnswer)
            m_lastSourceReason = CBoundedPathQuery::NoAnswerText(source.Path);
        return false;
    }
    // Called for its effect alone: a refusal left from earlier work must not be blamed on this
    // source when the gate is asked again below.
    CSourceFileGate::TakeRefused();
    const bool placed = PlaceReadableSource(read, settings, job);
    // Read in place through the door: a disk that stopped answering after
    // the source's look refused it, and the ending says so.
    if (CSourceFileGate::TakeRefused() && !placed && m_lastSourceReason.isEmpty())
        m_lastSourceReason = CBoundedPathQuery::NoAnswerText(source.Path);
    return placed;
}

bool CBuildComposer::PlaceReadableSource(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job)
{
    CTiffConverter::TiffCounts counts;
    // Comes before the check for an open document, because a TIFF split into one PDF per page
    // needs none.
    if (isReadableTiff(source, counts))
        return PlaceTiffSource(source, counts, settings, job);
    if (!HasDocument())
        return false;
    // Cleared before placing and read after it, this flag tells a fault that the job must be told
    // of from an ordinary failure.
    m_document->SourceFailed = false;
    m_placer->SetConvertedCount(job.GetConvertedCount());
    bool placed = false;
    if (source.Type == SourceTypePdf)
        placed = PlacePdfPages(source, settings, job);
    else
        placed = m_placer->BuildImageFilePage(source.Path, source.Type, source.RotationText, source.Index);
    // PlacePdfPages has already stored the error when the source could not be opened; the placer's
    // load error must not overwrite it.
    if (!placed && m_lastSourceError == 0)
        m_lastSourceError = m_placer->LastLoadError();
    if (!placed && !m_document->SourceFailed)
        ReportVersionTooLow(job);
    if (m_document->SourceFailed)
        job.MarkSourceFailed();
    return placed;
}

namespace {

// The page loop's view of the job: its state, the page bar and the page question.
class PageLoopHost : public IPageLoopHost
{
public:
    PageLoopHost(IBuildHost& job, const PDFBuildSettings& settings, int sourceIndex)
        : m_job(job)
        , m_settings(settings)
        , m_sourceIndex(sourceIndex)
    {
    }
    bool IsCancelled() override { return m_job.CheckBuildState() == BuildCancelled; }
    void Cancel() override { m_job.JobState().Set(BuildCancelled); }
    void ShowPageProgress(int done, int total) override { m_job.ShowPageProgress(done, total, m_sourceIndex); }
    bool SkipsFailedPagesQuietly() override
    {
        return m_settings.General.SkipUnsupportedFile || m_job.AlwaysSkipPdfPages();
    }
    void AskSkipPage(int pageNumber) override { m_job.AskSkipPdfPage(m_sourceIndex, pageNumber); }

private:
    IBuildHost& m_job;
    const PDFBuildSettings& m_settings;
    int m_sourceIndex;
};

} // namespace

void CBuildComposer::ReportVersionTooLow(IBuildHost& job)
{
    // Images load quietly in a build, so a JPEG 2000 file below PDF 1.5 would
    // fail without a word: the user is told once what to change.
    PDF* pdf = m_document->Pdf();
    if (m_versionReported || PDF_get_errnum(pdf) != PdfErrNeedsPdf15)
        return;
    // Set only once the matching error was seen, so other failures do not use up the single
    // report. A new document does not reset it.
    m_versionReported = true;
    job.ReportBuildLibraryError(pdf, m_document->DestinationName(), QStringLiteral("Building"));
}

bool CBuildComposer::PlacePdfPages(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job)
{
    PDF* pdf = m_document->Pdf();
    const int document = job.OpenSourcePdf(pdf, source.Path);
    if (document < 0) {
        // Read at once, since the number is that of the PDF layer's last error.
        m_lastSourceError = PDF_get_errnum(pdf);
        return false;
    }
    const int pageCount = CPdfFileInfoReader::GetPageCount(pdf, document);
    const CPageList::Pages pages = CPageList::BuildPdfSourcePageList(settings, pageCount);
    PageLoopHost host(job, settings, source.Index);
    const bool placed = m_placer->BuildPdfFilePages(document, pages, source.RotationText, source.Index, host, job);
    // Sent whether or not placing succeeded, with a count one past the total: 6 of 5 for a
    // five-page source.
    job.ShowPageProgress(pageCount + 1, pageCount, source.Index);
    return placed;
}

void CBuildComposer::FinishDocument(int convertedCount, int sourceResult, int buildMode)
{
    if (!m_document)
        return;
    // Moved out first, so HasDocument is false from here on and a second call does nothing.
    std::unique_ptr<CDestinationDocument> document = std::move(m_document);
    m_placer.reset();
    CTemporaryFiles copies;
    m_documentCopies.MoveTo(copies); // removed once the document is written or given up
    if (document->Finish(convertedCount, sourceResult, buildMode))
        ++m_documentsWritten;
}

// ---------------------------------------------------------------------------
// TIFF sources

bool CBuildComposer::PlaceTiffSource(const BuildSource& source, const CTiffConverter::TiffCounts& counts,
                                     PDFBuildSettings& settings, IBuildHost& job)
{
    m_singlePageTiff = counts.PageCount == 1;
    const bool ownDocuments = settings.MultipageTIFF.TIFFConvertModeOptions == 0;
    if (!ownDocuments && !HasDocument())
        return false;
    // Each page's document is written before the loop ends; the open
    // document reads its copies until it is finished.
    CTemporaryFiles copies;
    // Set before PrepareTiffSource, which lowers it when the converted copy has fewer pages.
    m_readableTiffPages = counts.PageCount;
    const QString path = PrepareTiffSource(source, counts, copies, job);
    // Built from the full count, so pages lost in the conversion still come up in the loop and are
    // handled one by one as failed.
    const CPageList::Pages pages = CPageList::BuildPageList(settings, counts.PageCount);
    if (ownDocuments) {
        const bool placed = PlaceTiffPagesOwnDocuments(source, path, pages, settings, job);
        m_sourceCopy.RemoveAll(); // every document that read it is written
        return placed;
    }
    copies.MoveTo(m_documentCopies);
    return PlaceTiffPagesHere(source, path, pages, settings, job);
}

QString CBuildComposer::PrepareTiffSource(const BuildSource& source, const CTiffConverter::TiffCounts& counts,
                                          CTemporaryFiles& copies, IBuildHost& job)
{
    // A single page goes to the PDF layer as it is.
    if (counts.Compression != CTiffConverter::kOldJpeg || counts.PageCount < 2)
        return source.Path;
    const QString copy = CTiffConverter::MakeTemporaryTiffPath(CTiffConverter::GetTemporaryFolder(), source.Name);
    if (copy.isEmpty())
        return source.Path;
    // Held before the conversion writes it, so a partial copy is removed as well.
    copies.Add(copy);
    job.ShowAnalyzingProgress(source.Index, counts.PageCount);
    CTiffConverter::Hooks hooks;
    hooks.Cancelled = [&job] { return job.CheckBuildState() == BuildCancelled; };
    hooks.Progress = [&job, &counts](int done) { job.ShowTiffAnalyzeProgress(done, counts.PageCount); };
    int copied = 0;
    // Without any copied page the source itself is read, and every page still counts as readable.
    if (CTiffConverter::ConvertOldJpegTiff(source.Path, copy, hooks, &copied) <= 0)
        return source.Path;
    // Pages after one that failed are not in the copy: they fail too.
    if (job.JobState().Get() != BuildCancelled)
        m_readableTiffPages = copied;
    // With 6 of 10 pages copied, pages 7 to 10 fail later without being read. After a cancel the
    // count stays at 10, so pages that were merely not reached are not taken for damaged.
    return copy;
}

void CBuildComposer::AskAboutFailedTiffPage(const BuildSource& source, int pageNumber, const PDFBuildSettings& settings,
                                            IBuildHost& job, bool tooLarge)
{
    job.CountFailedPage();
    if (!settings.General.SkipUnsupportedFile && !job.AlwaysSkipTiffPages() && job.JobState().Get() != BuildCancelled)
        job.AskSkipTiffPage(source.Index, pageNumber, tooLarge);
}

bool CBuildComposer::PlaceTiffPagesHere(const BuildSource& source, const QString& path, const CPageList::Pages& pages,
                                        PDFBuildSettings& settings, IBuildHost& job)
{
    const int total = static_cast<int>(pages.size());
    m_placer->SetConvertedCount(job.GetConvertedCount());
    int placed = 0;
    for (int j = 0; j < total && job.CheckBuildState() != BuildCancelled; ++j) {
        m_document->SourceFailed = false;
        job.ShowPageProgress(j, total, source.Index);
        const int pageNumber = pages[static_cast<size_t>(j)];
        // The limit is tested first, so a page the copy lacks never reaches the placer.
        const bool ok = pageNumber <= m_readableTiffPages
                        && m_placer->PlaceTiffPage(path, pageNumber, source.RotationText, source.Index);
        // A fault ends the loop, but pages placed before it still make the result true.
        if (m_document->SourceFailed) {
            job.MarkSourceFailed();
            break;
        }
        if (!ok) {
            // A page the conversion could not copy counts as damaged.
            m_lastSourceError = pageNumber <= m_readableTiffPages ? m_placer->LastLoadError() : PdfErrImageDamaged;
            AskAboutFailedTiffPage(source, pageNumber, settings, job, m_lastSourceError == PdfErrImageTooLarge);
        }
        placed += ok ? 1 : 0;
        job.ShowPageProgress(j + 1, total, source.Index);
    }
    return placed > 0;
}

bool CBuildComposer::PlaceTiffPagesOwnDocuments(const BuildSource& source, const QString& path,
                                                const CPageList::Pages& pages, PDFBuildSettings& settings,
                                                IBuildHost& job)
{
    const int total = static_cast<int>(pages.size());
    int placed = 0;
    int named = 0; // numbers taken by pages written or skipped; a failed page takes none
    for (int j = 0; j < total && job.CheckBuildState() != BuildCancelled; ++j) {
        job.ShowPageProgress(j, total, source.Index);
        // named runs apart from j: if the second of four pages fails, the pages are given numbers
        // 0, 1, 1 and 2, so the failed page leaves no gap in the numbering.
        const QString name = job.MakeTiffPageDestinationName(source.Index, named);
        const CDestinationExistsPolicy::Resolution destination = job.ResolveDestination(name);
        if (destination.NoFreeName) {
            job.StopForDocumentFailure(); // the job told why
            break;
        }
        if (destination.Skip) {
            ++named; // the next page gets its own name
            job.ShowPageProgress(j + 1, total, source.Index);
            continue;
        }
        const int pageNumber = pages[static_cast<size_t>(j)];
        const PageResult result = PlaceTiffPageInOwnDocument(source, path, pageNumber, destination.Path, settings, job);
        if (result == PageResult::Stop)
            break;
        if (result == PageResult::Placed) {
            ++placed;
            ++named;
        }
        job.ShowPageProgress(j + 1, total, source.Index);
    }
    return placed > 0;
}

CBuildComposer::PageResult CBuildComposer::PlaceTiffPageInOwnDocument(const BuildSource& source, const QString& path,
                                                                      int pageNumber, const QString& destination,
                                                                      PDFBuildSettings& settings, IBuildHost& job)
{
    // Decided before a document is created, so a page missing from the copy touches no
    // destination.
    if (pageNumber > m_readableTiffPages) {
        m_lastSourceError = PdfErrImageDamaged;
        AskAboutFailedTiffPage(source, pageNumber, settings, job);
        return PageResult::Failed;
    }
    // A document of its own: an unfinished one leaves no file, and an
    // existing file is replaced only when the page is in.
    CDestinationDocument document(settings, job, job.HasPdfSources());
    if (!document.CreatePdfObject(destination) || !document.BeginDestinationDocument(destination)) {
        job.StopForDocumentFailure();
        return PageResult::Stop;
    }
    if (!document.ApplyBuildDocumentSettings())
        return PageResult::Stop; // reported as a library error
    // Shares the composer's stamper, which holds the source name set in PlaceSource, and is
    // destroyed before the document it works on.
    CPagePlacer placer(document, settings, m_stamper.get());
    placer.SetConvertedCount(job.GetConvertedCount());
    const bool ok = placer.PlaceTiffPage(path, pageNumber, source.RotationText, source.Index);
    // Returning here skips Finish, and Stop ends the loop over the remaining pages.
    if (document.SourceFailed) {
        job.MarkSourceFailed();
        return PageResult::Stop;
    }
    if (!ok) {
        m_lastSourceError = placer.LastLoadError();
        AskAboutFailedTiffPage(source, pageNumber, settings, job, m_lastSourceError == PdfErrImageTooLarge);
    }
    // Runs for a failed page too, with 0 as the result; only a document that Finish reports as
    // written is counted.
    if (document.Finish(job.GetConvertedCount(), ok ? 1 : 0, 0))
        ++m_documentsWritten;
    return ok ? PageResult::Placed : PageResult::Failed;
}
