// The exit status of a build the file manager starts, through velmora-list
// as its menus run it: 0 only when every source was built, and a status of
// its own for a list with nothing to build and for a build that left
// sources out (the cancel's is in QuitDuringBuildTest).

#include "app/CListBuildExitStatus.h"
#include "ImageFixtures.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct ExitStatusCase {
    const char* name;
    QStringList sources; // "good" images, "bad" files no reader takes, "gone" names
    int expected;
    int pdfs; // destinations written
};

class ListBuildExitStatusTest : public testing::TestWithParam<ExitStatusCase>
{
};

void writeSource(const TempDir& dir, const QString& name)
{
    if (name.startsWith(QStringLiteral("good")))
        EXPECT_TRUE(ImageFixtures::writeImage(dir.filePath(name), ImageFixtures::pattern(40, 30, 1), "JPEG"));
    else if (name.startsWith(QStringLiteral("bad")))
        dir.writeFile(name, QByteArray("\xff\xd8 not a picture", 17));
}

} // namespace

// Fault guarded: a list build that built nothing, or only part of its
// list, ended with status 0, so a script or a file-manager action could
// not tell it from a build of every file.
TEST_P(ListBuildExitStatusTest, StatusTellsWhetherEverySourceWasBuilt)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir photos;
    for (const QString& name : GetParam().sources)
        writeSource(photos, name);
    const PdfCheck::ToolResult result =
        run.Run(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("one-to-one")} + GetParam().sources,
                photos.path());
    EXPECT_EQ(result.exitCode, GetParam().expected) << result.err.toStdString();
    EXPECT_EQ(photos.fileNames().filter(QStringLiteral(".pdf")).size(), GetParam().pdfs);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListBuildExitStatusTest,
                         testing::Values(ExitStatusCase{"EverySourceBuilt",
                                                        {QStringLiteral("good1.jpg"), QStringLiteral("good2.jpg")},
                                                        CListBuildExitStatus::kAllBuilt,
                                                        2},
                                         ExitStatusCase{"SourceNoReaderTakes",
                                                        {QStringLiteral("good1.jpg"), QStringLiteral("bad2.jpg")},
                                                        CListBuildExitStatus::kNotAllBuilt,
                                                        1},
                                         ExitStatusCase{"SourceGone",
                                                        {QStringLiteral("good1.jpg"), QStringLiteral("gone2.jpg")},
                                                        CListBuildExitStatus::kNotAllBuilt,
                                                        1},
                                         ExitStatusCase{"NothingToBuild",
                                                        {QStringLiteral("gone1.jpg"), QStringLiteral("gone2.jpg")},
                                                        CListBuildExitStatus::kNothingBuilt,
                                                        0}),
                         [](const testing::TestParamInfo<ExitStatusCase>& info) {
                             return std::string(info.param.name);
                         });
