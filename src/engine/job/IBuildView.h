#pragma once

#include <QString>

// The window side of a build's end: what the worker asks of the dialog and
// the main window when the job is done. Called from the worker thread;
// implementations pass each call to the GUI thread as a queued call, except
// OpenFile, which waits for the desktop's answer.
class IBuildView
{
public:
    virtual ~IBuildView() = default;
    // The main window's file list reads its folder again.
    virtual void RefreshFileList() = 0;
    // Opens a file with the desktop's default application; false when the
    // desktop started no viewer.
    virtual bool OpenFile(const QString& path) = 0;
    // Stops the icon's animation; unless `listMode`, brings back the dialog
    // and the main window when they are hidden.
    virtual void RestoreWindows(bool listMode) = 0;
    virtual void ShowMainWindowIfHidden() = 0;
    // Ends the dialog: the worker's last call to the GUI thread.
    virtual void Finish() = 0;
};
