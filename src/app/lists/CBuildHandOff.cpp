/*
 * Turns the build commands into one run of a job. ChooseBuildSource settles which list is meant, a
 * recursive read may stop the start, and RunBuildDialog sets the source, calls m_runJob and clears
 * the state of that build. In the list modes ApplyShellInvokeSettings has to come first, because
 * RunBuildDialog ends by restoring what it backed up. The file list may be null if another runner
 * brings its own source.
 */
#include "app/lists/CBuildHandOff.h"

#include "app/frame/CCommandTable.h"
#include "app/frame/CommandIds.h"
#include "app/frame/ISettingsSheetHost.h"
#include "app/listmode/CShellInvokeBuildingDialog.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/ui/CBuildDialogRunner.h"

#include <QWidget>

namespace {

constexpr int kOneToOne = 0;
constexpr int kAllToOne = 1;
constexpr int kNameOfSource = 0;

} // namespace

CBuildHandOff::CBuildHandOff(ISettingsSheetHost* settings, CRightFileListView* fileList,
                             CDragDropFileListView* dragDropList, AppStartMode startMode, QWidget* window,
                             QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_fileList(fileList)
    , m_dragDropList(dragDropList)
    , m_startMode(startMode)
    , m_window(window)
    , m_runJob([this](bool allItems) { RunDefaultJob(allItems); })
{
}

void CBuildHandOff::AddCommands(CCommandTable& table)
{
    table.Add(Cmd::BuildAll, [this] { Build(true); });
    table.Add(Cmd::BuildSelected, [this] { Build(false); });
    // The button follows the choice made by the two commands below. Both read the same flag, so
    // exactly one of them reports itself as chosen.
    table.Add(Cmd::BuildButton, [this] { StartBuild(m_buildAll); });
    table.Add(
        Cmd::ChooseAllFiles, [this] { m_buildAll = true; }, {}, [this] { return m_buildAll; });
    table.Add(
        Cmd::ChooseSelectedFiles, [this] { m_buildAll = false; }, {}, [this] { return !m_buildAll; });
    table.Add(
        Cmd::RecursiveBuilding, [this] { m_recursive = !m_recursive; }, {}, [this] { return m_recursive; });
}

int CBuildHandOff::WorkingFileList() const
{
    // The drag-and-drop list counts only when it alone has the focus flag; with both flagged, or
    // neither, the explorer list is taken.
    const bool dragDrop =
        m_dragDropList && m_dragDropList->HasFocusFlag() && !(m_fileList && m_fileList->HasFocusFlag());
    return dragDrop ? ActiveFileListDragDrop : ActiveFileListExplorer;
}

bool CBuildHandOff::ChooseBuildSource()
{
    // Kept here and also told to the file list, so both must be reset together when the build is
    // over or does not start.
    m_useDragDropList = WorkingFileList() == ActiveFileListDragDrop;
    if (m_fileList) {
        m_fileList->SetUseDragDropList(m_useDragDropList);
        m_fileList->SetDragDropListView(m_dragDropList);
    }
    return m_useDragDropList;
}

void CBuildHandOff::StartBuild(bool allItems)
{
    ChooseBuildSource();
    // The source is chosen before the recursive read. With no reader set the build simply goes on;
    // a reader that returns false ends the start, and the choice of list is taken back.
    if (m_recursive && m_readRecursive && !m_readRecursive(allItems)) {
        m_useDragDropList = false;
        if (m_fileList)
            m_fileList->SetUseDragDropList(false);
        return;
    }
    RunBuildDialog(allItems);
}

// The order decides: a list file wins over recursive building, and that wins over the shown list.
// The file list must not be null, which RunBuildDialog checks before the call.
IBuildFileList* CBuildHandOff::PickBuildSource() const
{
    if (IsListMode(m_startMode))
        return &m_fileList->ListFileSource();
    if (m_fileList->RecursiveSource().IsRecursiveBuildingOn())
        return &m_fileList->RecursiveSource();
    return &m_fileList->ShownList();
}

void CBuildHandOff::RunBuildDialog(bool allItems)
{
    m_building = true;
    if (m_fileList)
        m_fileList->SetBuildSource(PickBuildSource());
    // The runner must return only when the job is over, since the source and the settings are
    // taken away from it right after.
    m_runJob(allItems);
    // Whatever the job did -- built, failed a check, was cancelled --
    // the next command starts from a clean state.
    m_building = false;
    m_useDragDropList = false;
    if (m_fileList) {
        m_fileList->SetBuildSource(nullptr);
        m_fileList->SetUseDragDropList(false);
        // The recursive items serve one build only; the source pointer that may lead to them is
        // cleared first.
        m_fileList->RecursiveSource().FreeRecursiveItems();
    }
    if (IsListMode(m_startMode)) {
        // Restored before the signal, so that its receivers already find the earlier settings.
        RestoreShellInvokeSettings(m_startMode);
        emit ListBuildFinished();
    }
}

void CBuildHandOff::RunDefaultJob(bool allItems)
{
    // The sources come through the file list, whose build source RunBuildDialog has just set. The
    // selection is 1 for all items and 0 for the selected ones.
    CCreatingDestinationPDFFileDlg job(m_settings->JobSettings(), m_fileList, IsListMode(m_startMode));
    job.SetSourceSelection(allItems ? 1 : 0);
    CBuildDialogRunner::DoModal(job, m_window);
}

void CBuildHandOff::ApplyShellInvokeSettings(const CShellInvokeBuildingDialog& list, AppStartMode mode)
{
    // A copy taken before the first setter, so the backup holds the old values. All three are
    // saved, though each mode puts back only two.
    const GeneralSettingsValues general = m_settings->CommittedGeneral();
    m_backup = {general.BuildMode, general.DestinationPDFFileNameOptions, general.DestinationPDFFileNameString};
    if (mode == AppStartMode::ListOneToOne) {
        m_settings->SetCommittedBuildMode(kOneToOne);
        m_settings->SetCommittedDestinationNameOption(kNameOfSource);
    } else if (mode == AppStartMode::ListAllToOne) {
        m_settings->SetCommittedBuildMode(kAllToOne);
        // The list names the file; the build adds ".pdf" to the name itself.
        QString name = list.GetDestinationPDFFile();
        // "Docs.PDF" becomes "Docs". Only one ending is cut, so "a.pdf.pdf" becomes "a.pdf".
        if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            name.chop(4);
        m_settings->SetCommittedDestinationName(name);
    }
}

// The mode must be the one given to ApplyShellInvokeSettings: it decides whether the name option
// or the name itself is put back beside the build mode.
void CBuildHandOff::RestoreShellInvokeSettings(AppStartMode mode)
{
    m_settings->SetCommittedBuildMode(m_backup.buildMode);
    if (mode == AppStartMode::ListOneToOne)
        m_settings->SetCommittedDestinationNameOption(m_backup.destinationNameOption);
    else
        m_settings->SetCommittedDestinationName(m_backup.destinationName);
}
