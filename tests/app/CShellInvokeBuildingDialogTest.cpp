#include "CShellInvokeBuildingDialog.h"
#include "CShellInvokeListWriter.h"
#include "ShellInvokeListFormat.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QByteArray kHead = "<Building Mode>\r\nAll to One\r\n<Current Folder>\r\n/photos\r\n"
                         "<Destination PDF File>\r\nphotos.pdf\r\n<Current Selected Files>\r\n";

struct ReadCase {
    const char* name;
    QByteArray contents;
    QStringList paths;
    const char* folder;
    const char* destination;
};

class CShellInvokeReadTest : public testing::TestWithParam<ReadCase>
{
};

} // namespace

TEST_P(CShellInvokeReadTest, Reads)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.writeFile(QStringLiteral("list.txt"), c.contents));
    ASSERT_TRUE(reader.ReadListFile());
    EXPECT_EQ(reader.GetSelectedPaths(), c.paths);
    EXPECT_EQ(reader.GetCurrentFolder(), QString::fromUtf8(c.folder));
    EXPECT_EQ(reader.GetDestinationPDFFile(), QString::fromUtf8(c.destination));
    ASSERT_EQ(reader.GetFileCount(), c.paths.size());
    for (int i = 0; i < reader.GetFileCount(); ++i) {
        EXPECT_EQ(reader.GetItem(i).FullPath, c.paths[i]);
        EXPECT_EQ(reader.GetItem(i).RotationText, QStringLiteral("0"));
        EXPECT_EQ(reader.GetItem(i).Attributes, 32u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CShellInvokeReadTest,
    testing::Values(
        ReadCase{"ThreeNamesInFileOrder",
                 kHead + "c.jpg\r\na.jpg\r\nb.png\r\n",
                 {"/photos/c.jpg", "/photos/a.jpg", "/photos/b.png"},
                 "/photos/",
                 "photos.pdf"},
        ReadCase{"LastNameWithoutLineEndIsNotTaken",
                 kHead + "a.jpg\r\nb.jpg\r\nc.jpg",
                 {"/photos/a.jpg", "/photos/b.jpg"},
                 "/photos/",
                 "photos.pdf"},
        ReadCase{"NameEndedByLineFeedAloneEndsTheList", kHead + "a.jpg\nb.jpg\r\n", {}, "/photos/", "photos.pdf"},
        ReadCase{"FolderWithTrailingSlash",
                 "<Current Folder>\r\n/photos/\r\n<Current Selected Files>\r\na.jpg\r\n",
                 {"/photos/a.jpg"},
                 "/photos/",
                 ""},
        ReadCase{"TagsInAnyOrder",
                 "<Destination PDF File>\r\nout.pdf\r\n<Current Folder>\r\n/x\r\n<Building Mode>\r\nOne to One\r\n"
                 "<Current Selected Files>\r\nsub/a.jpg\r\n",
                 {"/x/sub/a.jpg"},
                 "/x/",
                 "out.pdf"},
        ReadCase{"EmptyLineIsTheFolderItself",
                 kHead + "a.jpg\r\n\r\nb.jpg\r\n",
                 {"/photos/a.jpg", "/photos/", "/photos/b.jpg"},
                 "/photos/",
                 "photos.pdf"},
        ReadCase{"NonAsciiNamesDecodedWithTheLocale",
                 kHead + "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.jpg\r\n",
                 {QStringLiteral("/photos/\u00e9t\u00e9 \u65e5.jpg")},
                 "/photos/",
                 "photos.pdf"},
        ReadCase{"MissingFolderTagGivesNamesAsTheyStand", "<Current Selected Files>\r\na.jpg\r\n", {"a.jpg"}, "", ""},
        ReadCase{"FirstChunkWithoutLineFeedReadsNothing", "<Current Selected Files> a.jpg", {}, "", ""},
        ReadCase{"EmptyFile", "", {}, "", ""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(CShellInvokeBuildingDialogTest, ValueEndsAtLineFeedAloneToo)
{
    CShellInvokeBuildingDialog reader;
    reader.ParseListChunk("<Destination PDF File>\r\nname.pdf\n<Current Folder>\r\n/f\rjunk\r\n", 1);
    EXPECT_EQ(reader.GetDestinationPDFFile(), QStringLiteral("name.pdf"));
    EXPECT_EQ(reader.GetCurrentFolder(), QStringLiteral("/f/"));
}

TEST(CShellInvokeBuildingDialogTest, LongLinesAreTakenWhole)
{
    TempDir dir;
    const QByteArray longName = QByteArray(5000, 'n') + ".jpg";
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.writeFile(QStringLiteral("list.txt"), kHead + longName + "\r\nz.jpg\r\n"));
    ASSERT_TRUE(reader.ReadListFile());
    EXPECT_EQ(reader.GetSelectedPaths(),
              (QStringList{QStringLiteral("/photos/") + QString::fromLatin1(longName), "/photos/z.jpg"}));
}

TEST(CShellInvokeBuildingDialogTest, TagsBeyondTheFirstChunkAreNotValues)
{
    TempDir dir;
    QByteArray contents;
    while (contents.size() < ShellInvokeListFormat::kChunkSize)
        contents += "padding line\r\n";
    contents += "<Current Folder>\r\n/late\r\n<Destination PDF File>\r\nlate.pdf\r\n";
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.writeFile(QStringLiteral("list.txt"), contents));
    ASSERT_TRUE(reader.ReadListFile());
    EXPECT_TRUE(reader.GetCurrentFolder().isEmpty());
    EXPECT_TRUE(reader.GetDestinationPDFFile().isEmpty());
}

TEST(CShellInvokeBuildingDialogTest, MissingFileOrNotARegularFileIsNotRead)
{
    TempDir dir;
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(reader.ReadListFile());
    reader.SetListFilePath(QString());
    EXPECT_FALSE(reader.ReadListFile());
    reader.SetListFilePath(dir.path());
    EXPECT_FALSE(reader.ReadListFile());
    // A FIFO would block the reader for ever.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    reader.SetListFilePath(fifo);
    EXPECT_FALSE(reader.ReadListFile());
}

// 250,000 names span many chunks: every name at a seam is taken once, whole.
TEST(CShellInvokeBuildingDialogTest, ManyNamesAcrossChunkSeams)
{
    TempDir dir;
    constexpr int kCount = 250000;
    QByteArray contents = kHead;
    QList<qsizetype> lineStarts;
    for (int i = 0; i < kCount; ++i) {
        lineStarts.append(contents.size());
        contents += "image-" + QByteArray::number(i) + ".jpg\r\n";
    }
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.writeFile(QStringLiteral("list.txt"), contents));
    ASSERT_TRUE(reader.ReadListFile());
    ASSERT_EQ(reader.GetFileCount(), kCount);
    EXPECT_EQ(reader.GetItemIndexes().size(), size_t(kCount));

    // Walk the chunks as the reader does and check the names around each seam.
    qsizetype chunkStart = 0;
    int seams = 0;
    while (chunkStart + ShellInvokeListFormat::kChunkSize < contents.size()) {
        const QByteArray chunk = contents.mid(chunkStart, ShellInvokeListFormat::kChunkSize);
        chunkStart += chunk.lastIndexOf('\n') + 1;
        const qsizetype line =
            std::upper_bound(lineStarts.begin(), lineStarts.end(), chunkStart) - lineStarts.begin() - 1;
        for (qsizetype i = std::max<qsizetype>(0, line - 1); i <= std::min<qsizetype>(kCount - 1, line + 1); ++i)
            ASSERT_EQ(reader.GetSelectedPaths().at(i), QStringLiteral("/photos/image-%1.jpg").arg(i))
                << "seam " << seams;
        ++seams;
    }
    EXPECT_GT(seams, 40);
    EXPECT_EQ(reader.GetItem(kCount - 1).FileName, QStringLiteral("image-%1.jpg").arg(kCount - 1));
}

TEST(CShellInvokeListWriterTest, WrittenListReadsBackWithNamesRelativeToTheFirstFilesFolder)
{
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("Trip 2024"));
    const QStringList paths{folder + QStringLiteral("/b one.jpg"), folder + QStringLiteral("/sub/\u00e9t\u00e9.png"),
                            folder + QStringLiteral("/a.pdf")};
    const QByteArray contents = CShellInvokeListWriter::Compose(CShellInvokeListWriter::Mode::AllToOne, paths);
    EXPECT_TRUE(contents.contains("\r\nb one.jpg\r\n"));
    QString error;
    const QString listFile = CShellInvokeListWriter::WriteTemporary(dir.path(), contents, error);
    ASSERT_FALSE(listFile.isEmpty()) << error.toStdString();
    EXPECT_EQ(QFile::permissions(listFile)
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(listFile);
    ASSERT_TRUE(reader.ReadListFile());
    EXPECT_EQ(reader.GetSelectedPaths(), paths);
    EXPECT_EQ(reader.GetDestinationPDFFile(), QStringLiteral("Trip 2024.pdf"));
    EXPECT_EQ(reader.GetBuildingMode(), QStringLiteral("All to One"));
}

// Fault guarded: a name with a line break would read back as two names,
// one of which may be another file.
TEST(CShellInvokeListWriterTest, NameWithALineBreakIsLeftOut)
{
    QStringList refused;
    const QByteArray contents = CShellInvokeListWriter::Compose(
        CShellInvokeListWriter::Mode::OneToOne, {"/p/a.jpg", "/p/evil\r\n../../etc/x.jpg", "/p/b\n.jpg"}, &refused);
    EXPECT_EQ(refused.size(), 2);
    CShellInvokeBuildingDialog reader;
    reader.ParseListChunk(contents, 1);
    EXPECT_EQ(reader.GetSelectedPaths(), QStringList{"/p/a.jpg"});
}
