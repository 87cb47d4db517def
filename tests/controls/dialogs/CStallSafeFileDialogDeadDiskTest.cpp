// The program's file and folder dialogs asked to start on a disk that does
// not answer: a FUSE mount whose server went away, which only the test's
// own thread (and the threads it starts) meets, in a mount namespace of its
// own. Each dialog opens at once, then shows the home folder, says which
// disk does not answer, and Escape closes it.

#include "controls/dialogs/CCommonDialogRunner.h"
#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CKvFileDialog.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "EventWait.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// How the program asks a dialog to start in a folder.
struct StartCase {
    const char* name;
    std::function<void(const QString& folder)> open; // runs the dialog modally
};

void PrintTo(const StartCase& start, std::ostream* out)
{
    *out << start.name;
}

void openFolderChooser(const QString& initial, const QString& root)
{
    CFolderDialog dialog(QStringLiteral("Set destination PDF file path:"), initial, nullptr,
                         CFolderDialog::BIF_RETURNONLYFSDIRS | CFolderDialog::BIF_EDITBOX
                             | CFolderDialog::BIF_NEWDIALOGSTYLE);
    EXPECT_TRUE(dialog.SetRootFolder(root));
    EXPECT_EQ(dialog.DoModal(), CFolderDialog::IDCANCEL);
}

void openFileChooser(bool open, const QString& folder, const QString& fileName)
{
    CKvFileDialog dialog(open, QStringLiteral("vmp"), fileName, CKvFileDialog::OFN_HIDEREADONLY,
                         QStringLiteral("Project Files (*.vmp)|*.vmp||"), nullptr);
    dialog.SetInitialDirectory(folder);
    EXPECT_EQ(dialog.DoModal(), CKvFileDialog::IDCANCEL);
}

// Qt's own memory of the last folder a file dialog showed, which a dialog
// given no folder starts in; put back as it was when it goes.
class LastVisitedFolder
{
public:
    explicit LastVisitedFolder(const QString& folder)
        : m_was(settings().value(key()))
    {
        settings().setValue(key(), QUrl::fromLocalFile(folder));
    }
    ~LastVisitedFolder() { settings().setValue(key(), m_was); }
    LastVisitedFolder(const LastVisitedFolder&) = delete;
    LastVisitedFolder& operator=(const LastVisitedFolder&) = delete;

private:
    static QSettings& settings()
    {
        static QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        return qt;
    }
    static QString key() { return QStringLiteral("FileDialog/lastVisited"); }
    QVariant m_was;
};

const StartCase kStarts[] = {
    {"DialogMadeInTheFolder",
     [](const QString& folder) {
         CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), folder);
         dialog.exec();
     }},
    {"DialogSentToTheFolder",
     [](const QString& folder) {
         CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"));
         std::optional<bool> there;
         dialog.GoTo(folder, [&there](bool went) { there = went; });
         dialog.exec();
         EXPECT_EQ(there, std::optional<bool>(false)) << "GoTo did not say it went elsewhere";
     }},
    {"LastFolderAFileDialogShowed",
     [](const QString& folder) {
         // Add Files and Add Folders start so.
         const LastVisitedFolder last(folder);
         CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"));
         dialog.exec();
     }},
    {"FolderChooserInitialFolder", [](const QString& folder) { openFolderChooser(folder, QString()); }},
    {"FolderChooserRootFolder", [](const QString& folder) { openFolderChooser(QString(), folder); }},
    {"LoadSettingsFolder", [](const QString& folder) { openFileChooser(true, folder, QString()); }},
    {"SaveSettingsFolder", [](const QString& folder) { openFileChooser(false, folder, QString()); }},
    {"SaveSettingsFileName",
     [](const QString& folder) { openFileChooser(false, QString(), folder + QStringLiteral("/settings.vmp")); }},
};

// A dead mount that only this thread, and the threads it starts, meet.
class DeadMount : public testing::Test
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("sub/")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    void TearDown() override
    {
        // The dialogs are gone; then the mount's waits end with an error.
        dead.reset();
    }

    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

class DeadDiskDialogTest : public DeadMount, public testing::WithParamInterface<StartCase>
{
};

// What the user met in the dialog.
struct Seen {
    bool dialog = false;
    bool settled = false;
    QString folder;
    QString notice;
    bool noticeShown = false;
};

} // namespace

// Fault guarded: a dialog asked to start in a folder on a disk that does
// not answer looked the folder up on the GUI thread, which waited for good:
// the dialog never showed, and Escape and Cancel did nothing. Later it
// waited out the disk's bound before it showed.
TEST_P(DeadDiskDialogTest, OpensInTheHomeFolderSaysWhyAndEscapeClosesIt)
{
    Seen seen;
    UserInput::ModalScript script([&](QWidget* window) {
        auto* dialog = qobject_cast<CStallSafeFileDialog*>(window);
        if (!dialog || !UserInput::waitForActive(dialog))
            return false;
        seen.dialog = true;
        // The folder is looked at on a worker; the dialog answers meanwhile.
        seen.settled = UserInput::waitFor([&] { return !dialog->Going(); });
        seen.folder = dialog->directory().absolutePath();
        seen.notice = dialog->Notice();
        const auto* notice = dialog->findChild<QLabel*>(QStringLiteral("diskNotAnsweringNotice"));
        seen.noticeShown = notice && notice->isVisible() && notice->text() == seen.notice;
        UserInput::pressKey(Qt::Key_Escape);
        return true;
    });
    GetParam().open(dead->filePath(QStringLiteral("sub")));

    ASSERT_TRUE(script.done()) << "no dialog came";
    EXPECT_TRUE(seen.dialog);
    EXPECT_TRUE(seen.settled) << "the look at the folder never answered";
    EXPECT_EQ(seen.folder, QDir::homePath());
    EXPECT_EQ(seen.notice,
              QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(dead->path()));
    EXPECT_TRUE(seen.noticeShown) << "the dialog does not show why";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Escape did not close the dialog";
}

INSTANTIATE_TEST_SUITE_P(Starts, DeadDiskDialogTest, testing::ValuesIn(kStarts),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A dialog whose folder answers starts there and says nothing more.
TEST(CStallSafeFileDialogStartTest, AFolderThatAnswersIsShownWithoutANotice)
{
    TempDir dir;
    const QString sub = dir.makeDir(QStringLiteral("sub"));
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.Going(); }));
    EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
    std::optional<bool> there;
    dialog.GoTo(sub, [&there](bool went) { there = went; });
    ASSERT_TRUE(UserInput::waitFor([&] { return there.has_value(); }));
    EXPECT_TRUE(*there);
    EXPECT_EQ(dialog.directory().absolutePath(), sub);
    EXPECT_TRUE(dialog.Notice().isEmpty());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("diskNotAnsweringNotice")), nullptr);
}

// Fault guarded: a name typed into a file dialog was looked at on the GUI
// thread as it was typed and when taken, and on a disk that does not
// answer that held the dialog for good. Taken now, it is refused with the
// disk's message; the dialog stays open and answers, and Escape closes it.
TEST_F(DeadMount, ANameTypedOnADiskThatDoesNotAnswerIsRefusedWithItsMessage)
{
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Save As"), QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vmp"));
    ASSERT_TRUE(UserInput::activate(&dialog));
    UserInput::typeText(dead->filePath(QStringLiteral("settings")));
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(UserInput::waitFor([&] { return !dialog.LookingAtChoice(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Notice(),
              QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(dead->path()));
    const auto* notice = dialog.findChild<QLabel*>(QStringLiteral("diskNotAnsweringNotice"));
    EXPECT_TRUE(notice && notice->isVisible());
    // Asked again, the disk is known not to answer: refused again.
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(UserInput::waitFor([&] { return !dialog.LookingAtChoice(); }));
    EXPECT_TRUE(dialog.isVisible());
    // The offscreen platform leaves the keyboard with a list of names
    // offered under the field after it has closed: a click on the dialog
    // gives it back, as a user's would.
    ASSERT_TRUE(UserInput::activate(&dialog));
    UserInput::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Escape did not close the dialog";
}
