// A file manager's build whose list names a file on a disk that does not
// answer (a network mount whose server went away), in the program's own
// mount namespace: through a list file, and through velmora-list as the
// file manager's menus run it. The build ends, the good sources are built,
// and the closing message names the silent one.

#include "app/listmode/CListBuildExitStatus.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SilentListCase {
    const char* name;
    bool throughLauncher; // velmora-list, else the program with a list file
};

void PrintTo(const SilentListCase& c, std::ostream* out)
{
    *out << c.name;
}

class SilentListSourceRun : public testing::TestWithParam<SilentListCase>
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("b.jpg")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
        // A thread held by the dead mount cannot be stopped for the leak
        // check at the end, which would then wait for it.
        run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), run.Environment().value(QStringLiteral("ASAN_OPTIONS"))
                                                                    + QStringLiteral(":detect_leaks=0"));
    }

    void TearDown() override
    {
        // The dead mount's waits end first, then the program, in every outcome.
        dead.reset();
        ProgramRun::EndsWithin(program, 0);
    }

    TempDir photos;
    TempDir mounts;
    TempDir listDir;
    std::unique_ptr<StalledFileSystem> dead;
    ProgramRun run;
    QProcess program;
};

} // namespace

// Fault guarded: the checks before the build looked at each listed file on
// the GUI thread: the one on the dead disk held it for good, so the build
// never ended, built nothing and said nothing.
TEST_P(SilentListSourceRun, TheBuildEndsWithTheGoodSourcesAndNamesTheSilentOne)
{
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")})
        ASSERT_TRUE(ImageFixtures::writeImage(photos.filePath(name), ImageFixtures::pattern(40, 30, 1), "JPEG"));
    const QString silent = dead->filePath(QStringLiteral("b.jpg"));
    program.setProcessEnvironment(run.Environment());
    program.setWorkingDirectory(photos.path());
    dead->runPrivately(program, true);
    if (GetParam().throughLauncher) {
        program.start(QStringLiteral(VELMORA_LIST_BINARY),
                      {QStringLiteral("all-to-one"), QStringLiteral("a.jpg"), silent, QStringLiteral("c.jpg")});
    } else {
        const QByteArray list = "<Velmora List 2>\r\n<Current Folder>\r\n" + QFile::encodeName(photos.path())
                                + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\na.jpg\r\n"
                                + QFile::encodeName(silent) + "\r\nc.jpg\r\n";
        program.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"),
                                                       listDir.writeFile(QStringLiteral("list.txt"), list)});
    }
    ASSERT_TRUE(program.waitForFinished(kProgramHangMs)) << "the build never ended";
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(program.exitCode(), CListBuildExitStatus::kNotAllBuilt) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Building complete, but not every source file was built.")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("their disk does not answer; they were not built:\n\"%1\"").arg(silent)))
        << said.toStdString();
    const QStringList pdfs = photos.fileNames().filter(QStringLiteral(".pdf"));
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(photos.filePath(pdfs.first()), &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(photos.filePath(pdfs.first())), 2);
}

INSTANTIATE_TEST_SUITE_P(Lists, SilentListSourceRun,
                         testing::Values(SilentListCase{"ListFile", false}, SilentListCase{"Launcher", true}),
                         [](const testing::TestParamInfo<SilentListCase>& info) {
                             return std::string(info.param.name);
                         });
