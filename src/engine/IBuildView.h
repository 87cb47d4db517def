#pragma once

#include "MessageRequest.h"

#include <QString>

// One line of a progress group: bar position, the source's name (a path,
// shortened to fit) and the "%d/%d" and "%d%%" texts.
struct ProgressLine {
    int position = 0;
    QString name;
    QString count = QStringLiteral("0/0");
    QString percent = QStringLiteral("0%");
};

// How a job's worker reaches the user: progress, questions and messages.
// Implementations are called from the worker thread and never let it touch
// a widget: progress goes to the GUI thread as queued calls, questions wait
// for the user's answer there.
class IJobPrompts
{
public:
    virtual ~IJobPrompts() = default;
    // Shows the box and returns the user's answer.
    virtual MessageReply Ask(const MessageRequest& request) = 0;
};

class IBuildProgress
{
public:
    virtual ~IBuildProgress() = default;
    virtual void SetFileRange(int maximum) = 0;
    virtual void ShowFiles(const ProgressLine& line) = 0;
    virtual void SetPageRange(int maximum) = 0;
    virtual void ShowPages(const ProgressLine& line) = 0;
    // The notification icon's tip while the build runs in the background.
    virtual void SetTrayTip(const QString& tip) = 0;
};

// The window side of a build's end: what the worker asks of the dialog and
// the main window when the job is done.
class IBuildView
{
public:
    virtual ~IBuildView() = default;
    // The main window's file list reads its folder again.
    virtual void RefreshFileList() = 0;
    // Opens a file with the desktop's default application.
    virtual void OpenFile(const QString& path) = 0;
    // Stops the icon's animation; unless `listMode`, brings back the dialog
    // and the main window when they are hidden.
    virtual void RestoreWindows(bool listMode) = 0;
    virtual void ShowMainWindowIfHidden() = 0;
    // Ends the dialog: the worker's last call to the GUI thread.
    virtual void Finish() = 0;
};
