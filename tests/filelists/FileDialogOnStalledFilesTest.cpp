// Every file and folder dialog of the program lists a folder by names and
// what a stat says: a FIFO, or a file whose read never returns (a stalled
// network mount, /proc/kmsg), does not stop it. The user types paths into
// the name field, the completer lists each folder typed, and Cancel closes
// the dialog.
#include "filelists/CFileListView.h"

#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CKvFileDialog.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "EventWait.h"
#include "filelists/ListCommandIds.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

struct DialogKind {
    const char* name;
    std::function<void(CFileListView& list)> open;
};

std::ostream& operator<<(std::ostream& out, const DialogKind& kind)
{
    return out << kind.name;
}

// How the program opens each kind of dialog.
void chooseProjectFile(QWidget* parent, bool open)
{
    const unsigned flags = CKvFileDialog::OFN_HIDEREADONLY | CKvFileDialog::OFN_PATHMUSTEXIST
                           | (open ? CKvFileDialog::OFN_FILEMUSTEXIST : CKvFileDialog::OFN_OVERWRITEPROMPT);
    CKvFileDialog dialog(open, QStringLiteral("vmp"), QString(), flags, QStringLiteral("Project Files (*.vmp)|*.vmp||"),
                         parent);
    dialog.DoModal();
}

const DialogKind kKinds[] = {
    {"LoadSettings", [](CFileListView& list) { chooseProjectFile(list.window(), true); }},
    {"SaveSettings", [](CFileListView& list) { chooseProjectFile(list.window(), false); }},
    {"DestinationFolder",
     [](CFileListView& list) {
         CFolderDialog dialog(QStringLiteral("Set destination PDF file path:"), QString(), list.window(),
                              CFolderDialog::BIF_RETURNONLYFSDIRS | CFolderDialog::BIF_EDITBOX
                                  | CFolderDialog::BIF_NEWDIALOGSTYLE);
         dialog.DoModal();
     }},
    {"AddFiles", [](CFileListView& list) { list.RunCommand(ListCmd::AddFiles); }},
    {"AddFolder", [](CFileListView& list) { list.RunCommand(ListCmd::AddFolders); }},
};

// What the user did in the dialog and what it showed.
struct Typing {
    bool fieldHadTheKeys = false;
    QStringList listed; // the typed folders the dialog listed
    QString shown; // the name field's text at the end
    bool cancelled = false;
};

// Types each folder (ending in "/") into the name field, waiting each time
// until the dialog has listed it, then `name`; then clicks Cancel.
bool typeAndCancel(QWidget* window, const QStringList& folders, const QString& name, Typing& typing)
{
    auto* dialog = qobject_cast<CStallSafeFileDialog*>(window);
    auto* field = qobject_cast<QLineEdit*>(UserInput::focusWidget());
    if (!dialog || !field || field->window() != dialog)
        return false;
    typing.fieldHadTheKeys = true;
    QStringList loaded;
    QObject::connect(dialog, &CStallSafeFileDialog::folderListed, dialog,
                     [&loaded](const QString& path) { loaded << QDir::cleanPath(path); });
    for (const QString& folder : folders) {
        UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
        UserInput::typeText(folder + QLatin1Char('/'));
        if (UserInput::waitFor([&] { return loaded.contains(folder); }))
            typing.listed << folder;
    }
    UserInput::typeText(name);
    typing.shown = field->text();
    UserInput::click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    typing.cancelled = true;
    return true;
}

class FileDialogOnStalledFiles : public testing::TestWithParam<DialogKind>
{
};

} // namespace

// Fault guarded: Qt's icon provider read every listed file that its name did
// not type, on the GUI thread; a read that never returned stopped the
// program for good (only SIGKILL ended it).
TEST_P(FileDialogOnStalledFiles, TypedFoldersAreListedWithoutReadingAFileAndCancelCloses)
{
    TempDir dir;
    for (const char* fifo : {"pipe", "x.pdf"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QString::fromLatin1(fifo))).constData(), 0600), 0);
    StalledFileSystem stalled(dir.makeDir(QStringLiteral("stalled")),
                              {QStringLiteral("held.vmp"), QStringLiteral("kmsg"), QStringLiteral("notes")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    // A read held this long is let go, so a hang becomes a failure that says what hung.
    stalled.setReleaseAfter(kEventWaitMs);

    CFileListView list(CFileListConfig::DragDropFileList());
    ASSERT_TRUE(UserInput::activate(&list));
    const QStringList folders{QDir::cleanPath(dir.path()), stalled.path()};
    const QString name = QStringLiteral("velmora test.vmp");
    Typing typing;
    UserInput::ModalScript script([&](QWidget* window) { return typeAndCancel(window, folders, name, typing); });
    GetParam().open(list);

    ASSERT_TRUE(script.done()) << "the dialog did not take the keys";
    EXPECT_EQ(typing.listed, folders);
    EXPECT_EQ(typing.shown, stalled.path() + QLatin1Char('/') + name);
    EXPECT_TRUE(typing.cancelled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog stayed open";
    EXPECT_FALSE(stalled.released()) << "a read of a listed file held the GUI thread until the test let it go";
    EXPECT_TRUE(stalled.opened().isEmpty())
        << "the dialog opened listed files to choose their icons: " << stalled.opened().join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FileDialogOnStalledFiles, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<DialogKind>& info) { return std::string(info.param.name); });
