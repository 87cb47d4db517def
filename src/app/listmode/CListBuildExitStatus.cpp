#include "app/listmode/CListBuildExitStatus.h"

#include "engine/base/CJobState.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"

CListBuildExitStatus::Outcome CListBuildExitStatus::OutcomeOf(const CCreatingDestinationPDFFileDlg& job, bool started)
{
    Outcome outcome;
    outcome.started = started;
    outcome.cancelled = job.GetBuildState() == BuildCancelled;
    outcome.stoppedOnError = job.StoppedOnError();
    outcome.allBuilt = job.BuiltEverySource();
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
    return outcome.allBuilt ? kAllBuilt : kNotAllBuilt;
}
