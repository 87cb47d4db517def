#include "settings/CPDFSettingsFileCommands.h"

#include "platform/CAtomicFileWriter.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsProjectFile.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsValues.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <gtest/gtest.h>

namespace {

class ProjectFileTest : public ::testing::Test
{
protected:
    ProjectFileTest() { sheet.LoadPDFSettings(); }

    QString project() const { return files.filePath(QStringLiteral("mine.vmp")); }
    MessageRequest lastMessage() const { return prompts.requests().last(); }

    TempProfile profile;
    TempDir files;
    CPDFSettingsPropertySheet sheet;
    CPDFSettingsFileCommands commands{sheet, nullptr};
    ScriptedPrompts prompts;
};

struct FaultGuard {
    explicit FaultGuard(CAtomicFileWriter::WriteFault fault)
    {
        CAtomicFileWriter::setWriteFaultForTesting(std::move(fault));
    }
    ~FaultGuard() { CAtomicFileWriter::setWriteFaultForTesting({}); }
};

} // namespace

TEST_F(ProjectFileTest, SaveChangeLoadRestoresEveryValue)
{
    const PDFSettingsSnapshot saved = EveryValueChanged();
    SaveEveryPage(profile.store(), saved, nullptr);
    sheet.LoadPDFSettings();
    commands.SaveSettings(project());
    EXPECT_EQ(lastMessage().text, QStringLiteral("PDF settings save to file successful."));
    EXPECT_EQ(lastMessage().caption, QStringLiteral("Save Settings"));
    EXPECT_EQ(lastMessage().icon, MessageIcon::Information);

    sheet.GetGeneralPropertyPage()->SetBuildMode(OneToOne);
    SaveEveryPage(profile.store(), PDFSettingsSnapshot(), nullptr);
    sheet.LoadPDFSettings();

    commands.LoadSettings(project());
    EXPECT_EQ(lastMessage().text, QStringLiteral("PDF settings load from file successful."));
    EXPECT_EQ(lastMessage().caption, QStringLiteral("Load Settings"));
    PDFSettingsSnapshot loaded = sheet.GetCommittedSettings();
    ExpectSameStoredValues(saved, loaded, false);
    profile.reopen();
    ExpectSameStoredValues(saved, LoadEveryPage(profile.store(), nullptr), false);
}

// Fault guarded: the old file was deleted before the new one was written,
// so a failed save lost it.
TEST_F(ProjectFileTest, SavingOverAnExistingFileReplacesItOnlyWhenComplete)
{
    commands.SaveSettings(project());
    const QByteArray first = readFileBytes(project());
    sheet.GetGeneralPropertyPage()->SetBuildMode(AllToOne);
    {
        FaultGuard fault([](qint64) { return false; });
        commands.SaveSettings(project());
    }
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("Can't save PDF settings.\n")));
    EXPECT_TRUE(lastMessage().text.contains(QStringLiteral("No space left on device")))
        << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().icon, MessageIcon::Warning);
    EXPECT_EQ(readFileBytes(project()), first);
    EXPECT_EQ(files.fileNames(), QStringList{QStringLiteral("mine.vmp")});

    commands.SaveSettings(project());
    EXPECT_NE(readFileBytes(project()), first);
    EXPECT_EQ(files.fileNames(), QStringList{QStringLiteral("mine.vmp")});
}

TEST_F(ProjectFileTest, CancelledChoiceDoesNothing)
{
    commands.SetChooserForTesting([](bool) { return QString(); });
    commands.OnSaveSettings();
    commands.OnLoadSettings();
    EXPECT_TRUE(prompts.requests().isEmpty());
    EXPECT_TRUE(files.fileNames().isEmpty());
}
