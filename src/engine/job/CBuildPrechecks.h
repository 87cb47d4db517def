#pragma once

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
struct PDFSettingsSnapshot;

// The checks before a build: it collects the build's sources from the main
// window's list, then checks them in their order; the first check that
// fails shows its message. GUI thread: the sources are looked at beside it,
// with one bound for them all (CSourceLooks), and a source whose disk does
// not answer is left out and named in the closing message.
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

    // `settings` must outlive the checks; `prompts` (not owned, may be null:
    // no message is shown) shows their messages.
    CBuildPrechecks(const PDFSettingsSnapshot& settings, Scope scope, IJobPrompts* prompts);

    // True when the build may start.
    bool RunPrechecks();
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

    const PDFSettingsSnapshot& m_settings;
    Scope m_scope;
    IJobPrompts* m_prompts;
    int m_chosenCount = 0;
    std::vector<DragDropFileItem> m_sources;
    QStringList m_canonicalSources; // when ChecksDestinationAgainstSources()
    std::optional<QString> m_firstMissing; // a source that is not there
    QString m_sourceNote;
};
