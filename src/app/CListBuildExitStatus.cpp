#include "app/CListBuildExitStatus.h"

#include "engine/base/CJobState.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"

CListBuildExitStatus::Outcome CListBuildExitStatus::OutcomeOf(const CCreatingDestinationPDFFileDlg& job, bool started)
{
    Outcome outcome;
    outcome.started = started;
    outcome.cancelled = job.GetBuildState() == BuildCancelled;
    outcome.stoppedOnError = job.StoppedOnError();
    outcome.leftOut = job.LeftOutSources();
    // Names of no type the build takes (the folder an empty line names)
    // are passed over, as the build passes them over.
    outcome.listedCount = job.GetSourceCount();
    outcome.convertedCount = job.GetConvertedCount();
    outcome.failedPageCount = job.GetFailedPageCount();
    outcome.skippedCount = job.GetSkippedSourceCount();
    return outcome;
}

int CListBuildExitStatus::From(const Outcome& outcome)
{
    if (!outcome.started)
        return kNothingBuilt;
    // A fault stops the job as a Cancel does: it is told as a failure.
    if (outcome.stoppedOnError)
        return kNotAllBuilt;
    if (outcome.cancelled)
        return kCancelled;
    const bool allBuilt = !outcome.leftOut && outcome.failedPageCount == 0 && outcome.skippedCount == 0
                          && outcome.convertedCount >= outcome.listedCount;
    return allBuilt ? kAllBuilt : kNotAllBuilt;
}
