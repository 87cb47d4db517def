// Two builds from the file manager into one folder at once, both "All to
// One" and so both named after the folder, as two copies of the program
// with one profile run them through velmora-list.

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

struct RaceCase {
    const char* name;
    bool existing; // "w.pdf" is there before either build
    QString firstBuilds; // the name the build that started first ends with
    QString secondBuilds;
};

void PrintTo(const RaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConcurrentListBuildsTest : public testing::TestWithParam<RaceCase>
{
};

// The program velmora-list started (its only child).
qint64 programOf(qint64 launcher)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(launcher));
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pids = children.readAll().simplified().split(' ');
    return pids.isEmpty() || pids.first().isEmpty() ? -1 : pids.first().toLongLong();
}

QStringList pdfFiles(const TempDir& dir)
{
    return dir.fileNames(QStringLiteral("w")).filter(QStringLiteral(".pdf"));
}

} // namespace

// The first build has begun its document under the name it chose and is
// held there (stopped) while the second builds, chooses the same name
// (nothing had it yet) and finishes. The first then finds its name taken.
// Fault guarded: the first build's file replaced the second's, which was
// lost, both builds having said they succeeded.
TEST_P(ConcurrentListBuildsTest, BothBuildsKeepTheirFiles)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir dir;
    dir.makeDir(QStringLiteral("w"));
    const QString folder = dir.filePath(QStringLiteral("w"));
    const QStringList first{QStringLiteral("a1.png"), QStringLiteral("a2.png"), QStringLiteral("a3.png")};
    const QStringList second{QStringLiteral("r1.png"), QStringLiteral("r2.png")};
    int seed = 0;
    for (const QString& name : first + second)
        ASSERT_TRUE(ImageFixtures::writeImage(folder + u'/' + name, ImageFixtures::pattern(64, 48, ++seed), "PNG"));
    if (GetParam().existing)
        dir.writeFile(QStringLiteral("w/w.pdf"), "kept");

    QProcess firstBuild;
    firstBuild.setProcessEnvironment(run.Environment());
    firstBuild.setWorkingDirectory(folder);
    firstBuild.start(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("all-to-one")} + first);
    ASSERT_TRUE(firstBuild.waitForStarted());
    // The first build's program holds its document open: its name is chosen.
    qint64 program = -1;
    QElapsedTimer waited;
    waited.start();
    while ((program < 0 || ProgramRun::WrittenInto(program, folder, first + second) < 0)
           && firstBuild.state() == QProcess::Running && waited.elapsed() < kProgramHangMs) {
        program = programOf(firstBuild.processId());
        QThread::msleep(5);
    }
    ASSERT_GE(program, 0);
    ASSERT_EQ(::kill(pid_t(program), SIGSTOP), 0);
    const bool begun = ProgramRun::WrittenInto(program, folder, first + second) >= 0;
    const PdfCheck::ToolResult secondResult =
        run.Run(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("all-to-one")} + second, folder);
    ::kill(pid_t(program), SIGCONT);
    ASSERT_TRUE(begun) << "the first build ended before the second began";
    ASSERT_TRUE(ProgramRun::EndsWithin(firstBuild, kProgramHangMs));

    EXPECT_EQ(secondResult.exitCode, CListBuildExitStatus::kAllBuilt) << secondResult.err.toStdString();
    EXPECT_EQ(firstBuild.exitCode(), CListBuildExitStatus::kAllBuilt)
        << firstBuild.readAllStandardError().toStdString();
    QStringList expected{GetParam().firstBuilds, GetParam().secondBuilds};
    if (GetParam().existing)
        expected << QStringLiteral("w.pdf");
    expected.sort();
    EXPECT_EQ(pdfFiles(dir), expected);
    const std::pair<QString, int> built[] = {{GetParam().firstBuilds, int(first.size())},
                                             {GetParam().secondBuilds, int(second.size())}};
    for (const auto& [name, pages] : built) {
        const QString path = folder + u'/' + name;
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(path, &report)) << name.toStdString() << ": " << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(path), pages) << name.toStdString();
    }
    if (GetParam().existing) {
        EXPECT_EQ(readFileBytes(folder + QStringLiteral("/w.pdf")), QByteArray("kept"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ConcurrentListBuildsTest,
    testing::Values(RaceCase{"EmptyFolder", false, QStringLiteral("w (1).pdf"), QStringLiteral("w.pdf")},
                    RaceCase{"NameTakenBefore", true, QStringLiteral("w (2).pdf"), QStringLiteral("w (1).pdf")}),
    [](const testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });
