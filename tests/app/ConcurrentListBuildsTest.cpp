// Two builds from the file manager into one folder at once, both "All to
// One" and so both named after the folder, as two copies of the program
// with one profile run them through velmora-list.

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <memory>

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

// Whether every thread of process `pid` has stopped (a signal's stop
// comes to each thread in its own time), or has ended.
bool stoppedWhole(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::all_of(threads.begin(), threads.end(), [&](const QString& thread) {
        QFile stat(tasks.filePath(thread) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return true; // the thread has ended
        // The state follows the name, which is in brackets and may hold spaces.
        const QByteArray line = stat.readAll();
        const qsizetype state = line.lastIndexOf(')') + 2;
        return state < line.size() && QByteArrayView("TtZX").contains(line.at(state));
    });
}

enum class Hold { Held, EndedFirst, Hung };

// Stops the program that `launcher` started while it writes its document,
// which has no name yet then, and leaves it stopped: `program` says which
// it is. Each look stops it first and sees what it holds then, so it
// cannot go on to name its document between the look and the stop; a
// look that finds it elsewhere lets it go on. EndedFirst: it ran whole
// between two looks (a busy machine), or never began a document; Hung:
// it did neither within the bound of a hang.
Hold holdWhileWriting(QProcess& launcher, const QString& folder, const QStringList& sources, qint64& program)
{
    bool held = false;
    const bool settled = pollUntil(
        [&] {
            program = programOf(launcher.processId());
            if (program < 0)
                return launcher.waitForFinished(0);
            if (::kill(pid_t(program), SIGSTOP) != 0 || !pollUntil([&] { return stoppedWhole(program); }))
                return false;
            held = ProgramRun::WrittenInto(program, folder, sources) >= 0;
            if (!held)
                ::kill(pid_t(program), SIGCONT);
            return held;
        },
        kProgramHangMs);
    if (!settled)
        return Hold::Hung;
    return held ? Hold::Held : Hold::EndedFirst;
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
    const QStringList first{QStringLiteral("a1.png"), QStringLiteral("a2.png"), QStringLiteral("a3.png")};
    const QStringList second{QStringLiteral("r1.png"), QStringLiteral("r2.png")};
    // A first build that ran whole before it could be held is run again,
    // in a folder of its own, until one is held (or a hang's bound passes).
    std::unique_ptr<TempDir> scene;
    QString folder;
    QProcess firstBuild;
    qint64 program = -1;
    QElapsedTimer tried;
    tried.start();
    for (Hold hold = Hold::EndedFirst; hold != Hold::Held;) {
        ASSERT_LT(tried.elapsed(), kProgramHangMs) << "the first build was never held while it wrote";
        scene = std::make_unique<TempDir>();
        folder = scene->makeDir(QStringLiteral("w"));
        int seed = 0;
        for (const QString& name : first + second)
            ASSERT_TRUE(ImageFixtures::writeImage(folder + u'/' + name, ImageFixtures::pattern(64, 48, ++seed), "PNG"));
        if (GetParam().existing)
            scene->writeFile(QStringLiteral("w/w.pdf"), "kept");
        firstBuild.setProcessEnvironment(run.Environment());
        firstBuild.setWorkingDirectory(folder);
        firstBuild.start(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("all-to-one")} + first);
        ASSERT_TRUE(firstBuild.waitForStarted());
        hold = holdWhileWriting(firstBuild, folder, first + second, program);
        ASSERT_NE(hold, Hold::Hung) << "the first build neither wrote nor ended";
    }
    const TempDir& dir = *scene;
    const PdfCheck::ToolResult secondResult =
        run.Run(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("all-to-one")} + second, folder);
    ::kill(pid_t(program), SIGCONT);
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
