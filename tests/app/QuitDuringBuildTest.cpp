// The real program ended by a signal (SIGTERM, or SIGHUP when its terminal
// or session goes) in the middle of a build: it stops the build within
// moments, keeps the pages placed so far, saves its settings, leaves no
// temporary file, and waits for no message box (a box would keep it
// running until the test gives up on it).

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "SparsePdf.h"
#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

struct QuitSignalCase {
    const char* name;
    int signal;
};

class QuitDuringBuildTest : public testing::TestWithParam<QuitSignalCase>
{
};

} // namespace

// The signal comes while the worker makes the second source's page, which
// draws an image stream of 1 GB: the page is given up, the document keeps
// the page before it, and the program ends at once.
// Fault guarded: the worker saw the cancel only between pages, so the
// program went through the whole gigabyte first (minutes for a larger
// source) and the document held the page the user had stopped; and
// SIGHUP killed the program outright, losing the build and the settings.
TEST_P(QuitDuringBuildTest, SignalMidBuildEndsTheProgramWithoutTemporaryFiles)
{
    ProgramRun run;
    TempDir photos;
    const QStringList sources{QStringLiteral("a.png"), QStringLiteral("huge.pdf"), QStringLiteral("c.png")};
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 1).save(photos.filePath(sources[0]), "PNG"));
    ASSERT_TRUE(SparsePdf::write(photos.filePath(sources[1]).toStdString(), std::uint64_t(1) << 30));
    ASSERT_TRUE(ImageFixtures::pattern(64, 48, 2).save(photos.filePath(sources[2]), "PNG"));
    QByteArray list = "<Current Folder>\r\n" + QFile::encodeName(photos.path())
                      + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\n";
    for (const QString& name : sources)
        list += QFile::encodeName(name) + "\r\n";
    TempDir listDir;
    const QString listFile = listDir.writeFile(QStringLiteral("list.txt"), list);

    QProcess process;
    process.setProcessEnvironment(run.Environment());
    process.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), listFile});
    ASSERT_TRUE(process.waitForStarted());
    // The worker holds the large source open: it has begun its page, which
    // takes it tens of seconds (a gigabyte read and compressed). A moment
    // later it is well inside it.
    const qint64 pid = process.processId();
    const QString huge = QFileInfo(photos.filePath(sources[1])).canonicalFilePath();
    QElapsedTimer waited;
    waited.start();
    while (!(ProgramRun::HoldsOpen(pid, huge) && ProgramRun::WrittenInto(pid, photos.path(), sources) >= 0)
           && process.state() == QProcess::Running && waited.elapsed() < 120000)
        QThread::msleep(5);
    ASSERT_TRUE(ProgramRun::HoldsOpen(pid, huge)) << "the large page was not begun";
    QThread::msleep(1000);
    ASSERT_EQ(process.state(), QProcess::Running) << "the build ended before it could be stopped";

    ASSERT_EQ(::kill(pid_t(pid), GetParam().signal), 0);
    const bool ended =
        ProgramRun::EndsWithin(process, kProgramHangMs); // a hang bound: the quit itself takes a second or two
    ASSERT_TRUE(ended) << "the program kept running (waiting for a box, or for the page)";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), CListBuildExitStatus::kCancelled);
    EXPECT_TRUE(QFileInfo(run.ProfilePath()).isFile()) << "the settings were not saved";

    // The document holds the page placed before the cancel; nothing else is left.
    QStringList left = photos.fileNames();
    for (const QString& name : sources)
        left.removeAll(name);
    EXPECT_EQ(left, QStringList{QStringLiteral("Album.pdf")});
    const QString album = photos.filePath(QStringLiteral("Album.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(album, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(album), 1) << "the page being made when the signal came was kept";
    EXPECT_TRUE(QDir(run.DataHome()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitDuringBuildTest,
                         testing::Values(QuitSignalCase{"Sigterm", SIGTERM}, QuitSignalCase{"Sighup", SIGHUP}),
                         [](const testing::TestParamInfo<QuitSignalCase>& info) {
                             return std::string(info.param.name);
                         });
