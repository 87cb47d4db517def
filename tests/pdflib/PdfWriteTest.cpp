#include "PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray oldContent = "the old destination, which must survive\n";

// A destination folder holding an existing destination file.
struct Destination {
    TempDir dir;
    QString path = dir.writeFile("target.pdf", oldContent);
    bool untouched() const { return readFileBytes(path) == oldContent && dir.fileNames() == QStringList{"target.pdf"}; }
};

void addPage(PDF* p)
{
    PDF_begin_page(p, 595, 842);
    PDF_end_page(p);
}

} // namespace

TEST(PdfWriteTest, DestinationIsUntouchedUntilClose)
{
    Destination d;
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), d.path), 1);
    addPage(p.get());
    EXPECT_TRUE(d.untouched());
    PDF_close(p.get());
    EXPECT_EQ(PdfCheck::pageCount(d.path), 1);
    EXPECT_EQ(d.dir.fileNames(), QStringList{"target.pdf"}) << "no temporary file remains";
}

TEST(PdfWriteTest, ExistingPermissionsAreKept)
{
    Destination d;
    ASSERT_EQ(::chmod(QFile::encodeName(d.path).constData(), 0640), 0);
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), d.path), 1);
    addPage(p.get());
    PDF_close(p.get());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(d.path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(PdfWriteTest, NewFileGetsTheUsualPermissions)
{
    TempDir dir;
    const mode_t old = ::umask(027);
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), dir.filePath("new.pdf")), 1);
    addPage(p.get());
    PDF_close(p.get());
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("new.pdf")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.fileNames(), QStringList{"new.pdf"});
}

// A destination that is a symbolic link: the link stays, the file it points
// to gets the document.
TEST(PdfWriteTest, LinkedDestinationKeepsTheLink)
{
    Destination d;
    const QString link = d.dir.filePath("link.pdf");
    ASSERT_TRUE(QFile::link(d.path, link));
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), link), 1);
    addPage(p.get());
    PDF_close(p.get());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(PdfCheck::pageCount(d.path), 1);
    EXPECT_EQ(d.dir.fileNames(), (QStringList{"link.pdf", "target.pdf"}));
}

TEST(PdfWriteTest, DocumentDeletedWithoutCloseLeavesNothing)
{
    Destination d;
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), d.path), 1);
        addPage(p.get());
    }
    EXPECT_TRUE(d.untouched());
}

TEST(PdfWriteTest, DocumentClosedAfterAnErrorWritesNothing)
{
    Destination d;
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), d.path), 1);
    PDF_begin_page(p.get(), 595, 842);
    EXPECT_THROW(PDF_fit_image(p.get(), 7, 0, 0, ""), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrBadHandle);
    EXPECT_THROW(PDF_begin_page(p.get(), 100, 100), PdfLibError) << "only finishing calls after an error";
    PDF_end_page(p.get());
    PDF_close_image(p.get(), 7);
    PDF_close_pdi(p.get(), 0);
    PDF_close(p.get());
    EXPECT_TRUE(d.untouched());
}

TEST(PdfWriteTest, MissingFolderGivesMinusOneAnd1012)
{
    TempDir dir;
    PdfPtr p = newPdf();
    EXPECT_EQ(beginDocument(p.get(), dir.filePath("no/such/folder/out.pdf")), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCannotCreate);
    EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("out.pdf"), std::string::npos);
    EXPECT_EQ(beginDocument(p.get(), dir.path()), -1) << "a folder is no destination";
}

TEST(PdfWriteTest, FolderRemovedBeforeCloseGives1012AndNoFile)
{
    TempDir dir;
    const QString folder = dir.makeDir("gone");
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), folder + "/out.pdf"), 1);
    addPage(p.get());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    try {
        PDF_close(p.get());
        FAIL() << "closing must fail";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCannotCreate);
        EXPECT_EQ(error.category(), PdfLibError::Category::InputOutput);
        EXPECT_EQ(error.apiName(), "PDF_close");
    }
    EXPECT_TRUE(dir.fileNames().isEmpty());
}

// The writer fails on purpose (a file size limit, as a full disk would): the
// old destination survives and no temporary file remains.
TEST(PdfWriteTest, FailingWriteKeepsTheOldFile)
{
    Destination d;
    TempDir inputs;
    const QString image = inputs.filePath("big.png");
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(400, 400), "PNG"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int number = 0;
        PDF* p = PDF_new();
        try {
            PDF_begin_document(p, utf8(d.path).c_str(), 0, "");
            const int handle = PDF_load_image(p, "png", utf8(image).c_str(), 0, "");
            PDF_begin_page(p, 595, 842);
            PDF_fit_image(p, handle, 0, 0, "");
            PDF_end_page(p);
            PDF_close(p);
        } catch (const PdfLibError& error) {
            number = error.number();
        }
        PDF_delete(p);
        _exit(number == PdfErrCannotWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "PDF_close throws 1014";
    EXPECT_TRUE(d.untouched());
}

TEST(PdfWriteTest, ObjectsWorkOnSeveralThreadsAtOnce)
{
    TempDir dir;
    const QString jpeg = dir.filePath("image.jpg");
    const QString png = dir.filePath("image.png");
    const QString pdf = dir.filePath("source.pdf");
    ASSERT_TRUE(ImageFixtures::writeImage(jpeg, ImageFixtures::pattern(120, 90), "JPEG"));
    ASSERT_TRUE(ImageFixtures::writeImage(png, ImageFixtures::pattern(90, 120), "PNG"));
    ASSERT_TRUE(ImageFixtures::writePdf(pdf, {QSizeF(200, 300), QSizeF(300, 200)}));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            try {
                PdfPtr p(PDF_new());
                const QString out = dir.filePath(QStringLiteral("thread-%1.pdf").arg(t));
                PDF_set_parameter(p.get(), "compatibility", t % 2 ? "1.4" : "1.6");
                PDF_set_parameter(p.get(), "userpassword", "pw");
                PDF_begin_document(p.get(), utf8(out).c_str(), 0, t % 3 ? "" : "linearize=true");
                for (int i = 0; i < 10; ++i) {
                    const int image = PDF_load_image(p.get(), "auto", utf8(i % 2 ? jpeg : png).c_str(), 0, "");
                    PDF_begin_page(p.get(), 595, 842);
                    PDF_fit_image(p.get(), image, 0, 0, "boxsize {595 842} fitmethod meet");
                    PDF_close_image(p.get(), image);
                    PDF_end_page(p.get());
                }
                const int doc = PDF_open_pdi(p.get(), utf8(pdf).c_str(), "", 0);
                const int page = PDF_open_pdi_page(p.get(), doc, 2, "");
                PDF_begin_page(p.get(), 595, 842);
                PDF_fit_pdi_page(p.get(), page, 0, 0, "adjustpage");
                PDF_end_page(p.get());
                PDF_close_pdi(p.get(), doc);
                PDF_close(p.get());
            } catch (const PdfLibError&) {
                ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(PdfCheck::pageCount(dir.filePath(QStringLiteral("thread-%1.pdf").arg(t)), "pw"), 11) << t;
}

TEST(PdfWriteTest, ImageChangedAfterLoadingFailsTheCloseAndKeepsTheOldFile)
{
    Destination d;
    TempDir inputs;
    const QString image = inputs.filePath("photo.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(80, 60), "JPEG"));
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), d.path), 1);
    const int handle = PDF_load_image(p.get(), "jpeg", utf8(image).c_str(), 0, "");
    PDF_begin_page(p.get(), 595, 842);
    PDF_fit_image(p.get(), handle, 0, 0, "");
    PDF_end_page(p.get());
    ASSERT_TRUE(ImageFixtures::writeImage(image, ImageFixtures::pattern(40, 30), "JPEG"));
    try {
        PDF_close(p.get());
        FAIL() << "a changed image must fail the document";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrCannotOpenInput);
        EXPECT_NE(error.message().find("photo.jpg"), std::string::npos);
    }
    EXPECT_TRUE(d.untouched());
    PDF_close(p.get());   // given up: nothing more happens
    EXPECT_TRUE(d.untouched());
}
