/*
 * Shows a build in a dialog and a tray icon and passes the user's commands on to the job. Progress
 * goes through the coalescer under one key per kind; other calls that need no answer are queued to
 * the GUI thread, while Ask and OpenFile wait there for their result. Two flags steer what the
 * commands do: m_checking marks the time before the build, when Cancel ends the event loop itself,
 * and m_finishing marks the end, when the dialog may really close. Finish() sets the latter and
 * ends the loop.
 */
#include "engine/ui/CCreatingDestinationPDFFileView.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/CProgressGroup.h"
#include "engine/base/CGuiThreadCall.h"
#include "engine/base/CProgressCoalescer.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/job/IBuildFileList.h"
#include "engine/ui/CJobEventLoop.h"
#include "platform/CDesktopApplications.h"
#include "platform/CSleepWatcher.h"
#include "platform/LocalFileName.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

CCreatingDestinationPDFFileView::CCreatingDestinationPDFFileView(CCreatingDestinationPDFFileDlg* job,
                                                                 IBuildFileList* fileList, QWidget* mainWindow)
    : QDialog(mainWindow)
    , m_job(job)
    , m_fileList(fileList)
    , m_mainWindow(mainWindow)
    , m_progress(new CProgressCoalescer(this))
{
    setWindowTitle(QStringLiteral("Creating Destination PDF File"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // CBuildDialogRunner turns this off again before it shows the dialog, and its event loop holds
    // the input instead.
    setModal(true);
    BuildLayout();
    CreateTrayIcon();
    WatchSessionAndSleep();
}

CCreatingDestinationPDFFileView::~CCreatingDestinationPDFFileView() = default;

void CCreatingDestinationPDFFileView::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_files = new CProgressGroup(QStringLiteral("Building..."), this);
    m_pages = new CProgressGroup(QStringLiteral("Multi-page TIFF / PDF File"), this);
    layout->addWidget(m_files);
    layout->addWidget(m_pages);

    auto* buttons = new QHBoxLayout;
    auto* pause = m_pause = new QPushButton(QStringLiteral("&Pause"), this);
    auto* resume = m_continue = new QPushButton(QStringLiteral("&Continue"), this);
    auto* background = m_background = new QPushButton(QStringLiteral("&Background"), this);
    auto* cancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
    pause->setDefault(true);
    for (QPushButton* button : {pause, resume, background, cancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(pause, &QPushButton::clicked, this, &CCreatingDestinationPDFFileView::OnPause);
    connect(resume, &QPushButton::clicked, this, &CCreatingDestinationPDFFileView::OnContinue);
    connect(background, &QPushButton::clicked, this, &CCreatingDestinationPDFFileView::OnBackground);
    connect(cancel, &QPushButton::clicked, this, &CCreatingDestinationPDFFileView::OnCancel);

    setMinimumWidth(fontMetrics().averageCharWidth() * 52);
    // The window takes its layout's size hint, and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CCreatingDestinationPDFFileView::CreateTrayIcon()
{
    m_trayMenu = new QMenu(this);
    const struct {
        const char* text;
        unsigned command;
        void (CCreatingDestinationPDFFileView::*handler)();
    } items[] = {
        {"&Minimise", TrayMinimise, &CCreatingDestinationPDFFileView::OnTrayMinimise},
        {"&Restore", TrayRestore, &CCreatingDestinationPDFFileView::OnTrayRestore},
        {nullptr, 0, nullptr},
        {"&Pause", TrayPause, &CCreatingDestinationPDFFileView::OnPause},
        {"&Continue", TrayContinue, &CCreatingDestinationPDFFileView::OnContinue},
        {"&Cancel", TrayCancel, &CCreatingDestinationPDFFileView::OnCancel},
    };
    for (const auto& item : items) {
        if (!item.text) {
            m_trayMenu->addSeparator();
            continue;
        }
        QAction* action = m_trayMenu->addAction(QString::fromLatin1(item.text));
        // UpdateTrayMenu reads this number back to tell the items apart. The separator carries
        // none, reads as 0 there and is left alone.
        action->setData(item.command);
        connect(action, &QAction::triggered, this, item.handler);
    }
    // The items are set as the menu opens, so a change of the job's state needs no update of its
    // own.
    connect(m_trayMenu, &QMenu::aboutToShow, this, &CCreatingDestinationPDFFileView::UpdateTrayMenu);
    // Without a notification area the job runs without an icon.
    m_tray.Create(QStringLiteral("Building..."), CSystemTray::BuildingIcon(), m_trayMenu, true);
}

// Restore and Minimise follow the dialog's visibility, the other three the job's state. The item
// that matches the state is ticked and disabled: in BuildPaused, Pause is ticked while Continue
// and Cancel can be chosen.
void CCreatingDestinationPDFFileView::UpdateTrayMenu()
{
    const int state = m_job->GetBuildState();
    for (QAction* action : m_trayMenu->actions()) {
        const unsigned command = action->data().toUInt();
        int tickedState = 0;
        switch (command) {
        // The continue goes on to the next action, past the tick handling below the switch.
        case TrayRestore: action->setEnabled(!isVisible()); continue;
        case TrayMinimise: action->setEnabled(isVisible()); continue;
        case TrayPause: tickedState = BuildPaused; break;
        case TrayContinue: tickedState = BuildRunning; break;
        case TrayCancel: tickedState = BuildCancelled; break;
        default: continue;
        }
        action->setCheckable(true);
        action->setChecked(state == tickedState);
        action->setEnabled(state != tickedState);
    }
}

void CCreatingDestinationPDFFileView::WatchSessionAndSleep()
{
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // On true the session's end goes ahead. On false it is called off below, and the program
        // is asked to quit instead.
        if (m_job->OnQueryEndSession())
            return;
        manager.cancel();
        // The session ends as on SIGTERM: the job stops, no box waits for
        // an answer, and the program ends once the worker is done.
        QCoreApplication::quit();
    });
#endif
    // The run's watcher: it listens once the system bus has answered, so
    // that the window never waits for the bus.
    connect(CSleepWatcher::Instance(), &CSleepWatcher::aboutToSleep, this, &CCreatingDestinationPDFFileView::OnPause);
}

void CCreatingDestinationPDFFileView::OnPause()
{
    // The disabled Pause button doesn't cover the sleep watcher, which can call this during the
    // checks too.
    if (m_checking)
        return;
    m_job->OnPause();
    if (m_job->IsBackground())
        m_tray.StopAnimation();
}

void CCreatingDestinationPDFFileView::OnContinue()
{
    // The job comes first: StartTrayAnimation reads its state and leaves the icon still while that
    // is BuildPaused.
    m_job->OnContinue();
    if (m_job->IsBackground())
        StartTrayAnimation();
}

void CCreatingDestinationPDFFileView::OnCancel()
{
    // The job hears of the cancel before the loop ends, because runChecks looks at the job's state
    // as soon as its loop returns.
    m_job->OnCancelButton();
    // The checks' looks are left to their thread: nothing waits for them.
    if (m_checking) {
        if (m_loop)
            m_loop->Finished();
        return;
    }
    if (m_job->IsBackground())
        m_tray.StopAnimation();
    // The worker waits for the open question's answer before it can see the
    // cancel; once the job has left its loop, a box is its ending, not a question.
    if (m_loop && !m_job->IsFinished())
        m_loop->CloseQuestions();
}

// Hands the dialog over from one loop to the next. The old loop must still exist when this is
// called, since its signal is disconnected here; callers pass null before their loop goes out of
// scope, or m_loop would dangle.
void CCreatingDestinationPDFFileView::SetEventLoop(CJobEventLoop* loop)
{
    if (m_loop)
        disconnect(m_loop, nullptr, this, nullptr);
    m_loop = loop;
    // A question of the old loop may have left the button disabled. As this enables it without
    // regard to m_checking, SetChecking(true) has to come after this call, as it does in
    // runChecks.
    m_background->setEnabled(true);
    if (m_loop)
        connect(m_loop, &CJobEventLoop::questionOpenChanged, this, &CCreatingDestinationPDFFileView::OnQuestionOpen);
}

void CCreatingDestinationPDFFileView::SetChecking(bool checking)
{
    m_checking = checking;
    for (QPushButton* button : {m_pause, m_continue, m_background})
        button->setEnabled(!checking);
    // Passing false empties the text, so that "Checking..." doesn't stay until the worker's first
    // report.
    m_files->Show(0, checking ? QStringLiteral("Checking...") : QString(), QString(), QString());
}

void CCreatingDestinationPDFFileView::OnQuestionOpen(bool open)
{
    m_background->setEnabled(!open);
    // A question asked in the background brings its window back, as Restore
    // does: it would wait unseen behind a hidden or minimised owner.
    if (open && m_job->IsBackground() && (!isVisible() || isMinimized()))
        OnTrayRestore();
}

void CCreatingDestinationPDFFileView::OnBackground()
{
    if (m_checking)
        return;
    // A question waits for the user: hidden with the windows, it would
    // hold the build unseen.
    if (m_loop && m_loop->HasOpenQuestion())
        return;
    // The job is told before the windows go. OnPause, OnContinue and OnCancel later ask it, not
    // the windows, whether the tray icon needs a change.
    m_job->OnBackground();
    HideToTray();
}

void CCreatingDestinationPDFFileView::HideToTray()
{
    CSystemTray::MinimiseToTray(this);
    CSystemTray::MinimiseToTray(m_mainWindow);
    StartTrayAnimation();
    // The default item is the way back: Restore while the dialog is hidden, Minimise once
    // OnTrayRestore has shown it.
    m_tray.SetMenuDefaultItem(TrayRestore, false);
}

void CCreatingDestinationPDFFileView::StartTrayAnimation()
{
    m_tray.ShowIcon();
    m_tray.SetIconList(CSystemTray::BuildingAnimationIcons());
    // A build sent to the background while paused gets a still icon; OnContinue comes back here to
    // set it moving.
    if (m_job->GetBuildState() != BuildPaused)
        m_tray.Animate(100, -1);
}

// Only the dialog comes back here. The main window returns through RestoreWindows or
// ShowMainWindowIfHidden.
void CCreatingDestinationPDFFileView::OnTrayRestore()
{
    CSystemTray::MaximiseFromTray(this);
    m_tray.SetMenuDefaultItem(TrayMinimise, false);
}

// Hides the dialog alone, without the call to the job and the animation that OnBackground brings.
void CCreatingDestinationPDFFileView::OnTrayMinimise()
{
    CSystemTray::MinimiseToTray(this);
    m_tray.SetMenuDefaultItem(TrayRestore, false);
}

void CCreatingDestinationPDFFileView::closeEvent(QCloseEvent* event)
{
    // Closing is Cancel: the window stays until the worker has ended the job.
    if (m_finishing) {
        event->accept();
        return;
    }
    event->ignore();
    OnCancel();
}

void CCreatingDestinationPDFFileView::reject()
{
    if (m_finishing)
        QDialog::reject();
    else
        OnCancel();
}

// Queues the call even when made on the GUI thread, so it never runs inside its caller. Calls
// posted by one thread run in their order, and those still waiting when the dialog is destroyed
// are dropped. Captures must be copies, as the caller has moved on by then.
void CCreatingDestinationPDFFileView::RunOnGui(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CCreatingDestinationPDFFileView::SetFileRange(int maximum)
{
    // Each kind of progress has its own key, so a newer value takes the place of an older one of
    // its kind without pushing out the others.
    m_progress->Post(FileRangeKey, [this, maximum] { m_files->SetMaximum(maximum); });
}

void CCreatingDestinationPDFFileView::ShowFiles(const ProgressLine& line)
{
    // The line is captured by copy: the caller's object may be gone when the call runs.
    m_progress->Post(FilesKey, [this, line] { m_files->Show(line.position, line.name, line.count, line.percent); });
}

void CCreatingDestinationPDFFileView::SetPageRange(int maximum)
{
    m_progress->Post(PageRangeKey, [this, maximum] { m_pages->SetMaximum(maximum); });
}

void CCreatingDestinationPDFFileView::ShowPages(const ProgressLine& line)
{
    m_progress->Post(PagesKey, [this, line] { m_pages->Show(line.position, line.name, line.count, line.percent); });
}

void CCreatingDestinationPDFFileView::SetTrayTip(const QString& tip)
{
    m_progress->Post(TrayTipKey, [this, tip] { m_tray.SetTooltipText(tip); });
}

MessageReply CCreatingDestinationPDFFileView::Ask(const MessageRequest& request)
{
    // The checks ask before the dialog is shown: their boxes belong to the main window.
    MessageReply reply;
    // Capturing by reference works because this returns only after the box has been answered; a
    // queued call would write to a dead reply.
    CallOnGuiThread([&] {
        // The box shows over the job's latest state.
        m_progress->Flush();
        reply = CMessageBox::Show(isVisible() ? this : m_mainWindow.data(), request);
    });
    return reply;
}

void CCreatingDestinationPDFFileView::RefreshFileList()
{
    RunOnGui([this] {
        if (m_fileList)
            m_fileList->Refresh();
    });
}

bool CCreatingDestinationPDFFileView::OpenFile(const QString& path)
{
    bool opened = false;
    // Waits like Ask, since the caller needs the result. The file URL is parsed as already
    // encoded, so its percent escapes are kept as escapes.
    CallOnGuiThread([&] { opened = CDesktopApplications::OpenUrl(QUrl::fromEncoded(LocalFileName::ToFileUrl(path))); });
    return opened;
}

void CCreatingDestinationPDFFileView::RestoreWindows(bool listMode)
{
    RunOnGui([this, listMode] {
        // The icon goes in both modes; with listMode the windows then stay as they are.
        m_tray.StopAnimation();
        m_tray.HideIcon();
        if (listMode)
            return;
        // Qt counts a minimised window as visible, so both states are tested.
        if (!isVisible() || isMinimized())
            CSystemTray::MaximiseFromTray(this);
        if (m_mainWindow && (!m_mainWindow->isVisible() || m_mainWindow->isMinimized()))
            CSystemTray::MaximiseFromTray(m_mainWindow);
    });
}

void CCreatingDestinationPDFFileView::ShowMainWindowIfHidden()
{
    RunOnGui([this] {
        // Unlike in RestoreWindows, a main window that is merely minimised stays so.
        if (m_mainWindow && !m_mainWindow->isVisible())
            CSystemTray::MaximiseFromTray(m_mainWindow);
    });
}

void CCreatingDestinationPDFFileView::Finish()
{
    RunOnGui([this] {
        // The last progress still waiting is shown before the dialog goes.
        m_progress->Flush();
        // Set before accept(), or a close event raised while the dialog goes would be taken for a
        // Cancel.
        m_finishing = true;
        accept();
        // Ending the loop comes last: it lets DoModal go on to wait for the worker and take the
        // view away from the job.
        if (m_loop)
            m_loop->Finished();
    });
}
