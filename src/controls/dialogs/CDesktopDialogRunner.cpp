/*
 * Asks the desktop's portal for folders and files, and passes the question to the program's own
 * runner when the portal cannot take it. Both Choose methods go the same way: check that a portal
 * is offered, translate the request, run it and map the outcome to an answer. The fallback can
 * happen at two points, before the portal is tried and after it has reported NoPortal. The two
 * request builders are static and use no state of the runner.
 */
#include "controls/dialogs/CDesktopDialogRunner.h"

#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CPortalChooserDialog.h"

#include <QFileInfo>

CDesktopDialogRunner::CDesktopDialogRunner(CCommonDialogRunner& own)
    : m_own(own)
{
}

PortalChooserFormat::Request CDesktopDialogRunner::FolderRequest(const CFolderDialog& dialog)
{
    PortalChooserFormat::Request request;
    request.directory = true;
    request.parentWindow = CPortalChooserDialog::ParentWindowOf(dialog.GetParent());
    request.title = dialog.GetTitle();
    request.acceptLabel = dialog.GetOkText();
    // The initial folder wins; the root folder stands in when none was set.
    request.currentFolder = dialog.GetInitialFolder().isEmpty() ? dialog.GetRootFolder() : dialog.GetInitialFolder();
    return request;
}

PortalChooserFormat::Request CDesktopDialogRunner::FilesRequest(const FileRequest& files)
{
    PortalChooserFormat::Request request;
    request.save = !files.open;
    // Saving never asks for several files, even when the request has multipleFiles set.
    request.multiple = files.open && files.multipleFiles;
    request.parentWindow = CPortalChooserDialog::ParentWindowOf(files.parent);
    request.title = files.title;
    request.filters = PortalChooserFormat::FromNameFilters(files.nameFilters);
    request.currentFolder = files.directory;
    // Only the text: the name's folder is not looked at here.
    const QFileInfo name(files.fileName);
    // An absolute name overrides the request's directory: "/a/b.pdf" with directory "/c" opens in
    // "/a". A relative name leaves the directory alone.
    if (!files.fileName.isEmpty() && name.isAbsolute())
        request.currentFolder = name.path();
    // The name itself is passed on for saving alone; for opening, its folder is all that is used.
    if (request.save)
        request.currentName = name.fileName();
    return request;
}

CCommonDialogRunner::FolderAnswer CDesktopDialogRunner::ChooseFolder(CFolderDialog& dialog)
{
    if (!CPortalChooserDialog::Offered())
        return m_own.ChooseFolder(dialog);
    CPortalChooserDialog desktop(dialog.GetParent(), FolderRequest(dialog));
    const CPortalChooserDialog::Answer answer = desktop.Run();
    FolderAnswer folder;
    switch (answer.outcome) {
    // A portal that was offered can still fail to answer, so the whole question is put again with
    // the program's dialog.
    case CPortalFileChooser::Outcome::NoPortal: return m_own.ChooseFolder(dialog);
    case CPortalFileChooser::Outcome::Cancelled: break;
    case CPortalFileChooser::Outcome::Chosen:
        folder.result = FolderAnswer::Chosen;
        // Relies on a Chosen outcome carrying at least one path.
        folder.path = answer.paths.constFirst();
        break;
    }
    return folder;
}

CCommonDialogRunner::FileAnswer CDesktopDialogRunner::ChooseFiles(const FileRequest& request)
{
    if (!CPortalChooserDialog::Offered())
        return m_own.ChooseFiles(request);
    CPortalChooserDialog desktop(request.parent, FilesRequest(request));
    const CPortalChooserDialog::Answer answer = desktop.Run();
    FileAnswer files;
    switch (answer.outcome) {
    case CPortalFileChooser::Outcome::NoPortal: return m_own.ChooseFiles(request);
    case CPortalFileChooser::Outcome::Cancelled: break;
    case CPortalFileChooser::Outcome::Chosen:
        files.accepted = true;
        // A request for one file gets at most one path, however many the portal returned.
        files.files = request.open && request.multipleFiles ? answer.paths : answer.paths.mid(0, 1);
        break;
    }
    return files;
}
