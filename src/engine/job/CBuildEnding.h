#pragma once

#include "platform/MessageRequest.h"

#include <QString>
#include <QStringList>

#include <atomic>

class IBuildView;
class IJobPrompts;
class IPowerService;
struct PDFSettingsSnapshot;

// How the loop over a build's sources ended.
enum class BuildStopReason { None, LibraryError, DocumentFailed };

// What a build's closing message tells, read once its end steps are done.
struct BuildOutcome {
    bool Cancelled = false;
    BuildStopReason StopReason = BuildStopReason::None;
    // Destination files really written: after a stop, the document being
    // made is not among them.
    int WrittenCount = 0;
    int ConvertedCount = 0;
    int FailedPageCount = 0;
    // Sources not built though the build was not cancelled, in build order.
    QStringList SkippedSources;
    // Why each of them was not built, in the same order; a text may be empty.
    QStringList SkippedReasons;
    // The existing-file policy, remembered or configured, is to skip.
    bool ExistingSkipped = false;
};

// The end of a build: its end steps and its messages in boxes captioned
// "Building...", which the checks before the build use too. Worker thread,
// or the GUI thread for the checks.
class CBuildEnding
{
public:
    // What the ending reads and reaches; nothing is owned and every pointer
    // may be null (no box is shown, no window touched), except `Settings`
    // for the end steps. `Power` null: logind's service.
    struct Scope {
        const PDFSettingsSnapshot* Settings = nullptr;
        bool ListMode = false;
        QString ListFolder;
        // What the closing message adds: names the job could not take.
        QString SourceNote;
        IJobPrompts* Prompts = nullptr;
        IBuildView* View = nullptr;
        IPowerService* Power = nullptr;
    };

    explicit CBuildEnding(Scope scope);

    // Refreshes the list showing the destination, opens the last
    // destination, brings the windows back, leaves the background mode
    // and, when the settings say so, switches the computer off.
    void RunPostBuildActions(const QString& destinationName, std::atomic<bool>& background) const;
    // The closing message of a build.
    void ShowBuildResult(const BuildOutcome& outcome) const;

    void ShowCheckMessage(const QString& text, MessageIcon icon) const;
    // A closing message, with the names the job could not take added.
    void ShowClosingMessage(const QString& text, MessageIcon icon) const;

    static QString NothingConvertedText() { return QStringLiteral("No files has been converted to PDF document."); }
    // Said when the finished PDF was to be opened and no viewer started.
    static QString NoViewerText(const QString& path);

private:
    void RefreshListIfShowingDestination() const;
    void PowerOffComputer() const;
    // The closing message after a stop on an error; true when there was one.
    bool ShowStopResult(const BuildOutcome& outcome) const;
    // The closing message's lines about the sources not built.
    static QString SkippedSourcesNote(const QStringList& skipped, const QStringList& reasons);

    Scope m_scope;
};
