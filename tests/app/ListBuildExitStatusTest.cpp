// The exit status of a build the file manager starts, through velmora-list
// as its menus run it: 0 only when every source was built, and a status of
// its own for a list with nothing to build and for a build that left
// sources out (the cancel's is in QuitDuringBuildTest).

#include "app/CListBuildExitStatus.h"
#include "ImageFixtures.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QFile>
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

namespace {

// Where the zero byte stands in the list file.
enum class ZeroByteIn { Folder, Destination, Name };

struct ZeroByteListCase {
    const char* name;
    bool secondVersion; // "\x00" in a second-version file, else the raw byte
    ZeroByteIn where;
    int line;
};

class ZeroByteListTest : public testing::TestWithParam<ZeroByteListCase>
{
};

QByteArray listHolding(const ZeroByteListCase& c, const QByteArray& folder)
{
    const QByteArray zero = c.secondVersion ? QByteArray("\\x00") : QByteArray(1, '\0');
    QByteArray list = c.secondVersion ? "<Velmora List 2>\r\n" : "";
    list += "<Current Folder>\r\n" + folder + (c.where == ZeroByteIn::Folder ? zero + "x" : QByteArray()) + "\r\n";
    list += "<Destination PDF File>\r\nAlbum" + (c.where == ZeroByteIn::Destination ? zero + "x" : QByteArray())
            + ".pdf\r\n<Current Selected Files>\r\na.jpg\r\nb.jpg" + (c.where == ZeroByteIn::Name ? zero : QByteArray())
            + "\r\n";
    return list;
}

} // namespace

// The program refuses the list with a message naming it and the line, ends
// with 1 and writes nothing, in the folder the list names or the one its
// text up to the zero byte names.
// Fault guarded: the folder was cut at the zero byte and the All to One
// build looped for ever at full speed, deaf to SIGTERM; a cut destination
// became another file's name; a cut name was left out and the rest built.
TEST_P(ZeroByteListTest, ListIsRefusedAndNothingIsWritten)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir photos;
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
        ASSERT_TRUE(ImageFixtures::writeImage(photos.filePath(name), ImageFixtures::pattern(40, 30, 1), "JPEG"));
    TempDir listDir;
    const QString listFile =
        listDir.writeFile(QStringLiteral("list.txt"), listHolding(GetParam(), QFile::encodeName(photos.path())));
    const PdfCheck::ToolResult result =
        run.Velmora({QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), listFile});
    EXPECT_EQ(result.exitCode, CListBuildExitStatus::kNothingBuilt) << result.err.toStdString();
    const QString said = QString::fromLocal8Bit(result.err);
    EXPECT_TRUE(said.contains(listFile)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("zero byte in line %1").arg(GetParam().line))) << said.toStdString();
    EXPECT_EQ(photos.fileNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
}

INSTANTIATE_TEST_SUITE_P(Lists, ZeroByteListTest,
                         testing::Values(ZeroByteListCase{"FolderRaw", false, ZeroByteIn::Folder, 2},
                                         ZeroByteListCase{"DestinationRaw", false, ZeroByteIn::Destination, 4},
                                         ZeroByteListCase{"NameRaw", false, ZeroByteIn::Name, 7},
                                         ZeroByteListCase{"FolderEscaped", true, ZeroByteIn::Folder, 3},
                                         ZeroByteListCase{"DestinationEscaped", true, ZeroByteIn::Destination, 5},
                                         ZeroByteListCase{"NameEscaped", true, ZeroByteIn::Name, 8}),
                         [](const testing::TestParamInfo<ZeroByteListCase>& info) {
                             return std::string(info.param.name);
                         });
