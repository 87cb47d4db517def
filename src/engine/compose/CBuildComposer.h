#pragma once

#include "engine/base/CTemporaryFiles.h"
#include "engine/compose/CJobFileCopies.h"
#include "engine/compose/CPageList.h"
#include "engine/compose/CPageStamper.h"
#include "engine/compose/CTiffConverter.h"
#include "engine/compose/IBuildComposer.h"

#include <memory>

class CDestinationDocument;
class CPagePlacer;

// The build's page composition over the destination document and the page
// placer: images by their type, the chosen pages of a TIFF source, every
// page of a PDF source, each placement stamped with the header, footer and
// watermark. Used on the job's worker thread only.
//
// A TIFF source is placed into the open document, or with the TIFF option
// "one PDF file per TIFF page" into documents of its own, one per page, named
// after the source and numbered; the driver then opens no destination for
// it. A TIFF source is copied into the job's temporary folder before it is
// read (CJobFileCopies: a disk that does not answer leaves the source out
// with its message, a slow one is waited for), and a multi-page TIFF with
// old-style JPEG pages is read from a converted copy beside it; both are
// removed once the document that reads them has been written or given up,
// and in every other ending.
class CBuildComposer : public IBuildComposer
{
public:
    CBuildComposer();
    ~CBuildComposer() override;

    // The clock of the date and time tokens (tests fix it).
    void SetClock(CPageStamper::Clock clock);

    OpenResult OpenDocument(const QString& destination, PDFBuildSettings& settings, IBuildHost& job) override;
    bool HasDocument() const override;
    bool NeedsDestination(const BuildSource& source, const PDFBuildSettings& settings, IBuildHost& job) override;
    bool PlaceSource(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job) override;
    bool SourceWasSinglePageTiff() const override { return m_singlePageTiff; }
    bool SourceWasTooLarge() const override;
    int LastSourceError() const override { return m_lastSourceError; }
    QString LastSourceReason() const override { return m_lastSourceReason; }
    void FinishDocument(int convertedCount, int sourceResult, int buildMode) override;
    int DocumentsWritten() const override { return m_documentsWritten; }

private:
    // The source as it is read: a TIFF source's copy in place of its file,
    // made once for the source. False when it is not to be read: its disk
    // does not answer, or the job was cancelled meanwhile.
    bool ReadableSource(const BuildSource& source, IBuildHost& job, BuildSource& read);
    // The source's copy, read by the open document until it is finished.
    void HandOverSourceCopy();
    bool PlaceReadableSource(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job);
    bool PlacePdfPages(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job);
    // An image that failed because the PDF version is too low for it.
    void ReportVersionTooLow(IBuildHost& job);

    // The TIFF page loop.
    bool PlaceTiffSource(const BuildSource& source, const CTiffConverter::TiffCounts& counts,
                         PDFBuildSettings& settings, IBuildHost& job);
    // The copy to read in place of an old-style JPEG source, or the source.
    QString PrepareTiffSource(const BuildSource& source, const CTiffConverter::TiffCounts& counts,
                              CTemporaryFiles& copies, IBuildHost& job);
    bool PlaceTiffPagesHere(const BuildSource& source, const QString& path, const CPageList::Pages& pages,
                            PDFBuildSettings& settings, IBuildHost& job);
    bool PlaceTiffPagesOwnDocuments(const BuildSource& source, const QString& path, const CPageList::Pages& pages,
                                    PDFBuildSettings& settings, IBuildHost& job);
    // One page into a document of its own at `destination`. Placed, failed,
    // or Stop when the document cannot be made or the page faulted.
    enum class PageResult { Placed, Failed, Stop };
    PageResult PlaceTiffPageInOwnDocument(const BuildSource& source, const QString& path, int pageNumber,
                                          const QString& destination, PDFBuildSettings& settings, IBuildHost& job);
    // `tooLarge`: the page was refused as above the pixel budget.
    static void AskAboutFailedTiffPage(const BuildSource& source, int pageNumber, const PDFBuildSettings& settings,
                                       IBuildHost& job, bool tooLarge = false);

    std::unique_ptr<CDestinationDocument> m_document;
    std::unique_ptr<CPagePlacer> m_placer;
    std::unique_ptr<CPageStamper> m_stamper;
    // Converted copies read by the open document.
    CTemporaryFiles m_documentCopies;
    // The current source's copy, and what taking it gave.
    CTemporaryFiles m_sourceCopy;
    int m_copiedIndex = -1;
    CJobFileCopies::Copy m_copy;
    QString m_lastSourceReason;
    bool m_singlePageTiff = false;
    int m_lastSourceError = 0;
    int m_documentsWritten = 0;
    int m_readableTiffPages = 0; // pages of the current TIFF source that can be read
    bool m_versionReported = false; // once a job
};
