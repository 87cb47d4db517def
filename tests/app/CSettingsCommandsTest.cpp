// Settings, Load settings and Save settings on a scripted sheet.

#include "CCommonDialogRunner.h"
#include "CMainFrame.h"
#include "CommandIds.h"
#include "CPDFSettingsGeneralPropertyPage.h"
#include "CPDFSettingsPropertySheet.h"
#include "CPDFSettingsSheetDialog.h"
#include "CSettingsSheetHost.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "ISettingsSheetHost.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QTimer>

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
    bool LoadSettingsFromFile(const QString& path) override
    {
        calls << QStringLiteral("load ") + path;
        return fileWorks;
    }
    bool SaveSettingsToFile(const QString& path) override
    {
        calls << QStringLiteral("save ") + path;
        return fileWorks;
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
    EXPECT_EQ(prompts.texts(), QStringList{"Can't save PDF settings."});
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_FALSE(chooser.requests[0].open);
    EXPECT_TRUE(chooser.requests[0].confirmOverwrite);
}

TEST_F(CSettingsCommandsTest, LoadSaysHowItWentAndReloadsThePagesEitherWay)
{
    const QString project = dir.writeFile(QStringLiteral("mine.vmp"), "x");
    ScriptedProjectFile chooser(project);
    CMainFrame frame(AppStartMode::Normal, &sheet);
    frame.RunCommand(Cmd::LoadSettings);
    sheet.fileWorks = false;
    frame.RunCommand(Cmd::LoadSettingsMenu);
    EXPECT_EQ(sheet.calls, (QStringList{"load " + project, "load profile", "load " + project, "load profile"}));
    EXPECT_EQ(prompts.texts(), (QStringList{"PDF settings load from file successful.", "Can't load PDF settings."}));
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

// A file that is not a whole project file changes nothing.
TEST_F(RealSheetTest, BrokenProjectFileLeavesTheSettings)
{
    const QString project = dir.writeFile(QStringLiteral("broken.vmp"), "[Settings\\GeneralSettings]\nGeneralSett");
    ScriptedProjectFile chooser(project);
    CMainFrame mainFrame(AppStartMode::Normal, &host);
    sheet.GetGeneralPropertyPage()->SetDestinationPDFFileNameString(QStringLiteral("Mine"));
    sheet.SavePDFSettings();
    mainFrame.RunCommand(Cmd::LoadSettings);
    EXPECT_EQ(prompts.texts(), QStringList{"Can't load PDF settings."});
    EXPECT_EQ(host.CommittedGeneral().DestinationPDFFileNameString, QStringLiteral("Mine"));
}
