#include "platform/CProfileStore.h"

#include "EventWait.h"
#include "FileOpenWatch.h"
#include "HeldFileLock.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "RecordingFileSystem.h"
#include "ScopedEnv.h"
#include "SharedFolderScene.h"
#include "SmallFileSystem.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(CProfileStoreTest, EachValueKindSurvivesAReopen)
{
    TempProfile profile;
    const QByteArray binary("\x00\x01\xff toolbar\x7f", 13);
    CProfileStore& store = profile.store();
    EXPECT_TRUE(
        store.WriteProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("General_BuildMode"), -7));
    EXPECT_TRUE(store.WriteProfileString(QStringLiteral("Settings\\PDFPageHeader&Footer"),
                                         QStringLiteral("Header_Text"),
                                         QStringLiteral("Ünïcode – 页眉, with = and ; and \\ too")));
    EXPECT_TRUE(store.WriteProfileBinary(QStringLiteral("Main Frame"), QStringLiteral("ToolbarStateInfo"), binary));
    ASSERT_TRUE(store.Flush());

    profile.reopen();
    CProfileStore& again = profile.store();
    EXPECT_EQ(again.GetProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("General_BuildMode"), 0),
              -7);
    EXPECT_EQ(again.GetProfileString(QStringLiteral("Settings\\PDFPageHeader&Footer"), QStringLiteral("Header_Text")),
              QStringLiteral("Ünïcode – 页眉, with = and ; and \\ too"));
    QByteArray read;
    EXPECT_TRUE(again.GetProfileBinary(QStringLiteral("Main Frame"), QStringLiteral("ToolbarStateInfo"), read));
    EXPECT_EQ(read, binary);
}

TEST(CProfileStoreTest, MissingOrMalformedValuesGiveTheDefault)
{
    TempProfile profile;
    CProfileStore& store = profile.store();
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("Nowhere"), QStringLiteral("x"), 42), 42);
    EXPECT_EQ(store.GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));
    QByteArray binary("left over");
    EXPECT_FALSE(store.GetProfileBinary(QStringLiteral("Nowhere"), QStringLiteral("x"), binary));
    EXPECT_TRUE(binary.isEmpty());

    store.WriteProfileString(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("twelve"));
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("S"), QStringLiteral("n"), 3), 3);
}

TEST(CProfileStoreTest, SectionsNestAtBackslashesAndCanBeListedAndRemoved)
{
    TempProfile profile;
    CProfileStore& store = profile.store();
    store.WriteProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("a"), 1);
    store.WriteProfileInt(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("b"), 2);
    store.WriteProfileInt(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("c"), 3);
    store.WriteProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("d"), 4);

    EXPECT_EQ(store.Subsections(QStringLiteral("Settings")),
              (QStringList{QStringLiteral("DocumentInfo"), QStringLiteral("GeneralSettings")}));
    EXPECT_EQ(store.Entries(QStringLiteral("Settings\\DocumentInfo")),
              (QStringList{QStringLiteral("b"), QStringLiteral("c")}));

    store.RemoveEntry(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("b"));
    EXPECT_FALSE(store.HasEntry(QStringLiteral("Settings\\DocumentInfo"), QStringLiteral("b")));
    store.RemoveEntry(QStringLiteral("Settings"), QString());
    EXPECT_TRUE(store.Subsections(QStringLiteral("Settings")).isEmpty());
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("d"), 0), 4);
}

TEST(CProfileStoreTest, ProfileFileIsReadableByItsOwnerOnly)
{
    TempProfile profile;
    profile.store().WriteProfileString(QStringLiteral("S"), QStringLiteral("v"), QStringLiteral("x"));
    ASSERT_TRUE(profile.store().Flush());
    const QFileDevice::Permissions perms = QFileInfo(profile.filePath()).permissions();
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadGroup));
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadOther));
}

TEST(CProfileStoreTest, TestsNeverUseTheUsersProfile)
{
    // scripts/test points XDG_CONFIG_HOME at a temporary folder; a test
    // profile is current while one exists and lies outside the default.
    TempProfile profile;
    EXPECT_EQ(&CProfileStore::Current(), &profile.store());
    EXPECT_NE(profile.filePath(), CProfileStore::DefaultFilePath());
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME") && !home.isEmpty()) {
        EXPECT_FALSE(CProfileStore::DefaultFilePath().startsWith(home + QStringLiteral("/.config/")));
    }
}

namespace {

const QString kSection = QStringLiteral("Settings\\GeneralSettings");

struct RefusedProfileCase {
    const char* name;
    // Makes what stands at `path`; false when this system cannot.
    std::function<bool(TempDir& dir, const QString& path)> make;
};

class CProfileStoreRefusedFileTest : public testing::TestWithParam<RefusedProfileCase>
{
};

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeNullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool linkTo(TempDir& dir, const QString& path, const std::function<bool(const QString&)>& make)
{
    const QString node = dir.filePath(QStringLiteral("node"));
    return make(node) && QFile::link(node, path);
}

} // namespace

// Fault guarded: a profile of 91 MB took 100 s and 3 GB to start, one of
// 1 GB aborted every start, a FIFO hung it, and a link to a device was
// replaced by a regular file at close.
TEST_P(CProfileStoreRefusedFileTest, IsSetAsideUntouchedAndTheDefaultsApply)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.conf"));
    if (!GetParam().make(dir, path))
        GTEST_SKIP() << "this system cannot make the file (a device node needs root)";
    const QFileInfo before(path);
    const bool link = before.isSymLink();
    const QString node = link ? before.symLinkTarget() : QString();

    CProfileStore store(path);
    EXPECT_TRUE(store.LoadProblem().contains(QStringLiteral("set aside"))) << store.LoadProblem().toStdString();
    EXPECT_EQ(store.GetProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 7), 7);
    store.WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 1);
    ASSERT_TRUE(store.Flush()) << store.LastWriteError().toStdString();

    EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    const QStringList aside = QDir(dir.path())
                                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                                  .filter(QStringLiteral("profile.conf.refused-"));
    ASSERT_EQ(aside.size(), 1);
    if (link) {
        EXPECT_TRUE(QFileInfo(dir.filePath(aside.first())).isSymLink());
        struct stat info {
        };
        ASSERT_EQ(::stat(QFile::encodeName(node).constData(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "what the link pointed to is untouched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CProfileStoreRefusedFileTest,
    testing::Values(
        RefusedProfileCase{"Oversized",
                           [](TempDir&, const QString& path) {
                               QFile file(path);
                               if (!file.open(QIODevice::WriteOnly))
                                   return false;
                               const QByteArray line = "[Junk]\n" + QByteArray(1000, 'x') + "=1\n";
                               for (qint64 written = 0; written <= CProfileStore::kMaxFileSize;)
                                   written += file.write(line);
                               return true;
                           }},
        RefusedProfileCase{"MoreValuesThanAProfileHas",
                           [](TempDir&, const QString& path) {
                               QFile file(path);
                               if (!file.open(QIODevice::WriteOnly))
                                   return false;
                               file.write("[Junk]\n");
                               for (qsizetype i = 0; i <= CProfileStore::kMaxValues; ++i)
                                   file.write("k" + QByteArray::number(i) + "=1\n");
                               return file.size() < CProfileStore::kMaxFileSize;
                           }},
        RefusedProfileCase{"Fifo", [](TempDir&, const QString& path) { return makeFifo(path); }},
        RefusedProfileCase{"LinkToFifo", [](TempDir& dir, const QString& path) { return linkTo(dir, path, makeFifo); }},
        RefusedProfileCase{"LinkToDevice",
                           [](TempDir& dir, const QString& path) { return linkTo(dir, path, makeNullDevice); }},
        RefusedProfileCase{
            "Folder",
            [](TempDir& dir, const QString&) { return !dir.makeDir(QStringLiteral("profile.conf")).isEmpty(); }}),
    [](const testing::TestParamInfo<RefusedProfileCase>& info) { return info.param.name; });

// Fault guarded: closing the program on a full disk left an empty profile
// (the library's writer reported no error) and nobody was told.
TEST(CProfileStoreTest, FullDiskKeepsTheOldProfileAndSaysWhy)
{
    SmallFileSystem fs(64);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    for (const int size : {100, 30 * 1024}) {
        const QString path = fs.filePath(QStringLiteral("profile-%1.conf").arg(size));
        {
            CProfileStore store(path);
            store.WriteProfileString(kSection, QStringLiteral("Text"), QString(size, u'a'));
            ASSERT_TRUE(store.Flush()) << store.LastWriteError().toStdString();
        }
        fs.fill();
        CProfileStore store(path);
        store.WriteProfileString(kSection, QStringLiteral("Text"), QString(size, u'b'));
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(store.LastWriteError().contains(QStringLiteral("No space")))
            << store.LastWriteError().toStdString();
        CProfileStore again(path);
        EXPECT_EQ(again.GetProfileString(kSection, QStringLiteral("Text")), QString(size, u'a'));
        QFile::remove(fs.filePath(QStringLiteral(".filler")));
    }
}

// Fault guarded: with two copies of the program open, the last to close
// overwrote every setting the other had saved meanwhile.
TEST(CProfileStoreTest, TwoCopiesEachKeepWhatTheyChanged)
{
    TempProfile profile;
    profile.store().WriteProfileInt(kSection, QStringLiteral("A"), 0);
    profile.store().WriteProfileInt(kSection, QStringLiteral("B"), 0);
    profile.store().WriteProfileInt(kSection, QStringLiteral("Gone"), 0);
    ASSERT_TRUE(profile.store().Flush());

    CProfileStore first(profile.filePath());
    CProfileStore second(profile.filePath());
    first.WriteProfileInt(kSection, QStringLiteral("A"), 1);
    first.WriteProfileInt(kSection, QStringLiteral("B"), 0); // written as read: no change
    first.RemoveEntry(kSection, QStringLiteral("Gone"));
    second.WriteProfileInt(kSection, QStringLiteral("A"), 0);
    second.WriteProfileInt(kSection, QStringLiteral("B"), 2);
    ASSERT_TRUE(second.Flush());
    ASSERT_TRUE(first.Flush());

    profile.reopen();
    EXPECT_EQ(profile.store().GetProfileInt(kSection, QStringLiteral("A"), -1), 1);
    EXPECT_EQ(profile.store().GetProfileInt(kSection, QStringLiteral("B"), -1), 2);
    EXPECT_FALSE(profile.store().HasEntry(kSection, QStringLiteral("Gone")));
    // Each copy sees the other's values after its own save.
    EXPECT_EQ(first.GetProfileInt(kSection, QStringLiteral("B"), -1), 2);
}

// Fault guarded: a profile that is a link another user planted in a shared
// sticky folder was followed at close and the victim's file replaced.
TEST(CProfileStoreTest, ProfileLinkPlantedByAnotherUserIsNotWrittenThrough)
{
    if (!SharedFolderScene::available())
        GTEST_SKIP() << "needs root to act as two users (the victim and the one planting the link)";
    const SharedFolderScene scene(QStringLiteral("profile.conf"), QStringLiteral(".txt"), "precious");
    const int result = scene.runAsVictim([&] {
        CProfileStore store(scene.planted());
        store.WriteProfileInt(kSection, QStringLiteral("A"), 1);
        return !store.Flush() && store.LastWriteError().contains(QStringLiteral("another user")) ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFileBytes(scene.precious()), QByteArray("precious"));
}

namespace {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Fault guarded: with the temporary folder on a full disk, the profile was
// refused (it was copied there to be read), set aside, and every setting
// was gone; the settings of that run could not be saved either.
TEST(CProfileStoreTest, FullTemporaryFolderChangesNothing)
{
    SmallFileSystem fs(64);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    fs.fill();
    TempDir dir;
    const ScopedEnv temporary("TMPDIR", QFile::encodeName(fs.path()));
    const QString path =
        dir.writeFile(QStringLiteral("profile.conf"), "[Settings]\nGeneralSettings\\GeneralSettings_BuildMode=1\n");
    {
        CProfileStore store(path);
        EXPECT_EQ(store.LoadProblem(), QString());
        EXPECT_EQ(store.GetProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 0), 1);
        store.WriteProfileString(kSection, QStringLiteral("GeneralSettings_DestinationPDFFileNameString"),
                                 QStringLiteral("Album"));
        EXPECT_TRUE(store.Flush()) << store.LastWriteError().toStdString();
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("profile.conf"), QStringLiteral("profile.conf.lock")}))
        << "nothing set aside or left behind";
    CProfileStore again(path);
    EXPECT_EQ(again.GetProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 0), 1);
    EXPECT_EQ(again.GetProfileString(kSection, QStringLiteral("GeneralSettings_DestinationPDFFileNameString")),
              QStringLiteral("Album"));
}

// Fault guarded: a profile the program could not open (no permission) was
// taken for a damaged one and set aside, so the user's settings were gone
// from every later start.
TEST(CProfileStoreTest, ProfileThatCannotBeOpenedStaysAndIsNotWritten)
{
    if (!SharedFolderScene::available())
        GTEST_SKIP() << "needs root to make a file the user cannot read";
    const SharedFolderScene scene(QStringLiteral("profile.conf"), QStringLiteral(".txt"), "x");
    // In the user's own folder, which he may rename in, a file only root reads.
    const QString path = scene.victimTemp() + QStringLiteral("/profile.conf");
    const QByteArray sound = "[Settings]\nGeneralSettings\\GeneralSettings_BuildMode=1\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sound);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const int result = scene.runAsVictim([&] {
        CProfileStore store(path);
        const QString problem = store.LoadProblem();
        store.WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 0);
        const bool flushed = store.Flush();
        return problem.contains(QStringLiteral("Permission denied"))
                       && problem.contains(QStringLiteral("left as it is"))
                       && !problem.contains(QStringLiteral("set aside")) && !flushed
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(namesIn(scene.victimTemp()), QStringList{QStringLiteral("profile.conf")});
    EXPECT_EQ(readFileBytes(path), sound);
}

// Fault guarded: two copies closing at the same moment each read the file,
// merged their own change and renamed their text into place, so the copy
// that renamed last dropped the other's change (4 rounds in 10).
TEST(CProfileStoreTest, TwoProcessesSavingAtOnceKeepBothChanges)
{
    TempProfile profile;
    // A profile of a real size, so that a save takes as long as a user's.
    for (int i = 0; i < 2000; ++i)
        profile.store().WriteProfileString(QStringLiteral("Settings\\History"), QStringLiteral("Entry%1").arg(i),
                                           QStringLiteral("C:/some/folder/file name %1.pdf").arg(i));
    ASSERT_TRUE(profile.store().Flush());
    const QByteArray base = readFileBytes(profile.filePath());
    for (int round = 0; round < 20; ++round) {
        {
            QFile file(profile.filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(base) == base.size());
        }
        QProcess copies[2];
        for (int i = 0; i < 2; ++i) {
            copies[i].start(QStringLiteral(VELMORA_PROFILE_FLUSH_PROGRAM),
                            {profile.filePath(), QStringLiteral("Copy%1").arg(i)});
            ASSERT_TRUE(copies[i].waitForStarted(kProgramHangMs));
        }
        for (QProcess& copy : copies) {
            while (!copy.canReadLine() && copy.waitForReadyRead(kProgramHangMs)) { }
            ASSERT_EQ(copy.readLine(), QByteArray("ready\n"));
        }
        // Both wait on their input: one line each lets them save at once.
        for (QProcess& copy : copies)
            copy.write("go\n");
        for (QProcess& copy : copies)
            ASSERT_TRUE(copy.waitForBytesWritten(kProgramHangMs));
        for (QProcess& copy : copies) {
            ASSERT_TRUE(copy.waitForFinished(kProgramHangMs));
            EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        }
        profile.reopen();
        EXPECT_TRUE(profile.store().HasEntry(QStringLiteral("Round"), QStringLiteral("Copy0"))) << "round " << round;
        EXPECT_TRUE(profile.store().HasEntry(QStringLiteral("Round"), QStringLiteral("Copy1"))) << "round " << round;
        EXPECT_EQ(profile.store().Entries(QStringLiteral("Settings\\History")).size(), 2000);
    }
}

// Two copies read the address bar's history A, C; each goes to a folder of
// its own and saves, one after the other, and then the first saves again.
// Fault guarded: the histories were merged value by value, so the last
// copy's list stood at the first one's numbers: B, A, B, C where that copy
// showed B, A, C, and D was lost.
TEST(CProfileStoreTest, TwoCopiesSavingAHistoryKeepEachEntryOnceAndNoneLost)
{
    TempProfile profile;
    const QString section = QStringLiteral("Address Bar");
    const QString prefix = QStringLiteral("MRU List");
    const auto write = [&](CProfileStore& store, const QStringList& entries) {
        store.DeclareHistory(section, prefix, 20);
        for (int n = 0; n < entries.size(); ++n)
            store.WriteProfileString(section, prefix + QString::number(n), entries[n]);
        for (qsizetype n = entries.size(); store.HasEntry(section, prefix + QString::number(n)); ++n)
            store.RemoveEntry(section, prefix + QString::number(n));
    };
    const auto saved = [&] {
        const CProfileStore file(profile.filePath());
        QStringList entries;
        for (int n = 0; file.HasEntry(section, prefix + QString::number(n)); ++n)
            entries << file.GetProfileString(section, prefix + QString::number(n));
        return entries;
    };
    write(profile.store(), {QStringLiteral("A"), QStringLiteral("C")});
    ASSERT_TRUE(profile.store().Flush());

    CProfileStore first(profile.filePath());
    CProfileStore second(profile.filePath());
    write(second, {QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("C")});
    ASSERT_TRUE(second.Flush());
    write(first, {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")});
    ASSERT_TRUE(first.Flush());
    const QStringList merged{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("C")};
    EXPECT_EQ(saved(), merged);
    // Its window still shows B, A, C: a second save keeps D all the same.
    write(first, {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")});
    ASSERT_TRUE(first.Flush());
    EXPECT_EQ(saved(), merged);
}

// Another copy holds the profile's lock and never lets go: the first save
// waits for it once, writes all the same, and no later save waits again.
// Fault guarded: every save waited the whole bound anew, so a close after
// "Save settings..." waited twice as long as a close may.
TEST(CProfileStoreTest, ALockThatOutlastedOneWaitIsNotWaitedForAgain)
{
    TempProfile profile;
    const QString lock = profile.filePath() + QStringLiteral(".lock");
    HeldFileLock held(lock);
    ASSERT_TRUE(held.taken()) << "flock did not take the lock";
    CProfileStore& store = profile.store();
    store.WriteProfileInt(QStringLiteral("Main Frame"), QStringLiteral("First"), 1);
    ASSERT_TRUE(store.Flush());

    FileOpenWatch lockOpens(lock);
    ASSERT_TRUE(lockOpens.watching());
    store.WriteProfileInt(QStringLiteral("Main Frame"), QStringLiteral("Second"), 2);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(lockOpens.opens(), 0) << "the second save went for the lock again";
    const CProfileStore written(profile.filePath());
    EXPECT_EQ(written.GetProfileInt(QStringLiteral("Main Frame"), QStringLiteral("First"), 0), 1);
    EXPECT_EQ(written.GetProfileInt(QStringLiteral("Main Frame"), QStringLiteral("Second"), 0), 2);
    EXPECT_TRUE(HeldFileLock::heldByAnother(lock));
}

namespace {

// A dead file system (see StalledFileSystem) mounted, for the test's own
// thread and those it starts, on an empty folder.
class DeadSettingsFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("config")));
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
    }

    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

} // namespace

// A profile of one value (the build mode, 1) on a disk of the test's own
// (RecordingFileSystem), which the test can make slow or silent.
class ProfileOnARecordingDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        backing = dir.makeDir(QStringLiteral("backing"));
        disk = std::make_unique<RecordingFileSystem>(dir.makeDir(QStringLiteral("disk")), backing);
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        // The door's threads started before the mount do not see it: its
        // judge, which starts the stand-in that asks a silent disk whether
        // it answers, starts with the first look, here.
        CPlaceGates::Instance().LetIdleWorkersGo();
        CProfileStore seed(backing + QStringLiteral("/profile.conf"));
        seed.WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 1);
        ASSERT_TRUE(seed.Flush());
    }
    void TearDown() override
    {
        if (!disk)
            return;
        disk->setSlow(0);
        disk->setAnswering(true);
    }

    TempDir dir;
    QString backing;
    std::unique_ptr<RecordingFileSystem> disk;
};

// Fault guarded: on a machine too busy to run the door's worker in time,
// the read at start was called unanswered although its disk was healthy,
// and the store then saved nothing all run. The disk here holds the read
// until the door has called it unanswered, and then answers.
TEST_F(ProfileOnARecordingDisk, AReadAtStartCalledUnansweredIsAskedAgainOnceItsDiskAnswers)
{
    disk->setAnswering(false);
    std::unique_ptr<CProfileStore> store;
    std::thread start([&] { store = std::make_unique<CProfileStore>(disk->path() + QStringLiteral("/profile.conf")); });
    const QString place = CBoundedPathQuery::VolumeRootOf(disk->path());
    const bool judged = pollUntil([&] { return CBoundedPathQuery::IsSilentPlace(place); });
    disk->setAnswering(true);
    start.join();
    ASSERT_TRUE(judged) << "the door never called the held read unanswered";
    EXPECT_EQ(store->LoadProblem(), QString());
    EXPECT_FALSE(store->IsKeptUnwritten());
    EXPECT_EQ(store->GetProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 7), 1);
    store->WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 0);
    EXPECT_TRUE(store->Flush());
}

// Fault guarded: a settings folder on a share whose server went away held
// the start for good: no window appeared, and a list build never ended.
TEST_F(DeadSettingsFolderTest, StartsWithTheDefaultsSaysWhyOnceAndSavesNothing)
{
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    const QString path = dead->filePath(QStringLiteral("Velmora.conf"));
    {
        CProfileStore store(path);
        EXPECT_EQ(store.LoadProblem(),
                  QStringLiteral("The settings file \"%1\" could not be read: the disk %2 does not answer. The default "
                                 "settings are used and nothing is saved to it this time.")
                      .arg(path, dead->path()));
        EXPECT_TRUE(store.IsKeptUnwritten());
        EXPECT_EQ(store.GetProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 7), 7);
        store.WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 1);
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(store.LastWriteError(), QStringLiteral("the disk %1 did not answer at start").arg(dead->path()));
        // Its end writes nothing either, and does not wait on the disk.
    }
    dead.reset();
}

// Fault guarded: a save onto a settings folder whose disk stopped answering
// after the start never returned, and the program never ended.
TEST_F(DeadSettingsFolderTest, ASaveAfterTheDiskStoppedAnsweringFailsSayingSo)
{
    const QString path = dead->filePath(QStringLiteral("Velmora.conf"));
    CProfileStore store(path); // no file yet: the folder answered
    EXPECT_TRUE(store.LoadProblem().isEmpty());
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    store.WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 1);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.LastWriteError(), QStringLiteral("the disk %1 does not answer").arg(dead->path()));
    EXPECT_FALSE(store.HasUnflushedChanges()) << "the failed save is tried again at the end";
    dead.reset();
}

namespace {

// The settings folder on a disk of the test's own that answers at the
// start and then turns slow, or stops answering, before the end's write.
struct EndWriteCase {
    const char* name;
    void (*turn)(RecordingFileSystem& disk);
    bool written;
};

void turnsSlow(RecordingFileSystem& disk)
{
    // Each request well within the silence bound, the whole write well
    // beyond it: a write that is only slow.
    disk.setSlow(CProfileStore::kSilentDiskMs / 7);
}

void stopsAnswering(RecordingFileSystem& disk)
{
    disk.setAnswering(false);
}

class CProfileStoreEndWriteTest : public ProfileOnARecordingDisk, public testing::WithParamInterface<EndWriteCase>
{
};

} // namespace

// Fault guarded: the end's write waited a fixed time for its disk, which
// gave a slow share up with the settings unsaved, or without end for a
// share whose server went away, and the program never ended.
TEST_P(CProfileStoreEndWriteTest, ASlowDiskIsWaitedForAndADeadOneLeftSayingSo)
{
    const QByteArray before = readFileBytes(backing + QStringLiteral("/profile.conf"));
    CProfileStore store(disk->path() + QStringLiteral("/profile.conf"));
    ASSERT_TRUE(store.LoadProblem().isEmpty()) << store.LoadProblem().toStdString();
    store.WriteProfileInt(kSection, QStringLiteral("GeneralSettings_BuildMode"), 0);
    GetParam().turn(*disk);

    const bool written = store.FlushAtEnd();
    // Looked at in the backing folder while the disk is as it was turned:
    // a write left to a dead disk may still be done once it answers again.
    const QByteArray after = readFileBytes(backing + QStringLiteral("/profile.conf"));
    const bool triedAgain = !store.FlushAtEnd(CProfileStore::EndWrite::UntriedOnly);
    disk->setSlow(0);
    disk->setAnswering(true);

    EXPECT_EQ(written, GetParam().written) << store.LastWriteError().toStdString();
    EXPECT_FALSE(triedAgain) << "the end after the close wrote again";
    if (GetParam().written) {
        EXPECT_TRUE(store.LastWriteError().isEmpty()) << store.LastWriteError().toStdString();
        EXPECT_TRUE(after.contains("GeneralSettings_BuildMode=0")) << after.constData();
    } else {
        EXPECT_EQ(store.LastWriteError(), QStringLiteral("the disk %1 does not answer").arg(disk->path()));
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, CProfileStoreEndWriteTest,
                         testing::Values(EndWriteCase{"Slow", turnsSlow, true},
                                         EndWriteCase{"Dead", stopsAnswering, false}),
                         [](const auto& info) { return std::string(info.param.name); });
