// The checks before a build, with sources on a disk that does not answer: a
// FUSE mount whose server went away, which only the test's own thread (and
// the threads it starts) meets, in a mount namespace of its own. The checks
// leave those sources out after one bound, the rest is built, and the
// closing message names them as sources that cannot be accessed.

#include "BuildRun.h"
#include "PdfCheck.h"
#include "RecordingFileSystem.h"
#include "StalledFileSystem.h"

#include "controls/dialogs/CElidedPathLabel.h"
#include "controls/dialogs/CProgressGroup.h"
#include "engine/job/CSourceLooks.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "EventWait.h"
#include "platform/CBoundedCall.h"
#include "platform/CPlaceGates.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

struct SilentSourceCase {
    const char* name;
    bool listMode; // a file manager's list, else the main window's
    int buildMode; // 0 One to One, 1 All to One
    QStringList pdfs; // written into "out", each with one page per good source it holds
    int pagesEach;
};

const QString kNotEveryFile = QStringLiteral("Building complete, but not every source file was built.");

void PrintTo(const SilentSourceCase& c, std::ostream* out)
{
    *out << c.name;
}

class SilentSourceBuildTest : public BuildRunTest, public ::testing::WithParamInterface<SilentSourceCase>
{
protected:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")));
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    void TearDown() override { dead.reset(); }

    // A source on the dead disk as the list recorded it before the disk
    // stopped answering.
    void addSilent(const QString& name)
    {
        DragDropFileItem item;
        item.FullPath = dead->filePath(name);
        item.FileName = name;
        item.Size = 4096;
        list.items.append(item);
    }

    // Runs the build of the case's mode: it ends naming `silent` as sources
    // whose disk does not answer, and builds the rest.
    void buildExpectingTheRest(const QStringList& silent)
    {
        const SilentSourceCase& c = GetParam();
        auto job = makeJob(c.listMode);
        run(*job);
        const QStringList texts = prompts.texts();
        ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.first().startsWith(kNotEveryFile)) << texts.first().toStdString();
        QStringList quoted;
        for (const QString& path : silent)
            quoted << u'"' + path + u'"';
        const QString named =
            QStringLiteral("Can't access these source files, their disk does not answer; they were not built:\n")
            + quoted.join(u'\n');
        EXPECT_TRUE(texts.first().endsWith(named)) << texts.first().toStdString();
        EXPECT_FALSE(job->BuiltEverySource());
        EXPECT_EQ(dir.fileNames(QStringLiteral("out")), c.pdfs);
        for (const QString& name : dir.fileNames(QStringLiteral("out"))) {
            QString report;
            EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name), &report)) << name.toStdString() << report.toStdString();
            EXPECT_EQ(PdfCheck::pageCount(outPath(name)), c.pagesEach) << name.toStdString();
        }
    }

    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

} // namespace

// Fault guarded: the checks looked at each source on the GUI thread: a
// source on a disk that did not answer froze the window for good, and a
// file manager's build with one never ended, built nothing and said nothing.
TEST_P(SilentSourceBuildTest, TheRestIsBuiltAndTheSilentSourcesAreNamed)
{
    const SilentSourceCase& c = GetParam();
    general().BuildMode = c.buildMode;
    general().DestinationPDFFileNameString = QStringLiteral("Album");
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addSilent(QStringLiteral("b.png"));
    addImage(QStringLiteral("c.png"), "PNG", 2);
    addSilent(QStringLiteral("d.png"));
    buildExpectingTheRest({dead->filePath(QStringLiteral("b.png")), dead->filePath(QStringLiteral("d.png"))});
}

// Fault guarded: a source that was a link into a dead mount was looked at
// as a file of the link's own disk: that disk (the root file system) was
// called silent, every good source beside it was named as not answering
// and nothing was built. Only the link's own source is left out now.
TEST_P(SilentSourceBuildTest, ALinkIntoTheDeadDiskIsLeftOutAndTheRestBuilt)
{
    const SilentSourceCase& c = GetParam();
    general().BuildMode = c.buildMode;
    general().DestinationPDFFileNameString = QStringLiteral("Album");
    addImage(QStringLiteral("a.png"), "PNG", 1);
    const QString link = source(QStringLiteral("b.png"));
    ASSERT_TRUE(QFile::link(dead->filePath(QStringLiteral("b.png")), link));
    DragDropFileItem item;
    item.FullPath = link;
    item.FileName = QStringLiteral("b.png");
    item.Size = 4096;
    list.items.append(item);
    addImage(QStringLiteral("c.png"), "PNG", 2);
    buildExpectingTheRest({link});
}

INSTANTIATE_TEST_SUITE_P(Builds, SilentSourceBuildTest,
                         ::testing::Values(SilentSourceCase{"MainListOneToOne", false, 0, {"a.pdf", "c.pdf"}, 1},
                                           SilentSourceCase{"MainListAllToOne", false, 1, {"Album.pdf"}, 2},
                                           SilentSourceCase{"FileManagerListOneToOne", true, 0, {"a.pdf", "c.pdf"}, 1},
                                           SilentSourceCase{"FileManagerListAllToOne", true, 1, {"Album.pdf"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every source silent: nothing is built, and the message says why.
TEST_F(SilentSourceBuildTest, OnlySilentSourcesBuildNothingAndSayWhy)
{
    addSilent(QStringLiteral("b.png"));
    auto job = makeJob(true);
    EXPECT_FALSE(job->OnInitDialog());
    const QStringList texts = prompts.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.first().startsWith(CCreatingDestinationPDFFileDlg::NothingConvertedText()))
        << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("their disk does not answer"))) << texts.first().toStdString();
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

namespace {

struct LookCase {
    const char* name;
    QString relative; // below the test's folder, "dead/" for the dead disk; "" for an empty path
    CBoundedPathQuery::Kind kind;
};

} // namespace

// Each volume's sources are looked at beside the others': the dead disk's
// leave the rest answered.
TEST_F(SilentSourceBuildTest, EachSourceGetsItsKindWhateverTheOthersDisk)
{
    const LookCase cases[] = {
        {"File", QStringLiteral("src/a.png"), CBoundedPathQuery::Kind::Other},
        {"SilentFile", QStringLiteral("dead/b.png"), CBoundedPathQuery::Kind::NoAnswer},
        {"Folder", QStringLiteral("src"), CBoundedPathQuery::Kind::Folder},
        {"Gone", QStringLiteral("src/gone.png"), CBoundedPathQuery::Kind::Missing},
        {"SilentFolder", QStringLiteral("dead/sub"), CBoundedPathQuery::Kind::NoAnswer},
        {"EmptyPath", QString(), CBoundedPathQuery::Kind::Missing},
    };
    addImage(QStringLiteral("a.png"), "PNG");
    QStringList paths;
    for (const LookCase& c : cases) {
        if (c.relative.isEmpty())
            paths << QString();
        else if (c.relative.startsWith(QStringLiteral("dead/")))
            paths << dead->filePath(c.relative.mid(5));
        else
            paths << dir.filePath(c.relative);
    }
    const std::vector<CSourceLooks::Look> looks = CSourceLooks::LookAt(paths, true);
    ASSERT_EQ(looks.size(), std::size(cases));
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(looks[i].Kind, cases[i].kind);
        if (cases[i].kind == CBoundedPathQuery::Kind::Other) {
            EXPECT_EQ(looks[i].Canonical, QFileInfo(paths[i]).canonicalFilePath());
        }
    }
}

// ---------------------------------------------------------------------------
// The checks with the build's dialog, on a disk that stopped answering

namespace {

struct HeldCheckCase {
    const char* name;
    bool sourceHeld; // a source on the held disk, else the destination folder
};

void PrintTo(const HeldCheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeldDiskChecksTest : public BuildRunTest, public ::testing::WithParamInterface<HeldCheckCase>
{
};

} // namespace

// Fault guarded: the checks looked at the sources, the destination and its
// room on the window's thread and waited there: while a disk held the look
// the window answered nothing (no repaint, no close box). The looks run
// beside the window now: its events are served while the disk holds them,
// and the checks end with their messages as before.
TEST_P(HeldDiskChecksTest, TheWindowAnswersWhileTheDiskHoldsTheLooks)
{
    RecordingFileSystem disk(dir.makeDir(QStringLiteral("share")), dir.makeDir(QStringLiteral("share-backing")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const HeldCheckCase& c = GetParam();
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("Album");
    addImage(QStringLiteral("a.png"), "PNG", 1);
    if (c.sourceHeld) {
        const QString held = disk.path() + QStringLiteral("/b.png");
        ASSERT_TRUE(QFile::copy(source(QStringLiteral("a.png")), held));
        list.add(held);
    } else {
        out = dir.makeDir(QStringLiteral("share/out"));
        general().DestinationPDFFilePathString = out;
    }
    const int mark = disk.count();
    disk.setAnswering(false);
    auto job = makeJob(false);
    bool servedWhileHeld = false;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] {
        // Served by the window's thread while the checks wait on the disk:
        // a look reached it and no build has begun.
        if (!job->HasWorker() && !disk.requestsSince(mark).empty())
            servedWhileHeld = true;
    });
    window.start(10);
    const bool started = CBuildDialogRunner::DoModal(*job, nullptr);
    window.stop();
    disk.setAnswering(true);

    EXPECT_TRUE(servedWhileHeld) << "the window's thread waited on the disk";
    const QStringList said = prompts.texts();
    if (c.sourceHeld) {
        EXPECT_TRUE(started);
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.first().endsWith(
            QStringLiteral("Can't access these source files, their disk does not answer; they were not built:\n\"%1\"")
                .arg(disk.path() + QStringLiteral("/b.png"))))
            << said.first().toStdString();
        EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("Album.pdf"))), 1);
    } else {
        EXPECT_FALSE(started);
        EXPECT_EQ(
            said,
            QStringList{QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(disk.path())})
            << said.join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, HeldDiskChecksTest,
                         ::testing::Values(HeldCheckCase{"Source", true}, HeldCheckCase{"Destination", false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

enum class CheckingEnding { CancelButton, Escape, CloseBox };

struct CheckingCase {
    const char* name;
    CheckingEnding ending;
};

void PrintTo(const CheckingCase& c, std::ostream* out)
{
    *out << c.name;
}

class CheckingWindowTest : public BuildRunTest, public ::testing::WithParamInterface<CheckingCase>
{
};

CCreatingDestinationPDFFileView* visibleBuildWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<CCreatingDestinationPDFFileView*>(top); view && view->isVisible())
            return view;
    }
    return nullptr;
}

// What the build window's first line names.
QString shownName(QWidget* window)
{
    const QList<CProgressGroup*> groups = window->findChildren<CProgressGroup*>();
    return groups.isEmpty() ? QString() : groups.first()->Name()->Path();
}

QPushButton* button(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// A source lies on a disk that holds the checks' look at it. Fault
// guarded: the checks waited for the disk with no window and no Cancel:
// the user saw nothing happen and could not stop it. The build's window
// shows "Checking..." now, with only Cancel at hand, and Cancel, Escape or
// the close box end the wait at once: nothing is built, and the user hears so.
TEST_P(CheckingWindowTest, ShowsWhileTheDiskHoldsTheLookAndCancelEndsTheWait)
{
    RecordingFileSystem disk(dir.makeDir(QStringLiteral("share")), dir.makeDir(QStringLiteral("share-backing")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    CPlaceGates::Instance().LetIdleWorkersGo();
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("Album");
    addImage(QStringLiteral("a.png"), "PNG", 1);
    const QString held = disk.path() + QStringLiteral("/b.png");
    ASSERT_TRUE(QFile::copy(source(QStringLiteral("a.png")), held));
    list.add(held);
    disk.setAnswering(false);
    auto job = makeJob(false);
    QString shown;
    bool pauseEnabled = true;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        CCreatingDestinationPDFFileView* window = visibleBuildWindow();
        if (!window || !window->IsChecking())
            return;
        user.stop();
        shown = shownName(window);
        pauseEnabled = button(window, QStringLiteral("&Pause"))->isEnabled();
        switch (GetParam().ending) {
        case CheckingEnding::CancelButton:
            QTest::mouseClick(button(window, QStringLiteral("Ca&ncel")), Qt::LeftButton);
            break;
        case CheckingEnding::Escape: QTest::keyClick(window, Qt::Key_Escape); break;
        case CheckingEnding::CloseBox: window->close(); break;
        }
    });
    user.start(10);
    const bool started = CBuildDialogRunner::DoModal(*job, nullptr);
    user.stop();
    disk.setAnswering(true);

    EXPECT_FALSE(started);
    EXPECT_EQ(shown, QStringLiteral("Checking..."));
    EXPECT_FALSE(pauseEnabled) << "the checks have nothing to pause";
    EXPECT_FALSE(job->HasWorker());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Building process has been canceled.")})
        << prompts.texts().join(u'|').toStdString();
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Endings, CheckingWindowTest,
                         ::testing::Values(CheckingCase{"CancelButton", CheckingEnding::CancelButton},
                                           CheckingCase{"Escape", CheckingEnding::Escape},
                                           CheckingCase{"CloseBox", CheckingEnding::CloseBox}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class NoCheckThreadTest : public BuildRunTest
{
};

} // namespace

// Fault guarded: with no thread to be had for the checks' looks, they ran
// on the window's thread, which then waited on the disks. Nothing is looked
// at there now: the user is told plainly and nothing is built.
TEST_F(NoCheckThreadTest, NothingIsLookedAtOnTheWindowsThreadOrBuilt)
{
    RecordingFileSystem disk(dir.makeDir(QStringLiteral("share")), dir.makeDir(QStringLiteral("share-backing")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    const QString onDisk = disk.path() + QStringLiteral("/b.png");
    ASSERT_TRUE(QFile::copy(source(QStringLiteral("a.png")), onDisk));
    list.add(onDisk);
    const int mark = disk.count();
    auto job = makeJob(false);
    CBoundedCall::FailThreadStartsForTesting(true);
    const bool started = CBuildDialogRunner::DoModal(*job, nullptr);
    CBoundedCall::FailThreadStartsForTesting(false);

    EXPECT_FALSE(started);
    EXPECT_TRUE(disk.waitedForBy(::gettid(), mark).empty()) << "the window's thread looked at the disk";
    EXPECT_EQ(prompts.texts(), QStringList{CCreatingDestinationPDFFileDlg::NoCheckThreadText()})
        << prompts.texts().join(u'|').toStdString();
    EXPECT_FALSE(job->HasWorker());
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}
