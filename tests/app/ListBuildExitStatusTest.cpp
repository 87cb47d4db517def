// The end of a build the file manager starts, through velmora-list as its
// menus run it: the exit status is 0 only when every source was built, with
// a status of its own for a list with nothing to build and for a build that
// left sources out (the cancel's is in QuitDuringBuildTest); a build that
// did not build every file says which and why, in the main window's words,
// and one that built them all ends without a word.

#include "app/listmode/CListBuildExitStatus.h"
#include "HostileFiles.h"
#include "ImageFixtures.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct ExitStatusCase {
    const char* name;
    const char* mode; // velmora-list's first argument
    // By the start of their names: "good" images, "bad" files no reader
    // takes, "huge" JPEG files whose header is above the pixel limit, "dir"
    // folders, "fifo" named pipes, "gone" names of nothing.
    QStringList sources;
    int expected;
    int pdfs; // destinations written
    // What the closing message says, each piece as it stands; none: no
    // closing message at all.
    QStringList message;
};

void PrintTo(const ExitStatusCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListBuildExitStatusTest : public testing::TestWithParam<ExitStatusCase>
{
};

void writeSource(const TempDir& dir, const QString& name)
{
    if (name.startsWith(QStringLiteral("good"))) {
        EXPECT_TRUE(ImageFixtures::writeImage(dir.filePath(name), ImageFixtures::pattern(40, 30, 1), "JPEG"));
    } else if (name.startsWith(QStringLiteral("bad"))) {
        dir.writeFile(name, QByteArray("\xff\xd8 not a picture", 17));
    } else if (name.startsWith(QStringLiteral("huge"))) {
        dir.writeFile(name, HostileFiles::jpegHeader(65000, 65000));
    } else if (name.startsWith(QStringLiteral("dir"))) {
        dir.makeDir(name);
    } else if (name.startsWith(QStringLiteral("fifo"))) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(dir.filePath(name)).constData(), 0600), 0);
    }
}

// The messages the program showed, as it writes them for a run without
// anyone to answer: "velmora: caption: text".
QString shownMessages(const PdfCheck::ToolResult& result)
{
    return QString::fromLocal8Bit(result.err);
}

const QString kNotEveryFile = QStringLiteral("Building complete, but not every source file was built.");
const QString kNothing = QStringLiteral("No files has been converted to PDF document.");
const QString kNotAnImage = QStringLiteral("\"bad2.jpg\": not an image of a type the program reads");

} // namespace

// Faults guarded: a list build that built nothing, or only part of its
// list, ended with status 0, so a script or a file-manager action could
// not tell it from a build of every file; one that built nothing because
// its files were no images ended without a word, one that left out a file
// that was gone said "successful", and a folder named like an image made a
// build of every file end with status 3; a JPEG whose header promised
// 65,000 x 65,000 pixels was built as an image no viewer could draw.
TEST_P(ListBuildExitStatusTest, StatusAndMessageTellWhetherEverySourceWasBuilt)
{
    const ExitStatusCase& c = GetParam();
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir photos;
    for (const QString& name : c.sources)
        writeSource(photos, name);
    const PdfCheck::ToolResult result = run.Run(QStringLiteral(VELMORA_LIST_BINARY),
                                                QStringList{QString::fromLatin1(c.mode)} + c.sources, photos.path());
    const QString shown = shownMessages(result);
    EXPECT_EQ(result.exitCode, c.expected) << shown.toStdString();
    const QStringList pdfs = photos.fileNames().filter(QStringLiteral(".pdf"));
    EXPECT_EQ(pdfs.size(), c.pdfs) << pdfs.join(u' ').toStdString();
    for (const QString& pdf : pdfs) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(photos.filePath(pdf), &report)) << pdf.toStdString() << report.toStdString();
    }
    if (c.message.isEmpty()) {
        EXPECT_FALSE(shown.contains(QStringLiteral("velmora: Building...:"))) << shown.toStdString();
    }
    for (const QString& piece : c.message)
        EXPECT_TRUE(shown.contains(piece)) << "missing: " << piece.toStdString() << "\nshown: " << shown.toStdString();
    if (!c.message.isEmpty()) {
        EXPECT_FALSE(shown.contains(QStringLiteral("successful"))) << shown.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListBuildExitStatusTest,
    testing::Values(
        ExitStatusCase{"EverySourceBuilt",
                       "one-to-one",
                       {QStringLiteral("good1.jpg"), QStringLiteral("good2.jpg")},
                       CListBuildExitStatus::kAllBuilt,
                       2,
                       {}},
        ExitStatusCase{"FolderNamedLikeAnImage",
                       "one-to-one",
                       {QStringLiteral("good1.jpg"), QStringLiteral("dir2.jpg")},
                       CListBuildExitStatus::kAllBuilt,
                       1,
                       {}},
        ExitStatusCase{"SourceNoReaderTakes",
                       "one-to-one",
                       {QStringLiteral("good1.jpg"), QStringLiteral("bad2.jpg")},
                       CListBuildExitStatus::kNotAllBuilt,
                       1,
                       {kNotEveryFile, kNotAnImage}},
        ExitStatusCase{"OnlySourceNoReaderTakes",
                       "all-to-one",
                       {QStringLiteral("bad2.jpg")},
                       CListBuildExitStatus::kNotAllBuilt,
                       0,
                       {kNothing, kNotAnImage}},
        ExitStatusCase{"SourceNotARegularFile",
                       "all-to-one",
                       {QStringLiteral("good1.jpg"), QStringLiteral("fifo2.jpg")},
                       CListBuildExitStatus::kNotAllBuilt,
                       1,
                       {kNotEveryFile, QStringLiteral("\"fifo2.jpg\": cannot be read")}},
        ExitStatusCase{"ImageAboveThePixelLimit",
                       "one-to-one",
                       {QStringLiteral("good1.jpg"), QStringLiteral("huge2.jpg")},
                       CListBuildExitStatus::kNotAllBuilt,
                       1,
                       {kNotEveryFile, QStringLiteral("\"huge2.jpg\": the image has more than 268435456 pixels")}},
        ExitStatusCase{"SourceGone",
                       "all-to-one",
                       {QStringLiteral("good1.jpg"), QStringLiteral("gone2.jpg")},
                       CListBuildExitStatus::kNotAllBuilt,
                       1,
                       {kNotEveryFile, QStringLiteral("Can't access these source files; they were not built:"),
                        QStringLiteral("gone2.jpg")}},
        ExitStatusCase{"NothingToBuild",
                       "one-to-one",
                       {QStringLiteral("gone1.jpg"), QStringLiteral("gone2.jpg")},
                       CListBuildExitStatus::kNothingBuilt,
                       0,
                       {kNothing, QStringLiteral("gone1.jpg")}}),
    [](const testing::TestParamInfo<ExitStatusCase>& info) { return std::string(info.param.name); });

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
