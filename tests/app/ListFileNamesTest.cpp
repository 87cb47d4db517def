// File-manager builds as users start them: the real velmora-list runs the
// real program on names of every kind, and the PDFs it writes are checked
// by qpdf and poppler.

#include "app/listmode/CListBuildExitStatus.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/LocalFileName.h"
#include "ProgramRun.h"
#include "RawNames.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names a user's disk may hold, each an image the build takes.
const QList<QByteArray> kOddNames{"a\xff.jpg",
                                  "a\xfe.jpg",
                                  "line\nbreak.jpg",
                                  "-qmljsdebugger=port:1234,block.jpg",
                                  "-platform.jpg",
                                  "<Current Selected Files>.jpg",
                                  "back\\slash \xc3\xa9.jpg"};

class ListFileNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
        folder = RawNames::join(dir.path(), "dir\xff");
        ASSERT_EQ(::mkdir(LocalFileName::Encode(folder).constData(), 0700), 0);
    }

    // A JPEG under each name in the odd folder; their absolute paths.
    QStringList writeImages(const QList<QByteArray>& names)
    {
        QStringList paths;
        for (int i = 0; i < names.size(); ++i) {
            const QString made = dir.filePath(QStringLiteral("made.jpg"));
            EXPECT_TRUE(ImageFixtures::writeImage(made, ImageFixtures::pattern(40, 30, i), "JPEG"));
            paths.append(RawNames::join(folder, names[i]));
            EXPECT_TRUE(RawNames::moveTo(made, paths.last()));
        }
        return paths;
    }

    PdfCheck::ToolResult velmoraList(const char* mode, const QStringList& paths, int seconds = 120)
    {
        QList<QByteArray> arguments{mode, "--"};
        for (const QString& path : paths)
            arguments.append(LocalFileName::Encode(path));
        return RawNames::run(QStringLiteral(VELMORA_LIST_BINARY), arguments, run.Environment(), {}, seconds);
    }

    // Pages of a PDF at any name, counted by poppler, after qpdf's check.
    int checkedPages(const QString& pdf) { return RawNames::checkedPageCount(pdf, dir.path()); }

    ProgramRun run;
    TempDir dir;
    RawNames::Sweeper sweeper{dir.path()};
    QString folder;
};

} // namespace

// Fault guarded: names that are not UTF-8 came to the program as U+FFFD,
// names with a line break were left out, and "-qmljsdebugger=..." was
// taken by Qt as its own option; the build then refused the whole list.
TEST_F(ListFileNamesTest, AllToOneBuildsEveryOddNameIntoTheFolderNamedPdf)
{
    const QStringList paths = writeImages(kOddNames);
    const PdfCheck::ToolResult result = velmoraList("all-to-one", paths);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QString pdf = RawNames::join(folder, "dir\xff.pdf");
    ASSERT_TRUE(RawNames::exists(pdf)) << RawNames::entries(folder).join(u' ').toStdString();
    EXPECT_EQ(checkedPages(pdf), kOddNames.size());
    EXPECT_FALSE(result.err.contains("could not")) << result.err.constData();
}

TEST_F(ListFileNamesTest, OneToOneWritesEachPdfUnderItsSourcesOwnName)
{
    const QStringList paths = writeImages(kOddNames);
    const PdfCheck::ToolResult result = velmoraList("one-to-one", paths);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    for (const QByteArray& name : kOddNames) {
        const QString pdf = RawNames::join(folder, name.chopped(4) + ".pdf");
        ASSERT_TRUE(RawNames::exists(pdf)) << LocalFileName::Display(pdf).toStdString();
        EXPECT_EQ(checkedPages(pdf), 1);
    }
    // Nothing else: no U+FFFD twin of a name.
    EXPECT_EQ(RawNames::entries(folder).size(), 2 * kOddNames.size());
}

// Fault guarded: a list of 20,000 names lost the names before a later line
// "<Current Selected Files>" (15,226 pages of 20,000).
TEST_F(ListFileNamesTest, TwentyThousandNamesWithATagLikeNameBuildWhole)
{
    constexpr int kCount = 20000;
    const QString image = dir.filePath(QStringLiteral("one.jpg"));
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(8, 8, 1), "JPEG"));
    QStringList paths;
    for (int i = 0; i < kCount; ++i) {
        const QByteArray name = i == kCount / 2 ? QByteArray("<Current Selected Files>.jpg")
                                                : "p" + QByteArray::number(i) + (i % 3 == 0 ? "\xff" : "") + ".jpg";
        paths.append(RawNames::join(folder, name));
        ASSERT_EQ(::link(QFile::encodeName(image).constData(), LocalFileName::Encode(paths.last()).constData()), 0);
    }
    const PdfCheck::ToolResult result = velmoraList("all-to-one", paths, 280);
    ASSERT_EQ(result.exitCode, 0) << result.err.right(2000).constData();
    EXPECT_EQ(checkedPages(RawNames::join(folder, "dir\xff.pdf")), kCount);
}

namespace {

struct BadListCase {
    const char* name;
    const char* expected;
};

class BadListFileTest : public testing::TestWithParam<BadListCase>
{
};

} // namespace

// Fault guarded: a missing, FIFO or directory list file ended at once with
// exit code 0 and no word; one without tags said "Free space on disk  is
// not enough, please free at least 0 bytes on the disk."
TEST_P(BadListFileTest, GetsAMessageAndANonZeroExit)
{
    const BadListCase& c = GetParam();
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir dir;
    QString list = dir.filePath(QStringLiteral("list.txt"));
    const std::string kind = c.name;
    if (kind == "Fifo")
        ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    else if (kind == "Folder")
        dir.makeDir(QStringLiteral("list.txt"));
    else if (kind == "NoTags")
        dir.writeFile(QStringLiteral("list.txt"), "a.jpg\r\nb.jpg\r\n");
    const PdfCheck::ToolResult result = run.Run(
        QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list}, {}, 60);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, -1) << "still running";
    EXPECT_TRUE(result.err.contains(("The list file \"" + list + "\" " + QString::fromUtf8(c.expected)).toUtf8()))
        << result.err.constData();
    EXPECT_FALSE(result.err.contains("Free space")) << result.err.constData();
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadListFileTest,
                         testing::Values(BadListCase{"Missing", "does not exist."},
                                         BadListCase{"Fifo", "is not a regular file."},
                                         BadListCase{"Folder", "is not a regular file."},
                                         BadListCase{"NoTags", "holds no file list."}),
                         [](const testing::TestParamInfo<BadListCase>& info) { return std::string(info.param.name); });

// What the reader could not read is named in the build's closing message,
// and the other files are built.
TEST_F(ListFileNamesTest, UnreadableNamesAreNamedInTheBuildsMessage)
{
    writeImages({"a.jpg", "b.jpg"});
    const QByteArray text = "<Current Folder>\r\n" + LocalFileName::Encode(folder)
                            + "\r\n<Destination PDF File>\r\nout.pdf\r\n<Current Selected Files>\r\n"
                              "a.jpg\r\nbad\nname.jpg\r\nb.jpg\r\ngone.jpg\r\nunfinished.jpg";
    const QString list = dir.writeFile(QStringLiteral("list.txt"), text);
    const PdfCheck::ToolResult result = run.Run(
        QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list}, {}, 60);
    // The names left out make it a build of part of the list.
    ASSERT_EQ(result.exitCode, CListBuildExitStatus::kNotAllBuilt) << result.err.constData();
    EXPECT_EQ(checkedPages(RawNames::join(folder, "out.pdf")), 2);
    EXPECT_TRUE(result.err.contains("Building complete, but not every source file was built."))
        << result.err.constData();
    EXPECT_FALSE(result.err.contains("successful")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("line 7: a name holding a line break")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("line 11: the last line is not complete")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("gone.jpg")) << result.err.constData();
}

namespace {

struct NameCase {
    const char* name;
    QByteArray destination;
};

class ListDestinationNameTest : public testing::TestWithParam<NameCase>
{
};

} // namespace

// Fault guarded: "../escaped" from a list file wrote the PDF above the
// chosen folder; an empty name wrote a hidden ".pdf".
TEST_P(ListDestinationNameTest, IsRefusedAndNothingIsWritten)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("photos"));
    ASSERT_TRUE(ImageFixtures::writeImage(folder + QStringLiteral("/a.jpg"), ImageFixtures::pattern(40, 30), "JPEG"));
    const QByteArray text = "<Velmora List 2>\r\n<Current Folder>\r\n" + QFile::encodeName(folder)
                            + "\r\n<Destination PDF File>\r\n" + GetParam().destination
                            + "\r\n<Current Selected Files>\r\na.jpg\r\n";
    const QString list = dir.writeFile(QStringLiteral("list.txt"), text);
    const PdfCheck::ToolResult result = run.Run(
        QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list}, {}, 60);
    EXPECT_NE(result.exitCode, -1);
    EXPECT_TRUE(result.err.contains("file name")) << result.err.constData();
    EXPECT_EQ(dir.fileNames(), QStringList{"list.txt"});
    EXPECT_EQ(dir.fileNames(QStringLiteral("photos")), QStringList{"a.jpg"});
}

INSTANTIATE_TEST_SUITE_P(Names, ListDestinationNameTest,
                         testing::Values(NameCase{"Parent", "../escaped.pdf"}, NameCase{"Empty", ""},
                                         NameCase{"OnlyExtension", ".pdf"}, NameCase{"Dots", "..\\x2F..\\x2Fx.pdf"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });
