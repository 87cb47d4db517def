// What a build reads besides the images and pages it places (the stamps'
// images, the stamps' fonts) and its TIFF sources are copied before they
// are read, within the job's Cancel and their disk's answer: a file on a
// disk that never answers refuses the build (a stamp's image or font) or
// leaves its source out (a TIFF) with that disk's message, and Cancel,
// Escape and closing the window end the build while the disk still holds
// the read.

#include "BuildRun.h"
#include "engine/naming/IDestinationExistsPrompt.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "EventWait.h"
#include "PdfCheck.h"
#include "platform/CPlaceGates.h"
#include "platform/CUnfinishedWrites.h"
#include "RecordingFileSystem.h"
#include "StalledFileSystem.h"
#include "TestFonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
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
    // "All to One" of `name` on `disk`, then two images on the local disk.
    void heldSourceThenLocalImages(const StalledFileSystem& disk, const QString& name)
    {
        DragDropFileItem held;
        held.FullPath = disk.filePath(name);
        held.FileName = name;
        held.Size = 4096;
        list.items.append(held);
        addImage(QStringLiteral("a.png"), "PNG", 1);
        addImage(QStringLiteral("b.png"), "PNG", 2);
        general().BuildMode = 1;
        general().DestinationPDFFileNameString = QStringLiteral("all");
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

// ---------------------------------------------------------------------------
// The stamps' fonts

namespace {

// A read held by its disk: the job's copy gives it up after the door's
// bound, or the user presses Cancel while it waits.
enum class HeldEnding { NoAnswer, CancelButton };

class HeldReadTest : public StampImageTest, public ::testing::WithParamInterface<HeldEnding>
{
protected:
    // Runs `job`; with Cancel, pressed once `held` says the disk holds the read.
    void runToItsEnding(CCreatingDestinationPDFFileDlg& job, const std::function<bool()>& held)
    {
        if (GetParam() == HeldEnding::NoAnswer) {
            run(job);
            return;
        }
        std::thread user([&] {
            EXPECT_TRUE(held()) << "the read was never held";
            job.OnCancelButton();
        });
        run(job);
        user.join();
    }
};

std::string endingName(const ::testing::TestParamInfo<HeldEnding>& info)
{
    return info.param == HeldEnding::NoAnswer ? "NoAnswer" : "CancelButton";
}

class HeldFontTest : public HeldReadTest
{
};

} // namespace

// The header's font lies in a font folder on a share that stopped
// answering after the font was installed; an older "all.pdf" is to be
// replaced. Fault guarded: the PDF layer opened the font file itself on the
// job's thread when the first page was stamped: the build stayed at 0 %
// for good and Cancel did nothing. The font is refused with the disk's
// message now (no other face is taken for it), or the build ends at
// Cancel, and the older file is left as it was.
TEST_P(HeldFontTest, TheFontIsRefusedWithTheDisksMessageOrTheBuildEndsAtCancel)
{
    RecordingFileSystem disk(dir.makeDir(QStringLiteral("fonts")), dir.makeDir(QStringLiteral("fonts-backing")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    std::optional<ScopedType1Face> face;
    face.emplace(ScopedType1Face::Format::Segments, ScopedType1Face::Variant::Plain, disk.path());
    if (!face->ok())
        GTEST_SKIP() << face->reason().toStdString();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    general().WhenDestinationPDFFileExistedOptions = ExistsOverwrite;
    const QString older = outPath(QStringLiteral("all.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(older, {QSizeF(300, 400)}, QStringLiteral("Older")));
    const QByteArray olderBytes = readFileBytes(older);
    sheet.snapshot.HeaderFooter.Header.TextContent = QStringLiteral("Held font");
    sheet.snapshot.HeaderFooter.Header.TextFontName = face->family();
    const QString fontName = QFileInfo(face->file()).fileName();
    const int mark = disk.count();
    disk.setAnswering(false);
    auto job = makeJob();
    runToItsEnding(*job, [&] {
        return pollUntil([&] {
            const std::vector<RecordingFileSystem::Request> requests = disk.requestsSince(mark);
            return std::any_of(requests.begin(), requests.end(), [&](const RecordingFileSystem::Request& request) {
                return request.path.endsWith(fontName);
            });
        });
    });
    disk.setAnswering(true);

    const QStringList said = prompts.texts();
    if (GetParam() == HeldEnding::NoAnswer) {
        const QString refusal = QStringLiteral("The font file \"%1\" can't be read.\n"
                                               "The disk %2 does not answer, please try again when it does.")
                                    .arg(face->file(), disk.path());
        EXPECT_EQ(said, (QStringList{refusal, kStopped})) << said.join(u'|').toStdString();
    } else {
        EXPECT_EQ(said, QStringList{kCanceled}) << said.join(u'|').toStdString();
    }
    EXPECT_EQ(readFileBytes(older), olderBytes) << "the older file was touched";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(older, &report)) << report.toStdString();
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("all.pdf")});
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
    EXPECT_FALSE(CUnfinishedWrites::Any()) << "a copy that is gone is still noted";
}

INSTANTIATE_TEST_SUITE_P(Endings, HeldFontTest, ::testing::Values(HeldEnding::NoAnswer, HeldEnding::CancelButton),
                         endingName);

// A font on the local disk is read through its copy and embedded, and the
// copy goes with the build.
TEST_F(StampImageTest, ALocalFontIsEmbeddedAndItsCopyGoes)
{
    ScopedType1Face face(ScopedType1Face::Format::Segments);
    if (!face.ok())
        GTEST_SKIP() << face.reason().toStdString();
    addImage(QStringLiteral("a.png"), "PNG", 1);
    sheet.snapshot.HeaderFooter.Header.TextContent = QStringLiteral("Local font");
    sheet.snapshot.HeaderFooter.Header.TextFontName = face.family();
    sheet.snapshot.FontOptions.EnableFontEmbedStatus = 1;
    sheet.snapshot.FontOptions.FontEmbedIntoPDFDocMode = 1;
    run();
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(), "Building complete successful.");
    const QString pdf = outPath(QStringLiteral("a.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    QStringList embedded;
    for (const PdfCheck::FontEntry& font : PdfCheck::fonts(pdf))
        if (font.embedded)
            embedded.append(font.name);
    EXPECT_EQ(embedded.filter(face.postScriptName()).size(), 1) << embedded.join(u',').toStdString();
    EXPECT_TRUE(PdfCheck::text(pdf).contains(QStringLiteral("Local font")));
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
}

// ---------------------------------------------------------------------------
// TIFF sources

namespace {

class HeldTiffSourceTest : public HeldReadTest
{
};

} // namespace

// The first source, a TIFF, lies on a disk whose reads never answer; two
// images on the local disk follow. Fault guarded: libtiff read the source
// on the job's thread: the build stayed on it for good and Cancel did
// nothing. The source is left out with the disk's message now and the
// rest built, or the build ends at Cancel; its copy goes either way.
TEST_P(HeldTiffSourceTest, TheSourceIsLeftOutWithTheDisksMessageOrTheBuildEndsAtCancel)
{
    StalledFileSystem disk(dir.makeDir(QStringLiteral("nas")), {QStringLiteral("scan.tif")});
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    heldSourceThenLocalImages(disk, QStringLiteral("scan.tif"));
    auto job = makeJob();
    runToItsEnding(*job, [&] {
        const bool held = disk.waitForHeldRead(kEventWaitMs);
        EXPECT_TRUE(CUnfinishedWrites::Any()) << "the copy being made is not noted";
        return held;
    });

    const QStringList said = prompts.texts();
    if (GetParam() == HeldEnding::NoAnswer) {
        const QString ending = QStringLiteral("Building complete, but not every source file was built.\n\n"
                                              "1 source file was skipped; it was not built:\n\"scan.tif\": "
                                              "The disk %1 does not answer, please try again when it does.")
                                   .arg(disk.path());
        EXPECT_EQ(said, QStringList{ending}) << said.join(u'|').toStdString();
        const QString pdf = outPath(QStringLiteral("all.pdf"));
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(pdf), 2);
    } else {
        EXPECT_EQ(said, QStringList{kCanceled}) << said.join(u'|').toStdString();
        EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
    }
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
    EXPECT_FALSE(CUnfinishedWrites::Any()) << "a copy that is gone is still noted";
}

INSTANTIATE_TEST_SUITE_P(Endings, HeldTiffSourceTest, ::testing::Values(HeldEnding::NoAnswer, HeldEnding::CancelButton),
                         endingName);

// ---------------------------------------------------------------------------
// Sources read in place

namespace {

struct HeldInPlaceCase {
    const char* name;
    const char* file; // on the disk whose reads never answer
    HeldEnding ending;
    bool listMode; // a file manager's build, else the main window's
};

void PrintTo(const HeldInPlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeldInPlaceSourceTest : public StampImageTest, public ::testing::WithParamInterface<HeldInPlaceCase>
{
};

} // namespace

// A PDF, JPEG or PNG source lies on a disk that answered its look before
// the build and then stopped answering reads; two images on the local disk
// follow. Fault guarded: the PDF layer read such a source in place on the
// job's thread: the build stayed on it for good and Cancel did nothing.
// The source is left out with the disk's message now, the rest built (a
// file manager's build ends as one that built not every file, not as one
// stopped by an error), or the build ends at Cancel while the read is held.
TEST_P(HeldInPlaceSourceTest, TheSourceIsLeftOutWithTheDisksMessageOrTheBuildEndsAtCancel)
{
    const HeldInPlaceCase& c = GetParam();
    const QString name = QString::fromLatin1(c.file);
    StalledFileSystem disk(dir.makeDir(QStringLiteral("nas")), {name});
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    CPlaceGates::Instance().LetIdleWorkersGo();
    heldSourceThenLocalImages(disk, name);
    auto job = makeJob(c.listMode);
    if (c.ending == HeldEnding::NoAnswer) {
        run(*job);
    } else {
        std::thread user([&] {
            EXPECT_TRUE(disk.waitForHeldRead(kEventWaitMs)) << "the read was never held";
            job->OnCancelButton();
        });
        run(*job);
        user.join();
    }

    const QStringList said = prompts.texts();
    if (c.ending == HeldEnding::NoAnswer) {
        const QString ending = QStringLiteral("Building complete, but not every source file was built.\n\n"
                                              "1 source file was skipped; it was not built:\n\"%1\": "
                                              "The disk %2 does not answer, please try again when it does.")
                                   .arg(name, disk.path());
        EXPECT_EQ(said, QStringList{ending}) << said.join(u'|').toStdString();
        const QString pdf = outPath(QStringLiteral("all.pdf"));
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(pdf), 2);
        EXPECT_FALSE(job->StoppedOnError());
        EXPECT_FALSE(job->BuiltEverySource());
    } else {
        EXPECT_EQ(said, QStringList{kCanceled}) << said.join(u'|').toStdString();
        EXPECT_EQ(job->GetBuildState(), BuildCancelled);
        EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
    }
    EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HeldInPlaceSourceTest,
    ::testing::Values(HeldInPlaceCase{"PdfNoAnswer", "scan.pdf", HeldEnding::NoAnswer, false},
                      HeldInPlaceCase{"JpegNoAnswer", "photo.jpg", HeldEnding::NoAnswer, false},
                      HeldInPlaceCase{"PngNoAnswer", "picture.png", HeldEnding::NoAnswer, false},
                      HeldInPlaceCase{"JpegNoAnswerInAFileManagerBuild", "photo.jpg", HeldEnding::NoAnswer, true},
                      HeldInPlaceCase{"PdfCancel", "scan.pdf", HeldEnding::CancelButton, false},
                      HeldInPlaceCase{"JpegCancel", "photo.jpg", HeldEnding::CancelButton, false},
                      HeldInPlaceCase{"PngCancel", "picture.png", HeldEnding::CancelButton, false}),
    [](const auto& info) { return std::string(info.param.name); });
