// How builds end, with real files: every ending says what really happened
// and leaves exactly the files it speaks of, each a valid PDF.

#include "BlockImages.h"
#include "BuildRun.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"

#include <tiffio.h>

#include <functional>

namespace {

const QString kSuccess = QStringLiteral("Building complete successful.");
const QString kNothing = QStringLiteral("No files has been converted to PDF document.");

class BuildEndingsTest;

struct EndingCase {
    const char* name;
    const char* fault; // the fault the row guards
    std::function<void(BuildEndingsTest&)> setUp;
    QStringList expectedMessages;
    QStringList expectedFiles; // in "out"
};

void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildEndingsTest : public BuildRunTest, public ::testing::WithParamInterface<EndingCase>
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0; // the page is the image
        sheet.snapshot.MultipageTIFF.TIFFConvertModeOptions = 0;    // a PDF per TIFF page
        sheet.snapshot.MultipageTIFF.TIFFConvertRangeOptions = 1;   // every page
        sheet.snapshot.MultipageTIFF.TIFFImageConvert_PageRange_ComboIndex = 0;
    }

    void addCorrupt(const QString& name) { list.add(dir.writeFile(QStringLiteral("src/") + name, QByteArray(400, 'x'))); }
    void addTiff(const QString& name, int pages)
    {
        ASSERT_TRUE(ImageFixtures::writeTiff(source(name), blockPages(pages), COMPRESSION_LZW));
        list.add(source(name));
    }
    void allToOne()
    {
        sheet.snapshot.General.BuildMode = 1;
        sheet.snapshot.General.DestinationPDFFileNameString = QStringLiteral("all");
    }
};

TEST_P(BuildEndingsTest, EndsWithItsTrueMessageAndTheFilesItSays)
{
    GetParam().setUp(*this);
    run();
    EXPECT_EQ(prompts.texts(), GetParam().expectedMessages) << "guards: " << GetParam().fault;
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), GetParam().expectedFiles);
    for (const QString& name : GetParam().expectedFiles)
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BuildEndingsTest,
    ::testing::Values(
        EndingCase{"AllToOneWithTiffPageFilesAndAFailedImage",
                   "the page-less shared document was closed and the build ended on a library error",
                   [](BuildEndingsTest& t) {
                       t.addCorrupt(QStringLiteral("corrupt.png"));
                       t.addTiff(QStringLiteral("scan.tif"), 3);
                       t.allToOne();
                   },
                   {kSuccess},
                   {QStringLiteral("scan_0.pdf"), QStringLiteral("scan_1.pdf"), QStringLiteral("scan_2.pdf")}}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

} // namespace
