#pragma once

#include "app/startup/AppStartMode.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CCommandTable;
class CDragDropFileListView;
class IBuildFileList;
class CRightFileListView;
class CShellInvokeBuildingDialog;
class ISettingsSheetHost;
class QWidget;

// Hands builds to the engine: picks the build's source when a job starts
// (the list file in the list-file start modes, else the records of a
// recursive walk, else the list shown: the drag-and-drop list or the
// browsed folder), runs the job with its dialog, and clears the build's
// flags when it has ended, whatever the job did. In the list-file start modes it sets the General page's
// committed values for the one build, puts back exactly those it changed
// and ends the program.
class CBuildHandOff : public QObject
{
    Q_OBJECT

public:
    // Runs one job over the sources the file list answers for; `allItems`
    // all or the selected items. Returns when the job has ended.
    using JobRunner = std::function<void(bool allItems)>;

    CBuildHandOff(ISettingsSheetHost* settings, CRightFileListView* fileList, CDragDropFileListView* dragDropList,
                  AppStartMode startMode, QWidget* window, QObject* parent = nullptr);

    void SetJobRunner(JobRunner runner) { m_runJob = std::move(runner); }
    // Runs the recursive walk before a build while the option is on; a
    // false answer means no build follows.
    void SetRecursiveReader(std::function<bool(bool allItems)> reader) { m_readRecursive = std::move(reader); }

    void AddCommands(CCommandTable& table);

    void Build(bool allItems) { StartBuild(allItems); }
    void StartBuild(bool allItems);
    // The list the user is working in (ActiveFileList): the drag-and-drop
    // list when its list has the focus and the file list's has not.
    int WorkingFileList() const;
    // Makes that list the source of the build being started.
    bool ChooseBuildSource();
    void RunBuildDialog(bool allItems);

    void ApplyShellInvokeSettings(const CShellInvokeBuildingDialog& list, AppStartMode mode);
    void RestoreShellInvokeSettings(AppStartMode mode);

    bool IsBuilding() const { return m_building; }
    bool UsesDragDropList() const { return m_useDragDropList; }
    bool BuildAllChoice() const { return m_buildAll; }
    bool IsRecursiveBuildingOn() const { return m_recursive; }

signals:
    // A list-file build has ended: the program ends.
    void ListBuildFinished();

private:
    struct ShellInvokeSettingsBackup {
        int buildMode = 0;
        int destinationNameOption = 0;
        QString destinationName;
    };

    IBuildFileList* PickBuildSource() const;
    void RunDefaultJob(bool allItems);

    ISettingsSheetHost* m_settings;
    QPointer<CRightFileListView> m_fileList;
    QPointer<CDragDropFileListView> m_dragDropList;
    AppStartMode m_startMode;
    QPointer<QWidget> m_window;
    JobRunner m_runJob;
    std::function<bool(bool)> m_readRecursive;
    ShellInvokeSettingsBackup m_backup;
    bool m_buildAll = true;
    bool m_building = false;
    bool m_useDragDropList = false;
    bool m_recursive = false;
};
