// "Save settings..." and "Load settings..." with a project file on a disk
// that holds it: a FUSE mount that stops answering (and may answer again),
// or one that never answers, which only the test's own thread and the
// threads it starts meet. The window's thread goes on serving its events
// while the job waits, the progress says it waits for the disk, Cancel
// ends it, and what the user is told matches what is on the disk.

#include "settings/CPDFSettingsFileJob.h"

#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CHeldWritePlaces.h"
#include "platform/CPlaceGates.h"
#include "RecordingFileSystem.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsProjectFile.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The progress window the user sees now, if any.
QProgressDialog* shownProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs `command` (which returns once its job has ended); once the progress
// says it waits for the disk, `whileWaiting` runs on the window's thread
// with that window. A job that never says so is cancelled after the hang
// bound. Returns the text the progress showed then.
QString runWaitingForTheDisk(const std::function<void()>& command,
                             const std::function<void(QProgressDialog&)>& whileWaiting)
{
    QString seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgress();
        if (!dialog || !dialog->labelText().startsWith(QStringLiteral("Waiting for the disk")))
            return;
        watch.stop();
        seen = dialog->labelText();
        whileWaiting(*dialog);
    });
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [&] {
        watch.stop();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                dialog->reject();
    });
    watch.start();
    hang.start(kEventWaitMs);
    command();
    return seen;
}

void pressEscape(QProgressDialog& dialog)
{
    QTest::keyClick(&dialog, Qt::Key_Escape);
}

class ProjectFileDiskTest : public testing::Test
{
protected:
    ProjectFileDiskTest() { sheet.LoadPDFSettings(); }

    // The stored build mode, and the one the pages hold.
    int storedBuildMode()
    {
        return profile.store().GetProfileInt(QStringLiteral("Settings\\GeneralSettings"),
                                             QStringLiteral("GeneralSettings_BuildMode"), -1);
    }
    int shownBuildMode() const { return sheet.GetCommittedSettings().General.BuildMode; }
    // A sound project file in the backing folder whose build mode is `mode`.
    QByteArray saveProject(int mode)
    {
        const int before = shownBuildMode();
        sheet.GetGeneralPropertyPage()->SetBuildMode(mode);
        sheet.SavePDFSettings();
        QString reason;
        EXPECT_TRUE(
            CPDFSettingsProjectFile::Save(profile.store(), backing.filePath(QStringLiteral("mine.vmp")), &reason))
            << reason.toStdString();
        sheet.GetGeneralPropertyPage()->SetBuildMode(before);
        sheet.SavePDFSettings();
        return readFileBytes(backing.filePath(QStringLiteral("mine.vmp")));
    }
    QString noAnswer(const char* what, const QString& path) const
    {
        return QStringLiteral("Can't %1 PDF settings.\n\n\"%2\": its disk does not answer, please try again when it "
                              "does.")
            .arg(QLatin1String(what), path);
    }

    TempProfile profile;
    CPDFSettingsPropertySheet sheet;
    CPDFSettingsFileCommands commands{sheet, nullptr};
    ScriptedPrompts prompts;
    TempDir backing;
    TempDir mounts;
};

class HeldProjectFileTest : public ProjectFileDiskTest
{
protected:
    void SetUp() override
    {
        disk = std::make_unique<RecordingFileSystem>(mounts.makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        // The door's workers started before the mount do not see it.
        CPlaceGates::Instance().LetIdleWorkersGo();
        project = disk->path() + QStringLiteral("/mine.vmp");
    }
    void TearDown() override
    {
        if (disk)
            disk->setAnswering(true);
    }
    // Once the disk answers again, the held worker comes back.
    bool heldWriteEnded() const
    {
        return pollUntil([&] { return !CHeldWritePlaces::Instance().Holds(CBoundedPathQuery::PlaceOf(project)); });
    }

    std::unique_ptr<RecordingFileSystem> disk;
    QString project;
};

} // namespace

// Fault guarded: the project file was written by a look through the door on
// the window's thread, which stood still while the disk held it and said
// "does not answer" after the bound while the file might be written later.
// A cancel keeps the old file byte for byte, also once the disk answers,
// and a second save while the first is held is refused at once.
TEST_F(HeldProjectFileTest, CancelWhileTheDiskHoldsTheSaveKeepsTheOldFile)
{
    const QByteArray old = saveProject(shownBuildMode());
    sheet.GetGeneralPropertyPage()->SetBuildMode(1 - shownBuildMode());
    disk->setAnswering(false);
    const QString seen = runWaitingForTheDisk([&] { commands.SaveSettings(project); }, pressEscape);
    EXPECT_EQ(seen, QStringLiteral("Waiting for the disk %1...\n\"%2\"").arg(disk->path(), project));
    EXPECT_EQ(prompts.texts(), QStringList{noAnswer("save", project)});

    commands.SaveSettings(project);
    EXPECT_EQ(prompts.texts().value(1), noAnswer("save", project)) << "a second save was not refused at once";

    disk->setAnswering(true);
    ASSERT_TRUE(heldWriteEnded());
    EXPECT_EQ(readFileBytes(backing.filePath(QStringLiteral("mine.vmp"))), old);
    EXPECT_EQ(QDir(backing.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.vmp")});
}

// A disk that answers again while the save waits: it is done, and said so.
TEST_F(HeldProjectFileTest, ASaveTheDiskHeldIsDoneOnceItAnswersAndSaysSo)
{
    const int changed = 1 - shownBuildMode();
    saveProject(shownBuildMode());
    sheet.GetGeneralPropertyPage()->SetBuildMode(changed);
    disk->setAnswering(false);
    runWaitingForTheDisk([&] { commands.SaveSettings(project); }, [&](QProgressDialog&) { disk->setAnswering(true); });
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("PDF settings save to file successful.")});
    QMap<QString, QVariant> values;
    QString reason;
    ASSERT_TRUE(CPDFSettingsProjectFile::Read(backing.filePath(QStringLiteral("mine.vmp")), values, &reason))
        << reason.toStdString();
    EXPECT_EQ(values.value(QStringLiteral("GeneralSettings/GeneralSettings_BuildMode")).toInt(), changed);
}

// Fault guarded: the load read the file on the window's thread. Nothing
// changes while the disk holds it; once read it is loaded whole.
TEST_F(HeldProjectFileTest, ALoadChangesNothingUntilTheFileIsRead)
{
    const int before = shownBuildMode();
    saveProject(1 - before);
    ASSERT_EQ(storedBuildMode(), before);
    disk->setAnswering(false);
    int whileHeld = -1;
    int storedWhileHeld = -1;
    const QString seen = runWaitingForTheDisk([&] { commands.LoadSettings(project); },
                                              [&](QProgressDialog&) {
                                                  whileHeld = shownBuildMode();
                                                  storedWhileHeld = storedBuildMode();
                                                  disk->setAnswering(true);
                                              });
    EXPECT_FALSE(seen.isEmpty()) << "the load never said it waits for the disk";
    EXPECT_EQ(whileHeld, before);
    EXPECT_EQ(storedWhileHeld, before);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("PDF settings load from file successful.")});
    EXPECT_EQ(shownBuildMode(), 1 - before);
    EXPECT_EQ(storedBuildMode(), 1 - before);
}

// A load cancelled while held changes nothing, even once the file is read.
TEST_F(HeldProjectFileTest, ACancelledLoadChangesNothing)
{
    const int before = shownBuildMode();
    saveProject(1 - before);
    disk->setAnswering(false);
    runWaitingForTheDisk([&] { commands.LoadSettings(project); }, pressEscape);
    EXPECT_EQ(prompts.texts(), QStringList{noAnswer("load", project)});
    disk->setAnswering(true);
    ASSERT_TRUE(heldWriteEnded());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownBuildMode(), before);
    EXPECT_EQ(storedBuildMode(), before);
}

// Fault guarded: a project file on a disk that never answers held the
// window for good. The progress says so while the window goes on serving
// its events; Cancel ends it with one clear message, and the disk is not
// asked again while it holds the first try.
TEST_F(ProjectFileDiskTest, ADeadDiskIsWaitedForUntilCancelAndThenRefusedAtOnce)
{
    const std::unique_ptr<StalledFileSystem> dead =
        StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("mine.vmp")});
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    const QString project = dead->filePath(QStringLiteral("mine.vmp"));
    const int before = shownBuildMode();
    const QString seen = runWaitingForTheDisk([&] { commands.SaveSettings(project); }, pressEscape);
    EXPECT_EQ(seen, QStringLiteral("Waiting for the disk %1...\n\"%2\"").arg(dead->path(), project));
    EXPECT_EQ(prompts.texts(), QStringList{noAnswer("save", project)});

    commands.LoadSettings(project);
    EXPECT_EQ(prompts.texts().value(1), noAnswer("load", project));
    EXPECT_EQ(shownBuildMode(), before);
}
