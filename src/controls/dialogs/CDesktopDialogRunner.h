#pragma once

#include "controls/dialogs/CCommonDialogRunner.h"
#include "platform/PortalChooserFormat.h"

// The common dialogs as a Linux user expects them: the desktop's own file
// chooser (its portal on the session bus, CPortalChooserDialog) where one
// answers, else `own`, the program's dialog. The desktop's chooser reports
// only the final choice: a folder dialog's notifications run with the
// program's dialog alone.
class CDesktopDialogRunner : public CCommonDialogRunner
{
public:
    explicit CDesktopDialogRunner(CCommonDialogRunner& own);

    FolderAnswer ChooseFolder(CFolderDialog& dialog) override;
    FileAnswer ChooseFiles(const FileRequest& request) override;

    // What the portal is asked for a folder dialog, and for a file request.
    static PortalChooserFormat::Request FolderRequest(const CFolderDialog& dialog);
    static PortalChooserFormat::Request FilesRequest(const FileRequest& request);

private:
    CCommonDialogRunner& m_own;
};
