// Cancel in the middle of long work: inside the page of one large image,
// and while a fast-web-view document is written at its close.

#include "BuildRun.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/naming/IDestinationExistsPrompt.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kCanceled = QStringLiteral("Building process has been canceled.");

// A PNG with transparency, which the PDF layer decodes when the page is
// written: the long part of its page.
void writeLargeAlphaPng(const QString& path)
{
    QImage image = PdfTestImages::noise(1600, 1600).convertToFormat(QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(10, 20, 30, 128));
    ASSERT_TRUE(PdfTestImages::writePng(path, image, {6, 8, false, false}));
}

class BuildCancelTest : public BuildRunTest, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Fault guarded: Cancel was seen only before the next source, so one large
// image held the worker for as long as its page took. Now the page being
// made is given up as a cancel (no failure, no message of its own): the
// loop ends, and the document is finished with the pages placed before it.
TEST_P(BuildCancelTest, CancelInsideALongPageGivesUpThatPageOnly)
{
    const int buildMode = GetParam();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    writeLargeAlphaPng(source(QStringLiteral("b.png")));
    list.add(source(QStringLiteral("b.png")));
    addImage(QStringLiteral("c.png"), "PNG", 3);
    general().BuildMode = buildMode;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    // Cancel is pressed as the large image's page begins: only the checks
    // inside that page can see it.
    composer.beforeSource = [](const BuildSource& s, IBuildHost& job) {
        if (s.Index == 1)
            job.JobState().Set(BuildCancelled);
    };
    auto job = makeJob();
    run(*job);

    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(composer.placed.load(), 1) << "the large image's page was given up";
    const QString kept = outPath(buildMode == 1 ? QStringLiteral("all.pdf") : QStringLiteral("a.pdf"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QFileInfo(kept).fileName()});
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(kept, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(kept), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, BuildCancelTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "AllToOne" : "OneToOne");
                         });

// The close of a fast-web-view document shows the writer's own progress and
// obeys Cancel: no new file, the older file of the same name untouched, and
// the cancelled ending.
TEST_F(BuildRunTest, CancelWhileAFastWebViewDocumentIsWrittenKeepsTheOldFile)
{
    for (int k = 0; k < 6; ++k) {
        const QString path = source(QStringLiteral("p%1.png").arg(k));
        ASSERT_TRUE(ImageFixtures::writeImage(path, PdfTestImages::noise(500, 500, quint32(k + 1)), "PNG"));
        list.add(path);
    }
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    general().WhenDestinationPDFFileExistedOptions = ExistsOverwrite;
    sheet.snapshot.OptimizeOptions.OptimizePDFForFastWebViewEnabled = 1;
    const QByteArray old = "%PDF-1.4 the user's older file\n";
    dir.writeFile(QStringLiteral("out/all.pdf"), old);

    std::unique_ptr<CCreatingDestinationPDFFileDlg> job = makeJob();
    QStringList writing;
    view.onPages = [&](const ProgressLine& line) {
        if (!line.name.startsWith(QStringLiteral("Writing")))
            return;
        writing.append(line.percent);
        if (line.position >= 5)
            job->OnCancelButton();
    };
    run(*job);

    ASSERT_FALSE(writing.isEmpty()) << "the writer's progress is shown";
    EXPECT_NE(writing.last(), QStringLiteral("100%"));
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("all.pdf")});
    QFile file(outPath(QStringLiteral("all.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
}
