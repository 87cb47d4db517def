// The images a build stamps (page header, page footer, watermark) are read
// before the first source, within the job's Cancel and their disk's
// answer: one on a disk that never answers refuses the build with that
// disk's message, and Cancel, Escape and closing the window end the build
// while the disk still holds the read.

#include "BuildRun.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "EventWait.h"
#include "PdfCheck.h"
#include "StalledFileSystem.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>

namespace {

enum class Stamp { Header, Footer, Watermark };
enum class Ending { NoAnswer, NoAnswerInAFileManagerBuild, CancelButton, Escape, CloseBox };

struct HeldStampCase {
    const char* name;
    Stamp stamp;
    Ending ending;
};

void PrintTo(const HeldStampCase& c, std::ostream* out)
{
    *out << c.name;
}

const QString kCanceled = QStringLiteral("Building process has been canceled.");
const QString kStopped = QStringLiteral("Building process stopped because of an error.\n"
                                        "No destination PDF file has been written.");

class StampImageTest : public BuildRunTest
{
protected:
    // Shows `image` as the stamp's image.
    void stampWith(Stamp stamp, const QString& image)
    {
        PDFSettingsSnapshot& s = sheet.snapshot;
        switch (stamp) {
        case Stamp::Header:
            s.HeaderFooter.Header.Type = 1;
            s.HeaderFooter.Header.ImageContent = image;
            break;
        case Stamp::Footer:
            s.HeaderFooter.Footer.Type = 1;
            s.HeaderFooter.Footer.ImageContent = image;
            break;
        case Stamp::Watermark:
            s.Watermarks.WatermarkType = 1;
            s.Watermarks.ImageWatermarkContent = image;
            break;
        }
    }
    static QString stampName(Stamp stamp)
    {
        switch (stamp) {
        case Stamp::Header: return QStringLiteral("page header");
        case Stamp::Footer: return QStringLiteral("page footer");
        case Stamp::Watermark: break;
        }
        return QStringLiteral("watermark");
    }
};

class HeldStampImageTest : public StampImageTest, public ::testing::WithParamInterface<HeldStampCase>
{
};

QWidget* visibleBuildWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<CCreatingDestinationPDFFileView*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace

// The stamp's image lies on a disk whose reads never answer (a network
// mount whose server stopped mid-read); the sources are on the local disk.
// Fault guarded: the PDF layer read the image on the job's thread when the
// first page was stamped: the build stayed at 0 % for good, and Cancel,
// Escape and the close box did nothing, since the window waits for the job.
TEST_P(HeldStampImageTest, TheBuildEndsWithTheDisksMessageOrAtCancel)
{
    StalledFileSystem disk(dir.makeDir(QStringLiteral("nas")), {QStringLiteral("logo.png")});
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.png"), "PNG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    const QString image = disk.filePath(QStringLiteral("logo.png"));
    stampWith(GetParam().stamp, image);
    auto job = makeJob(GetParam().ending == Ending::NoAnswerInAFileManagerBuild);
    switch (GetParam().ending) {
    case Ending::NoAnswer:
    case Ending::NoAnswerInAFileManagerBuild: run(*job); break;
    case Ending::CancelButton: {
        std::thread user([&] {
            EXPECT_TRUE(disk.waitForHeldRead(kEventWaitMs));
            job->OnCancelButton();
        });
        run(*job);
        user.join();
        break;
    }
    case Ending::Escape:
    case Ending::CloseBox: {
        bool asked = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* window = visibleBuildWindow();
            if (!window || !disk.waitForHeldRead(0))
                return;
            user.stop();
            asked = true;
            if (GetParam().ending == Ending::Escape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                window->close();
        });
        user.start(10);
        EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
        EXPECT_TRUE(asked) << "the build ended before its image was read";
        break;
    }
    }
    const QStringList said = prompts.texts();
    if (GetParam().ending == Ending::NoAnswer || GetParam().ending == Ending::NoAnswerInAFileManagerBuild) {
        const QString refusal = QStringLiteral("The %1's image \"%2\" can't be read.\n"
                                               "The disk %3 does not answer, please try again when it does.")
                                    .arg(stampName(GetParam().stamp), image, disk.path());
        EXPECT_EQ(said, (QStringList{refusal, kStopped})) << said.join(u'|').toStdString();
        EXPECT_TRUE(job->StoppedOnError()) << "a file-manager build would end as if all was built";
    } else {
        EXPECT_EQ(said, QStringList{kCanceled}) << said.join(u'|').toStdString();
        EXPECT_EQ(job->GetBuildState(), BuildCancelled);
    }
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stamps, HeldStampImageTest,
                         ::testing::Values(HeldStampCase{"HeaderNoAnswer", Stamp::Header, Ending::NoAnswer},
                                           HeldStampCase{"FooterNoAnswer", Stamp::Footer, Ending::NoAnswer},
                                           HeldStampCase{"WatermarkNoAnswer", Stamp::Watermark, Ending::NoAnswer},
                                           HeldStampCase{"HeaderNoAnswerInAFileManagerBuild", Stamp::Header,
                                                         Ending::NoAnswerInAFileManagerBuild},
                                           HeldStampCase{"HeaderCancel", Stamp::Header, Ending::CancelButton},
                                           HeldStampCase{"FooterEscape", Stamp::Footer, Ending::Escape},
                                           HeldStampCase{"WatermarkCloseBox", Stamp::Watermark, Ending::CloseBox}),
                         [](const auto& info) { return std::string(info.param.name); });

// Images on the local disk are stamped from their copies, an image shown
// by two stamps too, and no copy outlives the build.
TEST_F(StampImageTest, LocalImagesAreStampedAndTheirCopiesGo)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(ImageFixtures::writeImage(logo, ImageFixtures::pattern(200, 20, 7), "PNG"));
    const QString mark = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(ImageFixtures::writeImage(mark, ImageFixtures::pattern(100, 50, 8), "PNG"));
    stampWith(Stamp::Header, logo);
    stampWith(Stamp::Footer, logo);
    stampWith(Stamp::Watermark, mark);
    run();
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(), "Building complete successful.");
    const QString pdf = outPath(QStringLiteral("all.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    QList<QSize> sizes;
    for (const PdfCheck::ImageEntry& entry : PdfCheck::images(pdf))
        sizes.append(QSize(entry.width, entry.height));
    EXPECT_EQ(sizes.count(QSize(120, 80)), 1);
    EXPECT_GE(sizes.count(QSize(200, 20)), 1);
    EXPECT_EQ(sizes.count(QSize(100, 50)), 1);
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
}
