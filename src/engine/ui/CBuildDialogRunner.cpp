#include "engine/ui/CBuildDialogRunner.h"

#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "engine/ui/CDestinationExistsPrompt.h"
#include "engine/ui/CJobEventLoop.h"
#include "engine/ui/COwnerPasswordPrompt.h"
#include "platform/CBoundedCall.h"
#include "platform/CStartTimes.h"

#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// What the thread that looks at the disks shares with the GUI thread,
// which may stop waiting for it (the program ends) and leave it behind.
struct Looking {
    std::mutex mutex;
    CJobEventLoop* loop = nullptr; // while the GUI thread waits
    std::atomic<bool> done{false};
};

// The build's window shows its "Checking..." state once the checks have
// waited this long for the disks: quick checks show nothing.
constexpr int kShowCheckingAfterMs = 500;

// Runs the checks of `job`, its looks at the disks on a thread of their
// own while this thread serves the windows: a slow disk is waited for with
// `dialog` showing "Checking..." and its Cancel ending the wait, and a
// request to end the program ends it too. Without a thread for the looks
// nothing is looked at here: the user is told, and nothing is built.
// False when a check failed, the checks were cancelled or the program is
// to end.
bool runChecks(CCreatingDestinationPDFFileDlg& job, CCreatingDestinationPDFFileView& dialog)
{
    job.BeginChecks();
    const auto looking = std::make_shared<Looking>();
    CJobEventLoop loop([&loop] { loop.Finished(); });
    looking->loop = &loop;
    const std::optional<CBoundedCall::Running> looks = CBoundedCall::Start([looking, look = job.DiskLooks()] {
        look();
        const std::lock_guard lock(looking->mutex);
        looking->done = true;
        if (looking->loop)
            looking->loop->Finished();
    });
    if (!looks) {
        job.StopChecks(CCreatingDestinationPDFFileDlg::ChecksStop::NoThread);
        return false;
    }
    dialog.SetEventLoop(&loop);
    dialog.SetChecking(true);
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &dialog, [&dialog, &loop] {
        loop.SetJobWindow(&dialog);
        dialog.setModal(false);
        dialog.show();
    });
    showing.start(kShowCheckingAfterMs);
    loop.Run();
    showing.stop();
    {
        const std::lock_guard lock(looking->mutex);
        looking->loop = nullptr;
    }
    dialog.SetChecking(false);
    dialog.SetEventLoop(nullptr);
    if (loop.QuitRequested())
        return false;
    if (!looking->done || job.GetBuildState() == BuildCancelled) {
        job.StopChecks(CCreatingDestinationPDFFileDlg::ChecksStop::Cancelled);
        return false;
    }
    return job.EndChecks();
}

} // namespace

bool CBuildDialogRunner::DoModal(CCreatingDestinationPDFFileDlg& job, QWidget* parent)
{
    CCreatingDestinationPDFFileView dialog(&job, job.FileList(), parent);
    std::optional<CDestinationExistsPrompt> existsPrompt;
    std::optional<COwnerPasswordPrompt> passwordPrompt;
    if (!job.HasDestinationExistsPrompt())
        job.SetDestinationExistsPrompt(&existsPrompt.emplace(&dialog));
    if (!job.HasOwnerPasswordPrompt())
        job.SetOwnerPasswordPrompt(&passwordPrompt.emplace(&dialog));
    job.SetView(&dialog, &dialog, &dialog);
    bool started = runChecks(job, dialog);
    if (started) {
        CJobEventLoop loop([&dialog] { dialog.OnCancel(); });
        dialog.SetEventLoop(&loop);
        // The loop keeps the input for the dialog: modality would also keep
        // the desktop's close requests from the main window.
        loop.SetJobWindow(&dialog);
        dialog.setModal(false);
        // The worker starts first: what the dialog's first showing costs
        // (its fonts, its layout) then runs beside the build, not before
        // it. What the worker reports reaches the dialog through the loop.
        job.StartConvertThread();
        CStartTimes::Mark("build worker started");
        dialog.show();
        CStartTimes::Mark("build dialog shown");
        // Served until the worker's last call, however the dialog is hidden.
        loop.Run();
        // The worker has made its last call; it only unwinds now.
        job.WaitForWorker();
        dialog.SetEventLoop(nullptr);
    }
    job.SetView(nullptr, nullptr, nullptr);
    if (existsPrompt)
        job.SetDestinationExistsPrompt(nullptr);
    if (passwordPrompt)
        job.SetOwnerPasswordPrompt(nullptr);
    return started;
}
