/*
 * Builds the steps of a disk job for making a folder, renaming a path and moving paths to the
 * Trash. Each factory pairs a path with a lambda that calls CFileOperations and writes the result
 * into that step's own outcome, and Merge adds such an outcome to a total. The lambdas capture
 * their strings by value, so a step needs nothing of the caller's once the factory has returned.
 */
#include "browser/CFileOperationsJob.h"

#include "platform/CBoundedPathQuery.h"

#include <optional>
#include <utility>

void CFileOperationsOutcome::Merge(CFileOperationsOutcome&& step)
{
    CDiskJob::Outcome::Merge(step);
    // A step without a name keeps the name already held. Renamed below is overwritten instead,
    // which suits a rename job because it has a single step.
    if (!step.Name.isEmpty())
        Name = std::move(step.Name);
    Renamed = step.Renamed;
    Moved += step.Moved;
    for (CFileOperations::TrashFailure& failure : step.Failures)
        Failures.push_back(std::move(failure));
}

CFileOperationsJob::CFileOperationsJob(Kind kind, const QString& where, std::vector<Step> steps)
    : CDiskJobOf(where, std::move(steps),
                 {CBoundedPathQuery::NoAnswerText(where), QStringLiteral("No thread could be started for it.")})
    , m_kind(kind)
{
}

std::unique_ptr<CFileOperationsJob> CFileOperationsJob::NewFolder(const QString& folder)
{
    std::vector<Step> steps{{folder, [folder](Outcome& step, Gate&) {
                                 step.Name = CFileOperations::MakeNewFolder(folder, &step.Reason);
                                 if (step.Name.isEmpty())
                                     step.ending = Ending::NotDone;
                             }}};
    return std::unique_ptr<CFileOperationsJob>(new CFileOperationsJob(Kind::NewFolder, folder, std::move(steps)));
}

std::unique_ptr<CFileOperationsJob> CFileOperationsJob::Rename(const QString& folder, const QString& oldName,
                                                               const QString& newName)
{
    // A folder that already ends in a slash must not get a second one: "/" and "a" give "/a",
    // "/tmp" and "a" give "/tmp/a".
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder + oldName : folder + QLatin1Char('/') + oldName;
    std::vector<Step> steps{{path, [folder, oldName, newName](Outcome& step, Gate&) {
                                 step.Renamed = CFileOperations::Rename(folder, oldName, newName, &step.Reason);
                                 // Set for a failed rename too, so a name here does not mean that
                                 // the rename was made; Renamed tells that.
                                 step.Name = newName;
                                 if (step.Renamed != CFileOperations::RenameResult::Renamed)
                                     step.ending = Ending::NotDone;
                             }}};
    return std::unique_ptr<CFileOperationsJob>(new CFileOperationsJob(Kind::Rename, path, std::move(steps)));
}

std::unique_ptr<CFileOperationsJob> CFileOperationsJob::MoveToTrash(const QStringList& paths)
{
    std::vector<Step> steps;
    steps.reserve(paths.size());
    for (const QString& path : paths) {
        steps.push_back({path, [path](Outcome& step, Gate&) {
                             if (std::optional<CFileOperations::TrashFailure> failure =
                                     CFileOperations::MoveToTrash(path)) {
                                 step.ending = Ending::NotDone;
                                 step.Failures.push_back(std::move(*failure));
                             } else {
                                 step.Moved << path;
                             }
                         }});
    }
    // value(0) yields an empty string for an empty list, where first() would need an element.
    return std::unique_ptr<CFileOperationsJob>(
        new CFileOperationsJob(Kind::MoveToTrash, paths.value(0), std::move(steps)));
}
