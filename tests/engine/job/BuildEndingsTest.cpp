// How builds end, with real files: every ending says what really happened
// and leaves exactly the files it speaks of, each a valid PDF.

#include "BlockImages.h"
#include "BuildRun.h"
#include "engine/compose/CTiffConverter.h"
#include "ImageFixtures.h"
#include "OldJpegTiff.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"

#include <tiffio.h>

#include <QDateTime>
#include <QDir>

#include <functional>

namespace {

const QString kSuccess = QStringLiteral("Building complete successful.");
const QString kNothing = QStringLiteral("No files has been converted to PDF document.");

class BuildEndingsTest;

struct EndingCase {
    const char* name;
    const char* fault; // the fault the row guards
    std::function<void(BuildEndingsTest&)> setUp;
    QStringList expectedMessages; // %1: the folder "blocked/out", %2: the folder "out"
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
        sheet.snapshot.MultipageTIFF.TIFFConvertModeOptions = 0; // a PDF per TIFF page
        sheet.snapshot.MultipageTIFF.TIFFConvertRangeOptions = 1; // every page
        sheet.snapshot.MultipageTIFF.TIFFImageConvert_PageRange_ComboIndex = 0;
    }

    void addCorrupt(const QString& name)
    {
        list.add(dir.writeFile(QStringLiteral("src/") + name, QByteArray(400, 'x')));
    }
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
    QStringList expected;
    for (const QString& text : GetParam().expectedMessages)
        expected.append(QString(text)
                            .replace(QLatin1String("%1"), dir.filePath(QStringLiteral("blocked/out")))
                            .replace(QLatin1String("%2"), out));
    EXPECT_EQ(prompts.texts(), expected) << "guards: " << GetParam().fault << "\n"
                                         << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), GetParam().expectedFiles);
    for (const QString& name : GetParam().expectedFiles)
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(QLatin1Char('|')).toStdString();
}

// Fault guarded: copies left by a crashed build stayed in the data folder;
// once the TIFF ones went, a copy of a stamp's image or of a font (which
// keeps its own name) still stayed. A copy of a build that runs now stays.
TEST_F(BuildRunTest, ABuildRemovesTheCopiesACrashLeft)
{
    const struct {
        const char* name;
        int ageDays;
    } copies[] = {{"scan.tif", 2}, {"logo.png", 2}, {"TypeOneSans.pfb", 3}, {"running build's scan.tif", 0}};
    const QDir folder(CTiffConverter::GetTemporaryFolder());
    for (const auto& copy : copies) {
        QFile file(folder.filePath(QString::fromUtf8(copy.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(-copy.ageDays), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(ImageFixtures::writeImage(source(QStringLiteral("a.png")), blockImage(0), "PNG"));
    list.add(source(QStringLiteral("a.png")));
    run();
    for (const auto& copy : copies)
        EXPECT_EQ(folder.exists(QString::fromUtf8(copy.name)), copy.ageDays == 0) << copy.name;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BuildEndingsTest,
    ::testing::Values(
        EndingCase{"AllToOneWithTiffPageFilesAndAFailedImage",
                   "the page-less shared document was closed and the build ended on a library error; the "
                   "ending said \"successful\" over the image it skipped",
                   [](BuildEndingsTest& t) {
                       t.addCorrupt(QStringLiteral("corrupt.png"));
                       t.addTiff(QStringLiteral("scan.tif"), 3);
                       t.allToOne();
                   },
                   {QStringLiteral("Building complete, but not every source file was built.\n\n"
                                   "1 source file was skipped; it was not built:\n\"corrupt.png\": not an image of a "
                                   "type the program reads")},
                   {QStringLiteral("scan_0.pdf"), QStringLiteral("scan_1.pdf"), QStringLiteral("scan_2.pdf")}},
        EndingCase{"TiffPageDestinationCannotBeMade",
                   "a TIFF page's own document that could not be made did not stop the build",
                   [](BuildEndingsTest& t) {
                       t.addTiff(QStringLiteral("scan.tif"), 2);
                       t.list.add(t.source(QStringLiteral("scan.tif"))); // a second source never begun
                       t.dir.writeFile(QStringLiteral("blocked"), "a file where a folder should be");
                       t.sheet.snapshot.General.DestinationPDFFilePathString =
                           t.dir.filePath(QStringLiteral("blocked/out"));
                   },
                   {QStringLiteral("Creating destination PDF file failed.\nThe folder \"%1\" does not exist."),
                    QStringLiteral("Building process stopped: the destination PDF file could not be made.\n"
                                   "No destination PDF file has been written.")},
                   {}},
        EndingCase{"Jpeg2000BelowPdf15",
                   "a JPEG 2000 source below PDF 1.5 failed without a word",
                   [](BuildEndingsTest& t) {
                       ASSERT_TRUE(PdfTestImages::writeJpeg2000(t.source(QStringLiteral("photo.jp2")), blockImage(0)));
                       t.list.add(t.source(QStringLiteral("photo.jp2")));
                       t.sheet.snapshot.Security.SecurityLevel = 1; // PDF 1.3, when no PDF file may be a source
                       t.list.filter = QStringLiteral(".jpg .jpeg .jp2 .jpf .tif .tiff .bmp .png .gif ");
                   },
                   {QStringLiteral("Current PDF settings need PDF version 1.5 or above.\nPlease set current PDF "
                                   "version to \"PDF 1.5\" or above\nin \"PDF Security -> PDF Security Level\" "
                                   "setting options."),
                    kNothing
                        + QStringLiteral("\n\n1 source file was skipped; it was not built:\n"
                                         "\"photo.jp2\": needs PDF version 1.5 or above")},
                   {}},
        EndingCase{"OldStyleJpegTiffBrokenPartway",
                   "pages lost in the conversion failed quietly and the build said only \"successful\"",
                   [](BuildEndingsTest& t) {
                       const QString path = t.source(QStringLiteral("old.tif"));
                       ASSERT_TRUE(OldJpegTiff::write(path, blockPages(3)));
                       QByteArray bytes = readFileBytes(path);
                       const qsizetype secondScan = bytes.indexOf("\xFF\xDA", bytes.indexOf("\xFF\xDA") + 2);
                       ASSERT_GT(secondScan, 0);
                       bytes.replace(secondScan, 2, QByteArray(2, '\0')); // the second page has no scan
                       t.dir.writeFile(QStringLiteral("src/old.tif"), bytes);
                       t.list.add(path);
                       t.sheet.snapshot.MultipageTIFF.TIFFConvertModeOptions = 1; // into the source's file
                   },
                   {kSuccess + QStringLiteral("\n2 pages of multi-page TIFF files could not be converted.")},
                   {QStringLiteral("old.pdf")}},
        EndingCase{"WriteFailureAfterEveryPageWasPlaced",
                   "the final message counted converted sources although nothing was written",
                   [](BuildEndingsTest& t) {
                       for (int k = 0; k < 3; ++k) {
                           ASSERT_TRUE(ImageFixtures::writeImage(t.source(QStringLiteral("p%1.png").arg(k)),
                                                                 blockImage(k), "PNG"));
                           t.list.add(t.source(QStringLiteral("p%1.png").arg(k)));
                       }
                       t.allToOne();
                       // The destination's folder goes before the document is written.
                       t.composer.beforeSource = [&t](const BuildSource& source, IBuildHost&) {
                           if (source.Index == 2)
                               QDir(t.out).removeRecursively();
                       };
                   },
                   {QStringLiteral("Creating destination PDF file failed.\nThe folder \"%2\" does not exist."),
                    QStringLiteral("Building process stopped because of an error.\n"
                                   "No destination PDF file has been written.")},
                   {}}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The "Enter PDF File Password" prompt, cancelled (or closed) each time.
class CancelledPasswordPrompt : public IOwnerPasswordPrompt
{
public:
    bool AskOwnerPassword(OwnerPasswordQuestion& question) override
    {
        asked.append(question.CurrentFile);
        return false;
    }
    QStringList asked;
};

} // namespace

// A source whose password prompt was cancelled is skipped, counted and named
// by the ending, which claims no success, in both build modes; the other
// sources are built.
// Fault guarded: the build ended with "Building complete successful." and
// not a word about the source it had skipped.
TEST_F(BuildRunTest, SourceSkippedAtItsPasswordPromptIsNamedAndNoSuccessClaimed)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(plain, {QSizeF(300, 400)}));
    ASSERT_TRUE(ImageFixtures::encryptPdf(plain, source(QStringLiteral("b-locked.pdf")), QString(),
                                          QStringLiteral("owner"), 256, true, {QStringLiteral("--modify=none")}));
    list.add(source(QStringLiteral("b-locked.pdf")));
    addImage(QStringLiteral("c.png"), "PNG", 2);
    const QString ending = QStringLiteral("Building complete, but not every source file was built.\n\n"
                                          "1 source file was skipped; it was not built:\n"
                                          "\"b-locked.pdf\": protected by a password");
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode == 1 ? "All to One" : "One to One");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const qsizetype shown = prompts.texts().size();
        general().BuildMode = mode;
        general().DestinationPDFFileNameString = QStringLiteral("all");
        CancelledPasswordPrompt password;
        auto job = makeJob();
        job->SetOwnerPasswordPrompt(&password);
        run(*job);
        EXPECT_EQ(password.asked.size(), 1);
        EXPECT_EQ(prompts.texts().mid(shown), QStringList{ending}) << prompts.texts().join(u'|').toStdString();
        EXPECT_EQ(job->GetConvertedCount(), 2);
        EXPECT_EQ(job->GetSkippedSources(), QStringList{QStringLiteral("b-locked.pdf")});
        const QStringList made = dir.fileNames(QStringLiteral("out"));
        EXPECT_EQ(made, mode == 1 ? QStringList{QStringLiteral("all.pdf")}
                                  : (QStringList{QStringLiteral("a.pdf"), QStringLiteral("c.pdf")}));
        for (const QString& name : made)
            EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
    }
}

// Many skipped sources: the ending names the first fifteen and counts the
// rest, so that the box still fits the screen; with none built it keeps its
// own text.
TEST_F(BuildRunTest, EndingCutsALongListOfSkippedSources)
{
    for (int k = 0; k < 20; ++k)
        addCorrupt(QStringLiteral("broken %1.png").arg(k, 2, 10, QLatin1Char('0')));
    auto job = makeJob();
    run(*job);
    ASSERT_EQ(prompts.texts().size(), 1);
    const QString text = prompts.texts().first();
    EXPECT_TRUE(text.startsWith(kNothing + QStringLiteral("\n\n20 source files were skipped; they were not built:\n")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("\"broken 14.png\": not an image of a type the program reads\nand 5 more.")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("broken 15.png")));
    EXPECT_EQ(job->GetSkippedSourceCount(), 20);
}
