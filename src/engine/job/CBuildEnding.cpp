/*
 * Carries out the steps after a build and words its closing message. The end steps run in a fixed
 * order: list refresh, opening the PDF, restoring the windows, clearing the background flag, then
 * power-off. ShowBuildResult tries the stop messages first and reports converted and skipped
 * sources only when there was no stop. The boxes all go through ShowCheckMessage, and closing
 * texts pass ShowClosingMessage on the way, which adds the note on sources left out.
 */
#include "engine/job/CBuildEnding.h"

#include "engine/base/IJobPrompts.h"
#include "engine/job/IBuildView.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "platform/CLogindPowerService.h"
#include "platform/LocalFileName.h"

#include <algorithm>
#include <utility>

CBuildEnding::CBuildEnding(Scope scope)
    : m_scope(std::move(scope))
{
}

// ---------------------------------------------------------------------------
// End steps

void CBuildEnding::RunPostBuildActions(const QString& destinationName, std::atomic<bool>& background) const
{
    const GeneralSettingsValues& general = m_scope.Settings->General;
    if (!m_scope.ListMode)
        RefreshListIfShowingDestination();
    // The viewer is started only when the last operand is reached. Each earlier one means there is
    // nothing to open (not asked for, no name, no file, no view) and counts as opened, so that no
    // warning follows.
    const bool opened = !general.OpenPDFFileAutomatically || destinationName.isEmpty()
                        || !CDestinationNames::FileExists(destinationName) || !m_scope.View
                        || m_scope.View->OpenFile(destinationName);
    if (m_scope.View)
        m_scope.View->RestoreWindows(m_scope.ListMode);
    // Cleared before the warning box below, so the flag does not stay set while that box is up.
    background.store(false);
    // Asked for and not done: the user is told where the file is, once.
    if (!opened)
        ShowCheckMessage(NoViewerText(destinationName), MessageIcon::Warning);
    // Comes last, so that the PDF, the windows and the warning are dealt with before the computer
    // may go down.
    if (general.TurnPCOffAutomatically)
        PowerOffComputer();
}

void CBuildEnding::RefreshListIfShowingDestination() const
{
    if (!m_scope.View)
        return;
    // With option 0 the list is refreshed without comparing any folders.
    if (m_scope.Settings->GetDestinationPDFFilePathOptionsForActiveFileList() == 0) {
        m_scope.View->RefreshFileList();
        return;
    }
    const QString& listFolder = m_scope.ListFolder;
    const QString folder = CDestinationNames::GetDestinationFolder(*m_scope.Settings, listFolder);
    // Both sides go through CanonicalPath, so that the folders are not compared as typed. An
    // unknown folder on either side means no refresh; without these checks two empty paths could
    // pass for the same folder.
    if (!folder.isEmpty() && !listFolder.isEmpty()
        && CDestinationExistsPolicy::CanonicalPath(folder) == CDestinationExistsPolicy::CanonicalPath(listFolder))
        m_scope.View->RefreshFileList();
}

void CBuildEnding::PowerOffComputer() const
{
    // Lives on the stack until the method returns, so the pointer to it stays valid for the whole
    // call. It is used only when the scope brings no service of its own.
    CLogindPowerService logind;
    IPowerService* power = m_scope.Power ? m_scope.Power : &logind;
    // A refusal leaves the computer on; the final message still follows.
    power->PowerOff();
}

// ---------------------------------------------------------------------------
// Messages

void CBuildEnding::ShowCheckMessage(const QString& text, MessageIcon icon) const
{
    // Without a way to ask, the message is not shown.
    if (!m_scope.Prompts)
        return;
    MessageRequest request;
    request.text = text;
    request.caption = QStringLiteral("Building...");
    request.icon = icon;
    m_scope.Prompts->Ask(request);
}

void CBuildEnding::ShowClosingMessage(const QString& text, MessageIcon icon) const
{
    // A note on left-out sources overrides the icon asked for: even the cancel message, passed as
    // Information, is then shown as a Warning.
    if (m_scope.SourceNote.isEmpty())
        ShowCheckMessage(text, icon);
    else
        ShowCheckMessage(text + QStringLiteral("\n\n") + m_scope.SourceNote, MessageIcon::Warning);
}

void CBuildEnding::ShowBuildResult(const BuildOutcome& outcome) const
{
    if (ShowStopResult(outcome))
        return;
    // Empty when nothing was skipped, which the test below relies on; otherwise it brings its own
    // leading blank line and can be appended as it is.
    const QString skipped = SkippedSourcesNote(outcome.SkippedSources, outcome.SkippedReasons);
    // Success is claimed only when every source was built: none skipped
    // and none left out before the build.
    const bool everySource = skipped.isEmpty() && m_scope.SourceNote.isEmpty();
    const MessageIcon icon = everySource ? MessageIcon::Information : MessageIcon::Warning;
    if (outcome.ConvertedCount > 0) {
        QString text = everySource ? QStringLiteral("Building complete successful.")
                                   : QStringLiteral("Building complete, but not every source file was built.");
        const int failed = outcome.FailedPageCount;
        if (failed > 0)
            text += failed == 1
                        ? QStringLiteral("\n1 page of multi-page TIFF files could not be converted.")
                        : QStringLiteral("\n%1 pages of multi-page TIFF files could not be converted.").arg(failed);
        ShowClosingMessage(text + skipped, icon);
        return;
    }
    // This box does not end the method: the one after it still follows, and only that one names
    // the skipped sources.
    if (outcome.ExistingSkipped)
        ShowClosingMessage(QStringLiteral("Destination PDF file already exist, skip building it."),
                           MessageIcon::Information);
    ShowClosingMessage(NothingConvertedText() + skipped, icon);
}

bool CBuildEnding::ShowStopResult(const BuildOutcome& outcome) const
{
    const int written = outcome.WrittenCount;
    const QString writtenText = written == 0 ? QStringLiteral("No destination PDF file has been written.")
                                : written == 1
                                    ? QStringLiteral("1 destination PDF file has been written.")
                                    : QStringLiteral("%1 destination PDF files have been written.").arg(written);
    // Cancelling is checked before the stop reason, so a build with both reports only the cancel,
    // without the count of written files.
    if (outcome.Cancelled) {
        ShowClosingMessage(QStringLiteral("Building process has been canceled."), MessageIcon::Information);
        return true;
    }
    switch (outcome.StopReason) {
    case BuildStopReason::LibraryError:
        ShowClosingMessage(QStringLiteral("Building process stopped because of an error.\n") + writtenText,
                           MessageIcon::Warning);
        return true;
    case BuildStopReason::DocumentFailed:
        ShowClosingMessage(QStringLiteral("Building process stopped: the destination PDF file could not be made.\n")
                               + writtenText,
                           MessageIcon::Warning);
        return true;
    case BuildStopReason::None: break;
    }
    // False lets ShowBuildResult go on to the ordinary result.
    return false;
}

QString CBuildEnding::NoViewerText(const QString& path)
{
    // The path is filled in by a single arg call, so a "%1" inside a file name is left as it
    // stands.
    return QStringLiteral("No viewer could be started for the PDF file.\nThe PDF file is at \"%1\".")
        .arg(LocalFileName::Display(path));
}

QString CBuildEnding::SkippedSourcesNote(const QStringList& skipped, const QStringList& reasons)
{
    if (skipped.isEmpty())
        return {};
    // A long list is cut: the box must still fit on the screen.
    constexpr int kNamesShown = 15;
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(skipped.size(), kNamesShown); ++i) {
        // value() gives an empty string past the end of the list, so fewer reasons than names do
        // no harm; such a name stands without a colon.
        const QString reason = reasons.value(i);
        names.append(u'"' + LocalFileName::Display(skipped.at(i)) + u'"'
                     + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    // With 17 skipped sources, 15 are named and the last line reads "and 2 more."; the heading
    // still counts all 17.
    if (skipped.size() > kNamesShown)
        names.append(QStringLiteral("and %1 more.").arg(skipped.size() - kNamesShown));
    const QString heading =
        skipped.size() == 1
            ? QStringLiteral("1 source file was skipped; it was not built:\n")
            : QStringLiteral("%1 source files were skipped; they were not built:\n").arg(skipped.size());
    // The names are joined on after the heading's count is filled in, so percent signs in them are
    // not taken for placeholders.
    return QStringLiteral("\n\n") + heading + names.join(u'\n');
}
