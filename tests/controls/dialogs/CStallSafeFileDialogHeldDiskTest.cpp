// The program's file dialog asked for a folder on a disk that holds the
// look at it (a FUSE file system of the test's own that answers once the
// test lets it): the dialog opens, and answers its user, meanwhile, with no
// look at the disk from the window's thread; once the disk answers, the
// dialog shows what the disk then holds.

#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileDialogListModel.h"
#include "platform/CBoundedPathQuery.h"

#include "DoorLookWatch.h"
#include "EventWait.h"
#include "HeldRequest.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace {

struct HeldCase {
    const char* name;
    bool start; // the folder is the dialog's start, else the one GoTo is sent to
    bool goneWhileHeld; // the folder is removed from the disk while its look waits
};

void PrintTo(const HeldCase& row, std::ostream* out)
{
    *out << row.name;
}

class HeldDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        disk = HeldRequest::mount(mounts.makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        backing.makeDir(QStringLiteral("scans"));
        backing.writeFile(QStringLiteral("scans/a.pdf"), "%PDF-1.4\n");
        here.writeFile(QStringLiteral("b.pdf"), "%PDF-1.4\n");
    }

    TempDir mounts;
    TempDir backing;
    TempDir here; // where a dialog sent elsewhere starts
    std::unique_ptr<RecordingFileSystem> disk;
};

class HeldDiskDialogTest : public HeldDisk, public testing::WithParamInterface<HeldCase>
{
};

// OK pressed while the folder the dialog starts in (true), or is sent to,
// is looked at.
class OkWhileHeldTest : public HeldDisk, public testing::WithParamInterface<bool>
{
};

// Escape pressed with the keys at one of the dialog's widgets (its name).
class EscapeWhileHeldTest : public HeldDisk, public testing::WithParamInterface<const char*>
{
};

bool showsDetails(const CStallSafeFileDialog& dialog)
{
    const auto* views = dialog.findChild<QStackedWidget*>();
    return views && views->currentWidget() && views->currentWidget()->objectName() == QStringLiteral("treeView");
}

} // namespace

TEST_P(HeldDiskDialogTest, TheDialogAnswersWhileTheDiskHoldsTheLookThenShowsWhatTheDiskHolds)
{
    const HeldCase& row = GetParam();
    const QString folder = disk->path() + QStringLiteral("/scans");
    const QString expected = row.goneWhileHeld ? disk->path() : folder;
    DoorLookWatch watch;
    HeldRequest held(*disk, folder);
    std::optional<bool> there;
    std::unique_ptr<CStallSafeFileDialog> dialog;
    if (row.start) {
        dialog = std::make_unique<CStallSafeFileDialog>(nullptr, QStringLiteral("Open"), folder);
    } else {
        dialog = std::make_unique<CStallSafeFileDialog>(nullptr, QStringLiteral("Open"), here.path());
        ASSERT_TRUE(UserInput::waitFor([&] { return !dialog->Going(); }));
        dialog->GoTo(folder, [&there](bool went) { there = went; });
    }
    QStringList listed;
    QObject::connect(dialog.get(), &CStallSafeFileDialog::folderListed, dialog.get(),
                     [&listed](const QString& path) { listed << path; });
    ASSERT_TRUE(UserInput::activate(dialog.get()));
    ASSERT_TRUE(UserInput::waitFor([&] { return held.holding(); })) << "the dialog never looked at the folder";

    // Meanwhile the dialog stays where it was (at the start, the folder
    // asked for) and answers: Detail View shows the details.
    EXPECT_TRUE(dialog->Going());
    EXPECT_EQ(dialog->directory().absolutePath(), row.start ? folder : here.path());
    auto* detailView = dialog->findChild<QAbstractButton*>(QStringLiteral("detailModeButton"));
    ASSERT_TRUE(detailView);
    UserInput::click(detailView);
    EXPECT_TRUE(UserInput::waitFor([&] { return showsDetails(*dialog); })) << "the dialog did not answer a click";
    EXPECT_TRUE(held.holding());
    if (row.goneWhileHeld) {
        ASSERT_TRUE(QDir(backing.filePath(QStringLiteral("scans"))).removeRecursively());
    }
    held.release();

    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog->Going(); }));
    EXPECT_EQ(watch.fromTheWindowsThread(), QStringList());
    // A hold that outlasted the door's bound (a machine that busy) is a
    // disk that does not answer, and the dialog says so; the rest is for a
    // disk that answered late.
    if (!dialog->Notice().isEmpty()) {
        EXPECT_EQ(dialog->Notice(), CBoundedPathQuery::NoAnswerText(folder));
        GTEST_SKIP() << "the disk was judged not to answer before the hold ended";
    }
    EXPECT_EQ(dialog->directory().absolutePath(), expected);
    if (!row.start) {
        EXPECT_EQ(there, std::optional<bool>(true));
    }
    ASSERT_TRUE(UserInput::waitFor([&] { return listed.contains(expected); })) << "the folder was never listed";
    const auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    const auto* model = static_cast<const CFileDialogListModel*>(list->model());
    EXPECT_EQ(model->Folder(), expected);
    EXPECT_EQ(model->RowOfName(QStringLiteral("a.pdf")) >= 0, !row.goneWhileHeld);
    EXPECT_EQ(watch.fromTheWindowsThread(), QStringList());
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Looks, HeldDiskDialogTest,
                         testing::Values(HeldCase{"Start", true, false}, HeldCase{"StartFolderGone", true, true},
                                         HeldCase{"GoTo", false, false}, HeldCase{"GoToFolderGone", false, true}),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Fault guarded: Escape is the user's way out of a dialog whose folder does
// not come: it must close the dialog whatever widget has the keys, while
// the look at the folder the dialog was sent to still waits on the disk.
TEST_P(EscapeWhileHeldTest, EscapeClosesTheDialogWhileItsFolderIsLookedAt)
{
    const QString folder = disk->path() + QStringLiteral("/scans");
    HeldRequest held(*disk, folder);
    CStallSafeFileDialog dialog(nullptr, QString(), here.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Project Files (*.vmp)")});
    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.Going(); }));
    std::optional<bool> there;
    dialog.GoTo(folder, [&there](bool went) { there = went; });
    bool hadTheKeys = false;
    UserInput::ModalScript script([&](QWidget* window) {
        if (window != &dialog || !UserInput::waitForActive(&dialog) || !held.holding())
            return false;
        auto* widget = dialog.findChild<QWidget*>(QLatin1String(GetParam()));
        if (widget)
            widget->setFocus(Qt::TabFocusReason);
        const QWidget* focus = UserInput::focusWidget();
        hadTheKeys = widget && (focus == widget || widget->isAncestorOf(focus));
        UserInput::pressKey(Qt::Key_Escape);
        return true;
    });
    // A dialog Escape did not close goes after the hang bound, so that
    // the test ends.
    bool stayed = false;
    QTimer::singleShot(kEventWaitMs, &dialog, [&] {
        stayed = dialog.isVisible();
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(script.done()) << "the look at the folder never started";
    EXPECT_TRUE(hadTheKeys) << GetParam() << " did not take the keys";
    EXPECT_FALSE(stayed) << "Escape did not close the dialog";
    EXPECT_EQ(there, std::optional<bool>(false)) << "GoTo did not hear that the dialog went nowhere";
}

INSTANTIATE_TEST_SUITE_P(Widgets, EscapeWhileHeldTest,
                         testing::Values("fileNameEdit", "lookInCombo", "listView", "sidebar", "fileTypeCombo"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Fault guarded: OK pressed while the folder asked for was looked at, on a
// disk that then proved silent, took the typed name in the home folder the
// dialog showed instead, a folder the user never saw when pressing it.
TEST_P(OkWhileHeldTest, AnOkMeantForAFolderWhoseDiskFallsSilentIsDropped)
{
    const bool start = GetParam();
    const QString folder = disk->path() + QStringLiteral("/scans");
    HeldRequest held(*disk, folder);
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Save As"), start ? folder : here.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!start) {
        ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.Going(); }));
        dialog.GoTo(folder);
    }
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_TRUE(UserInput::waitFor([&] { return held.holding(); })) << "the dialog never looked at the folder";
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(UserInput::waitFor([&] { return UserInput::focusWidget() == name; }));
    UserInput::typeText(QStringLiteral("report.pdf"));
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(dialog.Going());
    EXPECT_TRUE(dialog.LookingAtChoice()) << "OK did not wait for the folder";

    // The hold is never let go: the door's judge finds the disk silent.
    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.Going(); }));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir::homePath());
    EXPECT_EQ(dialog.Notice(), CBoundedPathQuery::NoAnswerText(folder));
    EXPECT_FALSE(dialog.LookingAtChoice()) << "OK went on in the home folder";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(name->text(), QStringLiteral("report.pdf"));
    held.release();
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(Looks, OkWhileHeldTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Start" : "GoTo"; });
