#include "CCreatingDestinationPDFFileDlg.h"

#include "BuildJobFakes.h"
#include "CConvertImagesToPDFAdmin.h"
#include "CDestinationDocument.h"
#include "CDestinationExistsDialog.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits (20 s at most) on the calling thread until `done` holds.
void waitUntil(const std::function<bool()>& done)
{
    for (int n = 0; n < 20000 && !done(); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const QString kSuccess = QStringLiteral("Building complete successful.");
const QString kCanceled = QStringLiteral("Building process has been canceled.");

class BuildJobTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        list.folder = dir.makeDir(QStringLiteral("src"));
        list.log = &log;
        out = dir.makeDir(QStringLiteral("out"));
        GeneralSettingsValues& g = general();
        g.DestinationPDFFilePathOptions = 1;
        g.DestinationPDFFilePathString = out;
        g.SkipUnsupportedFile = 1;
        qputenv("VELMORA_PDF_DETERMINISTIC", "1");
    }

    GeneralSettingsValues& general() { return sheet.snapshot.General; }

    QString addImage(const QString& name, const char* format, int seed = 0)
    {
        const QString path = list.folder + QLatin1Char('/') + name;
        EXPECT_TRUE(ImageFixtures::writeImage(path, ImageFixtures::pattern(120, 80, seed), format));
        list.add(path);
        return path;
    }
    QString addPdf(const QString& name, int pages)
    {
        const QString path = list.folder + QLatin1Char('/') + name;
        EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(pages, QSizeF(300, 400))));
        list.add(path);
        return path;
    }
    QString addCorrupt(const QString& name)
    {
        const QString path = dir.writeFile(QStringLiteral("src/") + name, QByteArray(400, 'x'));
        list.add(path);
        return path;
    }
    QString outPath(const QString& name) const { return out + QLatin1Char('/') + name; }

    std::unique_ptr<CCreatingDestinationPDFFileDlg> makeJob(bool listMode = false)
    {
        auto job = std::make_unique<CCreatingDestinationPDFFileDlg>(&sheet, &list, listMode);
        job->SetPowerService(&power);
        job->SetComposer(&composer);
        return job;
    }

    // The whole job without a window, on this thread.
    void runWindowless(CCreatingDestinationPDFFileDlg& job)
    {
        job.SetView(&view, &view, &view);
        ASSERT_TRUE(job.OnInitDialog());
        job.BuildToPdf();
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const QString& event : log.events()) {
            if (event.startsWith(QStringLiteral("message:")))
                texts.append(event.mid(8));
        }
        return texts;
    }

    TempDir dir;
    QString out;
    FakeSheet sheet;
    FakeFileList list;
    EventLog log;
    FakePower power{&log};
    FakeView view{log};
    HookedComposer composer;
    ScriptedPrompts prompts;
};

// ---------------------------------------------------------------------------
// The checks before the worker starts

struct CheckCase {
    const char* name;
    std::function<void(BuildJobTest&, FakeFileList&, GeneralSettingsValues&)> setUp;
    bool allItems;
    QString expectedMessage; // the start of the one message
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildCheckTest : public BuildJobTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(BuildCheckTest, FailingCheckShowsItsMessageStartsNoWorkerAndWritesNothing)
{
    const CheckCase& check = GetParam();
    check.setUp(*this, list, general());
    auto job = makeJob();
    job->SetSourceSelection(check.allItems ? 1 : 0);
    EXPECT_FALSE(job->DoModal(nullptr));
    EXPECT_FALSE(job->HasWorker());
    ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts().first().startsWith(check.expectedMessage)) << prompts.texts().first().toStdString();
    EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("Building..."));
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, BuildCheckTest,
    ::testing::Values(
        CheckCase{"NothingSelected",
                  [](BuildJobTest& t, FakeFileList&, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                  },
                  false, QStringLiteral("Please select source image files you want to convert.")},
        CheckCase{"EverythingFilteredOut",
                  [](BuildJobTest& t, FakeFileList& list, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      t.addImage(QStringLiteral("tiny.bmp"), "BMP");
                      list.items.last().Size = 99; // fewer than 100 bytes holds no image
                      list.filter = QStringLiteral(".png .bmp ");
                      list.items.first().FileName = QStringLiteral("a.txt");
                  },
                  true, QStringLiteral("No files has been converted to PDF document.")},
        CheckCase{"NotEnoughFreeSpace",
                  [](BuildJobTest& t, FakeFileList& list, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      list.items.first().Size = quint64(1) << 60;
                  },
                  true, QStringLiteral("Free space on disk ")},
        CheckCase{"AllToOneDestinationIsASource",
                  [](BuildJobTest& t, FakeFileList& list, GeneralSettingsValues& g) {
                      t.addPdf(QStringLiteral("report.pdf"), 1);
                      t.addImage(QStringLiteral("b.png"), "PNG");
                      g.BuildMode = 1;
                      g.WhenDestinationPDFFileExistedOptions = 1;
                      g.DestinationPDFFileNameString = QStringLiteral("report");
                      g.DestinationPDFFilePathString = list.folder;
                  },
                  true, QStringLiteral("Current destination PDF file name is same with one of source PDF files.")},
        CheckCase{"SourceGone",
                  [](BuildJobTest& t, FakeFileList&, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      QFile::remove(t.addImage(QStringLiteral("gone.png"), "PNG"));
                  },
                  true, QStringLiteral("Can't access source file \n\"")}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(BuildJobTest, AllToOneWithSkipOrRenameLetsADestinationEqualToASourcePass)
{
    addPdf(QStringLiteral("report.pdf"), 1);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("report");
    general().DestinationPDFFilePathString = list.folder;
    for (int option : {0, 2}) {
        general().WhenDestinationPDFFileExistedOptions = option;
        auto job = makeJob();
        job->SetView(&view, &view, &view);
        EXPECT_TRUE(job->OnInitDialog()) << option;
    }
    EXPECT_TRUE(messages().isEmpty());
}

// ---------------------------------------------------------------------------
// Progress texts, questions and library errors

TEST_F(BuildJobTest, PageTextsGoBackToZeroBeyondTheList)
{
    addImage(QStringLiteral("a.png"), "PNG");
    auto job = makeJob();
    job->SetView(&view, &view, &view);
    ASSERT_TRUE(job->OnInitDialog());
    job->ShowPageProgress(1, 3, 0);
    job->ShowPageProgress(4, 3, 0);
    job->ShowPageProgress(0, 0, 0);
    const QStringList events = log.events();
    EXPECT_TRUE(events.contains(QStringLiteral("pages:1/3 33%")));
    EXPECT_EQ(events.count(QStringLiteral("pages:0/0 0%")), 2) << "beyond the list, and 0 of 0";
}

struct KitErrorCase {
    int number;
    QString expectedStart;
};

void PrintTo(const KitErrorCase& c, std::ostream* os)
{
    *os << c.number;
}

class BuildKitErrorTextTest : public ::testing::TestWithParam<KitErrorCase>
{
};

TEST_P(BuildKitErrorTextTest, TextFollowsTheErrorNumber)
{
    const QString text =
        CCreatingDestinationPDFFileDlg::BuildKitErrorText(GetParam().number, "library says no", QStringLiteral("/x/a.pdf"));
    EXPECT_TRUE(text.startsWith(GetParam().expectedStart)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, BuildKitErrorTextTest,
    ::testing::Values(KitErrorCase{1012, QStringLiteral("Creating destination PDF file failed.\n")},
                      KitErrorCase{1014, QStringLiteral("Couldn't write /x/a.pdf.\nEnsure your free disk space")},
                      KitErrorCase{1432, QStringLiteral("Current PDF settings need PDF version 1.5 or above.")},
                      KitErrorCase{2152, QStringLiteral("Current PDF settings need PDF version 1.5 or above.")},
                      KitErrorCase{3204, QStringLiteral("Current PDF file: /x/a.pdf\nhas been protected")},
                      KitErrorCase{1433, QStringLiteral("library says no")}));

// Fault guarded: the library's 1012 and the destination check showed two
// texts that differed by a colon.
TEST(BuildKitErrorText, CannotCreateIsTheDestinationDocumentsOwnText)
{
    TempDir dir;
    for (const QString& path : {dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("no/a.pdf"))})
        EXPECT_EQ(CCreatingDestinationPDFFileDlg::BuildKitErrorText(1012, "library says no", path),
                  CDestinationDocument::CreateFailedText(path));
}

TEST(BuildKitErrorText, LibraryMessageIsCutTo2047BytesOnACharacterBoundary)
{
    const QByteArray ascii(3000, 'a');
    EXPECT_EQ(CCreatingDestinationPDFFileDlg::BuildKitErrorText(9000, ascii.constData(), QString()).size(), 2047);
    // 1023 'a' and then two-byte characters: byte 2047 falls inside one.
    const QByteArray mixed = QByteArray(1024, 'a') + QString(1500, QChar(0xE9)).toUtf8();
    const QString cut = CCreatingDestinationPDFFileDlg::BuildKitErrorText(9000, mixed.constData(), QString());
    EXPECT_LE(cut.toUtf8().size(), 2047);
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
}

// ---------------------------------------------------------------------------
// End steps, in their order, with fakes

TEST_F(BuildJobTest, EndStepsRunInOrderAndPowerOffOnce)
{
    addImage(QStringLiteral("a.png"), "PNG");
    general().DestinationPDFFilePathString = list.folder; // the list shows the destination
    general().OpenPDFFileAutomatically = 1;
    general().TurnPCOffAutomatically = 1;
    auto job = makeJob();
    // A session end refused during the build: one switch-off all the same.
    composer.beforeSource = [](const BuildSource&, CCreatingDestinationPDFFileDlg& j) {
        EXPECT_FALSE(j.OnQueryEndSession());
        j.OnContinue(); // the user lets the build go on
    };
    runWindowless(*job);
    QStringList tail = log.events();
    tail = tail.mid(tail.indexOf(QStringLiteral("refresh")));
    EXPECT_EQ(tail, (QStringList{QStringLiteral("refresh"), QStringLiteral("open:") + list.folder + QStringLiteral("/a.pdf"),
                                 QStringLiteral("restore"), QStringLiteral("poweroff"), QStringLiteral("message:") + kSuccess,
                                 QStringLiteral("main"), QStringLiteral("finish")}));
    EXPECT_EQ(power.calls.load(), 1);
    EXPECT_TRUE(job->OnQueryEndSession()) << "after the loop a session end is allowed";
}

TEST_F(BuildJobTest, ListRefreshedOnlyWhenItShowsTheDestinationFolder)
{
    addImage(QStringLiteral("a.png"), "PNG");
    auto job = makeJob();
    runWindowless(*job); // destination: out, the list shows src
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 0);

    general().DestinationPDFFilePathOptions = 0; // beside the sources: always refreshed
    auto second = makeJob();
    runWindowless(*second);
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 1);
}

TEST_F(BuildJobTest, ListModeShowsNoFinalMessageAndBringsBackNoWindow)
{
    addImage(QStringLiteral("a.png"), "PNG");
    general().OpenPDFFileAutomatically = 1;
    auto job = makeJob(true);
    runWindowless(*job);
    const QStringList events = log.events();
    EXPECT_TRUE(messages().isEmpty()) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("refresh")));
    EXPECT_FALSE(events.contains(QStringLiteral("main")));
    EXPECT_TRUE(events.contains(QStringLiteral("restore:list")));
    EXPECT_TRUE(events.contains(QStringLiteral("open:") + outPath(QStringLiteral("a.pdf"))));
    EXPECT_EQ(events.last(), QStringLiteral("finish"));
    EXPECT_EQ(power.calls.load(), 0);
}

TEST_F(BuildJobTest, NothingConvertedOpensNothing)
{
    addCorrupt(QStringLiteral("bad.png"));
    general().OpenPDFFileAutomatically = 1;
    auto job = makeJob();
    runWindowless(*job);
    for (const QString& event : log.events())
        EXPECT_FALSE(event.startsWith(QStringLiteral("open:"))) << event.toStdString();
    EXPECT_EQ(messages(), QStringList{CCreatingDestinationPDFFileDlg::NothingConvertedText()});
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

// ---------------------------------------------------------------------------
// Whole builds, checked by qpdf and poppler

TEST_F(BuildJobTest, OneToOneOfThreeImagesGivesThreePdfs)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.jpg"), "JPEG", 2);
    const QString tiff = list.folder + QStringLiteral("/c.tif");
    ASSERT_TRUE(ImageFixtures::writeTiff(tiff, {ImageFixtures::pattern(90, 60, 3)}, 1 /* no compression */));
    list.add(tiff);
    sheet.snapshot.MultipageTIFF.TIFFConvertModeOptions = 1; // all TIFF pages to one PDF file
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")),
              (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}));
    for (const QString& name : dir.fileNames(QStringLiteral("out"))) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name), &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(outPath(name)), 1);
    }
    EXPECT_EQ(PdfCheck::images(outPath(QStringLiteral("b.pdf"))).value(0).encoding, QStringLiteral("jpeg"));
}

TEST_F(BuildJobTest, AllToOneGivesOneFileWithEveryPage)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addPdf(QStringLiteral("b.pdf"), 3);
    addImage(QStringLiteral("c.jpeg"), "JPEG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("all.pdf")});
    EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(QStringLiteral("all.pdf"))));
    EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("all.pdf"))), 5);
}

TEST_F(BuildJobTest, CorruptSourceIsSkippedSilentlyWithSkipUnsupported)
{
    addImage(QStringLiteral("a.png"), "PNG");
    addCorrupt(QStringLiteral("bad.png"));
    addImage(QStringLiteral("c.png"), "PNG", 4);
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("c.pdf")}))
        << "no destination of the corrupt source is left behind";
}

struct AskCase {
    const char* name;
    MessageResult answer;
    bool ticked;
    int expectedQuestions;
    QStringList expectedFiles;
    QString finalMessage;
};

void PrintTo(const AskCase& c, std::ostream* os)
{
    *os << c.name;
}

class CorruptSourceQuestionTest : public BuildJobTest, public ::testing::WithParamInterface<AskCase>
{
};

TEST_P(CorruptSourceQuestionTest, AnswerDecidesHowTheBuildGoesOn)
{
    const AskCase& c = GetParam();
    general().SkipUnsupportedFile = 0;
    addImage(QStringLiteral("a.png"), "PNG");
    addCorrupt(QStringLiteral("bad1.png"));
    addImage(QStringLiteral("c.png"), "PNG", 2);
    addCorrupt(QStringLiteral("bad2.png"));
    addImage(QStringLiteral("e.png"), "PNG", 3);
    prompts.push(c.answer, c.ticked);
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    const QList<MessageRequest> requests = prompts.requests();
    ASSERT_EQ(requests.size(), c.expectedQuestions + 1);
    EXPECT_EQ(requests.first().text,
              QStringLiteral("Can't load image file \"bad1.png\".\nDo you want to continue building next file?"));
    EXPECT_EQ(requests.first().checkBoxText, QStringLiteral("Always skip building unsupported image files"));
    EXPECT_EQ(requests.first().buttons, MessageButtons::YesNo);
    EXPECT_EQ(requests.last().text, c.finalMessage);
    EXPECT_EQ(requests.last().checkBoxText, QString()) << "no check box on the final message";
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), c.expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CorruptSourceQuestionTest,
    ::testing::Values(
        AskCase{"YesGoesOnAndAsksAgain", MessageResult::Yes, false, 2,
                {QStringLiteral("a.pdf"), QStringLiteral("c.pdf"), QStringLiteral("e.pdf")}, kSuccess},
        AskCase{"YesTickedAnswersForTheRest", MessageResult::Yes, true, 1,
                {QStringLiteral("a.pdf"), QStringLiteral("c.pdf"), QStringLiteral("e.pdf")}, kSuccess},
        AskCase{"NoCancels", MessageResult::No, false, 1, {QStringLiteral("a.pdf")}, kCanceled}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

// A library error is reported once, in its own words; the document closes
// with the pages placed so far, and the final message says the build stopped.
// (The temporary TIFF copies of such an ending are the composer's own.)
TEST_F(BuildJobTest, LibraryErrorIsReportedOnceAndStopsTheBuildTruthfully)
{
    for (int k = 0; k < 5; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    composer.beforeSource = [](const BuildSource& source, CCreatingDestinationPDFFileDlg&) {
        if (source.Index != 2)
            return;
        throw PdfLibError(PdfErrImageDamaged, PdfLibError::Category::Damaged, "p2.png is damaged", "PDF_load_image");
    };
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    const QStringList texts = prompts.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.first(), QStringLiteral("p2.png is damaged"));
    EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("Building"));
    EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Error);
    EXPECT_NE(texts.last(), kSuccess);
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Building process stopped because of an error.")));
    const QString all = outPath(QStringLiteral("all.pdf"));
    EXPECT_TRUE(PdfCheck::qpdfCheck(all));
    EXPECT_EQ(PdfCheck::pageCount(all), 2);
}

// A real error of the PDF layer while the document is written: reported
// once in its own words, and the build says it stopped.
TEST_F(BuildJobTest, DestinationLostBeforeItIsWrittenIsReportedOnce)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    composer.beforeSource = [this](const BuildSource& source, CCreatingDestinationPDFFileDlg&) {
        if (source.Index == 2)
            QDir(out).removeRecursively();
    };
    auto job = makeJob();
    runWindowless(*job);
    const QList<MessageRequest> requests = prompts.requests();
    ASSERT_EQ(requests.size(), 2) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(requests.first().icon, MessageIcon::Error);
    EXPECT_EQ(requests.first().caption, QStringLiteral("Building"));
    EXPECT_TRUE(requests.last().text.startsWith(QStringLiteral("Building process stopped because of an error.")));
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A destination that cannot be made (no library object, or refused) ends
// with a message that says so, never with the success message.
TEST_F(BuildJobTest, DocumentThatCannotBeMadeEndsWithAMessageThatSaysSo)
{
    struct NoKit : HookedComposer {
        OpenResult OpenDocument(const QString&, PDFBuildSettings&, CCreatingDestinationPDFFileDlg&) override
        {
            return OpenResult::Failed;
        }
    } noKit;
    addImage(QStringLiteral("a.png"), "PNG");
    auto job = makeJob();
    job->SetComposer(&noKit);
    runWindowless(*job);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("Building process stopped: the destination PDF file")));
}

struct CancelCase {
    const char* name;
    int buildMode;
    QStringList expectedFiles;
    int expectedPages; // of each file
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class CancelMidJobTest : public BuildJobTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(CancelMidJobTest, LeavesValidFilesOfThePagesPlaced)
{
    for (int k = 0; k < 4; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    general().BuildMode = GetParam().buildMode;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    composer.beforeSource = [](const BuildSource& source, CCreatingDestinationPDFFileDlg& job) {
        if (source.Index == 2)
            job.OnCancelButton(); // pressed while the third source is built
    };
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), GetParam().expectedFiles);
    for (const QString& name : GetParam().expectedFiles) {
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(outPath(name)), GetParam().expectedPages) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CancelMidJobTest,
    ::testing::Values(CancelCase{"OneToOne", 0,
                                 {QStringLiteral("p0.pdf"), QStringLiteral("p1.pdf"), QStringLiteral("p2.pdf")}, 1},
                      CancelCase{"AllToOne", 1, {QStringLiteral("all.pdf")}, 3}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// Pause holds the worker at its next check: no source is placed until
// Continue.
TEST_F(BuildJobTest, PauseHoldsTheWorkerAndContinueResumes)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    composer.beforeSource = [&](const BuildSource& source, CCreatingDestinationPDFFileDlg&) {
        entered.store(true);
        if (source.Index == 0)
            waitUntil([&release] { return release.load(); });
    };
    auto job = makeJob();
    job->SetView(&view, &view, &view);
    ASSERT_TRUE(job->OnInitDialog());
    job->StartConvertThread();
    waitUntil([&entered] { return entered.load(); });
    job->OnPause(); // pressed while the first source is built
    EXPECT_TRUE(job->IsWorkerPaused());
    release.store(true);
    waitUntil([&job] { return job->JobState().IsHeld(); });
    const int placedWhenHeld = composer.placed.load();
    EXPECT_EQ(placedWhenHeld, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(composer.placed.load(), placedWhenHeld) << "a page was placed while paused";
    job->OnContinue();
    job->WaitForWorker();
    EXPECT_EQ(composer.placed.load(), 3);
    EXPECT_EQ(messages(), QStringList{kSuccess});
}

// Background mode asked for before the worker thread is under way still
// lowers its priority once it is.
TEST_F(BuildJobTest, BackgroundAskedBeforeTheWorkerStartsLowersItsPriority)
{
    addImage(QStringLiteral("p0.png"), "PNG", 0);
    std::atomic<int> niceness{0};
    composer.beforeSource = [&niceness](const BuildSource&, CCreatingDestinationPDFFileDlg&) {
        niceness.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    };
    auto job = makeJob();
    job->SetView(&view, &view, &view);
    ASSERT_TRUE(job->OnInitDialog());
    CConvertImagesToPDFAdmin worker;
    worker.SetOwner(job.get());
    worker.LowerPriority();
    worker.Start();
    worker.Join();
    EXPECT_GE(niceness.load(), 10);
}

// Closing the window is Cancel; the window stays until the worker ends.
TEST_F(BuildJobTest, CloseActsAsCancel)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    std::atomic<bool> entered{false};
    composer.beforeSource = [&entered](const BuildSource& source, CCreatingDestinationPDFFileDlg& job) {
        entered.store(true);
        // The first source waits for the user to close the window.
        if (source.Index == 0)
            waitUntil([&job] { return job.GetBuildState() == BuildCancelled; });
    };
    bool stayedOpen = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&]() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !entered.load())
            return;
        closer.stop();
        dialog->close();
        stayedOpen = dialog->isVisible();
    });
    closer.start();
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("p0.pdf")});
}


TEST_F(BuildJobTest, SessionEndIsRefusedAndCancelsWhileTheBuildRunsAndSuspendPauses)
{
    auto job = makeJob();
    job->OnSuspend();
    EXPECT_EQ(job->GetBuildState(), BuildPaused);
    EXPECT_FALSE(job->OnQueryEndSession());
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
}

// The worker waits while the "Get New PDF File Name" question is answered on
// the GUI thread; the old destination stays as it was.
TEST_F(BuildJobTest, ExistingDestinationIsAskedAboutOnTheGuiThread)
{
    addImage(QStringLiteral("a.png"), "PNG");
    dir.writeFile(QStringLiteral("out/a.pdf"), QByteArray("old content"));
    general().WhenDestinationPDFFileExistedOptions = 3;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&answer]() {
        auto* question = qobject_cast<CDestinationExistsDialog*>(QApplication::activeModalWidget());
        if (!question)
            return;
        answer.stop();
        question->SetChoice(3);
        question->SetNewFileName(QStringLiteral("renamed"));
        question->accept();
    });
    answer.start();
    auto job = makeJob();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    EXPECT_EQ(readFileBytes(outPath(QStringLiteral("a.pdf"))), QByteArray("old content"));
    EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(QStringLiteral("renamed.pdf"))));
}

// The count is of converted sources: a skipped one moves only the bar. In
// background mode the icon's tip follows the percentage.
TEST_F(BuildJobTest, FileProgressCountsConvertedSourcesAndTipFollowsInBackground)
{
    addImage(QStringLiteral("a.png"), "PNG");
    addCorrupt(QStringLiteral("bad.png"));
    addImage(QStringLiteral("c.png"), "PNG", 2);
    composer.beforeSource = [](const BuildSource& source, CCreatingDestinationPDFFileDlg& job) {
        if (source.Index == 1)
            job.OnBackground();
    };
    auto job = makeJob();
    runWindowless(*job);
    QStringList files;
    QStringList tips;
    for (const QString& event : log.events()) {
        if (event.startsWith(QStringLiteral("files:")))
            files.append(event);
        if (event.startsWith(QStringLiteral("tip:")))
            tips.append(event);
    }
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.last(), QStringLiteral("files:3 2/3 100%"));
    EXPECT_EQ(tips, (QStringList{QStringLiteral("tip:Building 66%"), QStringLiteral("tip:Building 100%")}))
        << "no tip before the build went to the background";
    EXPECT_FALSE(job->IsBackground()) << "the end of the build clears background mode";
}

QPushButton* dialogButton(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The dialog's own Pause and Continue buttons during a real build: the
// worker is held at its next check until Continue. With
// VELMORA_SCREENSHOT_DIR set, the paused dialog is written there as
// build-paused.png.
TEST_F(BuildJobTest, DialogButtonsPauseAndContinueARunningBuild)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("holiday photo %1.jpg").arg(k + 1), "JPEG", k);
    std::atomic<bool> entered{false};
    std::atomic<bool> pausePressed{false};
    composer.beforeSource = [&](const BuildSource& source, CCreatingDestinationPDFFileDlg&) {
        entered.store(true);
        if (source.Index == 0)
            waitUntil([&pausePressed] { return pausePressed.load(); });
    };
    auto job = makeJob();
    int placedWhenHeld = -1;
    int heldTicks = 0;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&]() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !entered.load())
            return;
        if (!pausePressed.load()) {
            dialogButton(dialog, QStringLiteral("&Pause"))->click();
            pausePressed.store(true);
            return;
        }
        if (!job->JobState().IsHeld())
            return;
        if (placedWhenHeld < 0) {
            placedWhenHeld = composer.placed.load();
            const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                dialog->grab().save(folder + QStringLiteral("/build-paused.png"));
        }
        if (++heldTicks < 20)
            return;
        EXPECT_EQ(composer.placed.load(), placedWhenHeld) << "a source was placed while paused";
        driver.stop();
        dialogButton(dialog, QStringLiteral("&Continue"))->click();
    });
    driver.start();
    EXPECT_TRUE(job->DoModal(nullptr));
    EXPECT_EQ(placedWhenHeld, 1);
    EXPECT_EQ(composer.placed.load(), 3);
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
}

// "All to One" onto an existing destination with the skip policy: nothing
// is built, two messages follow each other, and the existing file is the
// one opened.
TEST_F(BuildJobTest, SkippedExistingDestinationGivesTwoMessagesAndIsOpened)
{
    addImage(QStringLiteral("a.png"), "PNG");
    addImage(QStringLiteral("b.png"), "PNG", 1);
    const QString existing = dir.writeFile(QStringLiteral("out/all.pdf"), QByteArray("old content"));
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    general().WhenDestinationPDFFileExistedOptions = 2;
    general().OpenPDFFileAutomatically = 1;
    auto job = makeJob();
    runWindowless(*job);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Destination PDF file already exist, skip building it."),
                                       CCreatingDestinationPDFFileDlg::NothingConvertedText()}));
    EXPECT_TRUE(log.events().contains(QStringLiteral("open:") + existing));
    EXPECT_EQ(readFileBytes(existing), QByteArray("old content"));
}

} // namespace
