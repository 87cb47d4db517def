#include "engine/ui/CBuildDialogRunner.h"

#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "engine/ui/CDestinationExistsPrompt.h"
#include "engine/ui/CJobEventLoop.h"
#include "engine/ui/COwnerPasswordPrompt.h"
#include "platform/CStartTimes.h"

#include <optional>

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
    bool started = job.OnInitDialog();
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
