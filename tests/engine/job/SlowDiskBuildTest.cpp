// Builds from and onto a disk that answers every request, slowly: a share
// at the end of a slow line, stood in for by the recording file system in
// its slow mode, mounted where only the test's own thread (and the threads
// it starts) meets it.

#include "BlockImages.h"
#include "BuildRun.h"
#include "PdfCheck.h"
#include "RecordingFileSystem.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each request of the disk is answered this long after it came: several
// fall within one answer bound, none reaches it.
constexpr int kSlowRequestMs = 600;

struct SlowCase {
    const char* name;
    bool sourcesSlow;
    bool destinationSlow;
};

void PrintTo(const SlowCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlowDiskBuildTest : public BuildRunTest, public ::testing::WithParamInterface<SlowCase>
{
protected:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        disk = std::make_unique<RecordingFileSystem>(dir.makeDir(QStringLiteral("share")),
                                                     dir.makeDir(QStringLiteral("backing")));
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
    }
    void TearDown() override { disk.reset(); }

    std::unique_ptr<RecordingFileSystem> disk;
};

} // namespace

// Fault guarded: a disk answering each request in about half a second was
// taken for one that does not answer: the build ended after a few seconds
// with "their disk does not answer" or "The disk ... does not answer",
// nothing built. It is waited for, and everything is built.
TEST_P(SlowDiskBuildTest, IsWaitedForAndBuilt)
{
    const SlowCase& c = GetParam();
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("Album");
    for (int i = 0; i < 3; ++i)
        addImage(QStringLiteral("p%1.png").arg(i), "PNG", i);
    if (c.sourcesSlow) {
        // The same files, on the slow disk.
        for (DragDropFileItem& item : list.items) {
            const QString slowPath = disk->path() + QLatin1Char('/') + item.FileName;
            ASSERT_TRUE(QFile::copy(item.FullPath, slowPath));
            item.FullPath = slowPath;
        }
    }
    if (c.destinationSlow) {
        out = dir.makeDir(QStringLiteral("share/out"));
        general().DestinationPDFFilePathString = out;
    }
    disk->setSlow(kSlowRequestMs);
    auto job = makeJob(false);
    run(*job);
    disk->setSlow(0);

    EXPECT_TRUE(prompts.texts().filter(QStringLiteral("does not answer")).isEmpty())
        << prompts.texts().join(u'|').toStdString();
    EXPECT_TRUE(job->BuiltEverySource()) << prompts.texts().join(u'|').toStdString();
    const QString pdf = outPath(QStringLiteral("Album.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), 3);
}

INSTANTIATE_TEST_SUITE_P(Builds, SlowDiskBuildTest,
                         ::testing::Values(SlowCase{"From", true, false}, SlowCase{"Onto", false, true},
                                           SlowCase{"FromAndOnto", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a TIFF source is copied before it is read; a copy on a
// disk that answers slowly was taken for one on a disk that does not
// answer, and the source left out. It is waited for, and every page built.
TEST_F(SlowDiskBuildTest, ATiffSourceIsWaitedForAndBuilt)
{
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("Album");
    sheet.snapshot.MultipageTIFF.TIFFConvertModeOptions = 1; // all pages into the document
    sheet.snapshot.MultipageTIFF.TIFFConvertRangeOptions = 1;
    sheet.snapshot.MultipageTIFF.TIFFImageConvert_PageRange_ComboIndex = 0; // every page
    const QString scan = disk->path() + QStringLiteral("/scan.tif");
    ASSERT_TRUE(ImageFixtures::writeTiff(scan, blockPages(3), COMPRESSION_LZW));
    list.add(scan);
    disk->setSlow(kSlowRequestMs);
    auto job = makeJob(false);
    run(*job);
    disk->setSlow(0);

    EXPECT_TRUE(job->BuiltEverySource()) << prompts.texts().join(u'|').toStdString();
    const QString pdf = outPath(QStringLiteral("Album.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), 3);
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
}
