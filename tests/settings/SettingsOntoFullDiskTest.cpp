// The profile and a project file saved onto a disk that fills part-way
// while it still shows room: each keeps what it held, no temporary file
// stays, and the save says why it failed.

#include "platform/CProfileStore.h"
#include "RecordingFileSystem.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Less than either file: each save fails part-way through.
constexpr qint64 kRoom = 100;

// One error the disk reports when its room runs out; the name ends the test's name.
struct FullCase {
    const char* name;
    int error;
};

void PrintTo(const FullCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsOntoFullDiskTest : public ::testing::TestWithParam<FullCase>
{
protected:
    // Built from the same errno the disk is told to return, so the expected text follows the
    // system's own wording.
    QString reason() const { return QString::fromLocal8Bit(std::strerror(GetParam().error)); }
    // The files on the disk but the profile's lock, which stays between saves.
    QStringList filesOnTheDisk() const
    {
        // Lists the folder behind the mount, hidden entries included, so a leftover temporary file
        // shows up whatever its name.
        QStringList names = QDir(backing).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
        return names;
    }

    // The disk comes first: what the program starts afterwards sees it.
    TempDir files;
    // Members are built in this order and destroyed in reverse: the folders must exist before the
    // disk mounts on them, and must outlast it.
    QString backing = files.makeDir(QStringLiteral("backing"));
    RecordingFileSystem disk{files.makeDir(QStringLiteral("disk")), backing};
    TempProfile profile;
    CPDFSettingsPropertySheet sheet;
    CPDFSettingsFileCommands commands{sheet, nullptr};
    ScriptedPrompts prompts;
};

TEST_P(SettingsOntoFullDiskTest, AProjectFileKeepsWhatItHeld)
{
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    sheet.LoadPDFSettings();
    const QString path = disk.path() + QStringLiteral("/mine.vmp");
    commands.SaveSettings(path);
    ASSERT_EQ(prompts.texts().value(0), QStringLiteral("PDF settings save to file successful."));
    const QByteArray old = readFileBytes(path);
    // If the first save fitted in kRoom, the second might succeed and the test would prove
    // nothing.
    ASSERT_GT(old.size(), kRoom);

    disk.setFullAfter(kRoom, GetParam().error);
    // Turns a mode of 0 into 1 and 1 into 0, so the second save has something different to write.
    sheet.GetGeneralPropertyPage()->SetBuildMode(1 - sheet.GetGeneralPropertyPage()->Committed().BuildMode);
    commands.SaveSettings(path);
    // value(1) is the second save's prompt; if none came it is an empty string, and the comparison
    // fails without reading out of range.
    EXPECT_EQ(prompts.texts().value(1), QStringLiteral("Can't save PDF settings.\n\n\"%1\": %2.").arg(path, reason()));
    disk.setFullAfter(-1);
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(filesOnTheDisk(), QStringList{QStringLiteral("mine.vmp")});
}

TEST_P(SettingsOntoFullDiskTest, TheProfileKeepsWhatItHeld)
{
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString section = QStringLiteral("Settings\\GeneralSettings");
    const QString path = disk.path() + QStringLiteral("/profile.conf");
    {
        CProfileStore store(path);
        // 400 characters against 100 bytes of room, so the text alone overruns the disk. The later
        // text has the same length and differs only in its letter.
        store.WriteProfileString(section, QStringLiteral("Text"), QString(4 * kRoom, u'a'));
        ASSERT_TRUE(store.Flush()) << store.LastWriteError().toStdString();
    }
    // The first store is gone by now, so the next one has to start from the file.
    disk.setFullAfter(kRoom, GetParam().error);
    {
        CProfileStore store(path);
        store.WriteProfileString(section, QStringLiteral("Text"), QString(4 * kRoom, u'b'));
        // The failure is checked at Flush, and the reason is read from the same store before it
        // goes out of scope.
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(store.LastWriteError().contains(reason())) << store.LastWriteError().toStdString();
    }
    disk.setFullAfter(-1);
    // A new store reads what the disk holds; the failed one had been given the 'b' text.
    CProfileStore again(path);
    EXPECT_EQ(again.GetProfileString(section, QStringLiteral("Text")), QString(4 * kRoom, u'a'));
    EXPECT_EQ(filesOnTheDisk(), QStringList{QStringLiteral("profile.conf")});
}

// Both tests run once for each error, six runs in all.
INSTANTIATE_TEST_SUITE_P(Errors, SettingsOntoFullDiskTest,
                         ::testing::Values(FullCase{"DiskFull", ENOSPC}, FullCase{"QuotaUsedUp", EDQUOT},
                                           FullCase{"InputOutputError", EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
