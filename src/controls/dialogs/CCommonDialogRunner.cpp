/*
 * Runs the program's own folder and file choosers and decides which runner the callers get.
 * QtDialogRunner builds a CStallSafeFileDialog on the stack for a question, runs it modally and
 * copies the result out before it is destroyed. current() hands out the desktop runner, which
 * holds the Qt runner as its fallback, unless setCurrent has put another in place.
 * ConfigureFileDialog turns a request into dialog settings and finishes the file name later, in
 * callbacks from GoTo.
 */
#include "controls/dialogs/CCommonDialogRunner.h"

#include "controls/dialogs/CDesktopDialogRunner.h"
#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CStallSafeFileDialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

class QtDialogRunner : public CCommonDialogRunner
{
public:
    FolderAnswer ChooseFolder(CFolderDialog& dialog) override
    {
        CStallSafeFileDialog chooser(dialog.GetParent(), dialog.GetTitle(), dialog.GetRootFolder());
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        if (!dialog.GetOkText().isEmpty())
            chooser.setLabelText(QFileDialog::Accept, dialog.GetOkText());
        QObject::connect(&chooser, &CStallSafeFileDialog::currentChanged, &chooser,
                         [&dialog](const QString& path) { dialog.Notify(CFolderDialog::SelectionChanged, path); });
        // The dialog holds the chooser from before the Initialized notification, so that its
        // handler finds it, until exec() has returned. The chooser lives on this stack frame, so
        // the pointer must be taken back before leaving.
        dialog.Attach(&chooser);
        dialog.Notify(CFolderDialog::Initialized, QString());
        const int result = chooser.exec();
        dialog.Attach(nullptr);
        FolderAnswer answer;
        if (result != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return answer;
        answer.result = FolderAnswer::Chosen;
        answer.path = chooser.selectedFiles().constFirst();
        return answer;
    }

    FileAnswer ChooseFiles(const FileRequest& request) override
    {
        CStallSafeFileDialog chooser(request.parent, request.title, request.directory);
        ConfigureFileDialog(chooser, request);
        FileAnswer answer;
        // The order matters: exec() has to return before the selection is read, and an accepted
        // dialog with no files counts as not accepted.
        answer.accepted = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
        if (answer.accepted)
            answer.files = chooser.selectedFiles();
        return answer;
    }
};

CCommonDialogRunner* g_runner = nullptr;

} // namespace

CCommonDialogRunner::~CCommonDialogRunner() = default;

void CCommonDialogRunner::ConfigureFileDialog(CStallSafeFileDialog& chooser, const FileRequest& request)
{
    // The program's dialog matches name filters without regard to case.
    chooser.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (request.open)
        chooser.setFileMode(request.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        chooser.setFileMode(QFileDialog::AnyFile);
    // The option is a negative one, so a request that does not want the question sets it.
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.nameFilters.isEmpty())
        chooser.setNameFilters(request.nameFilters);
    chooser.setDefaultSuffix(request.defaultSuffix);
    if (request.fileName.isEmpty()) {
        // With no name to offer, going to the folder is all that is left to do.
        chooser.GoTo(request.directory);
        return;
    }
    // A name with a folder goes to that folder, which must answer; where
    // it does not, the name alone is offered in the folder shown. The
    // dialog calls back only while it lives.
    const QString fileName = request.fileName;
    const QFileInfo name(fileName);
    const bool relative = name.isRelative();
    const QString nameFolder = name.path();
    const QString nameAlone = name.fileName();
    CStallSafeFileDialog* dialog = &chooser;
    // The lambdas copy what they need, because they may run after this function has returned and
    // the request is gone. A relative "sub/a.pdf" is selected as it stands once the folder is
    // shown; if that folder could not be entered, "a.pdf" alone is offered.
    chooser.GoTo(request.directory, [=](bool inFolder) {
        if (!inFolder || relative) {
            dialog->selectFile(inFolder ? fileName : nameAlone);
            return;
        }
        // An absolute "/x/a.pdf" takes a second step to "/x", begun after the first has answered,
        // so that the request's folder is already shown if "/x" does not answer.
        dialog->GoTo(nameFolder, [=](bool there) { dialog->selectFile(there ? fileName : nameAlone); });
    });
}

CCommonDialogRunner& CCommonDialogRunner::current()
{
    // qtRunner must be declared first: desktopRunner keeps a reference to it, and statics are
    // destroyed in reverse order.
    static QtDialogRunner qtRunner;
    static CDesktopDialogRunner desktopRunner(qtRunner);
    return g_runner ? *g_runner : desktopRunner;
}

void CCommonDialogRunner::setCurrent(CCommonDialogRunner* runner)
{
    // Just the pointer is kept, so a caller must set nullptr before its runner is destroyed.
    g_runner = runner;
}
