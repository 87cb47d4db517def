/*
 * Decides whether a PDF tool's destination and sources can be used, and words the message when
 * they cannot. CheckOnDisk puts a DiskChecks in shared memory and hands it to a worker, where
 * runDiskChecks fills it in before the outcome is posted to the caller's callback. An empty text
 * means that a check passed, so the first text that is not empty ends the sequence. Results travel
 * in the arguments and return values; the functions keep none between calls.
 */
#include "tools/CPDFToolJobChecks.h"

#include "engine/job/CSourceLooks.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/sources/CJobSources.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"
#include "platform/LocalFileName.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

void runDiskChecks(CPDFToolJobChecks::DiskChecks& checks)
{
    // Has to come first: it trims the location and builds the FullPath that the later checks use.
    checks.Text = CPDFToolJobChecks::CheckDestination(checks.Target, checks.NameRequired);
    if (checks.Text.isEmpty() && checks.AgainstSources)
        checks.Text = CPDFToolJobChecks::CheckDestinationIsNoSource(checks.Target.FullPath, checks.Sources);
    if (!checks.Text.isEmpty())
        return;
    checks.Text = CPDFToolJobChecks::CheckFreeSpace(checks.Target.Location, checks.Sources);
    // Set from the free-space check alone, so the caller can tell this failure from the others,
    // which leave it as it was.
    checks.FreeSpaceFailed = !checks.Text.isEmpty();
    if (checks.Text.isEmpty())
        checks.Text = CPDFToolJobChecks::CheckSourcesExist(checks.Sources);
}

} // namespace

bool CPDFToolJobChecks::IsValidFileName(const QString& name)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    // An empty name passes this loop; CheckDestinationFields tests for emptiness before it asks.
    // "a.b" passes, "a:b" does not.
    for (const QChar c : name) {
        if (c.isNull() || refused.contains(c))
            return false;
    }
    return true;
}

QString CPDFToolJobChecks::CheckDestinationFields(Destination& destination, bool nameRequired)
{
    // Trimmed in place, so the caller's fields change even when a check then fails. The order of
    // the tests picks the message: with both fields blank and a name required, the user is asked
    // for the name first.
    destination.Name = destination.Name.trimmed();
    destination.Location = destination.Location.trimmed();
    if (nameRequired && destination.Name.isEmpty())
        return QStringLiteral("Please enter destination PDF file name.");
    if (destination.Location.isEmpty())
        return QStringLiteral("Please set location of destination PDF file.");
    if (nameRequired && !IsValidFileName(destination.Name))
        return QStringLiteral("Current destination PDF file name is invalid,\n"
                              "please enter destination PDF file name again.");
    return QString();
}

QString CPDFToolJobChecks::CheckDestination(Destination& destination, bool nameRequired)
{
    if (QString text = CheckDestinationFields(destination, nameRequired); !text.isEmpty())
        return text;
    // A location with a NUL counts as missing without a look at the disk, since calls that take C
    // strings would stop at the NUL and see a different, shorter path.
    const CBoundedPathQuery::Kind kind = destination.Location.contains(QChar(0))
                                             ? CBoundedPathQuery::Kind::Missing
                                             : CBoundedPathQuery::KindOf(destination.Location);
    if (kind == CBoundedPathQuery::Kind::NoAnswer)
        return UnansweredText(destination.Location);
    if (kind != CBoundedPathQuery::Kind::Folder)
        return QStringLiteral("Current destination PDF file location is invalid,\n"
                              "please set location of destination PDF file again.");
    // "/home/a" and "out" give "/home/a/out.pdf"; the root "/" already ends in a slash and gives
    // "/out.pdf".
    const QString separator = destination.Location.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    destination.FullPath = destination.Location + separator + destination.Name + QStringLiteral(".pdf");
    return QString();
}

QString CPDFToolJobChecks::CheckDestinationIsNoSource(const QString& fullPath,
                                                      const std::vector<DragDropFileItem>& sources)
{
    // A source whose disk does not answer is left to CheckSourcesExist,
    // which names it; the rest are compared in one look at the destination.
    const QStringList paths = CJobSources::SourcePaths(sources);
    // The looks are matched to the paths by index, so both lists must keep the same length and
    // order.
    const std::vector<CSourceLooks::Look> looks = CSourceLooks::LookAt(paths, false);
    QStringList answered;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Empty paths are dropped too, as they name no file to compare.
        if (!paths.at(i).isEmpty() && looks[size_t(i)].Kind != CBoundedPathQuery::Kind::NoAnswer)
            answered << paths.at(i);
    }
    // The outer lambda owns copies of the path and the list, so it does not depend on this
    // function's locals.
    const std::optional<bool> same = CBoundedPathQuery::Ask<bool>(fullPath, [fullPath, answered] {
        return std::any_of(answered.begin(), answered.end(), [&](const QString& source) {
            return CDestinationExistsPolicy::IsSameFile(source, fullPath);
        });
    });
    // There are three outcomes: no value means the look got no answer, false means that no source
    // matches, and true means that the destination is a source.
    if (!same)
        return UnansweredText(fullPath);
    if (!*same)
        return QString();
    return QStringLiteral("Current destination PDF file name is same with one of source PDF files.\n"
                          "For the sake of source PDF file security, please enter a different \n"
                          "destination PDF file name again.");
}

QString CPDFToolJobChecks::CheckSourcesExist(const std::vector<DragDropFileItem>& sources)
{
    // The looks are gathered for the whole list first and then read in list order, so the message
    // names the first bad source in the list and not the first to be answered. SourcePaths has to
    // give one path per source, in the same order, for the index to fit.
    const std::vector<CSourceLooks::Look> looks = CSourceLooks::LookAt(CJobSources::SourcePaths(sources), false);
    for (size_t i = 0; i < sources.size(); ++i) {
        const QString& path = sources[i].FullPath;
        if (looks[i].Kind == CBoundedPathQuery::Kind::NoAnswer)
            return UnansweredText(path);
        if (looks[i].Kind == CBoundedPathQuery::Kind::Missing)
            return QStringLiteral("Can't access source PDF file \n\"%1\",\nplease remove it from source file list.")
                .arg(LocalFileName::Display(path));
    }
    return QString();
}

QString CPDFToolJobChecks::CheckFreeSpace(const QString& location, const std::vector<DragDropFileItem>& sources)
{
    return CJobSources::CheckFreeSpace(CJobSources::GetTotalSourceSize(sources), location);
}

void CPDFToolJobChecks::CheckOnDisk(CDetachedWorkers& workers, DiskChecks checks,
                                    const std::function<void(DiskChecks&)>& done)
{
    // Copied before `checks` is moved from. It is trimmed here because the fields are still as
    // typed, and both the worker's start and NoThreadText need the clean path.
    const QString location = checks.Target.Location.trimmed();
    // Shared ownership keeps the data alive after this function returns, first for the worker and
    // then for the posted call. The worker posts after its last write, so `done` does not read a
    // half-filled result.
    auto shared = std::make_shared<DiskChecks>(std::move(checks));
    const bool started =
        workers.Start(location, [shared, done](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            runDiskChecks(*shared);
            post([shared, done] { done(*shared); });
        });
    if (started)
        return;
    // Nothing was asked of the disk: the fields may still be wrong.
    shared->Text = CheckDestinationFields(shared->Target, shared->NameRequired);
    // A mistake in the fields goes before the missing thread, because trying again would not cure
    // it. FullPath is not built on this path, as only CheckDestination does that.
    if (shared->Text.isEmpty())
        shared->Text = NoThreadText(location);
    done(*shared);
}

QString CPDFToolJobChecks::UnansweredText(const QString& path)
{
    // A look refused while its place answers was refused for want of a
    // thread; a place falls silent before its looks are answered.
    if (CBoundedPathQuery::IsSilentPlace(CBoundedPathQuery::PlaceOf(path)))
        return CBoundedPathQuery::NoAnswerText(path);
    return NoThreadText(path);
}

QString CPDFToolJobChecks::NoThreadText(const QString& path)
{
    return QStringLiteral("No thread could be started to look at \"%1\", please try again.")
        .arg(LocalFileName::Display(path));
}

QString CPDFToolJobChecks::InvalidPageListText(bool removing)
{
    // One sentence serves both tools: true gives "you want to remove", false "you want to
    // extract".
    return QStringLiteral("PDF page numbers you want to %1 is invalid, please enter again.")
        .arg(removing ? QStringLiteral("remove") : QStringLiteral("extract"));
}
