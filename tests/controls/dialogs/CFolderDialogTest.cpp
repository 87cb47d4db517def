/*
 * Tests the folder dialog from its construction to the result and path it gives. Most tests put a
 * scripted runner in place of the real chooser: DoModal hands it the dialog, it sends the
 * notifications a chooser would, and its prepared answer becomes the result. The last two tests
 * set no script, so the real chooser opens and timers started before DoModal press its buttons. A
 * script has to be constructed before DoModal and outlive it, since it is the current runner only
 * while it exists.
 */
#include "controls/dialogs/CFolderDialog.h"

#include "controls/dialogs/CCommonDialogRunner.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "EventWait.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Answers the folder chooser as a user would, noting what it was shown.
class ScriptedChooser : public CCommonDialogRunner
{
public:
    // Constructing the script makes it the current runner and destroying it leaves none, so two
    // scripts must not overlap: the end of either would clear the other.
    explicit ScriptedChooser(FolderAnswer answer)
        : m_answer(std::move(answer))
    {
        setCurrent(this);
    }
    ~ScriptedChooser() override { setCurrent(nullptr); }

    // The order matters: the dialog sets its selection on Initialized, so the selection is read
    // after that and before SelectionChanged reports another folder. The answer is returned
    // unchanged, so one script can serve several dialogs.
    FolderAnswer ChooseFolder(CFolderDialog& dialog) override
    {
        dialog.Notify(CFolderDialog::Initialized, QString());
        selectionOnOpen = dialog.GetSelection();
        dialog.Notify(CFolderDialog::SelectionChanged, QStringLiteral("/srv/scans"));
        return m_answer;
    }
    FileAnswer ChooseFiles(const FileRequest&) override { return {}; }

    QString selectionOnOpen;

private:
    FolderAnswer m_answer;
};

struct FolderCase {
    const char* name;
    CCommonDialogRunner::FolderAnswer::Result answer;
    int result;
    // Whether GetFolderPath gives the answered path; otherwise it has to be empty.
    bool pathSet;
};

class CFolderDialogResultTest : public ::testing::TestWithParam<FolderCase>
{
};

} // namespace

// The script answers with "/srv/out" in each case, even when cancelled. An empty path therefore
// shows that the dialog dropped it because of the result, not that there was none to take.
TEST_P(CFolderDialogResultTest, OnlyAChosenFileSystemFolderGivesAPath)
{
    ScriptedChooser chooser({GetParam().answer, QStringLiteral("/srv/out")});
    CFolderDialog dialog(QStringLiteral("Set destination PDF file location:"), QString(), nullptr, 0x51);
    EXPECT_EQ(dialog.DoModal(), GetParam().result);
    EXPECT_EQ(dialog.GetFolderPath(), GetParam().pathSet ? QStringLiteral("/srv/out") : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CFolderDialogResultTest,
    ::testing::Values(FolderCase{"Chosen", CCommonDialogRunner::FolderAnswer::Chosen, 1, true},
                      FolderCase{"NoFileSystemPath", CCommonDialogRunner::FolderAnswer::ChosenWithoutPath, -1, false},
                      FolderCase{"Cancelled", CCommonDialogRunner::FolderAnswer::Cancelled, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CFolderDialogTest, TheInitialFolderIsSelectedOnOpenAndCutToTheLimit)
{
    ScriptedChooser chooser({CCommonDialogRunner::FolderAnswer::Cancelled, QString()});
    CFolderDialog dialog(QStringLiteral("Choose"), QStringLiteral("/srv/in"), nullptr, 0x51);
    dialog.DoModal();
    EXPECT_EQ(chooser.selectionOnOpen, QStringLiteral("/srv/in"));

    // The same script serves a second dialog and overwrites what it noted, so an empty selection
    // here also shows that "/srv/in" did not carry over.
    CFolderDialog none(QStringLiteral("Choose"), QString(), nullptr, 0x51);
    none.DoModal();
    EXPECT_TRUE(chooser.selectionOnOpen.isEmpty());

    // Of 3,000 characters the first 2,047 may stay; the cut is made at construction, without
    // DoModal.
    CFolderDialog longOne(QStringLiteral("Choose"), QString(3000, QLatin1Char('a')), nullptr, 0x51);
    EXPECT_EQ(longOne.GetInitialFolder().size(), 2047);
}

TEST(CFolderDialogTest, StatusTextFollowsTheSelectionOnlyWhenAsked)
{
    // The script reports "/srv/scans" as selected to both dialogs, so the flag alone decides
    // whether that becomes the status text.
    ScriptedChooser chooser({CCommonDialogRunner::FolderAnswer::Cancelled, QString()});
    CFolderDialog plain(QStringLiteral("Choose"), QString(), nullptr, 0x51);
    plain.DoModal();
    EXPECT_TRUE(plain.GetStatusText().isEmpty());
    CFolderDialog withStatus(QStringLiteral("Choose"), QString(), nullptr, 0x51 | CFolderDialog::BIF_STATUSTEXT);
    withStatus.DoModal();
    EXPECT_EQ(withStatus.GetStatusText(), QStringLiteral("/srv/scans"));
    // Outside the chooser's notifications nothing is sent.
    withStatus.SetStatusText(QStringLiteral("late"));
    EXPECT_EQ(withStatus.GetStatusText(), QStringLiteral("/srv/scans"));
}

TEST(CFolderDialogTest, RootFolderAndOkText)
{
    TempDir dir;
    CFolderDialog dialog(QStringLiteral("Choose"), QString(), nullptr, 0x51);
    EXPECT_TRUE(dialog.SetRootFolder(dir.path()));
    EXPECT_EQ(dialog.GetRootFolder(), dir.path());
    // Nothing is asked of the disk: a missing folder is taken as given.
    EXPECT_TRUE(dialog.SetRootFolder(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(dialog.GetRootFolder(), dir.filePath(QStringLiteral("missing")));
    // An empty root is accepted too and takes back the one set before.
    EXPECT_TRUE(dialog.SetRootFolder(QString()));
    EXPECT_TRUE(dialog.GetRootFolder().isEmpty());
    dialog.SetOkText(QStringLiteral("Use Folder"));
    EXPECT_EQ(dialog.GetOkText(), QStringLiteral("Use Folder"));
}

TEST(CFolderDialogTest, TheRealChooserOpensAtTheInitialFolderAndReturnsIt)
{
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("scans"));
    QString shown;
    // DoModal blocks until the chooser closes, so the timer is started first and fires inside the
    // chooser's own event loop.
    QTimer::singleShot(0, [&shown] {
        auto* chooser = qobject_cast<CStallSafeFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(chooser);
        // The folder is shown once a worker has looked at it.
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return !chooser->Going(); }, kEventWaitMs));
        shown = chooser->directory().absolutePath();
        // Called through QDialog, where accept() is public; being virtual, it still runs the
        // chooser's own override.
        static_cast<QDialog*>(chooser)->accept();
    });
    CFolderDialog dialog(QStringLiteral("Choose a folder"), folder, nullptr, 0x51);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(shown, folder);
    EXPECT_EQ(dialog.GetFolderPath(), folder);
}

// Fault guarded: the file dialogs' remembered folder had gone since; its
// name stood in the name field, and OK said the folder was not found
// instead of choosing the one shown.
TEST(CFolderDialogTest, ARememberedFolderThatHasGoneIsNotTakenForAName)
{
    TempDir dir;
    const QString gone = dir.makeDir(QStringLiteral("gone"));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    // Qt's file dialogs read their last visited folder from this setting, so it has to be written
    // before the chooser is made. The temporary QSettings is gone at the end of the statement.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .setValue(QStringLiteral("FileDialog/lastVisited"), QUrl::fromLocalFile(gone));
    const QString folder = dir.makeDir(QStringLiteral("scans"));
    QString warned;
    // A warning OK opens is read and closed, so the test fails rather than waits.
    QTimer closer;
    // Works in two ticks if OK fails: the first keeps the warning's text and closes the box, and a
    // later one finds the chooser active again and rejects it, so that DoModal can return. While
    // no warning has come, the chooser is left alone.
    QObject::connect(&closer, &QTimer::timeout, [&warned] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warned = box->text();
            box->reject();
        } else if (!warned.isEmpty()) {
            if (auto* chooser = qobject_cast<CStallSafeFileDialog*>(QApplication::activeModalWidget()))
                chooser->reject(); // OK did not choose: the test ends
        }
    });
    closer.start(20);
    // OK is pressed as soon as the event loop runs, without waiting for the folder to be shown as
    // the test above does.
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<CStallSafeFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(chooser);
        static_cast<QDialog*>(chooser)->accept();
    });
    CFolderDialog dialog(QStringLiteral("Choose a folder"), folder, nullptr, 0x51);
    EXPECT_EQ(dialog.DoModal(), 1) << warned.toStdString();
    EXPECT_TRUE(warned.isEmpty()) << warned.toStdString();
    EXPECT_EQ(dialog.GetFolderPath(), folder);
}
