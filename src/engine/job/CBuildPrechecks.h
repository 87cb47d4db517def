#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "platform/MessageRequest.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CBuildEnding;
class IBuildFileList;
class IJobPrompts;
struct PDFSettingsSnapshot;

// The checks before a build: it collects the build's sources from the main
// window's list, then checks them in their order; the first check that
// fails shows its message. GUI thread.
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
    // leaves out.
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
    // The list file's sources that are gone: how many, and the first names.
    struct MissingListSources {
        qsizetype count = 0;
        QStringList listed;
        // False for a folder, and (the item counted) when the item's
        // file is gone.
        bool IsFile(const DragDropFileItem& item);
    };

    void CollectSourceItems();
    std::vector<int> ChosenPositions(bool recursive) const;
    QString ListSourceNote(const MissingListSources& missing) const;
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
    QString m_sourceNote;
};
