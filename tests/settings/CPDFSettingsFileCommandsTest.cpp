#include "CPDFSettingsFileCommands.h"

#include "CAtomicFileWriter.h"
#include "CPDFSettingsGeneralPropertyPage.h"
#include "CPDFSettingsProjectFile.h"
#include "CPDFSettingsPropertySheet.h"
#include "ScriptedPrompts.h"
#include "SettingsValues.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

class ProjectFileTest : public ::testing::Test
{
protected:
    ProjectFileTest() { sheet.LoadPDFSettings(); }

    QString project() const { return files.filePath(QStringLiteral("mine.vmp")); }
    QByteArray profileBytes()
    {
        profile.store().Flush();
        return readFileBytes(profile.filePath());
    }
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

// A folder nobody may write into while the object lives: its mode for a
// user, the immutable attribute for root, whom modes do not stop.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path});
    }
    ~ReadOnlyFolder()
    {
        if (geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool holds() const
    {
        QFile probe(m_path + QStringLiteral("/probe"));
        const bool written = probe.open(QIODevice::WriteOnly);
        if (written)
            probe.remove();
        return !written;
    }

private:
    QString m_path;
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
    EXPECT_TRUE(lastMessage().text.contains(QStringLiteral("No space left on device"))) << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().icon, MessageIcon::Warning);
    EXPECT_EQ(readFileBytes(project()), first);
    EXPECT_EQ(files.fileNames(), QStringList{QStringLiteral("mine.vmp")});

    commands.SaveSettings(project());
    EXPECT_NE(readFileBytes(project()), first);
    EXPECT_EQ(files.fileNames(), QStringList{QStringLiteral("mine.vmp")});
}

TEST_F(ProjectFileTest, AnUnwritableFolderKeepsTheOldFile)
{
    const QString folder = files.makeDir(QStringLiteral("locked"));
    const QString path = files.writeFile(QStringLiteral("locked/old.vmp"), "old");
    {
        ReadOnlyFolder locked(folder);
        if (!locked.holds())
            GTEST_SKIP() << "this file system lets the test write into a read-only folder";
        commands.SaveSettings(path);
    }
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("Can't save PDF settings.\n")));
    EXPECT_EQ(readFileBytes(path), QByteArray("old"));
    EXPECT_EQ(files.fileNames(QStringLiteral("locked")), QStringList{QStringLiteral("old.vmp")});
}

struct BadFileCase {
    const char* name;
    const char* reason; // what the message says of the file
    // Makes the file to load from a sound project file's bytes.
    std::function<QByteArray(const QByteArray&)> make;
};

class BadProjectFileTable : public ProjectFileTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadProjectFileTable, LeavesTheProfileByteIdentical)
{
    sheet.GetGeneralPropertyPage()->SetBuildMode(AllToOne);
    commands.SaveSettings(project());
    const QByteArray sound = readFileBytes(project());
    sheet.GetGeneralPropertyPage()->SetBuildMode(OneToOne);
    sheet.SavePDFSettings();
    const QByteArray before = profileBytes();

    const QString bad = files.filePath(QStringLiteral("bad.vmp"));
    if (const QByteArray bytes = GetParam().make(sound); !bytes.isNull())
        files.writeFile(QStringLiteral("bad.vmp"), bytes);
    commands.LoadSettings(bad);
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("Can't load PDF settings.\n")));
    EXPECT_TRUE(lastMessage().text.contains(QString::fromUtf8(GetParam().reason))) << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().icon, MessageIcon::Warning);
    EXPECT_EQ(profileBytes(), before);
    EXPECT_EQ(sheet.GetGeneralPropertyPage()->Committed().BuildMode, OneToOne);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadProjectFileTable,
    ::testing::Values(
        BadFileCase{"Missing", "it does not exist", [](const QByteArray&) { return QByteArray(); }},
        BadFileCase{"Garbage", "format marker", [](const QByteArray&) { return QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16); }},
        BadFileCase{"Empty", "format marker", [](const QByteArray&) { return QByteArray(""); }},
        BadFileCase{"WithoutMarker", "format marker",
                    [](const QByteArray& sound) { return sound.left(sound.indexOf("[VelmoraProjectFile]")); }},
        BadFileCase{"Truncated", "format marker", [](const QByteArray& sound) { return sound.left(sound.size() * 2 / 3); }},
        BadFileCase{"AValueChanged", "Digest=",
                    [](const QByteArray& sound) {
                        QByteArray changed = sound;
                        return changed.replace("GeneralSettings_BuildMode=1", "GeneralSettings_BuildMode=0");
                    }},
        BadFileCase{"AnotherSection", "\"Position_showCmd=3\" is no part of a settings project file",
                    [](const QByteArray& sound) { return sound + "\n[Main%20Frame]\nPosition_showCmd=3\n"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFileTest, CancelledChoiceDoesNothing)
{
    commands.SetChooserForTesting([](bool) { return QString(); });
    commands.OnSaveSettings();
    commands.OnLoadSettings();
    EXPECT_TRUE(prompts.requests().isEmpty());
    EXPECT_TRUE(files.fileNames().isEmpty());
}
