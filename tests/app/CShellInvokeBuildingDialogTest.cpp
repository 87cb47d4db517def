/*
 * Checks the text list that carries a selection of files to the PDF builder, from the writing side
 * and the reading side. CShellInvokeListWriter composes tagged CRLF lines and stores them in a
 * temporary file; CShellInvokeBuildingDialog is given a path, reads the file and then answers for
 * the folder, destination and names. Some tests skip the file and parse text straight into a
 * Contents. Two forms of the list are read: a first version with raw names, and a second one,
 * marked by its opening line, whose escapes can carry line breaks and a leading "<". Several tests
 * build lists larger than one chunk, because tags count only in the first chunk.
 */
#include "app/listmode/CShellInvokeBuildingDialog.h"
#include "app/listmode/CShellInvokeListWriter.h"
#include "app/listmode/ShellInvokeListFormat.h"
#include "platform/LocalFileName.h"
#include "platform/ShellNamespace.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

namespace {

// The writer works on bytes, not on QString, so that a name that is not valid UTF-8 can pass
// through unchanged.
std::vector<std::string> bytesOf(const QStringList& paths)
{
    std::vector<std::string> bytes;
    for (const QString& path : paths)
        bytes.push_back(LocalFileName::Encode(path).toStdString());
    return bytes;
}

const QByteArray kHead = "<Building Mode>\r\nAll to One\r\n<Current Folder>\r\n/photos\r\n"
                         "<Destination PDF File>\r\nphotos.pdf\r\n<Current Selected Files>\r\n";

// The folder and destination are kept as raw bytes and decoded in the test, so a case can expect
// bytes that are not UTF-8.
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
    // True means that a list was found, not that it holds names: the case whose only line has no
    // line feed is read with success and gives no files. A text without the tag for selected files
    // is refused instead, as a later test shows.
    ASSERT_TRUE(reader.ReadListFile());
    EXPECT_EQ(reader.GetSelectedPaths(), c.paths);
    EXPECT_EQ(reader.GetCurrentFolder(), LocalFileName::Decode(c.folder));
    EXPECT_EQ(reader.GetDestinationPDFFile(), LocalFileName::Decode(c.destination));
    // Has to be an ASSERT, since the loop uses the reader's count as an index into the expected
    // paths.
    ASSERT_EQ(reader.GetFileCount(), c.paths.size());
    for (int i = 0; i < reader.GetFileCount(); ++i) {
        EXPECT_EQ(reader.GetItem(i).FullPath, c.paths[i]);
        EXPECT_EQ(reader.GetItem(i).RotationText, QStringLiteral("0"));
        // The name is what follows the last slash: "/x/sub/a.jpg" gives "a.jpg", and "a.jpg" stays
        // whole. The entry "/photos/", which comes from an empty line, gives an empty name and
        // still does not carry the folder attribute.
        EXPECT_EQ(reader.GetItem(i).FileName, c.paths[i].section(u'/', -1));
        EXPECT_FALSE(reader.GetItem(i).Attributes & ShellAttributes::kFolder);
    }
}

// A name is the line up to CR LF, joined to the folder. In a first-version list "a.jpg\nb.jpg" is
// therefore one name with a line feed in it and is dropped whole, leaving c.jpg. A last name
// without a line end is dropped too, as it may be cut short. In a second-version list "\x3C" gives
// "<", a doubled backslash gives one, an unknown escape such as "\q" stays as written, and an
// absolute path is not joined to the folder.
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
        // Fault guarded: a bare LF ended the whole list.
        ReadCase{"NameHoldingALineFeedIsLeftOutAndTheListGoesOn",
                 kHead + "a.jpg\nb.jpg\r\nc.jpg\r\n",
                 {"/photos/c.jpg"},
                 "/photos/",
                 "photos.pdf"},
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
        ReadCase{"BytesThatAreNotUtf8AreKept",
                 kHead + "a\xff.jpg\r\na\xfe.jpg\r\n",
                 {QStringLiteral("/photos/") + LocalFileName::Decode("a\xff.jpg"),
                  QStringLiteral("/photos/") + LocalFileName::Decode("a\xfe.jpg")},
                 "/photos/",
                 "photos.pdf"},
        ReadCase{"NonAsciiNamesDecodedWithTheLocale",
                 kHead + "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.jpg\r\n",
                 {QStringLiteral("/photos/\u00e9t\u00e9 \u65e5.jpg")},
                 "/photos/",
                 "photos.pdf"},
        ReadCase{"MissingFolderTagGivesNamesAsTheyStand", "<Current Selected Files>\r\na.jpg\r\n", {"a.jpg"}, "", ""},
        ReadCase{"FirstChunkWithoutLineFeedReadsNothing", "<Current Selected Files> a.jpg", {}, "", ""},
        ReadCase{"SecondVersionHoldsAnyName",
                 "<Velmora List 2>\r\n<Current Folder>\r\n/d\\xFF\r\n<Destination PDF File>\r\n"
                 "..\\x0Aodd.pdf\r\n<Current Selected Files>\r\n"
                 "line\\nbreak.jpg\r\n\\x3CCurrent Selected Files>\r\nback\\\\slash\\q.jpg\r\n/abs/x.jpg\r\n",
                 {LocalFileName::Decode("/d\xff/line\nbreak.jpg"),
                  LocalFileName::Decode("/d\xff/<Current Selected Files>"),
                  LocalFileName::Decode("/d\xff/back\\slash\\q.jpg"), "/abs/x.jpg"},
                 "/d\xff/",
                 "..\nodd.pdf"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(CShellInvokeBuildingDialogTest, ValueEndsAtLineFeedAloneToo)
{
    // A value ends at the first CR or LF, whichever comes first: "name.pdf" stops at the bare line
    // feed, and "/f\rjunk" is cut to "/f", which then gets its slash. The tag after the bare line
    // feed is still recognised. Names follow a stricter rule, where a lone line feed does not end
    // the line.
    const CShellInvokeBuildingDialog::Contents contents = CShellInvokeBuildingDialog::ParseListText(
        "<Destination PDF File>\r\nname.pdf\n<Current Folder>\r\n/f\rjunk\r\n");
    EXPECT_EQ(contents.destinationPDFFile, QStringLiteral("name.pdf"));
    EXPECT_EQ(contents.currentFolder, QStringLiteral("/f/"));
}

namespace {

// Lines are counted from 1, tags and the version line included.
struct ZeroByteCase {
    const char* name;
    QByteArray contents;
    int line;
};

class CShellInvokeZeroByteTest : public testing::TestWithParam<ZeroByteCase>
{
};

const QByteArray kHead2 = "<Velmora List 2>\r\n<Building Mode>\r\nAll to One\r\n<Current Folder>\r\n/photos\r\n"
                          "<Destination PDF File>\r\nphotos.pdf\r\n<Current Selected Files>\r\n";

} // namespace

// A folder, destination or name holding a zero byte, raw in a first-version
// file or written "\x00" in a second-version one: the list is not used, and
// the error names the line. (A list file from velmora-list never holds one.)
// Fault guarded: the folder was cut at the zero byte, and an All to One
// build into the shorter folder looped for ever looking for a free name.
TEST_P(CShellInvokeZeroByteTest, ListIsRefusedNamingTheLine)
{
    // Parsing only records the error. Apply then has to turn the result down and leave the reader
    // with no files, so names read before the bad line are not used either.
    const CShellInvokeBuildingDialog::Contents read = CShellInvokeBuildingDialog::ParseListText(GetParam().contents);
    EXPECT_EQ(read.error, QStringLiteral("holds a zero byte in line %1").arg(GetParam().line));
    CShellInvokeBuildingDialog reader;
    EXPECT_FALSE(reader.Apply(read));
    EXPECT_EQ(reader.GetFileCount(), 0);
}

// The raw cases give their length because a QByteArray made from a plain literal ends at the first
// zero byte. The first one has 18 bytes for the folder tag line, 10 for the folder, 26 for the
// next tag line and 7 for the name, 61 in all; a changed text needs a new count. The
// second-version cases spell the byte as the four characters "\x00" and need no length.
INSTANTIATE_TEST_SUITE_P(
    Lists, CShellInvokeZeroByteTest,
    testing::Values(
        ZeroByteCase{"FirstVersionFolder",
                     QByteArray("<Current Folder>\r\n/pho\0tos\r\n<Current Selected Files>\r\na.jpg\r\n", 61), 2},
        ZeroByteCase{"FirstVersionDestination",
                     QByteArray("<Current Folder>\r\n/photos\r\n<Destination PDF File>\r\nAl\0bum.pdf\r\n"
                                "<Current Selected Files>\r\na.jpg\r\n",
                                96),
                     4},
        ZeroByteCase{"FirstVersionName", kHead + QByteArray("a.jpg\r\nb\0.jpg\r\nc.jpg\r\n", 22), 9},
        ZeroByteCase{"SecondVersionFolder",
                     "<Velmora List 2>\r\n<Current Folder>\r\n/pho\\x00tos\r\n<Current Selected Files>\r\na.jpg\r\n",
                     3},
        ZeroByteCase{"SecondVersionDestination",
                     "<Velmora List 2>\r\n<Destination PDF File>\r\nAl\\x00bum.pdf\r\n<Current Selected "
                     "Files>\r\na.jpg\r\n",
                     3},
        ZeroByteCase{"SecondVersionName", kHead2 + "a.jpg\r\nb\\x00.jpg\r\n", 10}),
    [](const testing::TestParamInfo<ZeroByteCase>& info) { return std::string(info.param.name); });

// Fault guarded: a line "<Current Selected Files>" in a later chunk of a
// first-version file dropped every name before it.
TEST(CShellInvokeBuildingDialogTest, ATagLineInALaterChunkIsAName)
{
    // The tag line is added right after image-0 to image-8999, so as a name it has index 9000, and
    // the total is one more than count. Names before it must still be there, which index 0 shows.
    QByteArray contents = kHead;
    int count = 0;
    while (contents.size() < 2 * ShellInvokeListFormat::kChunkSize) {
        contents += "image-" + QByteArray::number(count++) + ".jpg\r\n";
        if (count == 9000)
            contents += "<Current Selected Files>\r\n";
    }
    const CShellInvokeBuildingDialog::Contents read = CShellInvokeBuildingDialog::ParseListText(contents);
    ASSERT_EQ(read.SelectedCount(), count + 1);
    EXPECT_EQ(read.SelectedPath(0), QStringLiteral("/photos/image-0.jpg"));
    EXPECT_EQ(read.SelectedPath(9000), QStringLiteral("/photos/<Current Selected Files>"));
    EXPECT_TRUE(read.notRead.isEmpty());
}

// What each kind of byte becomes: valid UTF-8 (up to U+10FFFF) as it is,
// every byte outside it, controls and a leading "<" in hex.
TEST(CShellInvokeListWriterTest, EscapesExactlyTheBytesThatNeedIt)
{
    // Only a "<" at the start of a line could be taken for a tag, so the second one in "<x<"
    // stays. In the literals, the letter after a hex escape is a "t" or "z" on purpose: C++ would
    // draw a letter from a to f into the escape.
    const struct {
        std::string bytes;
        std::string line;
    } cases[] = {
        {"a\\b", "a\\\\b"},
        {"<x<", "\\x3Cx<"},
        {"\x01t\x7F\x1F", "\\x01t\\x7F\\x1F"},
        {"a\r\nb", "a\\r\\nb"},
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"\xC2\x85", "\xC2\x85"}, // a C1 control is a character
        {"\xC0\xAF", "\\xC0\\xAF"}, // an overlong form
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"a\xE2\x82", "a\\xE2\\x82"}, // cut short
        {"\xFFz\xC3\xA9", "\\xFFz\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellInvokeListFormat::EscapeLine(c.bytes), c.line)
            << QByteArray::fromStdString(c.bytes).toHex().constData();
}

// Every byte string written by the writer reads back as it was.
TEST(CShellInvokeListWriterTest, EscapesRoundTripEveryByteString)
{
    // The fixed seed gives the same strings on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes(int(random() % 10), '\0');
        // Strings are 0 to 9 bytes long, with bytes from 1 to 255. Zero is left out, since no file
        // name can hold it and a list containing it is refused.
        for (char& byte : bytes)
            byte = char(random() % 255 + 1);
        const std::string line = ShellInvokeListFormat::EscapeLine(bytes.toStdString());
        // An escaped line must hold no CR or LF, which would end it early, and must not begin with
        // "<", which would make it look like a tag.
        ASSERT_FALSE(line.find_first_of("\r\n") != std::string::npos || line.starts_with('<'))
            << QByteArray::fromStdString(line).toHex().constData();
        ASSERT_EQ(ShellInvokeListFormat::UnescapeLine(line), bytes.toStdString()) << bytes.toHex().constData();
    }
}

TEST(CShellInvokeBuildingDialogTest, LongLinesAreTakenWhole)
{
    TempDir dir;
    // The name is 5004 bytes long. The short name after it shows that reading goes on at the right
    // place.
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
    // Pads until the tags start at or past the end of the first chunk. Nothing there names the
    // selected files either, so the whole text counts as no list, and folder and destination have
    // to stay empty.
    while (contents.size() < ShellInvokeListFormat::kChunkSize)
        contents += "padding line\r\n";
    contents += "<Current Folder>\r\n/late\r\n<Destination PDF File>\r\nlate.pdf\r\n";
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.writeFile(QStringLiteral("list.txt"), contents));
    EXPECT_FALSE(reader.ReadListFile());
    EXPECT_TRUE(reader.GetErrorText().contains(QStringLiteral("holds no file list")));
    EXPECT_TRUE(reader.GetCurrentFolder().isEmpty());
    EXPECT_TRUE(reader.GetDestinationPDFFile().isEmpty());
}

TEST(CShellInvokeBuildingDialogTest, MissingFileOrNotARegularFileIsNotRead)
{
    TempDir dir;
    // One reader is used for all the attempts, so each failure has to replace the error text of
    // the one before.
    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(reader.ReadListFile());
    reader.SetListFilePath(QString());
    EXPECT_FALSE(reader.ReadListFile());
    reader.SetListFilePath(dir.path());
    EXPECT_FALSE(reader.ReadListFile());
    // A FIFO would block the reader for ever.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading waits until something opens it for writing, and nothing does
    // here. The reader must therefore look at the kind of file before it opens it; otherwise this
    // test would hang rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    reader.SetListFilePath(fifo);
    EXPECT_FALSE(reader.ReadListFile());
    EXPECT_EQ(reader.GetErrorText(), QStringLiteral("The list file \"%1\" is not a regular file.").arg(fifo));
    reader.SetListFilePath(dir.path());
    EXPECT_FALSE(reader.ReadListFile());
    EXPECT_TRUE(reader.GetErrorText().endsWith(QStringLiteral("is not a regular file.")));
    reader.SetListFilePath(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(reader.ReadListFile());
    EXPECT_TRUE(reader.GetErrorText().endsWith(QStringLiteral("does not exist.")));
    reader.SetListFilePath(dir.writeFile(QStringLiteral("empty.txt"), QByteArray()));
    EXPECT_FALSE(reader.ReadListFile());
    EXPECT_TRUE(reader.GetErrorText().endsWith(QStringLiteral("holds no file list.")));
    // Lines that look like names are not taken when no tag announces them.
    reader.SetListFilePath(dir.writeFile(QStringLiteral("untagged.txt"), "a.jpg\r\nb.jpg\r\n"));
    EXPECT_FALSE(reader.ReadListFile());
    EXPECT_EQ(reader.GetFileCount(), 0);
}

// 250,000 names span many chunks: every name at a seam is taken once, whole.
TEST(CShellInvokeBuildingDialogTest, ManyNamesAcrossChunkSeams)
{
    TempDir dir;
    constexpr int kCount = 250000;
    QByteArray contents = kHead;
    // The byte offset at which each name begins, in rising order, so that a seam can be turned
    // into a name's index by binary search.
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
        // The next chunk starts just after the last line feed of this one. A name cut by the
        // chunk's end is thus read again from its beginning, neither split nor taken twice.
        chunkStart += chunk.lastIndexOf('\n') + 1;
        // upper_bound finds the first name that starts after the seam, so the one before it is the
        // name that starts at the seam itself.
        const qsizetype line =
            std::upper_bound(lineStarts.begin(), lineStarts.end(), chunkStart) - lineStarts.begin() - 1;
        // Checks that name and its neighbour on each side, clamped to the ends of the list. A lost
        // or doubled name would also shift all later ones.
        for (qsizetype i = std::max<qsizetype>(0, line - 1); i <= std::min<qsizetype>(kCount - 1, line + 1); ++i)
            ASSERT_EQ(reader.GetSelectedPaths().at(i), QStringLiteral("/photos/image-%1.jpg").arg(i))
                << "seam " << seams;
        ++seams;
    }
    // Makes sure the test still does its work: with a much larger chunk size there would be few
    // seams left to check.
    EXPECT_GT(seams, 40);
    EXPECT_EQ(reader.GetItem(kCount - 1).FileName, QStringLiteral("image-%1.jpg").arg(kCount - 1));
}

TEST(CShellInvokeListWriterTest, WrittenListReadsBackWithNamesRelativeToTheFirstFilesFolder)
{
    TempDir dir;
    const QString folder = dir.makeDir(QStringLiteral("Trip 2024"));
    // Not in alphabetical order, and one file lies in a subfolder, so the comparison at the end
    // also covers order and deeper relative paths.
    const QStringList paths{folder + QStringLiteral("/b one.jpg"), folder + QStringLiteral("/sub/\u00e9t\u00e9.png"),
                            folder + QStringLiteral("/a.pdf")};
    const std::string contents =
        CShellInvokeListWriter::Compose(CShellInvokeListWriter::Mode::AllToOne, bytesOf(paths));
    // With a line end on both sides, the name is shown to be written without its folder.
    EXPECT_NE(contents.find("\r\nb one.jpg\r\n"), std::string::npos);
    std::string error;
    const QString listFile = LocalFileName::Decode(
        CShellInvokeListWriter::WriteTemporary(LocalFileName::Encode(dir.path()).toStdString(), contents, error)
            .c_str());
    ASSERT_FALSE(listFile.isEmpty()) << error;
    // The list reveals file names, so neither the group nor others may read or write it.
    EXPECT_EQ(QFile::permissions(listFile)
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    CShellInvokeBuildingDialog reader;
    reader.SetListFilePath(listFile);
    ASSERT_TRUE(reader.ReadListFile());
    EXPECT_EQ(reader.GetSelectedPaths(), paths);
    // An All to One list names its PDF after the folder of the first file.
    EXPECT_EQ(reader.GetDestinationPDFFile(), QStringLiteral("Trip 2024.pdf"));
    EXPECT_EQ(reader.GetBuildingMode(), QStringLiteral("All to One"));
}

// Fault guarded: a name with a line break was left out with a line on
// standard error; names that are not UTF-8 came back as U+FFFD.
TEST(CShellInvokeListWriterTest, AnyNameReadsBackAsItWas)
{
    // Each path strains a different rule. An unescaped line break would make "../../etc/x.jpg" a
    // line and a name of its own. Relative to "/p", the fifth name is exactly a tag line. The
    // backslash in "back\x41.jpg" has to be doubled, or it would come back as "backA.jpg". The
    // last file lies outside the first file's folder and cannot be written as a bare name.
    const QStringList paths{"/p/a.jpg",
                            "/p/evil\r\n../../etc/x.jpg",
                            "/p/b\n.jpg",
                            LocalFileName::Decode("/p/c\xff.jpg"),
                            "/p/<Current Selected Files>",
                            "/p/back\\x41.jpg",
                            "/other/d.jpg"};
    const std::string contents =
        CShellInvokeListWriter::Compose(CShellInvokeListWriter::Mode::OneToOne, bytesOf(paths));
    const CShellInvokeBuildingDialog::Contents read =
        CShellInvokeBuildingDialog::ParseListText(QByteArray::fromStdString(contents));
    EXPECT_TRUE(read.error.isEmpty());
    // Names that had to be left out would be reported here, so an empty value means that none was
    // dropped.
    EXPECT_TRUE(read.notRead.isEmpty());
    EXPECT_EQ(read.SelectedPaths(), paths);
    EXPECT_EQ(read.buildingMode, QStringLiteral("One to One"));
}
