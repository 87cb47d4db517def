#pragma once

// What a page loop needs of its job: the job state, the page progress and
// the question about a page that cannot be placed. Called on the job's
// worker thread.
class IPageLoopHost
{
public:
    virtual ~IPageLoopHost() = default;
    // True when the job is cancelled. While the job is paused the call waits
    // until it is continued or cancelled.
    virtual bool IsCancelled() = 0;
    virtual void Cancel() = 0;
    // `done` of `total` pages of the current source are through.
    virtual void ShowPageProgress(int done, int total) = 0;
    // Whether later failed pages are skipped without asking (the setting to
    // skip unsupported files, or an earlier answer).
    virtual bool SkipsFailedPagesQuietly() = 0;
    // Asks whether to go on after page `pageNumber` failed. A No cancels the
    // job; a ticked "always skip" box makes SkipsFailedPagesQuietly() true
    // for the rest of the job.
    virtual void AskSkipPage(int pageNumber) = 0;
};
