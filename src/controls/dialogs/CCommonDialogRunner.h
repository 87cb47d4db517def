#pragma once

#include <QString>
#include <QStringList>

class CFolderDialog;
class CStallSafeFileDialog;
class QWidget;

// Shows the folder and file choosers for CFolderDialog and CKvFileDialog.
// The program asks the desktop's chooser first (CDesktopDialogRunner) and
// uses its own dialog where none answers (CStallSafeFileDialog, whose type
// filters ignore case, as the program's file types do); tests make another
// runner current and script the answers.
class CCommonDialogRunner
{
public:
    struct FolderAnswer {
        enum Result { Chosen, ChosenWithoutPath, Cancelled };
        Result result = Cancelled;
        QString path;
    };

    struct FileRequest {
        QWidget* parent = nullptr;
        bool open = true;
        bool multipleFiles = false;
        bool confirmOverwrite = false;
        QString title;
        QString directory;
        QString fileName;
        QStringList nameFilters; // Qt form: "PDF files (*.pdf)"
        QString defaultSuffix;
    };

    struct FileAnswer {
        bool accepted = false;
        QStringList files; // absolute paths
    };

    virtual ~CCommonDialogRunner();

    // Runs the folder chooser for `dialog` (its title, initial folder and
    // parent); the chooser calls the dialog's notification operations.
    virtual FolderAnswer ChooseFolder(CFolderDialog& dialog) = 0;
    virtual FileAnswer ChooseFiles(const FileRequest& request) = 0;

    // Sets the file dialog up for a request, as the program's runner does:
    // a folder (the request's, a file name's) on a volume that does not
    // answer is not gone to, and the dialog says why. The folders are
    // looked at on the dialog's worker; the name stands in the field once
    // they have answered.
    static void ConfigureFileDialog(CStallSafeFileDialog& chooser, const FileRequest& request);

    static CCommonDialogRunner& current();
    // nullptr goes back to the real dialogs. The caller keeps ownership.
    static void setCurrent(CCommonDialogRunner* runner);
};
