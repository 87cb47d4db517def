/*
 * Runs one build from a list file: Start reads it on a worker thread, Build applies the result on
 * this object's own thread, and the hand-off runs the job through the runner set in the
 * constructor. That runner leaves the outcome in m_exitStatus, which Finished carries once the
 * hand-off reports the end. A list that cannot be used skips the hand-off and emits Finished
 * directly.
 */
#include "app/listmode/CShellListBuild.h"

#include "app/frame/ISettingsSheetHost.h"
#include "app/lists/CBuildHandOff.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "platform/CStartTimes.h"

#include <QThread>

#include <cstdio>
#include <memory>
#include <utility>

CShellListBuild::CShellListBuild(AppStartMode mode, QString listFilePath, ISettingsSheetHost* settings, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_settings(settings)
    , m_listFilePath(std::move(listFilePath))
    , m_handOff(new CBuildHandOff(settings, nullptr, nullptr, mode, nullptr, this))
{
    m_list.SetListFilePath(m_listFilePath);
    // The dialog is the run's only window.
    m_handOff->SetJobRunner([this](bool allItems) {
        // The hand-off has no file list here, so its default job would have no source; this one
        // reads m_source.
        CCreatingDestinationPDFFileDlg job(m_settings->JobSettings(), &m_source, true);
        job.SetSourceSelection(allItems ? 1 : 0);
        const bool started = CBuildDialogRunner::DoModal(job, nullptr);
        // RunBuildDialog calls the runner before it emits ListBuildFinished, so the signal finds
        // this run's status here.
        m_exitStatus = CListBuildExitStatus::From(CListBuildExitStatus::OutcomeOf(job, started));
    });
    connect(m_handOff, &CBuildHandOff::ListBuildFinished, this, [this] { emit Finished(m_exitStatus); });
}

CShellListBuild::~CShellListBuild()
{
    // Null when Start was never called. The thread has no parent to delete it, and a QThread must
    // not be destroyed while it runs.
    if (m_reader) {
        m_reader->wait();
        delete m_reader;
    }
}

void CShellListBuild::Start()
{
    // The list file may be large, slow or hostile: it is read off the GUI
    // thread, and the build starts when it has been read.
    const QString path = m_listFilePath;
    // Shared by the worker, which fills it, and the finished handler, which empties it; Start has
    // returned by then.
    auto contents = std::make_shared<CShellInvokeBuildingDialog::Contents>();
    m_reader = QThread::create([path, contents] { *contents = CShellInvokeBuildingDialog::Read(path); });
    // With `this` as context the handler is queued to this object's thread. It runs after Read has
    // returned, so the contents need no lock.
    connect(m_reader, &QThread::finished, this, [this, contents] { Build(std::move(*contents)); });
    m_reader->start();
}

void CShellListBuild::Build(CShellInvokeBuildingDialog::Contents contents)
{
    CStartTimes::Mark("list file read");
    if (!m_list.Apply(std::move(contents))) {
        ReportUnusableList();
        emit Finished(CListBuildExitStatus::kNothingBuilt);
        return;
    }
    // The settings must be in place before the build starts; the hand-off puts the old ones back
    // when the job is over. A list refused above has changed none.
    m_handOff->ApplyShellInvokeSettings(m_list, m_mode);
    m_handOff->StartBuild(m_handOff->BuildAllChoice());
}

void CShellListBuild::ReportUnusableList()
{
    const QString text = m_list.GetErrorText();
    std::fprintf(stderr, "velmora: %s\n", text.toLocal8Bit().constData());
    MessageRequest request;
    request.text = text;
    request.caption = QStringLiteral("Building...");
    request.icon = MessageIcon::Error;
    CMessageBox::Show(nullptr, request);
}
