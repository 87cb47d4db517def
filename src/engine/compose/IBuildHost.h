#pragma once

#include "engine/base/CJobState.h"
#include "engine/base/IJobMessages.h"
#include "engine/naming/CDestinationExistsPolicy.h"

#include <QString>

struct PDF;

// What the page composition needs of its build job: the job state, the
// questions about what cannot be placed, the progress of the current
// source, the converted count and the job's sources and destinations. The
// job implements it; tests give their own. Called on the job's worker thread.
class IBuildHost : public IJobMessages
{
public:
    // The job state: Check() waits while the job is paused.
    virtual CJobState& JobState() = 0;
    int CheckBuildState() { return JobState().Check(); }
    // A page worker caught a fault: the source failed and the job ends.
    virtual void MarkSourceFailed() = 0;
    // A document of the source's own (a TIFF page's) could not be made; the
    // user has been told why. The build stops as when its destination
    // cannot be made.
    virtual void StopForDocumentFailure() = 0;
    // A page of a multi-page TIFF source could not be converted; the final
    // message counts them.
    virtual void CountFailedPage() = 0;
    // Tells the user of the last error of the PDF layer object `pdf` about
    // `path`, in its own words; the build goes on.
    virtual void ReportBuildLibraryError(PDF* pdf, const QString& path, const QString& caption) = 0;

    // Whether failed pages of a PDF or TIFF source are skipped without
    // asking, after a ticked "always skip" box.
    virtual bool AlwaysSkipPdfPages() const = 0;
    virtual bool AlwaysSkipTiffPages() const = 0;
    // Asks whether to go on after page `page` of source i failed (`tooLarge`:
    // refused as above the pixel budget, which the question names). No
    // cancels the job; a ticked box makes the matching AlwaysSkip… true.
    virtual void AskSkipTiffPage(int i, int page, bool tooLarge) = 0;
    virtual void AskSkipPdfPage(int i, int page) = 0;

    // Page progress of source i (j pages done of `total`).
    virtual void ShowPageProgress(int j, int total, int i) = 0;
    // The conversion of TIFF source i of `pageCount` pages, then its pages
    // done; done above total shows that it is finished.
    virtual void ShowAnalyzingProgress(int i, int pageCount) = 0;
    virtual void ShowTiffAnalyzeProgress(int done, int total) = 0;

    // Sources converted so far.
    virtual int GetConvertedCount() const = 0;
    // The job's type filter takes PDF files.
    virtual bool HasPdfSources() const = 0;
    // Opens a PDF source for import into `pdf`, with the job's remembered
    // owner password or by asking for it; -1 when it stays closed.
    virtual int OpenSourcePdf(PDF* pdf, const QString& path) = 0;
    // The file of page file `number` of TIFF source i, when each TIFF page
    // becomes a PDF file of its own, and the job's existing-file policy
    // applied to it.
    virtual QString MakeTiffPageDestinationName(int i, int number) const = 0;
    virtual CDestinationExistsPolicy::Resolution ResolveDestination(const QString& firstName) = 0;
};
