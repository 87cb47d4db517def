/*
 * Loads one image or PDF page at a time and puts it into the next cell of the output document.
 * Each placing call runs its load inside Guarded and hands the opened handle to PlaceLoaded, which
 * begins a page if needed, fits, releases, stamps, advances the cell and ends a full page. The
 * cell index, page counter, open-page flag and failure flag live in the destination document, so
 * they carry over from one call and one source to the next. BuildPdfFilePages drives this for a
 * whole page list and decides after each page whether to go on.
 */
#include "engine/compose/CPagePlacer.h"

#include "engine/base/IJobMessages.h"
#include "engine/compose/CDestinationDocument.h"
#include "engine/compose/CPageGeometry.h"
#include "engine/compose/IPageLoopHost.h"
#include "engine/compose/IPageStamper.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/sources/CSourceFileTypes.h"
#include "pdflib/PdfLib.h"

#include <exception>
#include <string>

namespace {

// The spaces at both ends let it be joined directly to a page option, as in "
// honoriccprofile=false page=3".
const std::string kNoIcc = " honoriccprofile=false ";

} // namespace

CPagePlacer::CPagePlacer(CDestinationDocument& document, PDFBuildSettings& settings, IPageStamper* stamper)
    : m_document(document)
    , m_settings(settings)
    , m_stamper(stamper)
{
}

// Returns the library's handle, or -1 when the image cannot be loaded. The 0 says that the file
// name is a null-terminated string.
int CPagePlacer::LoadImage(const char* type, const std::string& file, const std::string& options)
{
    return PDF_load_image(m_document.Pdf(), type, file.c_str(), 0, options.c_str());
}

bool CPagePlacer::BuildImageFilePage(const QString& sourcePath, SourceFileType sourceType, const QString& rotationText,
                                     int sourceIndex)
{
    const char* type = CSourceFileTypes::GetImageTypeName(sourceType);
    return PlaceImage(sourcePath, type, std::string(), rotationText, sourceIndex);
}

bool CPagePlacer::PlaceTiffPage(const QString& sourcePath, int pageNumber, const QString& rotationText, int sourceIndex)
{
    return PlaceImage(sourcePath, "tiff", "page=" + std::to_string(pageNumber), rotationText, sourceIndex);
}

bool CPagePlacer::PlaceImage(const QString& sourcePath, const char* type, const std::string& pageOption,
                             const QString& rotationText, int sourceIndex)
{
    // Cleared before the attempts, so a number left by an earlier source is not taken for this
    // one's.
    m_lastLoadError = 0;
    return Guarded([&] {
        const std::string file = LibraryPath(sourcePath);
        // Its own type, then by content; each first with, then without the
        // file's colour profile. A TIFF page keeps its number throughout:
        // another page is never placed in its stead.
        const std::pair<const char*, std::string> attempts[] = {
            {type, pageOption}, {type, kNoIcc + pageOption}, {"auto", pageOption}, {"auto", kNoIcc + pageOption}};
        for (const auto& [attemptType, options] : attempts) {
            const int image = LoadImage(attemptType, file, options);
            if (image != -1) {
                // The output page is begun inside PlaceLoaded, after a successful load, so a
                // refused file leaves no empty page behind.
                PlaceLoaded(image, false, rotationText, sourceIndex);
                return true;
            }
            // Too large by its header: so it is by content, with or without
            // its profile; the other attempts would only say so again.
            m_lastLoadError = PDF_get_errnum(m_document.Pdf());
            if (LastImageTooLarge())
                return false;
        }
        return false;
    });
}

bool CPagePlacer::LastImageTooLarge() const
{
    return m_lastLoadError == PdfErrImageTooLarge;
}

bool CPagePlacer::PlacePdfPageForBuild(int pdiDocument, int pageNumber, const QString& rotationText, int sourceIndex)
{
    // The source document stays open: it belongs to the caller, and just the page handle is
    // released after the fit.
    return Guarded([&] {
        m_lastLoadError = 0;
        const int page = PDF_open_pdi_page(m_document.Pdf(), pdiDocument, pageNumber, "");
        if (page == -1) {
            m_lastLoadError = PDF_get_errnum(m_document.Pdf());
            return false;
        }
        PlaceLoaded(page, true, rotationText, sourceIndex);
        return true;
    });
}

bool CPagePlacer::BuildPdfFilePages(int pdiDocument, const std::vector<int>& pageList, const QString& rotationText,
                                    int sourceIndex, IPageLoopHost& host, IJobMessages& messages)
{
    const int total = static_cast<int>(pageList.size());
    int placedCount = 0;
    // Cancellation is checked before each page, so an answer to AskSkipPage that cancels the job
    // takes effect here.
    for (int j = 0; j < total && !host.IsCancelled(); ++j) {
        // The flag is cleared for each page, so that after the call it tells about this page
        // alone.
        m_document.SourceFailed = false;
        host.ShowPageProgress(j, total);
        if (!m_document.HasPdfObject()) {
            host.Cancel();
            break;
        }
        const int pageNumber = pageList[static_cast<size_t>(j)];
        try {
            const bool placed = PlacePdfPageForBuild(pdiDocument, pageNumber, rotationText, sourceIndex);
            // A false result has several causes. The question is asked for a plain refusal to open
            // the page, not after a fault, which ends the loop below, nor after a cancel, which
            // also returns false.
            if (!placed && !m_document.SourceFailed && !host.SkipsFailedPagesQuietly() && !host.IsCancelled())
                host.AskSkipPage(pageNumber);
            if (m_document.SourceFailed) {
                host.Cancel(); // the document is given up when it is finished
                break;
            }
            placedCount += placed ? 1 : 0;
            host.ShowPageProgress(j + 1, total);
        } catch (const PdfLibError& error) {
            // Library errors that Guarded passes on end the loop, but pages placed before still
            // count: if the third page throws after two were placed, the result is true.
            if (error.category() != PdfLibError::Category::Cancelled)
                messages.ReportLibraryError(m_document.Pdf(), m_document.DestinationName(), QStringLiteral("Building"));
            break;
        }
    }
    return placedCount > 0;
}

// Sorts faults into three outcomes: a cancel returns false with nothing marked, other library
// errors travel on to the caller, and any other standard exception abandons the page. The
// PdfLibError handler stands first so that library errors do not end in AbortPage.
bool CPagePlacer::Guarded(const std::function<bool()>& place)
{
    try {
        return place();
    } catch (const PdfLibError& error) {
        // A cancel gives the page up: nothing is placed and nothing failed.
        if (error.category() == PdfLibError::Category::Cancelled)
            return false;
        throw; // reported by the caller's error frame
    } catch (const std::exception&) {
        return AbortPage();
    }
}

void CPagePlacer::PlaceLoaded(int handle, bool isPdiPage, const QString& rotationText, int sourceIndex)
{
    PDF* pdf = m_document.Pdf();
    BeginPageIfNeeded();
    double x = 0;
    double y = 0;
    // The origin depends on the current cell, so it is taken before the index moves on.
    CPageGeometry::GetCellOrigin(x, y, m_document.CellIndex, m_settings);
    const std::string options = CPageGeometry::ComposePlacementOptions(m_settings, rotationText);
    if (isPdiPage) {
        PDF_fit_pdi_page(pdf, handle, x, y, options.c_str());
        PDF_close_pdi_page(pdf, handle);
    } else {
        PDF_fit_image(pdf, handle, x, y, options.c_str());
        PDF_close_image(pdf, handle);
    }
    // Stamping follows the fit, so stamps lie over the content and can measure the page as it then
    // is. It must also precede the increment and the page end: the stamper needs the cell just
    // filled and a page that is still open.
    if (m_stamper)
        m_stamper->StampPage(pdf, m_settings, m_document.CellIndex, sourceIndex, m_document.PageCounter);
    if (m_settings.HasSeveralImagesPerPage())
        ++m_document.CellIndex;
    EndPageIfFull();
}

void CPagePlacer::BeginPageIfNeeded()
{
    // With several images per page, a cell index other than 0 means that the page was begun by an
    // earlier image, possibly from another source.
    if (m_settings.HasSeveralImagesPerPage() && m_document.CellIndex != 0)
        return;
    PDF_begin_page(m_document.Pdf(), m_settings.PageWidth, m_settings.PageHeight);
    // Counted before anything is stamped, so the page number in a header already includes this
    // page.
    ++m_document.PageCounter;
    m_document.PageOpen = 1;
    m_document.SetPageOptions(m_convertedCount);
    m_document.SetCropBox();
}

void CPagePlacer::EndPageIfFull()
{
    if (m_settings.HasSeveralImagesPerPage()) {
        // With 4 images per page, the page ends when the index reaches 4, after the fourth cell. A
        // page with fewer images stays open here for the next source.
        if (m_document.CellIndex == m_settings.ImagesPerPage && m_document.PageOpen)
            m_document.EndPage();
        return;
    }
    if (m_document.PageOpen)
        m_document.EndPage();
}

// Returns false in every case, so that Guarded can pass the result straight on as "not placed".
bool CPagePlacer::AbortPage()
{
    m_document.SourceFailed = true;
    if (m_document.PageOpen) {
        try {
            // The faulty cell is counted as used, so that a fault in the last cell still lets
            // EndPageIfFull close the page.
            if (m_settings.HasSeveralImagesPerPage())
                ++m_document.CellIndex;
            EndPageIfFull();
        } catch (const std::exception&) {
            // The document is given up anyway.
        }
    }
    return false;
}
