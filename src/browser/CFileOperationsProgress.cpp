/*
 * Words the progress dialog of a running file operation and the message that reports how it ended.
 * The constructor sets label and title from the job's kind and path, and a move to the Trash then
 * renews the label at each progress signal. The outcome texts are static and read just the job, so
 * they can be made without a window.
 */
#include "browser/CFileOperationsProgress.h"

#include "platform/BoundedNameList.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>
#include <QProgressDialog>

#include <utility>

namespace {

using Kind = CFileOperationsJob::Kind;
using Ending = CFileOperationsJob::Ending;

// New Folder and Rename show the whole path, a move to the Trash the file name alone. The switch
// has no default label, so a compiler can warn when a kind is added.
QString runningText(Kind kind, const QString& where)
{
    switch (kind) {
    case Kind::NewFolder: return QStringLiteral("Making a new folder in \"%1\"...").arg(where);
    case Kind::Rename: return QStringLiteral("Renaming \"%1\"...").arg(where);
    case Kind::MoveToTrash: break;
    }
    return QStringLiteral("Moving \"%1\" to the Trash...").arg(QFileInfo(where).fileName());
}

// The disk a step left to it leads to, as the job's worker found it.
QString heldDisk(const CFileOperationsJob::Outcome& outcome)
{
    return LocalFileName::Display(outcome.HeldPlace);
}

// Builds up to three paragraphs (failed, held by the disk, not begun) and joins them with blank
// lines; when none applies the text is empty. If a cancel leaves 3 of 5 paths not begun and 2
// moved, the text says "(2 of 5 items moved)" and lists the 3.
QString trashText(const CFileOperationsJob::Outcome& outcome, int steps)
{
    QStringList told;
    QStringList stayed;
    for (const CFileOperations::TrashFailure& failure : outcome.Failures)
        stayed << QStringLiteral("%1: %2").arg(failure.Path, failure.Reason);
    if (!stayed.isEmpty())
        told << QStringLiteral("These items were not moved to the Trash and are still in place:\n")
                    + BoundedNameList(stayed);
    if (outcome.ending == Ending::LeftToTheDisk)
        told << QStringLiteral("The disk %1 does not answer: \"%2\" may still be moved to the Trash when it does.")
                    .arg(heldDisk(outcome), outcome.HeldPath);
    if (!outcome.NotBegun.isEmpty()) {
        const QString why = outcome.ending == Ending::NotDone ? QStringLiteral("The Trash was not reached")
                                                              : QStringLiteral("The move to the Trash was cancelled");
        // The names are appended after the last arg() call, so a file name that contains "%1" is
        // not taken for a place marker.
        told << QStringLiteral("%1 (%2 of %3 items moved); these are still in place:\n")
                        .arg(why)
                        .arg(outcome.Moved.size())
                        .arg(steps)
                    + BoundedNameList(outcome.NotBegun);
    }
    // The general reason is told only when no item carries a reason of its own, and it goes first
    // so that the cause precedes the list.
    if (outcome.ending == Ending::NotDone && stayed.isEmpty() && !outcome.Reason.isEmpty())
        told.prepend(outcome.Reason);
    return told.join(QStringLiteral("\n\n"));
}

} // namespace

CFileOperationsProgress::CFileOperationsProgress(std::unique_ptr<CFileOperationsJob> job, QWidget* parent)
    : CDiskJobProgress(std::move(job), QString(), QString(), parent)
{
    const CFileOperationsJob& running = *Job();
    Dialog()->setLabelText(runningText(running.GetKind(), running.Where()));
    Dialog()->setWindowTitle(Caption(running.GetKind()));
    // The other kinds have one step each, so their first label holds until the end.
    if (running.GetKind() == Kind::MoveToTrash)
        connect(&running, &CFileOperationsJob::progress, this, &CFileOperationsProgress::showProgress);
}

QString CFileOperationsProgress::Caption(Kind kind)
{
    switch (kind) {
    case Kind::NewFolder: return QStringLiteral("New Folder");
    case Kind::Rename: return QStringLiteral("Rename");
    case Kind::MoveToTrash: break;
    }
    return QStringLiteral("Move to Trash");
}

QString CFileOperationsProgress::OutcomeText(const CFileOperationsJob& job)
{
    const CFileOperationsJob::Outcome& outcome = job.GetOutcome();
    if (job.GetKind() == Kind::MoveToTrash)
        return trashText(outcome, job.StepCount());
    // A move to the Trash is handled above because even a cancelled one may have moved some paths.
    // A cancelled one-step job has nothing to report.
    if (outcome.ending == Ending::Done || outcome.ending == Ending::Cancelled)
        return {};
    const bool left = outcome.ending == Ending::LeftToTheDisk;
    if (job.GetKind() == Kind::NewFolder) {
        if (left)
            return QStringLiteral("Can't create a new folder in \"%1\" now. The disk %2 does not answer: the folder "
                                  "may still be made when it does.")
                .arg(job.Where(), heldDisk(outcome));
        return QStringLiteral("Can't create a new folder in \"%1\". %2").arg(job.Where(), outcome.Reason);
    }
    if (left)
        return QStringLiteral("Can't rename %1 now. The disk %2 does not answer: it may still be renamed \"%3\" when "
                              "it does.")
            .arg(job.Where(), heldDisk(outcome), outcome.Name);
    if (outcome.Renamed == CFileOperations::RenameResult::NotFound)
        return QStringLiteral("Path \"%1\" is not accessible").arg(job.Where());
    return QStringLiteral("Can't rename %1: %2").arg(job.Where(), outcome.Reason);
}

// `done` counts the finished steps, so the current one is the next: with 2 of 5 done the label
// says "3 of 5". An empty path leaves the label as it is.
void CFileOperationsProgress::showProgress(int done, int total, const QString& current)
{
    if (!current.isEmpty())
        Dialog()->setLabelText(QStringLiteral("Moving \"%1\" to the Trash (%2 of %3)...")
                                   .arg(QFileInfo(current).fileName())
                                   .arg(done + 1)
                                   .arg(total));
}
