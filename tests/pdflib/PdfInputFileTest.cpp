#include "pdflib/PdfInputFile_p.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Bytes that differ at every offset of a few pages, so that a piece taken
// from the wrong place shows.
QByteArray numbered(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

std::string expected(const QByteArray& data, std::uint64_t offset, std::size_t length)
{
    if (offset >= std::uint64_t(data.size()))
        return {};
    return data.mid(qsizetype(offset), qsizetype(length)).toStdString();
}

} // namespace

// Small reads come from a window read ahead; a larger read that begins in
// it takes its start from there. Every read must still give the file's own
// bytes at its offset, whatever the window held before.
TEST(PdfInputFileTest, ReadsGiveTheBytesAtTheirOffset)
{
    TempDir dir;
    const QByteArray data = numbered(20000);
    const std::string path = QFile::encodeName(dir.writeFile("data.bin", data)).toStdString();
    PdfInputFile file(path);
    ASSERT_EQ(file.size(), std::uint64_t(data.size()));
    const std::vector<std::pair<std::uint64_t, std::size_t>> reads = {
        {0, 3},       {2, 16},     {18, 4}, // a header, piece by piece
        {22, 900},    {4000, 200}, // across the window's end
        {100, 9000}, // large, beginning in the window
        {9100, 10},   {3, 1},      {19990, 512}, // back again; past the end
        {19500, 500}, {20000, 4},  {25000, 4}, // the last bytes; nothing after them
        {0, 20000},
    };
    for (const auto& [offset, length] : reads)
        EXPECT_EQ(file.read(offset, length), expected(data, offset, length)) << offset << " + " << length;
}

// A file cut after it was opened gives what is left, never stale bytes.
TEST(PdfInputFileTest, FileCutAfterOpeningGivesWhatIsLeft)
{
    TempDir dir;
    const QByteArray data = numbered(12000);
    const QString name = dir.writeFile("cut.bin", data);
    PdfInputFile file(QFile::encodeName(name).toStdString());
    ASSERT_TRUE(QFile::resize(name, 5000));
    EXPECT_EQ(file.read(4990, 8), expected(data, 4990, 8));
    EXPECT_EQ(file.read(4996, 8), expected(data, 4996, 4));
    EXPECT_EQ(file.read(6000, 8), std::string());
}
