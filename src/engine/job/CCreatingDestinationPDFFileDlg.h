#pragma once

#include "engine/base/IBuildProgress.h"
#include "engine/base/IJobPrompts.h"
#include "engine/base/ToolJobOptions.h"
#include "engine/compose/CJobFileCopies.h"
#include "engine/compose/CStampImageCopies.h"
#include "engine/compose/IBuildHost.h"
#include "engine/job/CBuildEnding.h"
#include "engine/job/IBuildView.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/CSourcePdfOpener.h"
#include "engine/sources/DragDropFileItem.h"
#include "engine/tools/IPDFToolPage.h"
#include "engine/tools/ToolJobResult.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CBuildPrechecks;
class CConvertImagesToPDFAdmin;
class IBuildComposer;
struct BuildSource;
class PdfLibError;
class IBuildFileList;
class IDestinationExistsPrompt;
class IPowerService;
class IToolProgressDialog;
struct PDFBuildSettings;

// The job object of a build: one object carries one job from its checks to
// its final message. It runs without a window: the build dialog
// (CCreatingDestinationPDFFileView, run by CBuildDialogRunner in the engine's
// UI library) is a thin view over it, and tests give it plain
// implementations of its interfaces.
//
// Threads: the constructor, SetSourceSelection, OnInitDialog and the button
// handlers run on the GUI thread; BuildToPdf runs on the worker
// (CConvertImagesToPDFAdmin) and reaches the user only through the
// interfaces set with SetView.
class CCreatingDestinationPDFFileDlg : public IBuildHost
{
public:
    // `sheet` and `fileList` belong to the main window and must outlive the
    // job; `listMode`: the program runs for a list file ("One to One" or
    // "All to One" from the desktop's file manager).
    CCreatingDestinationPDFFileDlg(IPDFSettingsSheet* sheet, IBuildFileList* fileList, bool listMode);
    ~CCreatingDestinationPDFFileDlg() override;

    CCreatingDestinationPDFFileDlg(const CCreatingDestinationPDFFileDlg&) = delete;
    CCreatingDestinationPDFFileDlg& operator=(const CCreatingDestinationPDFFileDlg&) = delete;

    // Nonzero: every item of the list; 0: the selected items.
    void SetSourceSelection(int allItems);

    // The interfaces the job talks through; none is owned. `prompts` also
    // serves the checks, which run on the GUI thread. The job lets go of all
    // three when a check fails and after the build's Finish().
    void SetView(IBuildProgress* progress, IJobPrompts* prompts, IBuildView* view);
    // The existing-file and owner-password questions; none is owned. Without
    // them the job asks nothing: an existing destination is skipped and a
    // protected source stays closed. The windows pass their dialogs' prompts
    // (CDestinationExistsPrompt, COwnerPasswordPrompt); tests script them.
    void SetDestinationExistsPrompt(IDestinationExistsPrompt* prompt) { m_existsPrompt = prompt; }
    void SetOwnerPasswordPrompt(IOwnerPasswordPrompt* prompt) { m_passwordPrompt = prompt; }
    bool HasDestinationExistsPrompt() const { return m_existsPrompt != nullptr; }
    bool HasOwnerPasswordPrompt() const { return m_passwordPrompt != nullptr; }
    // The main window's list (may be null), which the dialog refreshes.
    IBuildFileList* FileList() const { return m_fileList; }
    // Replaces logind's power service (tests pass a fake).
    void SetPowerService(IPowerService* power) { m_power = power; }
    // Replaces the page composition (tests wrap it to inject faults).
    void SetComposer(IBuildComposer* composer) { m_composer = composer; }

    // Takes the snapshot of settings and sources and runs the checks in
    // their order; each failing check shows its message. True when the
    // worker may start. Without a window, on a thread that may wait on the
    // disks (never the window's): they are looked at on this thread.
    bool OnInitDialog();
    // The same in three steps, for a window that goes on answering while
    // the disks are looked at (CBuildDialogRunner): BeginChecks takes the
    // snapshot, EndChecks runs the checks (both on the GUI thread), and
    // the work DiskLooks gives runs between them on another thread. That
    // work owns what it touches: a caller that gives up waiting for it
    // (the program ends) leaves it behind and calls no EndChecks.
    void BeginChecks();
    std::function<void()> DiskLooks() const;
    bool EndChecks();
    // The checks begun did not end: the user cancelled them while the
    // disks were looked at, or no thread could be started to look at them.
    // The user is told, nothing is built, and the job lets go of its view.
    enum class ChecksStop { Cancelled, NoThread };
    void StopChecks(ChecksStop why);
    void StartConvertThread();
    // Waits for the worker thread to end (it ends right after Finish()).
    void WaitForWorker();

    // The buttons and their tray twins. GUI thread (any thread is safe).
    void OnPause();
    void OnContinue();
    void OnCancelButton();
    void OnBackground();
    // The desktop asks to end the session: refused (and the build
    // cancelled) until the build has left its loop over the sources. The
    // desktop does not tell a log-out from a shutdown, so the computer is
    // switched off only when the user chose so for the end of the build.
    bool OnQueryEndSession();
    // The desktop is about to suspend: the build pauses.
    void OnSuspend() { OnPause(); }

    int GetBuildState() const { return m_state.Get(); }
    CJobState& JobState() override { return m_state; }
    bool IsBackground() const { return m_background.load(); }
    bool IsFinished() const { return m_finished.load(); }
    bool HasWorker() const { return m_worker != nullptr; }
    bool IsWorkerPaused() const;
    int GetSourceCount() const { return static_cast<int>(m_sources.size()); }
    // How the build ended, for a caller that reports it (a list-mode exit
    // status): a stop on an error or a fault, sources of the list left out.
    bool StoppedOnError() const { return m_stopReason != StopReason::None || m_sourceFailed.load(); }
    bool LeftOutSources() const { return !m_sourceNote.isEmpty(); }
    // Every source of the list was built, whole: not cancelled, stopped,
    // skipped or left out, and no page failed.
    bool BuiltEverySource() const;
    // The build's outcome once it has ended, beside GetConvertedCount(): the
    // sources it did not build though it was not cancelled (password prompt
    // cancelled or closed, unreadable and skipped, destination skipped), by
    // file name in build order, and the pages of multi-page files that failed.
    const QStringList& GetSkippedSources() const { return m_skippedSources; }
    int GetSkippedSourceCount() const { return static_cast<int>(m_skippedSources.size()); }
    int GetFailedPageCount() const { return m_failedPageCount; }

    // IBuildHost, for the page composition on the worker thread.
    int GetConvertedCount() const override { return m_convertedCount; }
    bool HasPdfSources() const override;

    // The whole build, on the worker thread.
    void BuildToPdf();

    void MarkSourceFailed() override;
    bool AlwaysSkipPdfPages() const override { return m_alwaysSkipPdfPages.load(); }
    bool AlwaysSkipTiffPages() const override { return m_alwaysSkipTiffPages.load(); }
    void AskSkipTiffPage(int i, int page, bool tooLarge) override;
    void AskSkipPdfPage(int i, int page) override;
    void ShowMessage(MessageIcon icon, const QString& caption, const QString& text) override;
    void StopForDocumentFailure() override;
    void CountFailedPage() override { ++m_failedPageCount; }
    void ReportBuildLibraryError(PDF* pdf, const QString& path, const QString& caption) override;
    void ReportLibraryError(PDF* pdf, const QString& path, const QString& caption) override;
    int OpenSourcePdf(PDF* pdf, const QString& path) override { return m_opener.OpenSourcePdf(pdf, path); }
    void ShowPageProgress(int j, int total, int i) override;
    bool IsJobCancelled() override { return m_state.Get() == BuildCancelled; }
    void ShowWriteProgress(int percent) override;
    DestinationPlacement PlacementFor(const QString& destination) override;
    // Copies of the fonts, taken within the job's Cancel and their disk's answer.
    PdfFontFileSource FontFileSource() override;
    void ShowAnalyzingProgress(int i, int pageCount) override;
    void ShowTiffAnalyzeProgress(int done, int total) override;
    QString MakeTiffPageDestinationName(int i, int number) const override;
    CDestinationExistsPolicy::Resolution ResolveDestination(const QString& firstName) override;

    // PDF tools. The set-up runs on the GUI thread: it takes the page's
    // chosen sources (all or the selected, by SetSourceSelection) and its
    // options; false when none is chosen. The driver then runs the whole
    // job on the tool's worker thread, reaching the user through `dialog`,
    // and says how it ended for the closing message. The tool is the page's;
    // the named forms are the same calls.
    bool SetupToolJob(const IPDFToolPage& page);
    ToolJobResult RunToolJob(IToolProgressDialog& dialog);
    bool SetupMergeJob(const IPDFToolPage& page) { return SetupToolJob(page); }
    bool SetupSplitJob(const IPDFToolPage& page) { return SetupToolJob(page); }
    bool SetupExtractJob(const IPDFToolPage& page) { return SetupToolJob(page); }
    bool SetupRemoveJob(const IPDFToolPage& page) { return SetupToolJob(page); }
    ToolJobResult MergePdfFiles(IToolProgressDialog& dialog) { return RunToolJob(dialog); }
    ToolJobResult SplitPdfFiles(IToolProgressDialog& dialog) { return RunToolJob(dialog); }
    ToolJobResult ExtractPdfPages(IToolProgressDialog& dialog) { return RunToolJob(dialog); }
    ToolJobResult RemovePdfPages(IToolProgressDialog& dialog) { return RunToolJob(dialog); }

    // The closing message of a build with no source converted (exact text).
    static QString NothingConvertedText() { return CBuildEnding::NothingConvertedText(); }
    // Said when no thread could be started to look at the build's disks.
    static QString NoCheckThreadText()
    {
        return QStringLiteral("The build can't start: no thread could be started to look at its disks.\n"
                              "No destination PDF file has been written.");
    }

private:
    // How the loop over the sources ended, for the final message.
    using StopReason = BuildStopReason;

    void TakeSnapshot();
    // The checks under way, from BeginChecks to EndChecks.
    std::shared_ptr<CBuildPrechecks> m_checks;

    // The stamps' images copied before the first source; false when the
    // build ends there (cancelled, or refused with its message).
    bool TakeStampImages(PDFBuildSettings& settings);
    enum class OpenStep { Opened, Skipped, Stop };
    void BuildSources(PDFBuildSettings& settings);
    OpenStep OpenDestination(int& i, PDFBuildSettings& settings);
    bool BuildSourceFile(int i, PDFBuildSettings& settings);
    BuildSource MakeBuildSource(int i) const;
    // Source `i` was not built, for `reason` (the ending's words; may be empty).
    void RecordSkippedSource(int i, const QString& reason);
    // Ends the open document; a library error is reported and stops the build.
    bool FinishDocument(int sourceResult);

    void ShowFileLine(int position, int nameIndex);
    void ShowBuildFileProgress(int i);
    void ShowBuildFileDone(int i);
    void SkipSourceFileForBuild(int& i);
    // After the loop: the end steps and the closing message (CBuildEnding),
    // then the dialog's end.
    void EndBuild(const QString& destinationName);
    // Per-file questions: true when the check box was ticked; No cancels.
    bool AskSkip(const QString& text, const QString& checkBoxText);
    bool AskSkipUnloadableImage(int i);
    // Reports a library error in its own words.
    void ReportBuildLibraryError(const PdfLibError& error, const QString& path, const QString& caption);
    MessageReply Ask(const MessageRequest& request);

    QString SourceName(int i) const;
    QString SourcePath(int i) const;

    IPDFSettingsSheet* m_sheet;
    IBuildFileList* m_fileList;
    const bool m_listMode;
    bool m_allItems = true;

    PDFSettingsSnapshot m_settings;
    std::shared_ptr<IStoredPasswordOpener> m_passwordOpener;
    QString m_typeFilter;
    QString m_listFolder;
    // What the job's closing message adds: names it could not build.
    QString m_sourceNote;
    std::vector<DragDropFileItem> m_sources;

    CJobState m_state;
    std::unique_ptr<CConvertImagesToPDFAdmin> m_worker;
    std::atomic<bool> m_background{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_alwaysSkipFiles{false};
    std::atomic<bool> m_alwaysSkipTiffPages{false};
    std::atomic<bool> m_alwaysSkipPdfPages{false};
    std::atomic<bool> m_sourceFailed{false};
    std::atomic<bool> m_libraryErrorReported{false};
    int m_convertedCount = 0;
    int m_failedPageCount = 0;
    QStringList m_skippedSources;
    QStringList m_skippedReasons; // why each was not built; empty when not known
    QString m_analyzingName;
    // The last destination: the document being made, by the name it finally
    // took when its first was taken meanwhile, for its writing progress, its
    // messages and the build's ending (the file opened at the end).
    QString m_destinationName;
    bool m_roomAsked = false; // the first document's folder was asked for room
    StopReason m_stopReason = StopReason::None;
    std::unique_ptr<CDestinationExistsPolicy> m_existsPolicy;
    CStampImageCopies m_stampImages;
    // Copies of what the build reads besides its sources (stamp images,
    // fonts): the job's until its end.
    CJobFileCopies m_fileCopies;

    IBuildProgress* m_progress = nullptr;
    IJobPrompts* m_prompts = nullptr;
    IBuildView* m_view = nullptr;
    IDestinationExistsPrompt* m_existsPrompt = nullptr;
    IPowerService* m_power = nullptr;
    IOwnerPasswordPrompt* m_passwordPrompt = nullptr;
    CSourcePdfOpener m_opener;
    PDFToolKind m_toolKind = PDFToolKind::Merge;
    ToolJobOptions m_toolOptions;
    IBuildComposer* m_composer = nullptr;
    std::unique_ptr<IBuildComposer> m_ownComposer;
};
