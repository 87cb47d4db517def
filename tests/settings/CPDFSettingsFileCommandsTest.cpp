/*
 * Tests saving the PDF settings to a project file and loading them back through
 * CPDFSettingsFileCommands, in a temporary profile and folder. One fixture holds a property sheet,
 * the commands built on it and scripted prompts, whose recorded messages show what the user was
 * told. Values go from the profile into the sheet, from there to the file and back again, so the
 * tests compare the sheet's committed settings, the stored profile and the file's bytes. A
 * parameterized fixture adds files that must be refused and drives the sheet as a user would
 * before trying to load them.
 */
#include "settings/CPDFSettingsFileCommands.h"

#include "platform/CAtomicFileWriter.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"
#include "settings/CPDFSettingsProjectFile.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsValues.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <gtest/gtest.h>

namespace {

class ProjectFileTest : public ::testing::Test
{
protected:
    ProjectFileTest() { sheet.LoadPDFSettings(); }

    QString project() const { return files.filePath(QStringLiteral("mine.vmp")); }
    // Needs at least one recorded message, since last() must not be called on an empty list.
    MessageRequest lastMessage() const { return prompts.requests().last(); }

    // Members are built in this order and destroyed in reverse, so sheet has to stay above
    // commands, which is built from it. The constructor body loads the settings only once all of
    // them exist.
    TempProfile profile;
    TempDir files;
    CPDFSettingsPropertySheet sheet;
    CPDFSettingsFileCommands commands{sheet, nullptr};
    ScriptedPrompts prompts;
};

// Sets the writer's fault for one scope. The setter is static, so the fault would outlast the test
// that set it; the destructor puts an empty one back even when a failed ASSERT leaves the scope
// early.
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

    // The page, the profile and then the reloaded sheet all lose the saved values, so what the
    // load brings back can only come from the file.
    sheet.GetGeneralPropertyPage()->SetBuildMode(OneToOne);
    SaveEveryPage(profile.store(), PDFSettingsSnapshot(), nullptr);
    sheet.LoadPDFSettings();

    commands.LoadSettings(project());
    EXPECT_EQ(lastMessage().text, QStringLiteral("PDF settings load from file successful."));
    EXPECT_EQ(lastMessage().caption, QStringLiteral("Load Settings"));
    PDFSettingsSnapshot loaded = sheet.GetCommittedSettings();
    ExpectSameStoredValues(saved, loaded, false);
    // Reading the profile again after reopen() checks that the load reached the store and not just
    // the pages.
    profile.reopen();
    ExpectSameStoredValues(saved, LoadEveryPage(profile.store(), nullptr), false);
}

// Fault guarded: the old file was deleted before the new one was written,
// so a failed save lost it.
TEST_F(ProjectFileTest, SavingOverAnExistingFileReplacesItOnlyWhenComplete)
{
    commands.SaveSettings(project());
    const QByteArray first = readFileBytes(project());
    // Makes the next save differ from the first; otherwise the unchanged bytes below would prove
    // nothing.
    sheet.GetGeneralPropertyPage()->SetBuildMode(AllToOne);
    {
        // Returning false fails the write whatever number it is given, and the user is told the
        // disk is full.
        FaultGuard fault([](qint64) { return false; });
        commands.SaveSettings(project());
    }
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("Can't save PDF settings.\n")));
    EXPECT_TRUE(lastMessage().text.contains(QStringLiteral("No space left on device")))
        << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().icon, MessageIcon::Warning);
    EXPECT_EQ(readFileBytes(project()), first);
    // The old file must be the only one left, so a failed save may not leave a partly written file
    // beside it.
    EXPECT_EQ(files.fileNames(), QStringList{QStringLiteral("mine.vmp")});

    commands.SaveSettings(project());
    // The same save without the fault does change the bytes, which shows that the earlier match
    // came from the failure.
    EXPECT_NE(readFileBytes(project()), first);
    EXPECT_EQ(files.fileNames(), QStringList{QStringLiteral("mine.vmp")});
}

TEST_F(ProjectFileTest, CancelledChoiceDoesNothing)
{
    // An empty path stands for a cancelled choice, for saving and loading alike, as the bool is
    // ignored.
    commands.SetChooserForTesting([](bool) { return QString(); });
    commands.OnSaveSettings();
    commands.OnLoadSettings();
    EXPECT_TRUE(prompts.requests().isEmpty());
    EXPECT_TRUE(files.fileNames().isEmpty());
}

namespace {

const QString kUserSwitch = QStringLiteral("User Password (required to open the PDF document)");
const QString kOwnerSwitch = QStringLiteral("Owner Password (required to change PDF document permission)");

struct RefusedFileCase {
    // Becomes the end of the test's name, so it must be unique and hold no spaces or dashes.
    const char* name;
    // The refused file's bytes, from a sound project file.
    QByteArray (*make)(const QByteArray& sound);
};

class RefusedLoadTest : public ProjectFileTest, public ::testing::WithParamInterface<RefusedFileCase>
{
protected:
    // What a user sets in the sheet and confirms with OK: committed, not
    // yet in the profile, which the pages write at the end of the session.
    void setInTheSheet()
    {
        SheetDriver run(sheet);
        // A failed ASSERT only leaves this helper, which must return void for it. The caller wraps
        // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(run.open(QStringLiteral("General")));
        run.click(QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)"));
        run.type(QStringLiteral("DestinationPDFFileNameString"), QStringLiteral("Minutes"));
        ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
        run.type(QStringLiteral("Author"), QStringLiteral("Ada"));
        ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
        run.choose(QStringLiteral("SecurityLevel"), Aes_128);
        run.check(kOwnerSwitch, true);
        run.check(kUserSwitch, true);
        for (const char* name : {"UserPassword", "UserPasswordConfirm"})
            run.type(QString::fromLatin1(name), QStringLiteral("open sesame"));
        for (const char* name : {"OwnerPassword", "OwnerPasswordConfirm"})
            run.type(QString::fromLatin1(name), QStringLiteral("keeper"));
        ASSERT_TRUE(run.ok());
    }
    // What a new run of the sheet shows on the security page.
    QString shownOwnerPassword()
    {
        SheetDriver run(sheet);
        run.open(QStringLiteral("PDF Security"));
        // The text is copied before cancel() ends the run, which commits nothing.
        const QString shown = run.edit(QStringLiteral("OwnerPassword"))->text();
        run.cancel();
        return shown;
    }
};

} // namespace

// Fault guarded: a refused file reloaded every page from the profile saved
// at the end of the last session, so what was set since (the passwords
// among it) was gone without a word and the next PDF was not encrypted.
TEST_P(RefusedLoadTest, KeepsTheSettingsOfTheSessionAndAGoodFileReplacesThem)
{
    // Taken before the sheet is changed, as is the good file, so both hold the state that the last
    // load must bring back.
    const PDFSettingsSnapshot saved = sheet.GetCommittedSettings();
    commands.SaveSettings(project());
    const QString refused = files.writeFile(QStringLiteral("refused.vmp"), GetParam().make(readFileBytes(project())));
    ASSERT_NO_FATAL_FAILURE(setInTheSheet());

    commands.LoadSettings(refused);
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("Can't load PDF settings.\n")))
        << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().icon, MessageIcon::Warning);
    const PDFSettingsSnapshot kept = sheet.GetCommittedSettings();
    EXPECT_EQ(kept.General.BuildMode, AllToOne);
    EXPECT_EQ(kept.General.DestinationPDFFileNameString, QStringLiteral("Minutes"));
    EXPECT_EQ(kept.DocumentInfo.Author, QStringLiteral("Ada"));
    EXPECT_EQ(kept.Security.SecurityLevel, Aes_128);
    EXPECT_EQ(kept.Security.UserPasswordEnabled, 1);
    EXPECT_EQ(kept.Security.UserPassword, QStringLiteral("open sesame"));
    EXPECT_EQ(kept.Security.OwnerPassword, QStringLiteral("keeper"));
    // Opening the sheet again checks that the page shows the kept password, beyond the committed
    // settings holding it.
    EXPECT_EQ(shownOwnerPassword(), QStringLiteral("keeper"));

    commands.LoadSettings(project());
    EXPECT_EQ(lastMessage().text, QStringLiteral("PDF settings load from file successful."));
    ExpectSameStoredValues(saved, sheet.GetCommittedSettings());
    // The good file was saved before "keeper" was typed, so loading it must clear the password
    // too. QString() equals any empty text.
    EXPECT_EQ(shownOwnerPassword(), QString());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedLoadTest,
                         ::testing::Values(RefusedFileCase{"ChangedAfterItWasSaved",
                                                           [](const QByteArray& sound) {
                                                               QByteArray changed = sound;
                                                               // One digit changes and the line stays well formed.
                                                               // This relies on the sound file holding build mode
                                                               // 0: with no match, replace() would leave the bytes
                                                               // alone and the load would not be refused.
                                                               changed.replace("GeneralSettings_BuildMode=0",
                                                                               "GeneralSettings_BuildMode=1");
                                                               return changed;
                                                           }},
                                           RefusedFileCase{"NotAProjectFile",
                                                           [](const QByteArray&) {
                                                               // Ignores the sound file and gives text with a group
                                                               // and keys of its own, but none of the settings.
                                                               return QByteArray(
                                                                   "[Desktop Entry]\nType=Application\nName=Notes\n");
                                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });
