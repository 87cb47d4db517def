// Settings, Load settings and Save settings on a scripted sheet.

#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CSettingsSheetHost.h"
#include "app/frame/ISettingsSheetHost.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "controls/dialogs/CCommonDialogRunner.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "HeldFileLock.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/CProfileStore.h"
#include "RealJobRunner.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsProjectFile.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "SharedFolderScene.h"
#include "SharedPathScene.h"
#include "SmallFileSystem.h"
#include "TempDir.h"
#include "TempProfile.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

class ScriptedProjectFile : public CCommonDialogRunner
{
public:
    explicit ScriptedProjectFile(QString path)
        : m_path(std::move(path))
    {
        setCurrent(this);
    }
    ~ScriptedProjectFile() override { setCurrent(nullptr); }
    FolderAnswer ChooseFolder(CFolderDialog&) override { return {}; }
    FileAnswer ChooseFiles(const FileRequest& request) override
    {
        requests.append(request);
        return {!m_path.isEmpty(), m_path.isEmpty() ? QStringList() : QStringList{m_path}};
    }
    QList<FileRequest> requests;

private:
    QString m_path;
};

// A sheet that records what the main window asks of it.
class RecordingSheet : public ISettingsSheetHost, public IPDFSettingsSheet
{
public:
    IPDFSettingsSheet* JobSettings() override { return this; }
    PDFSettingsSnapshot GetCommittedSettings() const override { return {}; }
    GeneralSettingsValues CommittedGeneral() const override { return {}; }
    void SetCommittedBuildMode(int) override { }
    void SetCommittedDestinationNameOption(int) override { }
    void SetCommittedDestinationName(const QString&) override { }
    bool RunSheet(QWidget* parent) override
    {
        calls << QStringLiteral("run");
        parentVisible = parent && parent->isVisible();
        return true;
    }
    void LoadPDFSettings() override { calls << QStringLiteral("load profile"); }
    void SavePDFSettings() override { calls << QStringLiteral("save profile"); }
    std::unique_ptr<CPDFSettingsFileJob> LoadSettingsFromFile(const QString& path) override
    {
        calls << QStringLiteral("load ") + path;
        return CPDFSettingsFileJob::Decided(CPDFSettingsFileJob::Kind::Load, path, outcome());
    }
    void TakeLoadedSettings(const QMap<QString, QVariant>&) override { calls << QStringLiteral("take loaded"); }
    std::unique_ptr<CPDFSettingsFileJob> SaveSettingsToFile(const QString& path) override
    {
        calls << QStringLiteral("save ") + path;
        return CPDFSettingsFileJob::Decided(CPDFSettingsFileJob::Kind::Save, path, outcome());
    }
    SettingsFileResult outcome() const
    {
        return fileWorks ? SettingsFileResult::Done() : SettingsFileResult::Failed(QStringLiteral("it broke"));
    }

    QStringList calls;
    bool fileWorks = true;
    bool parentVisible = true;
};

class CSettingsCommandsTest : public testing::Test
{
protected:
    TempProfile profile;
    TempDir dir;
    RecordingSheet sheet;
    ScriptedPrompts prompts;
};

} // namespace

// Fault guarded: the old project file was deleted before the new one was
// written, so a failed save lost both.
TEST_F(CSettingsCommandsTest, FailedSaveLeavesTheOldProjectFile)
{
    const QString project = dir.writeFile(QStringLiteral("mine.vmp"), "old settings");
    ScriptedProjectFile chooser(project);
    sheet.fileWorks = false;
    CMainFrame frame(AppStartMode::Normal, &sheet);
    frame.RunCommand(Cmd::SaveSettings);
    EXPECT_EQ(readFileBytes(project), QByteArray("old settings"));
    EXPECT_EQ(sheet.calls, (QStringList{"save profile", "save " + project}));
    EXPECT_EQ(prompts.texts(), QStringList{"Can't save PDF settings.\n\n\"" + project + "\": it broke."});
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_FALSE(chooser.requests[0].open);
    EXPECT_TRUE(chooser.requests[0].confirmOverwrite);
}

// A refused file changed nothing, so the pages keep what they hold.
TEST_F(CSettingsCommandsTest, LoadSaysHowItWentAndReloadsThePagesOnlyFromALoadedFile)
{
    const QString project = dir.writeFile(QStringLiteral("mine.vmp"), "x");
    ScriptedProjectFile chooser(project);
    CMainFrame frame(AppStartMode::Normal, &sheet);
    frame.RunCommand(Cmd::LoadSettings);
    sheet.fileWorks = false;
    frame.RunCommand(Cmd::LoadSettingsMenu);
    EXPECT_EQ(sheet.calls, (QStringList{"load " + project, "take loaded", "load profile", "load " + project}));
    EXPECT_EQ(prompts.texts(), (QStringList{"PDF settings load from file successful.",
                                            "Can't load PDF settings.\n\n\"" + project + "\": it broke."}));
    const QList<MessageRequest> requests = prompts.requests();
    EXPECT_EQ(requests[0].caption, QStringLiteral("Load Settings"));
    EXPECT_EQ(requests[0].icon, MessageIcon::Information);
    EXPECT_EQ(requests[1].icon, MessageIcon::Warning);
}

TEST_F(CSettingsCommandsTest, CancelledChooserDoesNothing)
{
    ScriptedProjectFile chooser{QString()};
    CMainFrame frame(AppStartMode::Normal, &sheet);
    frame.RunCommand(Cmd::SaveSettingsMenu);
    frame.RunCommand(Cmd::LoadSettingsMenu);
    EXPECT_TRUE(sheet.calls.isEmpty());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(CSettingsCommandsTest, SettingsRunsTheSheetOverAHiddenWindowInSettingsOnlyMode)
{
    CMainFrame frame(AppStartMode::SettingsOnly, &sheet);
    frame.RunCommand(Cmd::SettingsMenu);
    EXPECT_EQ(sheet.calls, QStringList{"run"});
    EXPECT_FALSE(sheet.parentVisible);
    EXPECT_FALSE(frame.isVisible());
}

namespace {

// The real sheet behind the main window, loaded from a fresh profile.
class RealSheetTest : public testing::Test
{
protected:
    RealSheetTest() { sheet.LoadPDFSettings(); }

    // Answers the next modal window with OK or Cancel and notes what was
    // on screen then.
    void answerSheet(bool ok)
    {
        QTimer::singleShot(0, [this, ok] {
            auto* dialog = qobject_cast<CPDFSettingsSheetDialog*>(QApplication::activeModalWidget());
            sheetShown = dialog != nullptr;
            frameVisible = frame && frame->isVisible();
            if (dialog)
                ok ? dialog->accept() : dialog->reject();
        });
    }

    TempProfile profile;
    TempDir dir;
    ScriptedPrompts prompts;
    CPDFSettingsPropertySheet sheet;
    CSettingsSheetHost host{sheet};
    CMainFrame* frame = nullptr;
    bool sheetShown = false;
    bool frameVisible = true;
};

class SettingsOnlyEndingTest : public RealSheetTest, public testing::WithParamInterface<bool>
{
};

} // namespace

TEST_P(SettingsOnlyEndingTest, ShowsTheSheetAloneAndEnds)
{
    CMainFrame mainFrame(AppStartMode::SettingsOnly, &host);
    frame = &mainFrame;
    sheet.SetMainFrame(&mainFrame);
    answerSheet(GetParam());
    EXPECT_TRUE(mainFrame.RunCommand(Cmd::Settings));
    EXPECT_TRUE(sheetShown);
    EXPECT_FALSE(frameVisible);
    EXPECT_FALSE(mainFrame.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    sheet.SetMainFrame(nullptr);
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, SettingsOnlyEndingTest, testing::Bool());

TEST_F(RealSheetTest, SettingsCommandOpensTheSheet)
{
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    sheet.SetMainFrame(&mainFrame);
    answerSheet(false);
    EXPECT_TRUE(mainFrame.RunCommand(Cmd::SettingsMenu));
    EXPECT_TRUE(sheetShown);
    sheet.SetMainFrame(nullptr);
}

namespace {

struct WorkingListCase {
    const char* name;
    bool toDragDropList; // the user leaves the other list for this one
    const char* label;
    const char* folder; // shown, and written into by the next build
};

class WorkingListSheetTest : public RealSheetTest, public testing::WithParamInterface<WorkingListCase>
{
};

} // namespace

// The user worked in one list, left the window, came back and clicked into
// the other list: the General page shows that list's destination and says
// whose it is, and the next build from there writes into it.
// Fault guarded: the page showed the destination of the list that had the
// focus when the window was last left, while the next build from the other
// list went elsewhere.
TEST_P(WorkingListSheetTest, GeneralPageShowsTheDestinationTheNextBuildTakes)
{
    const QString photos = dir.makeDir(QStringLiteral("photos"));
    ASSERT_TRUE(ImageFixtures::writeImage(photos + QStringLiteral("/a.png"), ImageFixtures::pattern(40, 30), "PNG"));
    const QString listed = dir.makeDir(QStringLiteral("listed"));
    const QString dragged = dir.makeDir(QStringLiteral("dragged"));
    const QString section = QStringLiteral("Settings\\GeneralSettings");
    profile.store().WriteProfileInt(section, QStringLiteral("GeneralSettings_DestinationPDFFilePathOptions"), 1);
    profile.store().WriteProfileString(section, QStringLiteral("GeneralSettings_DestinationPDFFilePathString"), listed);
    profile.store().WriteProfileString(
        section, QStringLiteral("GeneralSettings_DestinationPDFFilePathString_ForDragDropFileListInMainFrame"),
        dragged);
    sheet.LoadPDFSettings();
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    sheet.SetMainFrame(&mainFrame);
    ASSERT_TRUE(browseTo(mainFrame, photos));
    CFileListView* dragDrop = mainFrame.GetDragDropFileListView()->List();
    dragDrop->Model()->AddFiles({photos + QStringLiteral("/a.png")});
    ASSERT_TRUE(
        UserInput::waitFor([&] { return dragDrop->Model()->rowCount() == 1 && !dragDrop->Model()->IsAdding(); }));
    QWidget* fileList = mainFrame.GetRightFileListView()->ListControl();
    QWidget* from = GetParam().toDragDropList ? fileList : dragDrop->ListCtrl();
    QWidget* to = GetParam().toDragDropList ? dragDrop->ListCtrl() : fileList;
    mainFrame.show();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&mainFrame);
    from->setFocus(Qt::MouseFocusReason);
    QApplication::setActiveWindow(&other); // the window left
    QApplication::processEvents();
    QApplication::setActiveWindow(&mainFrame);
    to->setFocus(Qt::MouseFocusReason); // and a click into the other list
    QApplication::processEvents();

    QString label;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPDFSettingsSheetDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* owner = dialog->findChild<QLabel*>(QStringLiteral("DestinationPDFFilePathList")))
            label = owner->text();
        if (auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("DestinationPDFFilePathString")))
            shown = path->text();
        dialog->reject();
    });
    ASSERT_TRUE(mainFrame.RunCommand(Cmd::SettingsMenu));
    EXPECT_EQ(label, QString::fromUtf8(GetParam().label));
    EXPECT_EQ(shown, dir.filePath(QString::fromUtf8(GetParam().folder)));

    mainFrame.HandOff().SetJobRunner(
        [&](bool allItems) { runRealJob(*host.JobSettings(), mainFrame.GetRightFileListView(), allItems); });
    mainFrame.HandOff().Build(true);
    const QString pdf = dir.filePath(QString::fromUtf8(GetParam().folder) + QStringLiteral("/a.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    EXPECT_EQ(QDir(listed).entryList(QDir::Files).size() + QDir(dragged).entryList(QDir::Files).size(), 1);
    sheet.SetMainFrame(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WorkingListSheetTest,
    testing::Values(WorkingListCase{"ToTheFileList", false,
                                    "For builds from the file list and from the file manager:", "listed"},
                    WorkingListCase{"ToTheDragDropList", true, "For builds from the drag-and-drop list:", "dragged"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: opening the settings from the drag-and-drop list wrote the
// folder the file list showed then into its empty destination, and OK kept
// it: after one visit to change the page size, the next build from that
// list went into the old folder while the file list showed another.
TEST_F(RealSheetTest, VisitFromTheDragDropListLeavesItsBuildsFollowingTheFileList)
{
    const QString first = dir.makeDir(QStringLiteral("first"));
    const QString now = dir.makeDir(QStringLiteral("now"));
    ASSERT_TRUE(ImageFixtures::writeImage(first + QStringLiteral("/a.png"), ImageFixtures::pattern(40, 30), "PNG"));
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    sheet.SetMainFrame(&mainFrame);
    ASSERT_TRUE(browseTo(mainFrame, first));
    CFileListView* dragDrop = mainFrame.GetDragDropFileListView()->List();
    dragDrop->Model()->AddFiles({first + QStringLiteral("/a.png")});
    ASSERT_TRUE(
        UserInput::waitFor([&] { return dragDrop->Model()->rowCount() == 1 && !dragDrop->Model()->IsAdding(); }));
    mainFrame.show();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&mainFrame);
    dragDrop->ListCtrl()->setFocus(Qt::MouseFocusReason);
    QApplication::setActiveWindow(&other); // the window left, the drag-and-drop list recorded
    QApplication::processEvents();
    QApplication::setActiveWindow(&mainFrame);
    dragDrop->ListCtrl()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();

    QString shownFolder = QStringLiteral("not seen");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPDFSettingsSheetDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("DestinationPDFFilePathString")))
            shownFolder = path->text();
        auto* pages = dialog->findChild<QListWidget*>(QStringLiteral("pageList"));
        const QList<QListWidgetItem*> pageOptions = pages->findItems(QStringLiteral("Page Options"), Qt::MatchExactly);
        if (!pageOptions.isEmpty())
            pages->setCurrentItem(pageOptions.first());
        if (auto* size = dialog->findChild<QComboBox*>(QStringLiteral("PageSizeStandard"))) {
            size->setCurrentIndex(5); // A4
            emit size->activated(5);
        }
        dialog->accept();
    });
    ASSERT_TRUE(mainFrame.RunCommand(Cmd::SettingsMenu));
    EXPECT_EQ(shownFolder.toStdString(), "");
    EXPECT_EQ(host.JobSettings()->GetCommittedSettings().PageOptions.PageSizeStandard_ComboIndex, 5);
    EXPECT_EQ(host.CommittedGeneral().DestinationPDFFilePathString_ForDragDropFileListInMainFrame.toStdString(), "");

    ASSERT_TRUE(browseTo(mainFrame, now));
    dragDrop->ListCtrl()->setFocus(Qt::MouseFocusReason);
    mainFrame.HandOff().SetJobRunner(
        [&](bool allItems) { runRealJob(*host.JobSettings(), mainFrame.GetRightFileListView(), allItems); });
    mainFrame.HandOff().Build(true);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(now + QStringLiteral("/a.pdf"), &report)) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("/a.pdf")));
    sheet.SetMainFrame(nullptr);
}

// Save writes the committed values to the file; a later Load brings them
// back into the pages and into what the next build takes.
TEST_F(RealSheetTest, LoadAndSaveSettingsRoundTrip)
{
    const QString project = dir.filePath(QStringLiteral("mine.vmp"));
    ScriptedProjectFile chooser(project);
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    CPDFSettingsGeneralPropertyPage* general = sheet.GetGeneralPropertyPage();
    general->SetBuildMode(1);
    general->SetDestinationPDFFileNameString(QStringLiteral("Saved \u00e9t\u00e9"));
    mainFrame.RunCommand(Cmd::SaveSettings);

    general->SetBuildMode(0);
    general->SetDestinationPDFFileNameString(QStringLiteral("Changed"));
    sheet.SavePDFSettings();
    mainFrame.RunCommand(Cmd::LoadSettings);

    EXPECT_EQ(prompts.texts(),
              (QStringList{"PDF settings save to file successful.", "PDF settings load from file successful."}));
    const GeneralSettingsValues loaded = host.JobSettings()->GetCommittedSettings().General;
    EXPECT_EQ(loaded.BuildMode, 1);
    EXPECT_EQ(loaded.DestinationPDFFileNameString, QStringLiteral("Saved \u00e9t\u00e9"));
}

// Fault guarded: while another copy of the program held the profile's lock,
// Save settings kept the window frozen for the whole wait for the lock
// before it said anything. It says how the project file went at once; the
// profile is written when the lock is given up.
TEST_F(RealSheetTest, SaveSettingsDoesNotWaitForTheProfileLockAnotherCopyHolds)
{
    HeldFileLock lock(profile.filePath() + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.taken()) << "flock did not take the lock";
    const QString project = dir.filePath(QStringLiteral("mine.vmp"));
    ScriptedProjectFile chooser(project);
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    sheet.GetGeneralPropertyPage()->SetBuildMode(1);
    mainFrame.RunCommand(Cmd::SaveSettings);
    EXPECT_EQ(prompts.texts(), QStringList{"PDF settings save to file successful."});
    EXPECT_FALSE(readFileBytes(profile.filePath()).contains("GeneralSettings_BuildMode=1"))
        << "the profile was written before the command ended: it waited for the lock";
    EXPECT_TRUE(HeldFileLock::heldByAnother(profile.filePath() + QStringLiteral(".lock")));

    EXPECT_TRUE(lock.release());
    EXPECT_TRUE(UserInput::waitFor([&] {
        return readFileBytes(profile.filePath()).contains("GeneralSettings_BuildMode=1");
    })) << "the profile was not written once the lock was free";
}

namespace {

// The menu item of a command, as the user reaches it in the menu bar.
QAction* menuItem(const CMainFrame& frame, int id)
{
    for (QAction* top : frame.menuBar()->actions()) {
        for (QAction* item : top->menu() ? top->menu()->actions() : QList<QAction*>{}) {
            if (item->data().toInt() == id)
                return item;
        }
    }
    return nullptr;
}

// Acts as another user while the object lives, when the test runs as root,
// whom no folder mode stops; `temporary` becomes the user's own TMPDIR, as
// a real user has one. The real user stays root, so the end can switch
// back.
class AnotherUser
{
public:
    static constexpr uid_t kUser = 54323;

    // Nothing happens for an empty `temporary`.
    explicit AnotherUser(const QString& temporary)
    {
        if (temporary.isEmpty() || ::geteuid() != 0)
            return;
        const QByteArray folder = QFile::encodeName(temporary);
        if (::chown(folder.constData(), kUser, kUser) != 0 || ::setegid(kUser) != 0)
            return;
        m_switched = ::seteuid(kUser) == 0;
        if (!m_switched) {
            restore();
            return;
        }
        m_temporary = std::make_unique<ScopedEnv>("TMPDIR", folder);
    }
    ~AnotherUser()
    {
        m_temporary.reset();
        if (m_switched)
            restore();
    }
    AnotherUser(const AnotherUser&) = delete;
    AnotherUser& operator=(const AnotherUser&) = delete;

private:
    static void restore()
    {
        // A test that cannot become root again must not go on.
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            std::abort();
    }

    bool m_switched = false;
    std::unique_ptr<ScopedEnv> m_temporary;
};

// A file's bytes; nothing for a pipe, which is never opened.
QByteArray regularFileBytes(const QString& path)
{
    return QFileInfo(path).isFile() ? readFileBytes(path) : QByteArray();
}

// The number of the first line of `text` that holds `part`, from 1.
int lineOf(const QByteArray& text, const QByteArray& part)
{
    return int(text.left(text.indexOf(part)).count('\n')) + 1;
}

// Where a case puts the file the user chooses, and what it needs.
struct ReasonScene {
    TempDir& dir;
    QByteArray soundProject; // a project file as the program saves it
    std::unique_ptr<SmallFileSystem> small;
    QString anotherUsersTemp; // set: the command runs as another user
    std::unique_ptr<TempDir> reachable; // a folder that user can reach
    QString skip;
    std::unique_ptr<SharedPathScene> shared; // links another user planted
};

struct ReasonCase {
    const char* name;
    int command;
    // Makes the file and gives its path.
    std::function<QString(ReasonScene&)> make;
    // Why the message says the command failed, from the chosen file.
    std::function<QString(const QString& path)> reason;
};

const char kForeignLine[] = "Position_showCmd=3";
const QString kNoMarker =
    QStringLiteral("it is no settings project file: its format marker \"Velmora PDF settings 1\" is missing");

// A link another user planted in a shared folder, at `link` to `target`,
// both inside a SharedPathScene; gives the scene's `chosen`. Run as root,
// the command is refused by the link's owner alone.
QString plantedInSharedFolder(ReasonScene& scene, const QString& link, const QString& target, const QString& chosen)
{
    if (!SharedPathScene::available()) {
        scene.skip = QStringLiteral("needs root to plant a link as another user");
        return QString();
    }
    scene.shared = std::make_unique<SharedPathScene>();
    scene.shared->link(link, scene.shared->path(target), SharedPathScene::kAttacker);
    return scene.shared->path(chosen);
}

class SettingsFileReasonTest : public RealSheetTest, public testing::WithParamInterface<ReasonCase>
{
protected:
    SettingsFileReasonTest()
    {
        sheet.GetGeneralPropertyPage()->SetBuildMode(1);
        sheet.SavePDFSettings();
        const QString sound = dir.filePath(QStringLiteral("sound.vmp"));
        QString reason;
        EXPECT_TRUE(CPDFSettingsProjectFile::Save(CProfileStore::Current(), sound, &reason)) << reason.toStdString();
        scene.soundProject = readFileBytes(sound);
        QFile::remove(sound);
    }
    ~SettingsFileReasonTest() override
    {
        // The temporary folder can go again.
        if (scene.reachable)
            ::chmod(QFile::encodeName(scene.reachable->filePath(QStringLiteral("locked"))).constData(), 0755);
    }
    QByteArray profileBytes()
    {
        profile.store().Flush();
        return readFileBytes(profile.filePath());
    }

    ReasonScene scene{dir, {}, nullptr, {}, nullptr, {}, nullptr};
};

} // namespace

// Fault guarded: the real program's store dropped the reason the project
// file code gave, so every failure read only "Can't load PDF settings." or
// "Can't save PDF settings.", whatever had happened.
TEST_P(SettingsFileReasonTest, TheMessageNamesTheFileAndWhy)
{
    const QString path = GetParam().make(scene);
    if (!scene.skip.isEmpty())
        GTEST_SKIP() << scene.skip.toStdString();
    const QByteArray chosenBefore = regularFileBytes(path);
    const QStringList namesBefore = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden);
    ScriptedProjectFile chooser(path);
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    const QByteArray profileBefore = profileBytes();
    QAction* item = menuItem(mainFrame, GetParam().command);
    ASSERT_NE(item, nullptr);
    {
        AnotherUser user(scene.anotherUsersTemp);
        item->trigger();
    }

    const bool load = GetParam().command == Cmd::LoadSettingsMenu;
    ASSERT_EQ(prompts.requests().size(), 1);
    const MessageRequest shown = prompts.requests().first();
    const QString expected =
        QStringLiteral("%1\n\n\"%2\": %3.")
            .arg(load ? QStringLiteral("Can't load PDF settings.") : QStringLiteral("Can't save PDF settings."), path,
                 GetParam().reason(path));
    EXPECT_EQ(shown.text.toStdString(), expected.toStdString());
    EXPECT_EQ(shown.caption, load ? QStringLiteral("Load Settings") : QStringLiteral("Save Settings"));
    EXPECT_EQ(shown.icon, MessageIcon::Warning);
    // Nothing is lost: the settings, the chosen file and its folder stay.
    EXPECT_EQ(profileBytes(), profileBefore);
    EXPECT_EQ(host.CommittedGeneral().BuildMode, 1);
    EXPECT_EQ(regularFileBytes(path), chosenBefore);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden), namesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileReasonTest,
    testing::Values(
        ReasonCase{"LoadAValueEditedByHand", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       QByteArray edited = scene.soundProject;
                       edited.replace("GeneralSettings_BuildMode=1", "GeneralSettings_BuildMode=0");
                       return scene.dir.writeFile(QStringLiteral("edited.vmp"), edited);
                   },
                   [](const QString& path) {
                       const QByteArray text = readFileBytes(path);
                       const qsizetype at = text.indexOf("Digest=") + 7;
                       // The message shows the first 60 characters of a value.
                       const QByteArray digest = text.mid(at, text.indexOf('\n', at) - at);
                       return QStringLiteral("line %1: \"Digest=%2...\" does not match the values: the file was "
                                             "changed or damaged after it was saved")
                           .arg(lineOf(text, "Digest="))
                           .arg(QString::fromLatin1(digest.left(60)));
                   }},
        ReasonCase{"LoadALineAddedByHand", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       return scene.dir.writeFile(QStringLiteral("added.vmp"),
                                                  scene.soundProject + "\n[Main%20Frame]\n" + kForeignLine + "\n");
                   },
                   [](const QString& path) {
                       return QStringLiteral("line %1: \"%2\" is no part of a settings project file")
                           .arg(lineOf(readFileBytes(path), kForeignLine))
                           .arg(QLatin1String(kForeignLine));
                   }},
        ReasonCase{"LoadACutShortFile", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       return scene.dir.writeFile(QStringLiteral("cut.vmp"),
                                                  scene.soundProject.left(scene.soundProject.size() * 2 / 3));
                   },
                   [](const QString&) { return kNoMarker; }},
        ReasonCase{"LoadAMissingFile", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) { return scene.dir.filePath(QStringLiteral("gone.vmp")); },
                   [](const QString&) { return QStringLiteral("it does not exist"); }},
        ReasonCase{"LoadAnImage", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       return scene.dir.writeFile(QStringLiteral("image.vmp"),
                                                  QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16));
                   },
                   [](const QString&) { return kNoMarker; }},
        ReasonCase{"LoadAnEmptyFile", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) { return scene.dir.writeFile(QStringLiteral("empty.vmp"), ""); },
                   [](const QString&) { return kNoMarker; }},
        ReasonCase{"LoadAFileWithoutItsMarker", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       const QByteArray& sound = scene.soundProject;
                       return scene.dir.writeFile(QStringLiteral("unmarked.vmp"),
                                                  sound.left(sound.indexOf("[VelmoraProjectFile]")));
                   },
                   [](const QString&) { return kNoMarker; }},
        ReasonCase{"LoadAFileOverTheSizeLimit", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       return scene.dir.writeFile(QStringLiteral("large.vmp"),
                                                  scene.soundProject + QByteArray(CProfileStore::kMaxFileSize, '\n'));
                   },
                   [](const QString&) { return QStringLiteral("it is larger than 2048 KB"); }},
        ReasonCase{"LoadAPipe", Cmd::LoadSettingsMenu,
                   [](ReasonScene& scene) {
                       const QString path = scene.dir.filePath(QStringLiteral("pipe.vmp"));
                       ::mkfifo(QFile::encodeName(path).constData(), 0600);
                       return path;
                   },
                   [](const QString&) { return QStringLiteral("it is not a regular file"); }},
        ReasonCase{"SaveOverAPipe", Cmd::SaveSettingsMenu,
                   [](ReasonScene& scene) {
                       const QString path = scene.dir.filePath(QStringLiteral("pipe.vmp"));
                       ::mkfifo(QFile::encodeName(path).constData(), 0600);
                       return path;
                   },
                   [](const QString&) { return QStringLiteral("it is not a regular file"); }},
        ReasonCase{"SaveIntoAFolderTheUserMayNotWrite", Cmd::SaveSettingsMenu,
                   [](ReasonScene& scene) {
                       // Run as root, the command acts as another user, who
                       // must reach the folder (the temporary folder may be
                       // private), so that only its own mode refuses.
                       const bool root = ::geteuid() == 0;
                       const QString base = root ? SharedFolderScene::reachableFolder() : QDir::tempPath();
                       if (base.isEmpty()) {
                           scene.skip = SharedFolderScene::unavailableReason();
                           return QString();
                       }
                       scene.reachable = std::make_unique<TempDir>(base);
                       TempDir& dir = *scene.reachable;
                       ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
                       const QString path = dir.writeFile(QStringLiteral("locked/old.vmp"), "old settings");
                       ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("locked"))).constData(), 0555);
                       if (root)
                           scene.anotherUsersTemp = dir.makeDir(QStringLiteral("another-user-tmp"));
                       return path;
                   },
                   [](const QString&) { return QStringLiteral("Permission denied"); }},
        // Fault guarded: a link planted to a file was refused with the
        // words meant for a planted folder link.
        ReasonCase{
            "SaveThroughALinkAnotherUserPlanted", Cmd::SaveSettingsMenu,
            [](ReasonScene& scene) {
                return plantedInSharedFolder(scene, QStringLiteral("shared/settings.vmp"),
                                             QStringLiteral("home/important.txt"),
                                             QStringLiteral("shared/settings.vmp"));
            },
            [](const QString&) { return QStringLiteral("it is a link that another user made in a shared folder"); }},
        ReasonCase{"SaveThroughAFolderLinkAnotherUserPlanted", Cmd::SaveSettingsMenu,
                   [](ReasonScene& scene) {
                       return plantedInSharedFolder(scene, QStringLiteral("shared/dir"), QStringLiteral("home"),
                                                    QStringLiteral("shared/dir/settings.vmp"));
                   },
                   [](const QString&) {
                       return QStringLiteral(
                           "a folder on its path is a link that another user made in a shared folder");
                   }},
        ReasonCase{"SaveOntoAFullDisk", Cmd::SaveSettingsMenu,
                   [](ReasonScene& scene) {
                       scene.small = std::make_unique<SmallFileSystem>();
                       if (!scene.small->mounted()) {
                           scene.skip = scene.small->skipReason();
                           return QString();
                       }
                       const QString path = scene.small->filePath(QStringLiteral("old.vmp"));
                       QFile old(path);
                       if (old.open(QIODevice::WriteOnly))
                           old.write("old settings");
                       old.close();
                       scene.small->fill();
                       return path;
                   },
                   [](const QString&) { return QStringLiteral("No space left on device"); }}),
    [](const auto& info) { return std::string(info.param.name); });
