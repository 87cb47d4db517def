/*
 * Takes a job from its checks to its closing message. The checks come first: BeginChecks takes the
 * settings and sources, DiskLooks gives the disk work to run on another thread, and EndChecks
 * keeps the sources that the build walks by index. StartConvertThread then runs BuildToPdf on a
 * worker, where BuildSources opens a destination when the composer needs one, places the sources
 * in it and finishes it, and EndBuild tells the user how it went. Buttons reach the worker through
 * the job state and atomic flags, which the build polls. SetView must come before BeginChecks,
 * since the checks are given the prompts there. Tool jobs take a shorter way, through SetupToolJob
 * and RunToolJob.
 */
#include "engine/job/CCreatingDestinationPDFFileDlg.h"

#include "engine/base/BoundedText.h"
#include "engine/base/CProgressText.h"
#include "engine/compose/CBuildComposer.h"
#include "engine/compose/CDestinationDocument.h"
#include "engine/compose/CJobSettingsLoader.h"
#include "engine/compose/CLibraryErrorText.h"
#include "engine/compose/CTiffConverter.h"
#include "engine/job/CBuildPrechecks.h"
#include "engine/job/CConvertImagesToPDFAdmin.h"
#include "engine/job/IBuildFileList.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/CJobSettingsDefaults.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/CSourceFileTypes.h"
#include "engine/tools/CToolJobDriver.h"
#include "engine/tools/IToolProgressDialog.h"
#include "pdflib/PdfLib.h"
#include "platform/LocalFileName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The line a question about an image refused as too large adds: the limit.
QString tooLargeLine(bool tooLarge)
{
    // Callers put the result straight before "Do you want to continue", so it is either empty or a
    // whole line with its own line break.
    if (!tooLarge)
        return {};
    return QStringLiteral("The image is too large: it has more than %1 pixels, the limit.\n")
        .arg(QString::number(PdfLimits::ImagePixels));
}

const QString kBuildingCaption = QStringLiteral("Building...");

// Buttons and check box stay at the request's defaults; AskSkip sets them for its questions.
MessageRequest message(const QString& text, const QString& caption, MessageIcon icon)
{
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    return request;
}

} // namespace

CCreatingDestinationPDFFileDlg::CCreatingDestinationPDFFileDlg(IPDFSettingsSheet* sheet, IBuildFileList* fileList,
                                                               bool listMode)
    : m_sheet(sheet)
    , m_fileList(fileList)
    , m_listMode(listMode)
    , m_state(BuildRunning, BuildPaused)
{
}

// The worker's task uses this object, so it has to end before the members go. Nothing here cancels
// the build: one that still runs is waited for to its end.
CCreatingDestinationPDFFileDlg::~CCreatingDestinationPDFFileDlg()
{
    WaitForWorker();
}

// Zero means the selected items; any other value means the whole list.
void CCreatingDestinationPDFFileDlg::SetSourceSelection(int allItems)
{
    m_allItems = allItems != 0;
}

// The pointers are not owned and each may be null. The job sets all three to null when its checks
// fail or are stopped and when its build ends, so that it never calls a view that has closed.
void CCreatingDestinationPDFFileDlg::SetView(IBuildProgress* progress, IJobPrompts* prompts, IBuildView* view)
{
    m_progress = progress;
    m_prompts = prompts;
    m_view = view;
}

// ---------------------------------------------------------------------------
// Checks, on the GUI thread

bool CCreatingDestinationPDFFileDlg::OnInitDialog()
{
    BeginChecks();
    DiskLooks()();
    return EndChecks();
}

void CCreatingDestinationPDFFileDlg::BeginChecks()
{
    // The snapshot comes first: the checks' scope is filled from the filter and folder it sets.
    TakeSnapshot();
    m_checks = std::make_shared<CBuildPrechecks>(
        m_settings, CBuildPrechecks::Scope{m_fileList, m_listMode, m_allItems, m_typeFilter, m_listFolder}, m_prompts);
    m_checks->CollectSources();
}

// The returned function shares ownership of the checks, so it can go on running after StopChecks
// or after this object is gone. It has to be taken after BeginChecks, while m_checks is set.
std::function<void()> CCreatingDestinationPDFFileDlg::DiskLooks() const
{
    return [checks = m_checks] { checks->LookAtDisks(); };
}

bool CCreatingDestinationPDFFileDlg::EndChecks()
{
    const bool passed = m_checks->RunChecks();
    // Sources and note are taken out before the checks are released, and also when a check failed.
    m_sources = m_checks->TakeSources();
    m_sourceNote = m_checks->SourceNote();
    m_checks.reset();
    if (passed && m_progress)
        m_progress->SetFileRange(GetSourceCount());
    if (passed)
        return true;
    // The dialog ends here; the job keeps no pointer to it.
    SetView(nullptr, nullptr, nullptr);
    return false;
}

// Ends the job in place of EndChecks, when the looks were cancelled or no thread could be had for
// them. The message needs m_prompts, so the view is let go only after it.
void CCreatingDestinationPDFFileDlg::StopChecks(ChecksStop why)
{
    m_checks.reset(); // its looks, if still running, own it
    const CBuildEnding ending({&m_settings, m_listMode, m_listFolder, QString(), m_prompts, m_view, m_power});
    if (why == ChecksStop::Cancelled)
        ending.ShowCheckMessage(QStringLiteral("Building process has been canceled."), MessageIcon::Information);
    else
        ending.ShowCheckMessage(NoCheckThreadText(), MessageIcon::Error);
    SetView(nullptr, nullptr, nullptr);
}

void CCreatingDestinationPDFFileDlg::TakeSnapshot()
{
    // Without a sheet the settings stay as they were and no password opener is set, so BuildToPdf
    // skips opening kept passwords.
    if (m_sheet) {
        m_settings = m_sheet->GetCommittedSettings();
        m_passwordOpener = m_sheet->GetStoredPasswordOpener();
    }
    // A list-file build keeps this filter of all types; only a build from the window's list takes
    // the filter chosen there.
    m_typeFilter = QString::fromLatin1(ExtensionLists::kAllTypes);
    if (m_fileList) {
        if (!m_listMode)
            m_typeFilter = m_fileList->GetFileFilter();
        m_listFolder = m_fileList->GetCurrentFolder();
        // The list the sources come from chooses the destination settings,
        // not the list that had the focus when the window was last left.
        m_settings.ActiveFileList = m_fileList->GetActiveFileList();
    }
}

// ---------------------------------------------------------------------------
// Worker and buttons

void CCreatingDestinationPDFFileDlg::StartConvertThread()
{
    // The worker is kept after its thread ends, so a second call does nothing: one object runs one
    // build.
    if (m_worker)
        return;
    m_worker = std::make_unique<CConvertImagesToPDFAdmin>();
    m_worker->SetTask([this] { BuildToPdf(); });
    m_worker->Start();
}

// Join returns at once when called on the worker itself, so a call from inside the build cannot
// wait for itself.
void CCreatingDestinationPDFFileDlg::WaitForWorker()
{
    if (m_worker)
        m_worker->Join();
}

bool CCreatingDestinationPDFFileDlg::HasPdfSources() const
{
    return CSourceFileTypes::FilterHasPdfSources(m_typeFilter);
}

// Pause can be pressed with no build under way, so the state alone is not enough: the worker must
// also be running.
bool CCreatingDestinationPDFFileDlg::IsWorkerPaused() const
{
    return m_worker && m_worker->IsRunning() && m_state.Get() == BuildPaused;
}

void CCreatingDestinationPDFFileDlg::OnPause()
{
    m_state.Set(BuildPaused);
}

void CCreatingDestinationPDFFileDlg::OnContinue()
{
    m_state.Set(BuildRunning);
}

void CCreatingDestinationPDFFileDlg::OnCancelButton()
{
    m_state.Set(BuildCancelled);
}

void CCreatingDestinationPDFFileDlg::OnBackground()
{
    m_background.store(true);
    if (m_worker)
        m_worker->LowerPriority();
}

// True lets the session end. While a build is unfinished the answer is false, but the build is
// cancelled, so that a later query can find it finished.
bool CCreatingDestinationPDFFileDlg::OnQueryEndSession()
{
    if (m_finished.load())
        return true;
    OnCancelButton();
    return false;
}

// BuildSources clears the flag when it starts a source, but the cancelled state stays, and that is
// what ends the loop. BuildSourceFile reads both, so no question about skipping the file follows.
void CCreatingDestinationPDFFileDlg::MarkSourceFailed()
{
    m_sourceFailed.store(true);
    m_state.Set(BuildCancelled);
}

// ---------------------------------------------------------------------------
// The build, on the worker thread

void CCreatingDestinationPDFFileDlg::BuildToPdf()
{
    m_existsPolicy = std::make_unique<CDestinationExistsPolicy>(
        CDestinationExistsPolicy::BuildJob, m_settings.General.WhenDestinationPDFFileExistedOptions,
        CJobSources::SourcePaths(m_sources), HasPdfSources(), m_existsPrompt);
    // "Do this for all" answers belong to one build, so none is carried into this one.
    m_existsPolicy->ResetRememberedExistsChoice();
    m_existsPolicy->SetCancelCheck([this] { return m_state.Get() == BuildCancelled; });
    m_opener.Reset(QString(), false, CSourcePdfOpener::RetryRule::WhenRemembered);
    m_opener.SetPrompts(m_passwordPrompt, m_prompts);
    m_opener.SetCancelCheck([this] { return m_state.Get() == BuildCancelled; });
    // Copies left by a build that never ended go before this one makes its own.
    CTiffConverter::RemoveStaleCopies(CTiffConverter::GetTemporaryFolder(), QDateTime::currentDateTime());
    m_convertedCount = 0;
    m_failedPageCount = 0;
    m_skippedSources.clear();
    m_skippedReasons.clear();
    m_stopReason = StopReason::None;
    m_roomAsked = false;
    m_destinationName.clear();
    // A composer that is already set is used as it is; otherwise the job makes and owns one.
    // BuildSources relies on m_composer not being null.
    if (!m_composer) {
        m_ownComposer = std::make_unique<CBuildComposer>();
        m_composer = m_ownComposer.get();
    }

    // The record is large: it lives on the heap for the whole run.
    auto settings = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultBuildSettings(*settings);
    CJobSettingsLoader::LoadBuildSettings(*settings, m_settings);
    if (m_passwordOpener)
        CJobSettingsLoader::OpenKeptPasswords(*settings, *m_passwordOpener,
                                              [this] { return m_state.Get() == BuildCancelled; });
    m_background.store(false);
    m_finished.store(false);

    // When the stamp images cannot be taken no source is built, but the files are still released
    // and EndBuild still runs, so the user hears the reason and the view is told to finish.
    if (TakeStampImages(*settings))
        BuildSources(*settings);
    m_opener.ReleaseFiles();

    EndBuild(m_destinationName);
}

// A refusal shows its message here and sets the stop reason. A cancel returns false without a
// word, because EndBuild reads it from the job state.
bool CCreatingDestinationPDFFileDlg::TakeStampImages(PDFBuildSettings& settings)
{
    switch (m_stampImages.Take(settings, m_fileCopies, [this] { return m_state.Get() == BuildCancelled; })) {
    case CStampImageCopies::Outcome::Taken: return true;
    case CStampImageCopies::Outcome::Cancelled: return false;
    case CStampImageCopies::Outcome::Refused: break;
    }
    ShowMessage(MessageIcon::Error, QStringLiteral("Building "), m_stampImages.RefusalText());
    m_stopReason = StopReason::LibraryError;
    return false;
}

void CCreatingDestinationPDFFileDlg::EndBuild(const QString& destinationName)
{
    m_fileCopies.RemoveAll();
    // Set before the closing actions and messages, so that a session may end while one of them is
    // still on the screen.
    m_finished.store(true);
    const CBuildEnding ending({&m_settings, m_listMode, m_listFolder, m_sourceNote, m_prompts, m_view, m_power});
    ending.RunPostBuildActions(destinationName, m_background);
    // A file-manager build ends without a word only when it built every
    // file of its list: otherwise the user hears which were not and why.
    if (!m_listMode || !BuiltEverySource()) {
        BuildOutcome outcome;
        outcome.Cancelled = m_state.Get() == BuildCancelled;
        outcome.StopReason = m_stopReason;
        outcome.WrittenCount = m_composer ? m_composer->DocumentsWritten() : 0;
        outcome.ConvertedCount = m_convertedCount;
        outcome.FailedPageCount = m_failedPageCount;
        outcome.SkippedSources = m_skippedSources;
        outcome.SkippedReasons = m_skippedReasons;
        // The empty name asks for the policy in force for the job as a whole and not for one file.
        outcome.ExistingSkipped = m_existsPolicy && m_existsPolicy->GetExistsPolicy(QString()) == ExistsSkip;
        ending.ShowBuildResult(outcome);
    }
    if (!m_listMode && m_view)
        m_view->ShowMainWindowIfHidden();
    if (m_view)
        m_view->Finish();
    // Finish was the last call: the dialog may be gone from here on.
    SetView(nullptr, nullptr, nullptr);
}

// Each way to lose something counts: a cancel, a stop on an error, sources left out by the checks,
// skipped sources and failed pages. The converted count is compared last, to catch sources that
// were never reached.
bool CCreatingDestinationPDFFileDlg::BuiltEverySource() const
{
    return m_state.Get() != BuildCancelled && !StoppedOnError() && !LeftOutSources() && m_skippedSources.isEmpty()
           && m_failedPageCount == 0 && m_convertedCount >= GetSourceCount();
}

// In build mode 0 each source's document is finished before the next source begins; in mode 1 one
// document stays open across the sources and is finished after the loop. A source that cannot be
// placed is recorded and the loop goes on, while a library error or a stop reason ends it.
void CCreatingDestinationPDFFileDlg::BuildSources(PDFBuildSettings& settings)
{
    const int buildMode = m_settings.General.BuildMode;
    const int count = GetSourceCount();
    int sourceResult = 0;
    int i = 0;
    while (i < count && m_state.Check() != BuildCancelled) {
        m_sourceFailed.store(false);
        ShowBuildFileProgress(i);
        // In mode 1 this is passed over once the first source has opened the document, so the
        // destination is settled, and the user asked about it, once.
        if (!m_composer->HasDocument() && m_composer->NeedsDestination(MakeBuildSource(i), settings, *this)) {
            const OpenStep step = OpenDestination(i, settings);
            // No ++i here: OpenDestination has already moved i past what was skipped. Another step
            // would lose a source.
            if (step == OpenStep::Skipped)
                continue;
            if (step == OpenStep::Stop)
                break;
        }
        try {
            m_libraryErrorReported.store(false);
            sourceResult = BuildSourceFile(i, settings) ? 1 : 0;
        } catch (const PdfLibError& error) {
            // A cancel ends the source quietly; the loop ends at its check.
            if (error.category() != PdfLibError::Category::Cancelled) {
                ReportBuildLibraryError(error, m_destinationName, QStringLiteral("Building"));
                m_libraryErrorReported.store(true);
            }
        }
        // Covers both ways an error arrives: thrown and caught above, or reported by a callee
        // through ReportLibraryError without a throw. The break comes before the count, so this
        // source is neither converted nor skipped.
        if (m_libraryErrorReported.load()) {
            m_stopReason = StopReason::LibraryError;
            break;
        }
        if (sourceResult == 0 && m_state.Get() != BuildCancelled) {
            // The composer's own wording is preferred; without one the reason is made from its
            // last error.
            const QString reason = m_composer->LastSourceReason();
            RecordSkippedSource(i, reason.isEmpty() ? CLibraryErrorText::SourceReason(m_composer->LastSourceError())
                                                    : reason);
        }
        // i is raised before progress is shown, so from here it counts the sources done. After the
        // first of three, ShowBuildFileDone(1) moves the bar to 1 and names source 0.
        ++i;
        m_convertedCount += sourceResult;
        ShowBuildFileDone(i);
        if (buildMode == 0 && !FinishDocument(sourceResult))
            break;
        if (m_stopReason != StopReason::None)
            break;
    }
    // Finishes the single document of mode 1, and any document still open when a break or a cancel
    // ended the loop.
    if (m_composer->HasDocument())
        FinishDocument(sourceResult);
}

// Settles the name for source i and opens the document. On Skipped, i already stands at the next
// source to try; on Stop, m_stopReason says why, and i is unchanged.
CCreatingDestinationPDFFileDlg::OpenStep CCreatingDestinationPDFFileDlg::OpenDestination(int& i,
                                                                                         PDFBuildSettings& settings)
{
    const int buildMode = m_settings.General.BuildMode;
    const QString firstName =
        CDestinationNames::MakeDestinationName(m_settings, m_sources.at(i), m_listFolder, m_listMode, buildMode);
    // This may ask the user, and the answer may be another name, so firstName and the resolved
    // path are kept apart.
    const CDestinationExistsPolicy::Resolution resolution = ResolveDestination(firstName);
    m_destinationName = resolution.Path;
    if (resolution.NoFreeName) {
        m_stopReason = StopReason::DocumentFailed;
        return OpenStep::Stop;
    }
    if (resolution.Skip) {
        // A destination skipped because it exists stays the last name (it
        // may be opened at the end); a cancelled question leaves none.
        if (CDestinationNames::FileExists(firstName) && m_existsPolicy->GetExistsPolicy(firstName) == ExistsSkip)
            m_destinationName = firstName;
        // "All to One" skips the whole build, and its ending says so.
        if (buildMode == 0 && m_state.Get() != BuildCancelled)
            RecordSkippedSource(i, QStringLiteral("its PDF file already exists"));
        SkipSourceFileForBuild(i);
        return OpenStep::Skipped;
    }
    switch (m_composer->OpenDocument(m_destinationName, settings, *this)) {
    case IBuildComposer::OpenResult::Opened: return OpenStep::Opened;
    case IBuildComposer::OpenResult::Failed: m_stopReason = StopReason::DocumentFailed; break;
    case IBuildComposer::OpenResult::LibraryError: m_stopReason = StopReason::LibraryError; break;
    }
    return OpenStep::Stop;
}

// The two lists run in parallel: the reason at an index belongs to the name at the same index, so
// they are only added to together.
void CCreatingDestinationPDFFileDlg::RecordSkippedSource(int i, const QString& reason)
{
    m_skippedSources.append(SourceName(i));
    m_skippedReasons.append(reason);
}

BuildSource CCreatingDestinationPDFFileDlg::MakeBuildSource(int i) const
{
    const DragDropFileItem& item = m_sources.at(static_cast<size_t>(i));
    BuildSource source;
    source.Index = i;
    source.Path = item.FullPath;
    source.Name = item.FileName;
    source.RotationText = item.RotationText;
    // The type comes from the extension of the file name; the content is not read here.
    source.Type = CSourceFileTypes::GetSourceFileType(CSourceFileTypes::MakeExtensionKey(source.Name));
    return source;
}

// Returns whether the source was placed. The user is asked only when nothing else accounts for the
// failure: no setting or earlier tick to skip such files, no cancel, no stop reason and no reason
// from the composer. A ticked box is remembered, so later files are skipped without a question.
bool CCreatingDestinationPDFFileDlg::BuildSourceFile(int i, PDFBuildSettings& settings)
{
    const bool placed = m_composer->PlaceSource(MakeBuildSource(i), settings, *this);
    // A one-page TIFF has had its page question.
    if (!placed && !settings.General.SkipUnsupportedFile && !m_alwaysSkipFiles.load() && m_state.Get() != BuildCancelled
        && !m_sourceFailed.load() && !m_composer->SourceWasSinglePageTiff() && m_stopReason == StopReason::None
        && m_composer->LastSourceReason().isEmpty())
        m_alwaysSkipFiles.store(AskSkipUnloadableImage(i));
    return placed;
}

void CCreatingDestinationPDFFileDlg::StopForDocumentFailure()
{
    // A library error has its own ending, already set.
    if (!m_libraryErrorReported.load())
        m_stopReason = StopReason::DocumentFailed;
}

QString CCreatingDestinationPDFFileDlg::MakeTiffPageDestinationName(int i, int number) const
{
    return CDestinationNames::MakeTiffPageDestinationName(m_settings, m_sources.at(static_cast<size_t>(i)),
                                                          m_listFolder, m_listMode,
                                                          m_settings.MultipageTIFF.TIFFConvertModeOptions, number);
}

// Having no free name is reported here, so OpenDestination only has to stop the build.
CDestinationExistsPolicy::Resolution CCreatingDestinationPDFFileDlg::ResolveDestination(const QString& firstName)
{
    const CDestinationExistsPolicy::Resolution resolution = m_existsPolicy->ResolveDestination(firstName);
    if (resolution.NoFreeName)
        ShowMessage(MessageIcon::Error, QStringLiteral("Building "), CDestinationDocument::NoFreeNameText(firstName));
    return resolution;
}

PdfFontFileSource CCreatingDestinationPDFFileDlg::FontFileSource()
{
    return m_fileCopies.FontFileSource([this] { return m_state.Get() == BuildCancelled; });
}

// Adds to the policy's placement the room needed, for the first document only, and a wrapper that
// keeps m_destinationName up to date. The wrapper holds `this`, so the placement must not outlive
// the job.
DestinationPlacement CCreatingDestinationPDFFileDlg::PlacementFor(const QString& destination)
{
    DestinationPlacement placement = m_existsPolicy->PlacementFor(destination);
    // The folder the job opened says whether the sources fit, once: the
    // check before the build read its volume by path.
    if (!m_roomAsked) {
        m_roomAsked = true;
        placement.SpaceNeeded = CJobSources::GetTotalSourceSize(m_sources);
    }
    // The build's ending (opening the result, the list's refresh) follows
    // the name the file finally took.
    placement.NameTaken = [this, next = std::move(placement.NameTaken)](const QString& taken, bool& replace) {
        // The policy's own handler decides; this only follows it. If it answers b.pdf for a.pdf
        // while a.pdf is the job's destination, the job's name becomes b.pdf. An empty answer, or
        // a question about another document's name, changes nothing.
        const QString path = next(taken, replace);
        if (!path.isEmpty() && taken == m_destinationName)
            m_destinationName = path;
        return path;
    };
    return placement;
}

// A library error while finishing is reported here and becomes the stop reason; false tells the
// loop in BuildSources to end.
bool CCreatingDestinationPDFFileDlg::FinishDocument(int sourceResult)
{
    try {
        m_composer->FinishDocument(m_convertedCount, sourceResult, m_settings.General.BuildMode);
        return true;
    } catch (const PdfLibError& error) {
        ReportBuildLibraryError(error, m_destinationName, QStringLiteral("Building"));
        m_stopReason = StopReason::LibraryError;
        return false;
    }
}

// An index outside the list gives an empty name, where at() would throw.
QString CCreatingDestinationPDFFileDlg::SourceName(int i) const
{
    return i >= 0 && i < GetSourceCount() ? m_sources.at(static_cast<size_t>(i)).FileName : QString();
}

QString CCreatingDestinationPDFFileDlg::SourcePath(int i) const
{
    return i >= 0 && i < GetSourceCount() ? m_sources.at(static_cast<size_t>(i)).FullPath : QString();
}

// ---------------------------------------------------------------------------
// Tool jobs

bool CCreatingDestinationPDFFileDlg::SetupToolJob(const IPDFToolPage& page)
{
    m_toolKind = page.GetToolKind();
    m_toolOptions = page.GetToolJobOptions();
    m_typeFilter = QString::fromLatin1(ExtensionLists::kPdf);
    m_sources = page.GetSourceItems(m_allItems);
    return !m_sources.empty();
}

ToolJobResult CCreatingDestinationPDFFileDlg::RunToolJob(IToolProgressDialog& dialog)
{
    // Questions about a source's password go through the tool's dialog, since a tool job does not
    // use the prompts of SetView.
    m_opener.SetPrompts(m_passwordPrompt, &dialog);
    CToolJobDriver driver(m_toolKind, m_toolOptions, m_sources, dialog, m_opener, m_existsPrompt);
    const ToolJobResult result = driver.Run();
    m_opener.ReleaseFiles();
    m_convertedCount = result.ConvertedCount;
    m_finished.store(true);
    return result;
}

// ---------------------------------------------------------------------------
// Progress

void CCreatingDestinationPDFFileDlg::ShowFileLine(int position, int nameIndex)
{
    if (!m_progress)
        return;
    ProgressLine line;
    line.position = position;
    line.name = LocalFileName::Display(SourcePath(nameIndex));
    // The count is of converted sources; skipped ones move only the bar.
    line.count = CProgressText::CountText(m_convertedCount, GetSourceCount());
    line.percent = CProgressText::PercentText(position, GetSourceCount());
    m_progress->ShowFiles(line);
    // The two are equal when a source starts, so the tray tip changes only when one is done.
    if (position != nameIndex && m_background.load())
        m_progress->SetTrayTip(QStringLiteral("Building ") + line.percent);
}

void CCreatingDestinationPDFFileDlg::ShowBuildFileProgress(int i)
{
    ShowFileLine(i, i);
}

void CCreatingDestinationPDFFileDlg::ShowBuildFileDone(int i)
{
    ShowFileLine(i, i - 1);
}

void CCreatingDestinationPDFFileDlg::ShowPageProgress(int j, int total, int i)
{
    if (!m_progress)
        return;
    ProgressLine line;
    // A page number past the total sends an empty line, which clears the page display: with three
    // pages, j = 4 does so.
    if (j <= total) {
        line.position = j;
        line.name = LocalFileName::Display(SourcePath(i));
        line.count = CProgressText::CountText(j, total);
        line.percent = CProgressText::PercentText(j, total);
    }
    m_progress->SetPageRange(total);
    m_progress->ShowPages(line);
}

void CCreatingDestinationPDFFileDlg::ShowWriteProgress(int percent)
{
    if (!m_progress)
        return;
    ProgressLine line;
    line.position = percent;
    line.name = QStringLiteral("Writing \"%1\"...").arg(m_destinationName);
    line.count = QString();
    line.percent = CProgressText::PercentText(percent, 100);
    // Writing shares the page bar, so its range becomes 100 to fit a percentage.
    m_progress->SetPageRange(100);
    m_progress->ShowPages(line);
}

void CCreatingDestinationPDFFileDlg::ShowAnalyzingProgress(int i, int pageCount)
{
    // Kept even when there is no progress view. ShowTiffAnalyzeProgress shows this name on each of
    // its lines, so this call has to come before it.
    m_analyzingName = QStringLiteral("Analyzing... \"%1\"").arg(LocalFileName::Display(SourcePath(i)));
    if (m_progress)
        m_progress->SetPageRange(pageCount);
}

void CCreatingDestinationPDFFileDlg::ShowTiffAnalyzeProgress(int done, int total)
{
    if (!m_progress)
        return;
    ProgressLine line;
    // A count past the total marks the end of the analysis; the line then holds only its text.
    if (done > total) {
        line.name = QStringLiteral("Analyze ok.");
    } else {
        line.position = done;
        line.name = m_analyzingName;
        line.count = CProgressText::CountText(done, total);
        line.percent = CProgressText::PercentText(done, total);
    }
    m_progress->ShowPages(line);
}

// Moves i past what an existing or refused destination rules out. In mode 1 that is the whole
// build: with five sources i becomes 5 and the loop ends. In mode 0 it is one source, and the bar
// moves on with it.
void CCreatingDestinationPDFFileDlg::SkipSourceFileForBuild(int& i)
{
    if (m_settings.General.BuildMode == 1) {
        i = GetSourceCount();
        return;
    }
    ++i;
    ShowBuildFileDone(i);
}

// ---------------------------------------------------------------------------
// Questions and library errors

MessageReply CCreatingDestinationPDFFileDlg::Ask(const MessageRequest& request)
{
    // Without a way to ask, a question counts as not answered No.
    return m_prompts ? m_prompts->Ask(request) : MessageReply{};
}

// Only an explicit No cancels the build. The return value is the check box and not the answer, so
// callers use it just to remember "always skip".
bool CCreatingDestinationPDFFileDlg::AskSkip(const QString& text, const QString& checkBoxText)
{
    MessageRequest request = message(text, kBuildingCaption, MessageIcon::Warning);
    request.buttons = MessageButtons::YesNo;
    request.checkBoxText = checkBoxText;
    const MessageReply reply = Ask(request);
    if (reply.result == MessageResult::No)
        m_state.Set(BuildCancelled);
    return reply.checked;
}

bool CCreatingDestinationPDFFileDlg::AskSkipUnloadableImage(int i)
{
    // Both values go in with one arg() call, so a file name that itself holds "%2" is not taken
    // for a place to fill.
    return AskSkip(QStringLiteral("Can't load image file \"%1\".\n%2Do you want to continue building next file?")
                       .arg(LocalFileName::Display(SourceName(i)), tooLargeLine(m_composer->SourceWasTooLarge())),
                   QStringLiteral("Always skip building unsupported image files"));
}

void CCreatingDestinationPDFFileDlg::AskSkipTiffPage(int i, int page, bool tooLarge)
{
    if (AskSkip(QStringLiteral("Can't load page %1 of \"%2\".\n%3Do you want to continue building next page?")
                    .arg(QString::number(page), LocalFileName::Display(SourceName(i)), tooLargeLine(tooLarge)),
                QStringLiteral("Always skip building unsupported TIFF pages")))
        m_alwaysSkipTiffPages.store(true);
}

void CCreatingDestinationPDFFileDlg::AskSkipPdfPage(int i, int page)
{
    // The page goes in first and the name last, so nothing in the name is replaced by a later
    // arg().
    if (AskSkip(QStringLiteral("Can't load page %1 of \"%2\".\nDo you want to continue building next page?")
                    .arg(page)
                    .arg(LocalFileName::Display(SourceName(i))),
                QStringLiteral("Always skip building unsupported PDF pages")))
        m_alwaysSkipPdfPages.store(true);
}

void CCreatingDestinationPDFFileDlg::ReportBuildLibraryError(const PdfLibError& error, const QString& path,
                                                             const QString& caption)
{
    Ask(message(CLibraryErrorText::Text(error.number(), error.message().c_str(), path, error.reason().c_str()), caption,
                MessageIcon::Error));
}

void CCreatingDestinationPDFFileDlg::ShowMessage(MessageIcon icon, const QString& caption, const QString& text)
{
    Ask(MakeRequest(icon, caption, text));
}

void CCreatingDestinationPDFFileDlg::ReportLibraryError(PDF* pdf, const QString& path, const QString& caption)
{
    // The pieces below report an error once; the driver then only stops.
    m_libraryErrorReported.store(true);
    ReportBuildLibraryError(pdf, path, caption);
}

void CCreatingDestinationPDFFileDlg::ReportBuildLibraryError(PDF* pdf, const QString& path, const QString& caption)
{
    Ask(message(CLibraryErrorText::Text(PDF_get_errnum(pdf), PDF_get_errmsg(pdf), LocalFileName::Display(path),
                                        PDF_get_errreason(pdf)),
                caption, MessageIcon::Error));
}
