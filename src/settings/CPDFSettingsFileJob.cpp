/*
 * Builds disk jobs of one step that write the settings to a project file or read them from it. The
 * step's function holds its own copy of the path, and for a save of the values, so the worker does
 * not depend on the caller's data. It reports through its Outcome and asks the Gate about a
 * cancel.
 */
#include "settings/CPDFSettingsFileJob.h"

#include "platform/CAtomicFileWriter.h"
#include "settings/CPDFSettingsProjectFile.h"

#include <utility>

namespace {

using Outcome = CPDFSettingsFileOutcome;
using Ending = CDiskJob::Ending;

void save(const QString& path, const QMap<QString, QVariant>& settings, Outcome& outcome, CDiskJob::Gate& gate)
{
    // Set first, so that each early return for an error leaves NotDone beside its Reason.
    outcome.ending = Ending::NotDone;
    QByteArray text;
    if (!CPDFSettingsProjectFile::Text(settings, text, outcome.Reason))
        return;
    CAtomicFileWriter writer(path);
    if (!writer.open() || !writer.write(text)) {
        outcome.Reason = writer.errorString();
        return;
    }
    // Asked when the whole text is written but the old file is still untouched. After commit()
    // begins, a cancel could no longer promise that.
    if (!gate.MayChange()) {
        writer.cancel();
        outcome.ending = Ending::Cancelled;
        return;
    }
    if (!writer.commit()) {
        outcome.Reason = writer.errorString();
        return;
    }
    outcome.ending = Ending::Done;
}

void load(const QString& path, Outcome& outcome, const CDiskJob::Gate& gate)
{
    outcome.ending = Ending::NotDone;
    if (CPDFSettingsProjectFile::ReadHere(path, outcome.Values, &outcome.Reason))
        outcome.ending = Ending::Done;
    // A cancel wins even over a completed read, and the values are dropped so that a cancelled job
    // carries none.
    if (gate.Cancelled()) {
        outcome.ending = Ending::Cancelled;
        outcome.Values.clear();
    }
}

} // namespace

void CPDFSettingsFileOutcome::Merge(CPDFSettingsFileOutcome&& step)
{
    // The base merges its own part first. Values are replaced, not combined with earlier ones.
    CDiskJob::Outcome::Merge(step);
    Values = std::move(step.Values);
}

CPDFSettingsFileJob::CPDFSettingsFileJob(Kind kind, const QString& path, Step step)
    : CDiskJobOf(path, {std::move(step)},
                 {CPDFSettingsProjectFile::NoAnswerReason(), QStringLiteral("no thread could be started for it")})
    , m_kind(kind)
{
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsFileJob::Save(const QString& path, QMap<QString, QVariant> settings)
{
    // Changes the file only once it passes the gate, with the rename.
    Step step{
        path,
        [path, settings = std::move(settings)](Outcome& outcome, Gate& gate) { save(path, settings, outcome, gate); },
        false};
    return std::unique_ptr<CPDFSettingsFileJob>(new CPDFSettingsFileJob(Kind::Save, path, std::move(step)));
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsFileJob::Load(const QString& path)
{
    // Changes nothing on the disk.
    Step step{path, [path](Outcome& outcome, Gate& gate) { load(path, outcome, gate); }, false};
    return std::unique_ptr<CPDFSettingsFileJob>(new CPDFSettingsFileJob(Kind::Load, path, std::move(step)));
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsFileJob::Decided(Kind kind, const QString& path,
                                                                  const SettingsFileResult& result)
{
    // The step has no function; decide() supplies the ending before the job is handed out.
    std::unique_ptr<CPDFSettingsFileJob> job(new CPDFSettingsFileJob(kind, path, {path, {}, false}));
    Outcome decided;
    decided.ending = result ? Ending::Done : Ending::NotDone;
    decided.Reason = result.Reason();
    job->decide(std::move(decided));
    return job;
}
