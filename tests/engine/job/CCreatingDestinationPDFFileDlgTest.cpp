#include "engine/job/CCreatingDestinationPDFFileDlg.h"

#include "BuildRun.h"
#include "engine/compose/CDestinationDocument.h"
#include "engine/job/CConvertImagesToPDFAdmin.h"
#include "engine/ui/CBuildDialogRunner.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "engine/ui/CDestinationExistsDialog.h"
#include "FormPdf.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ScopedCurrentDir.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The build dialog while it is shown (it keeps the input without being modal).
QWidget* visibleBuildDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<CCreatingDestinationPDFFileView*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

// Waits (20 s at most) on the calling thread until `done` holds.
void waitUntil(const std::function<bool()>& done)
{
    for (int n = 0; n < 20000 && !done(); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const QString kSuccess = QStringLiteral("Building complete successful.");
const QString kCanceled = QStringLiteral("Building process has been canceled.");

// ---------------------------------------------------------------------------
// The checks before the worker starts

struct CheckCase {
    const char* name;
    std::function<void(BuildRunTest&, FakeFileList&, GeneralSettingsValues&)> setUp;
    bool allItems;
    QString expectedMessage; // the start of the one message
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildCheckTest : public BuildRunTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(BuildCheckTest, FailingCheckShowsItsMessageStartsNoWorkerAndWritesNothing)
{
    const CheckCase& check = GetParam();
    check.setUp(*this, list, general());
    auto job = makeJob();
    job->SetSourceSelection(check.allItems ? 1 : 0);
    EXPECT_FALSE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_FALSE(job->HasWorker());
    ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts().first().startsWith(check.expectedMessage)) << prompts.texts().first().toStdString();
    EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("Building..."));
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, BuildCheckTest,
    ::testing::Values(
        CheckCase{
            "NothingSelected",
            [](BuildRunTest& t, FakeFileList&, GeneralSettingsValues&) { t.addImage(QStringLiteral("a.png"), "PNG"); },
            false, QStringLiteral("Please select source image files you want to convert.")},
        CheckCase{"EverythingFilteredOut",
                  [](BuildRunTest& t, FakeFileList& list, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      t.addImage(QStringLiteral("tiny.bmp"), "BMP");
                      list.items.last().Size = 99; // fewer than 100 bytes holds no image
                      list.filter = QStringLiteral(".png .bmp ");
                      list.items.first().FileName = QStringLiteral("a.txt");
                  },
                  true, QStringLiteral("No files has been converted to PDF document.")},
        CheckCase{"NotEnoughFreeSpace",
                  [](BuildRunTest& t, FakeFileList& list, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      list.items.first().Size = quint64(1) << 60;
                  },
                  true, QStringLiteral("Free space on disk ")},
        CheckCase{"AllToOneDestinationIsASource",
                  [](BuildRunTest& t, FakeFileList& list, GeneralSettingsValues& g) {
                      t.addPdf(QStringLiteral("report.pdf"), 1);
                      t.addImage(QStringLiteral("b.png"), "PNG");
                      g.BuildMode = 1;
                      g.WhenDestinationPDFFileExistedOptions = 1;
                      g.DestinationPDFFileNameString = QStringLiteral("report");
                      g.DestinationPDFFilePathString = list.folder;
                  },
                  true, QStringLiteral("Current destination PDF file name is same with one of source PDF files.")},
        CheckCase{"SourceGone",
                  [](BuildRunTest& t, FakeFileList&, GeneralSettingsValues&) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      QFile::remove(t.addImage(QStringLiteral("gone.png"), "PNG"));
                  },
                  true, QStringLiteral("Can't access source file \n\"")},
        // Fault guarded: with no folder set and none shown, the PDFs went
        // into the program's working folder and the build said it was done.
        CheckCase{"NoFolderSetAndNoneShown",
                  [](BuildRunTest& t, FakeFileList& list, GeneralSettingsValues& g) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      list.activeList = ActiveFileListDragDrop;
                      list.folder.clear(); // the file list shows Computer
                      g.DestinationPDFFilePathString_ForDragDropFileListInMainFrame.clear();
                  },
                  true, QStringLiteral("No destination folder is set, and the file list shows no folder")},
        CheckCase{"FolderNotFromTheRoot",
                  [](BuildRunTest& t, FakeFileList&, GeneralSettingsValues& g) {
                      t.addImage(QStringLiteral("a.png"), "PNG");
                      g.DestinationPDFFilePathString = QStringLiteral("out");
                  },
                  true, QStringLiteral("Destination PDF file path \"out\" is not a full path.")}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(BuildRunTest, AllToOneWithSkipOrRenameLetsADestinationEqualToASourcePass)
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

TEST_F(BuildRunTest, PageTextsGoBackToZeroBeyondTheList)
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

// The dialog is gone once a check has failed or the build has finished: the
// job must not reach it afterwards (a dangling view under the sanitizers).
TEST_F(BuildRunTest, JobLetsGoOfItsViewWhenACheckFailsAndWhenTheBuildEnds)
{
    for (const bool failingCheck : {true, false}) {
        if (!failingCheck)
            addImage(QStringLiteral("a.png"), "PNG");
        auto job = makeJob();
        {
            FakeView dialog{log};
            job->SetView(&dialog, &dialog, &dialog);
            EXPECT_EQ(job->OnInitDialog(), !failingCheck);
            if (!failingCheck)
                job->BuildToPdf();
        }
        const qsizetype before = log.events().size();
        job->ShowPageProgress(1, 3, 0);
        job->AskSkipPdfPage(0, 1);
        EXPECT_EQ(log.events().size(), before) << "failing check: " << failingCheck;
    }
}

// ---------------------------------------------------------------------------
// End steps, in their order, with fakes

TEST_F(BuildRunTest, EndStepsRunInOrderAndPowerOffOnce)
{
    addImage(QStringLiteral("a.png"), "PNG");
    general().DestinationPDFFilePathString = list.folder; // the list shows the destination
    general().OpenPDFFileAutomatically = 1;
    general().TurnPCOffAutomatically = 1;
    auto job = makeJob();
    // A session end refused during the build: one switch-off all the same.
    composer.beforeSource = [&job](const BuildSource&, IBuildHost&) {
        EXPECT_FALSE(job->OnQueryEndSession());
        job->OnContinue(); // the user lets the build go on
    };
    run(*job);
    QStringList tail = log.events();
    tail = tail.mid(tail.indexOf(QStringLiteral("refresh")));
    EXPECT_EQ(tail,
              (QStringList{QStringLiteral("refresh"), QStringLiteral("open:") + list.folder + QStringLiteral("/a.pdf"),
                           QStringLiteral("restore"), QStringLiteral("poweroff"), QStringLiteral("message:") + kSuccess,
                           QStringLiteral("main"), QStringLiteral("finish")}));
    EXPECT_EQ(power.calls.load(), 1);
    EXPECT_TRUE(job->OnQueryEndSession()) << "after the loop a session end is allowed";
}

// Fault guarded: a session end refused during the build switched the
// computer off at its end, also for a user who had only logged out.
TEST_F(BuildRunTest, RefusedSessionEndSwitchesOffOnlyWhenTheUserChoseSo)
{
    for (const int turnOff : {0, 1}) {
        power.calls.store(0);
        addImage(QStringLiteral("a%1.png").arg(turnOff), "PNG");
        general().TurnPCOffAutomatically = turnOff;
        auto job = makeJob();
        composer.beforeSource = [&job](const BuildSource&, IBuildHost&) {
            EXPECT_FALSE(job->OnQueryEndSession()) << "refused while the build runs";
        };
        run(*job);
        EXPECT_EQ(job->GetBuildState(), BuildCancelled);
        EXPECT_EQ(power.calls.load(), turnOff) << "TurnPCOffAutomatically " << turnOff;
        EXPECT_TRUE(job->OnQueryEndSession()) << "allowed once the build has ended";
    }
}

// ---------------------------------------------------------------------------
// Where a build writes

namespace {

struct FolderCase {
    const char* name;
    // The list the sources come from, and the one the sheet last recorded.
    int sourceList;
    int recordedList;
    int listSetOption; // the file list's pair: option, folder (under the test folder, "" none)
    const char* listSetFolder;
    int dragDropOption; // the drag-and-drop list's pair
    const char* dragDropFolder;
    bool listMode;
    const char* expectedFolder; // under the test folder
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuildFolderTest : public BuildRunTest, public ::testing::WithParamInterface<FolderCase>
{
};

constexpr int kFiles = ActiveFileListExplorer;
constexpr int kDragged = ActiveFileListDragDrop;

} // namespace

// The folder comes from the settings of the list the build takes its
// sources from; a set folder left empty is the folder the list shows.
// Nothing lands in the working folder.
TEST_P(BuildFolderTest, WritesIntoTheFolderOfTheListItBuildsFrom)
{
    const FolderCase& c = GetParam();
    const TempDir home;
    const ScopedCurrentDir started(home.path());
    ASSERT_TRUE(started.changed());
    for (const char* name : {"listed", "dragged", "shown"})
        dir.makeDir(QString::fromLatin1(name));
    addImage(QStringLiteral("a.png"), "PNG");
    list.folder = dir.filePath(QStringLiteral("shown"));
    list.activeList = c.sourceList;
    sheet.snapshot.ActiveFileList = c.recordedList;
    auto under = [this](const char* name) { return *name ? dir.filePath(QString::fromLatin1(name)) : QString(); };
    general().DestinationPDFFilePathOptions = c.listSetOption;
    general().DestinationPDFFilePathString = under(c.listSetFolder);
    general().DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame = c.dragDropOption;
    general().DestinationPDFFilePathString_ForDragDropFileListInMainFrame = under(c.dragDropFolder);
    auto job = makeJob(c.listMode);
    run(*job);
    const QString pdf = dir.filePath(QString::fromLatin1(c.expectedFolder) + QStringLiteral("/a.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString() << messages().join(u'|').toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), 1);
    EXPECT_EQ(home.fileNames(), QStringList()) << "written into the working folder";
    int written = 0;
    for (const char* name : {"src", "out", "listed", "dragged", "shown"})
        written += int(dir.fileNames(QString::fromLatin1(name)).filter(QStringLiteral(".pdf")).size());
    EXPECT_EQ(written, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, BuildFolderTest,
    ::testing::Values(
        // Fault guarded: the build read the list recorded when the window
        // was last left, not the one it built from.
        FolderCase{"DragDropListAfterTheFileListWasLeft", kDragged, kFiles, 1, "listed", 1, "dragged", false,
                   "dragged"},
        FolderCase{"FileListAfterTheDragDropListWasLeft", kFiles, kDragged, 1, "listed", 1, "dragged", false, "listed"},
        FolderCase{"FileListBesideTheListedFiles", kFiles, kDragged, 0, "listed", 1, "dragged", false, "shown"},
        // Fault guarded: an empty set folder was the working folder.
        FolderCase{"DragDropListEmptySetFolder", kDragged, kFiles, 1, "listed", 1, "", false, "shown"},
        FolderCase{"FileListEmptySetFolder", kFiles, kFiles, 1, "", 1, "dragged", false, "shown"},
        FolderCase{"ListFileEmptySetFolder", kFiles, kFiles, 1, "", 1, "dragged", true, "shown"},
        // The drag-and-drop list always builds into a set folder, whatever
        // a profile or a project file says.
        FolderCase{"DragDropListNeverBesideItsSources", kDragged, kFiles, 0, "", 0, "dragged", false, "dragged"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(BuildRunTest, ListRefreshedOnlyWhenItShowsTheDestinationFolder)
{
    addImage(QStringLiteral("a.png"), "PNG");
    auto job = makeJob();
    run(*job); // destination: out, the list shows src
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 0);

    general().DestinationPDFFilePathOptions = 0; // beside the sources: always refreshed
    auto second = makeJob();
    run(*second);
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 1);
}

TEST_F(BuildRunTest, ListModeShowsNoFinalMessageAndBringsBackNoWindow)
{
    addImage(QStringLiteral("a.png"), "PNG");
    general().OpenPDFFileAutomatically = 1;
    auto job = makeJob(true);
    run(*job);
    const QStringList events = log.events();
    EXPECT_TRUE(messages().isEmpty()) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("refresh")));
    EXPECT_FALSE(events.contains(QStringLiteral("main")));
    EXPECT_TRUE(events.contains(QStringLiteral("restore:list")));
    EXPECT_TRUE(events.contains(QStringLiteral("open:") + outPath(QStringLiteral("a.pdf"))));
    EXPECT_EQ(events.last(), QStringLiteral("finish"));
    EXPECT_EQ(power.calls.load(), 0);
}

namespace {

struct ListEndingCase {
    const char* name;
    // Adds the list's sources beside a good image.
    std::function<void(BuildRunTest&)> addSources;
    // The messages shown, none for a build of every file.
    std::function<QStringList(const BuildRunTest&)> expected;
};

void PrintTo(const ListEndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListModeEndingTest : public BuildRunTest, public ::testing::WithParamInterface<ListEndingCase>
{
};

const QString kNotEveryFile = QStringLiteral("Building complete, but not every source file was built.");
const QString kBadPngSkipped = QStringLiteral(
    "\n\n1 source file was skipped; it was not built:\n\"bad.png\": not an image of a type the program reads");

} // namespace

// Faults guarded: a file-manager build whose only source was no image ended
// without a word, one that skipped a file that was no image said nothing of
// it, one that left out a file that was gone said "successful" over it, and
// a folder named like an image counted as a file that was not built.
TEST_P(ListModeEndingTest, TellsWhichSourcesWereNotBuiltAndWhy)
{
    GetParam().addSources(*this);
    const QStringList expected = GetParam().expected(*this);
    auto job = makeJob(true);
    run(*job);
    EXPECT_EQ(prompts.texts(), expected) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(job->BuiltEverySource(), expected.isEmpty());
    for (const QString& name : dir.fileNames(QStringLiteral("out")))
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ListModeEndingTest,
    ::testing::Values(
        ListEndingCase{"FolderNamedLikeAnImage",
                       [](BuildRunTest& t) {
                           t.addImage(QStringLiteral("a.png"), "PNG");
                           t.list.add(t.dir.makeDir(QStringLiteral("src/dir.png")));
                       },
                       [](const BuildRunTest&) { return QStringList(); }},
        ListEndingCase{"SourceGone",
                       [](BuildRunTest& t) {
                           t.addImage(QStringLiteral("a.png"), "PNG");
                           t.list.add(t.source(QStringLiteral("gone.png")));
                       },
                       [](const BuildRunTest& t) {
                           return QStringList{kNotEveryFile
                                              + QStringLiteral("\n\nCan't access these source files; they were not "
                                                               "built:\n\"%1\"")
                                                    .arg(t.source(QStringLiteral("gone.png")))};
                       }},
        ListEndingCase{"SourceNoImage",
                       [](BuildRunTest& t) {
                           t.addImage(QStringLiteral("a.png"), "PNG");
                           t.addCorrupt(QStringLiteral("bad.png"));
                       },
                       [](const BuildRunTest&) { return QStringList{kNotEveryFile + kBadPngSkipped}; }},
        ListEndingCase{"OnlySourceNoImage", [](BuildRunTest& t) { t.addCorrupt(QStringLiteral("bad.png")); },
                       [](const BuildRunTest&) {
                           return QStringList{CCreatingDestinationPDFFileDlg::NothingConvertedText() + kBadPngSkipped};
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a file-manager build named every source it could not
// access in its closing message: a hundred thousand gone files kept the
// message off the screen for more than half a minute, a million took
// minutes and gigabytes. (A million here took five minutes under the
// sanitizers on a busy machine; the note is as bounded at this count.)
TEST_F(BuildRunTest, ListModeNoteOnAHundredThousandGoneSourcesListsTwentyAndCountsTheRest)
{
    addImage(QStringLiteral("a.png"), "PNG");
    constexpr int kGone = 100'000;
    list.items.reserve(kGone + 1);
    for (int at = 0; at < kGone; ++at) {
        DragDropFileItem item;
        item.FullPath = source(QStringLiteral("gone-%1.png").arg(at));
        item.FileName = item.FullPath.section(QLatin1Char('/'), -1);
        list.items.append(std::move(item));
    }
    auto job = makeJob(true);
    run(*job);
    ASSERT_EQ(prompts.texts().size(), 1);
    const QString text = prompts.texts().first();
    const QString heading = QStringLiteral("Can't access these source files; they were not built:\n");
    const qsizetype at = text.indexOf(heading);
    ASSERT_GE(at, 0) << text.left(2000).toStdString();
    const QStringList lines = text.mid(at + heading.size()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 21) << text.left(2000).toStdString();
    EXPECT_EQ(lines.first(), u'"' + source(QStringLiteral("gone-0.png")) + u'"');
    EXPECT_EQ(lines.at(19), u'"' + source(QStringLiteral("gone-19.png")) + u'"');
    EXPECT_EQ(lines.last(), QStringLiteral("and %1 more.").arg(kGone - 20));
    EXPECT_LT(text.size(), 4000);
    EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("a.pdf"))), 1);
}

TEST_F(BuildRunTest, NothingConvertedOpensNothing)
{
    addCorrupt(QStringLiteral("bad.png"));
    general().OpenPDFFileAutomatically = 1;
    auto job = makeJob();
    run(*job);
    for (const QString& event : log.events())
        EXPECT_FALSE(event.startsWith(QStringLiteral("open:"))) << event.toStdString();
    EXPECT_EQ(messages(), QStringList{CCreatingDestinationPDFFileDlg::NothingConvertedText()
                                      + QStringLiteral("\n\n1 source file was skipped; it was not built:\n\"bad.png\": "
                                                       "not an image of a type the program reads")});
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

// ---------------------------------------------------------------------------
// Whole builds, checked by qpdf and poppler

TEST_F(BuildRunTest, OneToOneOfThreeImagesGivesThreePdfs)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.jpg"), "JPEG", 2);
    const QString tiff = list.folder + QStringLiteral("/c.tif");
    ASSERT_TRUE(ImageFixtures::writeTiff(tiff, {ImageFixtures::pattern(90, 60, 3)}, 1 /* no compression */));
    list.add(tiff);
    sheet.snapshot.MultipageTIFF.TIFFConvertModeOptions = 1; // all TIFF pages to one PDF file
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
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

TEST_F(BuildRunTest, AllToOneGivesOneFileWithEveryPage)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addPdf(QStringLiteral("b.pdf"), 3);
    addImage(QStringLiteral("c.jpeg"), "JPEG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("all.pdf")});
    EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(QStringLiteral("all.pdf"))));
    EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("all.pdf"))), 5);
}

// The stored passwords the settings could not open when read (their
// keyring had not answered yet): the job opens them on its own thread and
// builds with them; a keyring that still can't give them stops the build
// with its reason, writing nothing weaker.
class KeyringForTheJob : public IStoredPasswordOpener
{
public:
    explicit KeyringForTheJob(bool answers)
        : m_answers(answers)
    {
    }
    bool OpenStored(const QString& name, QString& password, QString& reason,
                    const std::function<bool()>& cancelled) override
    {
        asked.fetch_add(1);
        if (QThread::currentThread() == QCoreApplication::instance()->thread() || cancelled())
            askedWrongly.store(true);
        if (!m_answers) {
            reason = QStringLiteral("the desktop keyring does not answer");
            return false;
        }
        password = name == QLatin1String("UserPassword") ? QStringLiteral("user-1") : QStringLiteral("owner-2");
        return true;
    }
    std::atomic<int> asked{0};
    std::atomic<bool> askedWrongly{false};

private:
    const bool m_answers;
};

class StoredPasswordJobTest : public BuildRunTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StoredPasswordJobTest, PasswordsNotYetOpenedAreOpenedOnTheJobsThread)
{
    const bool answers = GetParam();
    addImage(QStringLiteral("a.png"), "PNG");
    SecurityValues& security = sheet.snapshot.Security;
    security.SecurityLevel = 4; // AES 128
    security.UserPasswordEnabled = 1;
    security.OwnerPasswordEnabled = 1;
    security.UnreadablePasswords = {QStringLiteral("UserPassword"), QStringLiteral("OwnerPassword")};
    security.UnreadableReason = QStringLiteral("the desktop keyring has not answered yet");
    auto keyring = std::make_shared<KeyringForTheJob>(answers);
    sheet.opener = keyring;
    general().BuildMode = 1;
    general().DestinationPDFFileNameOptions = 1;
    general().DestinationPDFFileNameString = QStringLiteral("kept");
    auto job = makeJob();
    CBuildDialogRunner::DoModal(*job, nullptr);
    EXPECT_EQ(keyring->asked.load(), 2);
    EXPECT_FALSE(keyring->askedWrongly.load());
    ASSERT_FALSE(prompts.texts().isEmpty());
    const QString pdf = outPath(QStringLiteral("kept.pdf"));
    if (answers) {
        EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report, QStringLiteral("owner-2"))) << report.toStdString();
        EXPECT_TRUE(PdfCheck::encryption(pdf, QStringLiteral("user-1")).encrypted);
        EXPECT_EQ(PdfCheck::pageCount(pdf), -1) << "opened without a password";
    } else {
        EXPECT_TRUE(
            prompts.texts().first().contains(QStringLiteral("can't be read now: the desktop keyring does not answer")))
            << prompts.texts().first().toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

INSTANTIATE_TEST_SUITE_P(Keyrings, StoredPasswordJobTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "KeyringAnswers" : "KeyringDoesNotAnswer");
});

// Fault guarded: filled-in forms built into one PDF lost their fields, and
// what the fields not marked for printing showed. At "Auto Size" each page
// is copied whole with its fields (the second form's renamed); at a fixed
// page size each is drawn into its box with what its fields show.
TEST_F(BuildRunTest, FormsKeepTheirFieldsAtAutoSizeAndShowThemAtAFixedSize)
{
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    const QString alice = source(QStringLiteral("alice.pdf"));
    const QString bob = source(QStringLiteral("bob.pdf"));
    ASSERT_TRUE(FormPdf::write(alice));
    ASSERT_TRUE(FormPdf::write(bob, {QStringLiteral("Bob"), QStringLiteral("One"), false}));
    list.add(alice);
    list.add(bob);
    const QString all = outPath(QStringLiteral("all.pdf"));
    for (const int pageSize : {0, 5}) {
        SCOPED_TRACE(pageSize == 0 ? "Auto Size" : "a fixed size");
        sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = pageSize;
        QFile::remove(all);
        run();
        QString report;
        ASSERT_TRUE(PdfCheck::qpdfCheck(all, &report)) << report.toStdString();
        const QMap<QString, QString> fields = PdfCheck::formFields(all);
        if (pageSize == 0) {
            EXPECT_EQ(fields.size(), 12);
            EXPECT_EQ(fields.value(QStringLiteral("name_2")), QStringLiteral("u:Bob"));
            for (const int page : {1, 2}) {
                const QImage expected = PdfCheck::renderPage(page == 1 ? alice : bob, 1, 36);
                EXPECT_LE(PdfCheck::differingPixelShare(PdfCheck::renderPage(all, page, 36), expected, 24), 0.002);
            }
        } else {
            EXPECT_TRUE(fields.isEmpty());
        }
        // The push button, not marked for printing, shows on both pages.
        EXPECT_EQ(PdfCheck::text(all).count(QStringLiteral("Go")), 2) << PdfCheck::text(all).toStdString();
        EXPECT_EQ(PdfCheck::text(all).count(QStringLiteral("Bob")), 1);
    }
}

// Skipped without a question, but named by the ending, which claims no success.
TEST_F(BuildRunTest, CorruptSourceIsSkippedWithoutAQuestionWithSkipUnsupported)
{
    addImage(QStringLiteral("a.png"), "PNG");
    addCorrupt(QStringLiteral("bad.png"));
    addImage(QStringLiteral("c.png"), "PNG", 4);
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_EQ(
        prompts.texts(),
        QStringList{QStringLiteral(
            "Building complete, but not every source file was built.\n\n"
            "1 source file was skipped; it was not built:\n\"bad.png\": not an image of a type the program reads")});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("c.pdf")}))
        << "no destination of the corrupt source is left behind";
}

// The ending after both corrupt sources were skipped.
const QString kSkippedBoth = QStringLiteral("Building complete, but not every source file was built.\n\n"
                                            "2 source files were skipped; they were not built:\n"
                                            "\"bad1.png\": not an image of a type the program reads\n"
                                            "\"bad2.png\": not an image of a type the program reads");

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

class CorruptSourceQuestionTest : public BuildRunTest, public ::testing::WithParamInterface<AskCase>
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
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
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
    ::testing::Values(AskCase{"YesGoesOnAndAsksAgain",
                              MessageResult::Yes,
                              false,
                              2,
                              {QStringLiteral("a.pdf"), QStringLiteral("c.pdf"), QStringLiteral("e.pdf")},
                              kSkippedBoth},
                      AskCase{"YesTickedAnswersForTheRest",
                              MessageResult::Yes,
                              true,
                              1,
                              {QStringLiteral("a.pdf"), QStringLiteral("c.pdf"), QStringLiteral("e.pdf")},
                              kSkippedBoth},
                      AskCase{"NoCancels", MessageResult::No, false, 1, {QStringLiteral("a.pdf")}, kCanceled}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

// A library error is reported once, in its own words; the document closes
// with the pages placed so far, and the final message says the build stopped.
// (The temporary TIFF copies of such an ending are the composer's own.)
TEST_F(BuildRunTest, LibraryErrorIsReportedOnceAndStopsTheBuildTruthfully)
{
    for (int k = 0; k < 5; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    composer.beforeSource = [](const BuildSource& source, IBuildHost&) {
        if (source.Index != 2)
            return;
        throw PdfLibError(PdfErrImageDamaged, PdfLibError::Category::Damaged, "p2.png is damaged", "PDF_load_image");
    };
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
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
TEST_F(BuildRunTest, DestinationLostBeforeItIsWrittenIsReportedOnce)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    composer.beforeSource = [this](const BuildSource& source, IBuildHost&) {
        if (source.Index == 2)
            QDir(out).removeRecursively();
    };
    auto job = makeJob();
    run(*job);
    const QList<MessageRequest> requests = prompts.requests();
    ASSERT_EQ(requests.size(), 2) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(requests.first().icon, MessageIcon::Error);
    EXPECT_EQ(requests.first().caption, QStringLiteral("Building"));
    EXPECT_TRUE(requests.last().text.startsWith(QStringLiteral("Building process stopped because of an error.")));
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A destination that cannot be made (no library object, or refused) ends
// with a message that says so, never with the success message.
TEST_F(BuildRunTest, DocumentThatCannotBeMadeEndsWithAMessageThatSaysSo)
{
    struct NoPdf : HookedComposer {
        OpenResult OpenDocument(const QString&, PDFBuildSettings&, IBuildHost&) override { return OpenResult::Failed; }
    } noPdf;
    addImage(QStringLiteral("a.png"), "PNG");
    auto job = makeJob();
    job->SetComposer(&noPdf);
    run(*job);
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

class CancelMidJobTest : public BuildRunTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(CancelMidJobTest, LeavesValidFilesOfThePagesPlaced)
{
    for (int k = 0; k < 4; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    general().BuildMode = GetParam().buildMode;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    auto job = makeJob();
    composer.beforeSource = [&job](const BuildSource& source, IBuildHost&) {
        if (source.Index == 2)
            job->OnCancelButton(); // pressed while the third source is built
    };
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), GetParam().expectedFiles);
    for (const QString& name : GetParam().expectedFiles) {
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name))) << name.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(outPath(name)), GetParam().expectedPages) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CancelMidJobTest,
    ::testing::Values(
        CancelCase{"OneToOne", 0, {QStringLiteral("p0.pdf"), QStringLiteral("p1.pdf"), QStringLiteral("p2.pdf")}, 1},
        CancelCase{"AllToOne", 1, {QStringLiteral("all.pdf")}, 3}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// Pause holds the worker at its next check: no source is placed until
// Continue.
TEST_F(BuildRunTest, PauseHoldsTheWorkerAndContinueResumes)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    composer.beforeSource = [&](const BuildSource& source, IBuildHost&) {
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
    // Held: the worker is parked in its wait, where no page is placed.
    EXPECT_TRUE(job->JobState().IsHeld());
    EXPECT_EQ(composer.placed.load(), placedWhenHeld) << "a page was placed while paused";
    job->OnContinue();
    job->WaitForWorker();
    EXPECT_EQ(composer.placed.load(), 3);
    EXPECT_EQ(messages(), QStringList{kSuccess});
}

// Background mode asked for before the worker thread is under way still
// lowers its priority once it is.
TEST_F(BuildRunTest, BackgroundAskedBeforeTheWorkerStartsLowersItsPriority)
{
    addImage(QStringLiteral("p0.png"), "PNG", 0);
    std::atomic<int> niceness{0};
    composer.beforeSource = [&niceness](const BuildSource&, IBuildHost&) {
        niceness.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    };
    auto job = makeJob();
    job->SetView(&view, &view, &view);
    ASSERT_TRUE(job->OnInitDialog());
    CConvertImagesToPDFAdmin worker;
    worker.SetTask([&job] { job->BuildToPdf(); });
    worker.LowerPriority();
    worker.Start();
    worker.Join();
    EXPECT_GE(niceness.load(), 10);
}

// Closing the window is Cancel; the window stays until the worker ends.
TEST_F(BuildRunTest, CloseActsAsCancel)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("p%1.png").arg(k), "PNG", k);
    std::atomic<bool> entered{false};
    composer.beforeSource = [&entered](const BuildSource& source, IBuildHost& job) {
        entered.store(true);
        // The first source waits for the user to close the window.
        if (source.Index == 0)
            waitUntil([&job] { return job.JobState().Get() == BuildCancelled; });
    };
    bool stayedOpen = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&]() {
        QWidget* dialog = visibleBuildDialog();
        if (!dialog || !entered.load())
            return;
        closer.stop();
        dialog->close();
        stayedOpen = dialog->isVisible();
    });
    closer.start();
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
    EXPECT_EQ(prompts.texts(), QStringList{kCanceled});
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("p0.pdf")});
}

TEST_F(BuildRunTest, SessionEndIsRefusedAndCancelsWhileTheBuildRunsAndSuspendPauses)
{
    auto job = makeJob();
    job->OnSuspend();
    EXPECT_EQ(job->GetBuildState(), BuildPaused);
    EXPECT_FALSE(job->OnQueryEndSession());
    EXPECT_EQ(job->GetBuildState(), BuildCancelled);
}

// The worker waits while the "Get New PDF File Name" question is answered on
// the GUI thread; the old destination stays as it was.
TEST_F(BuildRunTest, ExistingDestinationIsAskedAboutOnTheGuiThread)
{
    addImage(QStringLiteral("a.png"), "PNG");
    dir.writeFile(QStringLiteral("out/a.pdf"), QByteArray("old content"));
    general().WhenDestinationPDFFileExistedOptions = 3;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&answer]() {
        // Shown inside the job's loop, as no modal window.
        CDestinationExistsDialog* question = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<CDestinationExistsDialog*>(top); shown && shown->isVisible())
                question = shown;
        }
        if (!question)
            return;
        answer.stop();
        question->SetChoice(3);
        question->SetNewFileName(QStringLiteral("renamed"));
        question->accept();
    });
    answer.start();
    auto job = makeJob();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
    EXPECT_EQ(readFileBytes(outPath(QStringLiteral("a.pdf"))), QByteArray("old content"));
    EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(QStringLiteral("renamed.pdf"))));
}

// The count is of converted sources: a skipped one moves only the bar. In
// background mode the icon's tip follows the percentage.
TEST_F(BuildRunTest, FileProgressCountsConvertedSourcesAndTipFollowsInBackground)
{
    addImage(QStringLiteral("a.png"), "PNG");
    addCorrupt(QStringLiteral("bad.png"));
    addImage(QStringLiteral("c.png"), "PNG", 2);
    auto job = makeJob();
    composer.beforeSource = [&job](const BuildSource& source, IBuildHost&) {
        if (source.Index == 1)
            job->OnBackground();
    };
    run(*job);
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
// worker is held at its next check until Continue.
TEST_F(BuildRunTest, DialogButtonsPauseAndContinueARunningBuild)
{
    for (int k = 0; k < 3; ++k)
        addImage(QStringLiteral("holiday photo %1.jpg").arg(k + 1), "JPEG", k);
    std::atomic<bool> entered{false};
    std::atomic<bool> pausePressed{false};
    composer.beforeSource = [&](const BuildSource& source, IBuildHost&) {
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
        QWidget* dialog = visibleBuildDialog();
        if (!dialog || !entered.load())
            return;
        if (!pausePressed.load()) {
            dialogButton(dialog, QStringLiteral("&Pause"))->click();
            pausePressed.store(true);
            return;
        }
        if (!job->JobState().IsHeld())
            return;
        if (placedWhenHeld < 0)
            placedWhenHeld = composer.placed.load();
        if (++heldTicks < 20)
            return;
        EXPECT_EQ(composer.placed.load(), placedWhenHeld) << "a source was placed while paused";
        driver.stop();
        dialogButton(dialog, QStringLiteral("&Continue"))->click();
    });
    driver.start();
    EXPECT_TRUE(CBuildDialogRunner::DoModal(*job, nullptr));
    EXPECT_EQ(placedWhenHeld, 1);
    EXPECT_EQ(composer.placed.load(), 3);
    EXPECT_EQ(prompts.texts(), QStringList{kSuccess});
}

// "All to One" onto an existing destination with the skip policy: nothing
// is built, two messages follow each other, and the existing file is the
// one opened.
TEST_F(BuildRunTest, SkippedExistingDestinationGivesTwoMessagesAndIsOpened)
{
    addImage(QStringLiteral("a.png"), "PNG");
    addImage(QStringLiteral("b.png"), "PNG", 1);
    const QString existing = dir.writeFile(QStringLiteral("out/all.pdf"), QByteArray("old content"));
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    general().WhenDestinationPDFFileExistedOptions = 2;
    general().OpenPDFFileAutomatically = 1;
    auto job = makeJob();
    run(*job);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Destination PDF file already exist, skip building it."),
                                       CCreatingDestinationPDFFileDlg::NothingConvertedText()}));
    EXPECT_TRUE(log.events().contains(QStringLiteral("open:") + existing));
    EXPECT_EQ(readFileBytes(existing), QByteArray("old content"));
}

} // namespace

namespace {

// Fault guarded: with "Open PDF file automatically after building" and no
// viewer on the desktop, the build ended as if the file had been opened.
class NoViewerTest : public BuildRunTest, public ::testing::WithParamInterface<bool>
{
};

// Two "One to One" PDFs, the last of which is to be opened; the desktop
// starts no viewer: the user is told once, with the file's place, from a
// file-manager build too, and the ending follows.
TEST_P(NoViewerTest, SaysOnceWhereThePdfIs)
{
    const bool listMode = GetParam();
    addImage(QStringLiteral("a.png"), "PNG");
    addImage(QStringLiteral("b.png"), "PNG", 1);
    general().OpenPDFFileAutomatically = 1;
    view.opens = false;
    auto job = makeJob(listMode);
    run(*job);
    const QString opened = outPath(QStringLiteral("b.pdf"));
    EXPECT_EQ(log.events().filter(QStringLiteral("open:")), QStringList{QStringLiteral("open:") + opened});
    const QString noViewer = QStringLiteral("No viewer could be started for the PDF file.\nThe PDF file is at \"%1\".");
    QStringList expected{noViewer.arg(opened)};
    if (!listMode)
        expected << kSuccess;
    EXPECT_EQ(messages(), expected);
    EXPECT_TRUE(PdfCheck::qpdfCheck(opened));
}

INSTANTIATE_TEST_SUITE_P(Builds, NoViewerTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "FileManagerBuild" : "MainWindowBuild");
});

} // namespace
