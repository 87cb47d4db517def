/*
 * Checks saving the settings to a project file and loading them back, both directly and through
 * the commands that report to the user in a prompt. The fixture ties a temporary profile, a
 * settings sheet and the commands together; each test prepares a file or a disk, runs a save or a
 * load, and then looks at the reported text, the profile's values or the file itself. A refused
 * load must leave the profile's values as they were, and a failed save must leave the old file as
 * it was.
 */
#include "settings/CPDFSettingsProjectFile.h"

#include "BlockingVolumeReader.h"
#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "ProcessCounters.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsValues.h"
#include "SmallFileSystem.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// The store's calls take a section with a backslash, while the maps from ValuesBelow() join
// section and name with a slash. The tests below build keys of both forms for the same value.
const QString kGeneral = QStringLiteral("Settings\\GeneralSettings");
const QString kBuildMode = QStringLiteral("GeneralSettings_BuildMode");

// Members are built in the order declared: the profile before the sheet, and the sheet before the
// commands, which are constructed from it.
class ProjectFileContentTest : public ::testing::Test
{
protected:
    ProjectFileContentTest() { sheet.LoadPDFSettings(); }

    QString project(const char* name = "mine.vmp") const { return files.filePath(QString::fromLatin1(name)); }
    // Gives an empty text when no prompt was shown, so a check on it fails cleanly; last() on an
    // empty list would not be allowed.
    QString lastText() const { return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text; }

    // A project file whose Settings hold `values` (paths below "Settings"),
    // with a digest that matches them, as a crafted file would have.
    QString craft(const QMap<QString, QVariant>& values, const char* name = "crafted.vmp") const
    {
        QMap<QString, QVariant> file;
        // The keys come in without the leading "Settings" and get it here, so the map from
        // soundValues() can be edited and passed straight in.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.insert(QStringLiteral("Settings/") + it.key(), it.value());
        file.insert(QStringLiteral("VelmoraProjectFile/Format"), QStringLiteral("Velmora PDF settings 1"));
        // Computed over the bare keys, without the prefix and without the two entries of the
        // file's own header. It matches whatever values are given, so a refusal has to come from a
        // check other than the digest.
        file.insert(QStringLiteral("VelmoraProjectFile/Digest"),
                    QString::fromLatin1(CPDFSettingsProjectFile::Digest(values)));
        QByteArray text;
        QString reason;
        EXPECT_TRUE(CProfileStore::FormatIniFile(file, text, reason));
        return files.writeFile(QString::fromLatin1(name), text);
    }
    QMap<QString, QVariant> soundValues()
    {
        // Saves first, because a new profile may hold no entries and the map would then be empty.
        sheet.SavePDFSettings();
        return profile.store().ValuesBelow(QStringLiteral("Settings"));
    }

    TempProfile profile;
    TempDir files;
    CPDFSettingsPropertySheet sheet;
    CPDFSettingsFileCommands commands{sheet, nullptr};
    ScriptedPrompts prompts;
};

} // namespace

// Fault guarded: a project file on a disk that had stopped answering was
// read and written on the window's thread, which then waited for good.
TEST_F(ProjectFileContentTest, AFileOnADiskThatDoesNotAnswerIsRefusedSayingSoAndChangesNothing)
{
    const QMap<QString, QVariant> before = soundValues();
    QString reason;
    // Saved while the disk still answers, so there is a good file to load later and the refusals
    // below can only come from the disk's state.
    ASSERT_TRUE(CPDFSettingsProjectFile::Save(profile.store(), project(), &reason)) << reason.toStdString();
    BlockingVolumeReader silent({1, 1});
    const QString root = CBoundedPathQuery::VolumeRootOf(project());
    // The answer comes later, so the test has to wait until the volume is marked as not
    // responding. Calling Save before that could find the volume in another state.
    CVolumeSizes::Instance().Request({root});
    ASSERT_TRUE(
        pollUntil([&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::NotResponding; }));

    EXPECT_FALSE(CPDFSettingsProjectFile::Save(profile.store(), project("other.vmp"), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("does not answer"))) << reason.toStdString();
    // Cleared so that the text left by the refused Save cannot satisfy the check after Load.
    reason.clear();
    EXPECT_FALSE(CPDFSettingsProjectFile::Load(profile.store(), project(), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("does not answer"))) << reason.toStdString();
    silent.release();
    // The refused Save must not have left even an empty file behind.
    EXPECT_FALSE(QFile::exists(project("other.vmp")));
    EXPECT_EQ(profile.store().ValuesBelow(QStringLiteral("Settings")), before);
}

// Fault guarded: a file with a million unknown keys loaded "successfully",
// and from then on every start and every saved project carried the junk.
TEST_F(ProjectFileContentTest, UnknownValuesAreNeitherImportedNorCarriedIntoSavedProjects)
{
    QMap<QString, QVariant> values = soundValues();
    // Both places marked %1 take the same number, which gives "Junk0/Value0" up to
    // "Junk1999/Value1999".
    for (int i = 0; i < 2000; ++i)
        values.insert(QStringLiteral("Junk%1/Value%1").arg(i), QStringLiteral("x"));
    // Unknown name in a known section: matching the section alone is not enough to let a value in.
    values.insert(QStringLiteral("GeneralSettings/GeneralSettings_Junk"), QStringLiteral("y"));
    const QString crafted = craft(values);

    commands.LoadSettings(crafted);
    EXPECT_EQ(lastText(), QStringLiteral("PDF settings load from file successful."));
    const QMap<QString, QVariant> loaded = profile.store().ValuesBelow(QStringLiteral("Settings"));
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        EXPECT_TRUE(CPDFSettingsProjectFile::IsKnownValue(it.key())) << it.key().toStdString();
    // The loop above would pass on an empty map, so this shows that the known values did arrive.
    EXPECT_FALSE(loaded.isEmpty());

    // Junk that reached the profile some other way is not saved either.
    profile.store().WriteProfileString(QStringLiteral("Settings\\Junk"), QStringLiteral("v"), QStringLiteral("x"));
    commands.SaveSettings(project());
    EXPECT_EQ(lastText(), QStringLiteral("PDF settings save to file successful."));
    EXPECT_FALSE(readFileBytes(project()).contains("Junk"));
    QMap<QString, QVariant> again;
    // Reading the saved file back shows that leaving values out still gives a file the reader
    // accepts.
    EXPECT_TRUE(CPDFSettingsProjectFile::Read(project(), again));
}

// Fault guarded: a refused hand-edited file said nothing about why.
TEST_F(ProjectFileContentTest, AValueOutOfItsRangeIsNamedWithItsLine)
{
    QMap<QString, QVariant> values = soundValues();
    // Replaces the sound build mode. craft() makes the digest match the changed map, so the range
    // is what the file must be refused for.
    values.insert(QStringLiteral("GeneralSettings/") + kBuildMode, QStringLiteral("7"));
    const QString crafted = craft(values);
    int line = 0;
    const QList<QByteArray> lines = readFileBytes(crafted).split('\n');
    for (int i = 0; i < lines.size() && line == 0; ++i)
        if (lines.at(i).contains("GeneralSettings_BuildMode=7"))
            line = i + 1;
    ASSERT_GT(line, 0);

    commands.LoadSettings(crafted);
    const QString text = lastText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Can't load PDF settings.\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line %1: \"GeneralSettings_BuildMode=7\"").arg(line)))
        << text.toStdString();
    // The fallback is 7 as well, so the check fails both when the bad value was stored and when
    // the entry has gone missing.
    EXPECT_NE(profile.store().GetProfileInt(kGeneral, kBuildMode, 7), 7);
}

// `make` creates the file at `path` and returns false where the system cannot, in which case the
// test is skipped; `reason` is a part of the text the user must be shown.
struct HostileProjectCase {
    const char* name;
    const char* reason;
    std::function<bool(TempDir& dir, const QString& path)> make;
};

// The fixture is already a GoogleTest test, so just the parameter interface is added.
// TestWithParam would bring in a second Test base.
class HostileProjectFileTest : public ProjectFileContentTest, public ::testing::WithParamInterface<HostileProjectCase>
{
};

// Fault guarded: a 6.9 MB file froze the window for 11 s; a FIFO hung it
// (as ctest's bound for the program would show).
TEST_P(HostileProjectFileTest, IsRefusedAtOnceWithItsReason)
{
    const QString path = project("hostile.vmp");
    if (!GetParam().make(files, path))
        GTEST_SKIP() << "this system cannot make the file";
    // An empty path takes in the whole store, not just the part below "Settings", so a stray entry
    // written elsewhere shows up too.
    const QMap<QString, QVariant> before = profile.store().ValuesBelow(QString());
    const qint64 readBefore = bytesReadByProcess();
    commands.LoadSettings(path);
    // Taken right after the load, before the checks read anything themselves. The counter covers
    // the whole process, so the difference is an upper bound for the load.
    const qint64 read = bytesReadByProcess() - readBefore;
    ASSERT_GE(readBefore, 0) << "the kernel does not count the bytes read";
    EXPECT_LT(read, 1024 * 1024) << "refused without reading it whole: " << read << " bytes read";
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("Can't load PDF settings.\n")));
    EXPECT_TRUE(lastText().contains(QString::fromUtf8(GetParam().reason))) << lastText().toStdString();
    EXPECT_EQ(profile.store().ValuesBelow(QString()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileProjectFileTest,
                         ::testing::Values(HostileProjectCase{"Oversized", "larger than",
                                                              [](TempDir&, const QString& path) {
                                                                  QFile file(path);
                                                                  // Opening creates the file and resize() gives it 7
                                                                  // MiB without writing any data, far above the 1 MiB
                                                                  // that the test lets a refusal read.
                                                                  return file.open(QIODevice::WriteOnly)
                                                                         && file.resize(7 * 1024 * 1024);
                                                              }},
                                           HostileProjectCase{"Fifo", "not a regular file",
                                                              [](TempDir&, const QString& path) {
                                                                  // Opening a FIFO for reading normally waits until
                                                                  // something opens it for writing, and nothing does
                                                                  // here, so the loader has to look at the file type
                                                                  // before it opens the path.
                                                                  return ::mkfifo(QFile::encodeName(path).constData(),
                                                                                  0600)
                                                                         == 0;
                                                              }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: saving a project on a full disk left an empty file and
// said "PDF settings save to file successful.".
TEST_F(ProjectFileContentTest, FullDiskKeepsTheOldProjectFileAndSaysWhy)
{
    SmallFileSystem fs(64);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    // One pass with a small file and one whose title alone is 20480 characters. The size check
    // below makes sure that they lie on either side of 16 KiB.
    for (const int titleLength : {0, 20 * 1024}) {
        PDFSettingsSnapshot values = sheet.GetCommittedSettings();
        values.DocumentInfo.Title = QString(titleLength, u't');
        SaveEveryPage(profile.store(), values, nullptr);
        // The title was written straight to the profile, so the sheet has to load it before the
        // command can save it.
        sheet.LoadPDFSettings();
        const QString path = fs.filePath(QStringLiteral("project-%1.vmp").arg(titleLength));
        commands.SaveSettings(path);
        ASSERT_EQ(lastText(), QStringLiteral("PDF settings save to file successful."));
        const QByteArray old = readFileBytes(path);
        ASSERT_EQ(old.size() > 16 * 1024, titleLength > 0);

        fs.fill();
        // Turns build mode 0 into 1 and 1 into 0. The new content then differs from the old, so
        // the comparison below can tell a kept file from a rewritten one.
        sheet.GetGeneralPropertyPage()->SetBuildMode(1 - sheet.GetGeneralPropertyPage()->Committed().BuildMode);
        commands.SaveSettings(path);
        EXPECT_TRUE(lastText().startsWith(QStringLiteral("Can't save PDF settings.\n")));
        EXPECT_TRUE(lastText().contains(QStringLiteral("No space left on device"))) << lastText().toStdString();
        EXPECT_EQ(readFileBytes(path), old);
        // Makes room again, as the next pass needs a successful save before it fills the disk.
        QFile::remove(fs.filePath(QStringLiteral(".filler")));
    }
}

// Fault guarded: with the profile unwritable, "Load settings" applied the
// file's values and then said "Can't load PDF settings.".
TEST_F(ProjectFileContentTest, LoadIsReportedAsItWasWhateverTheProfileFileDoes)
{
    sheet.GetGeneralPropertyPage()->SetBuildMode(1);
    sheet.SavePDFSettings();
    commands.SaveSettings(project());
    // The project file holds mode 1 and the sheet now holds 0, so a 1 at the end can only have
    // come from the load.
    sheet.GetGeneralPropertyPage()->SetBuildMode(0);
    sheet.SavePDFSettings();
    ASSERT_TRUE(profile.store().Flush());
    // The profile's folder goes away: the profile cannot be written now.
    QFile::remove(profile.filePath());
    ASSERT_TRUE(QDir(QFileInfo(profile.filePath()).path()).removeRecursively());
    // Puts a plain file where the folder was, so the folder cannot simply be created again. The
    // temporary QFile closes at once and leaves an empty file.
    ASSERT_TRUE(QFile(QFileInfo(profile.filePath()).path()).open(QIODevice::WriteOnly));

    commands.LoadSettings(project());
    EXPECT_EQ(lastText(), QStringLiteral("PDF settings load from file successful."));
    EXPECT_EQ(sheet.GetGeneralPropertyPage()->Committed().BuildMode, 1);
    // Shows that the profile really could not be written, so the success reported above was
    // reached under that condition.
    EXPECT_FALSE(profile.store().Flush());
}

TEST_F(ProjectFileContentTest, SavingToALinkToADeviceOrFifoLeavesItAlone)
{
    const QByteArray fifo = QFile::encodeName(files.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // The project path is a link to the FIFO, so the save has to judge what the link leads to and
    // not the link itself.
    ASSERT_TRUE(QFile::link(files.filePath(QStringLiteral("fifo")), project("link.vmp")));
    commands.SaveSettings(project("link.vmp"));
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("Can't save PDF settings.\n")));
    EXPECT_TRUE(lastText().contains(QStringLiteral("not a regular file"))) << lastText().toStdString();
    struct stat info {
    };
    ASSERT_EQ(::stat(fifo.constData(), &info), 0);
    // The FIFO must still be one, and below the link must still be a link: a save that put a new
    // file in place of either would fail here.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(project("link.vmp")).isSymLink());
}
