#pragma once

class CCreatingDestinationPDFFileDlg;
class QWidget;

// Runs a build job with its dialog: the window side of the job, which the
// job logic itself never includes.
class CBuildDialogRunner
{
public:
    // Runs the whole build with its dialog over `parent` (the main window)
    // and returns when the job has ended. Prompts the job has not been given
    // are the dialog's own. False when a check failed. GUI thread.
    static bool DoModal(CCreatingDestinationPDFFileDlg& job, QWidget* parent);
};
