#pragma once

#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/DragDropFileItem.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/MessageRequest.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class CBuildEnding;
class IBuildFileList;
class IJobPrompts;

// The checks before a build: it collects the build's sources from the main
// window's list, looks at the disks they need (the sources, through the
// door with one bound for them all (CSourceLooks); the destination and its
// room), then checks them in their order; the first check that fails shows
// its message. A source whose disk does not answer is left out and named in
// the closing message.
//
// Threads: CollectSources and RunChecks on the GUI thread; LookAtDisks on
// any one thread between them (a worker, so that the window goes on
// answering while a slow disk is waited for), touching nothing but the
// object itself, which may outlive its caller there.
class CBuildPrechecks
{
public:
    // What the checks read, taken when the job starts. `FileList` may be
    // null: the build then has no sources.
    struct Scope {
        IBuildFileList* FileList = nullptr;
        // The program runs for a list file.
        bool ListMode = false;
        // Every item of the list, or the selected ones.
        bool AllItems = true;
        QString TypeFilter;
        QString ListFolder;
    };

    // `settings` is copied; `prompts` (not owned, may be null: no message
    // is shown) shows their messages and must outlive RunChecks.
    CBuildPrechecks(const PDFSettingsSnapshot& settings, Scope scope, IJobPrompts* prompts);

    // Takes the sources from the list. GUI thread.
    void CollectSources();
    // Looks at the disks the checks need; waits for each as long as it
    // answers. Any thread, once, after CollectSources.
    void LookAtDisks();
    // The checks with what the disks said. True when the build may start.
    // GUI thread, after LookAtDisks.
    bool RunChecks();
    // The sources collected, whether the checks passed or not.
    std::vector<DragDropFileItem> TakeSources() { return std::move(m_sources); }
    // What the closing message adds: names of the list file that the build
    // leaves out, and sources whose disk does not answer.
    const QString& SourceNote() const { return m_sourceNote; }

    static QString SelectSourcesText()
    {
        return QStringLiteral("Please select source image files you want to convert.");
    }
    // Why a build may not write into `folder` (its destination folder as
    // resolved): none is named, or a name not from the root; empty when
    // the folder may be tried.
    static QString DestinationFolderRefusal(const QString& folder);

private:
    // Sources the build leaves out: how many, and the first names.
    struct LeftOutSources {
        qsizetype count = 0;
        QStringList listed;
        void Add(const QString& path);
    };

    void CollectSourceItems();
    // Whether CheckDestinationFolder lets the build write where it would.
    bool DestinationFolderPasses() const;
    QString SpaceFolder() const;
    // Looks at the collected sources and leaves out those the build cannot
    // take: any whose disk does not answer, and a list file's folders and
    // names of nothing (counted in `missing`).
    void LookAtSources();
    static bool IsListSourceAFile(CBoundedPathQuery::Kind kind, const DragDropFileItem& item, LeftOutSources& missing);
    std::vector<int> ChosenPositions(bool recursive) const;
    QString SourceNoteOf(const LeftOutSources& missing, const LeftOutSources& silent) const;
    // "All to One" into a name that may be a PDF source's.
    bool ChecksDestinationAgainstSources() const;
    bool CheckSourcesSelected();
    bool CheckBuildName();
    bool CheckDestinationFolder();
    bool CheckFreeDiskSpace();
    bool IsDestinationASourceForAllToOne();
    bool CheckSourcesExist();
    CBuildEnding Messages() const;

    const PDFSettingsSnapshot m_settings;
    Scope m_scope;
    IJobPrompts* m_prompts;
    int m_chosenCount = 0;
    std::vector<DragDropFileItem> m_sources;
    QStringList m_canonicalSources; // when ChecksDestinationAgainstSources()
    std::optional<QString> m_firstMissing; // a source that is not there
    QString m_sourceNote;
    QString m_listReport; // what the list file held that could not be read
    // What LookAtDisks found: the all-to-one destination as sources are
    // compared (none when it is not compared), and why its disk has no room.
    std::optional<QString> m_canonicalDestination;
    QString m_spaceShortage;
};
