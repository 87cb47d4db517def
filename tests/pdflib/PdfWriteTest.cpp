#include "pdflib/PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "pdflib/PdfParameters_p.h"
#include "pdflib/PdfWriter_p.h"
#include "PdfTestImages.h"
#include "PdfTestUtil.h"
#include "RecordingFileSystem.h"
#include "SharedFolderScene.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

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
    struct stat info {
    };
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
    struct stat info {
    };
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

// Fault guarded: a job killed while its document was being written (past
// the part kept in memory) left its temporary file, as large as the
// document, in the user's folder. The temporary file has no name until the
// document is complete.
TEST(PdfWriteTest, DocumentKilledWhileWritingLeavesNothingInTheFolder)
{
    Destination d;
    const int probe = ::open(QFile::encodeName(d.dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the file system of the temporary folder makes no unnamed files";
    ::close(probe);
    TempDir inputs;
    const QString image = inputs.filePath("noise.jpg");
    QImage noise(700, 700, QImage::Format_RGB32);
    std::minstd_rand random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random());
    }
    ASSERT_TRUE(ImageFixtures::writeImage(image, noise, "JPEG", 100));
    ASSERT_GT(QFileInfo(image).size(), 600 * 1024) << "the image alone goes past the memory kept";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PDF* p = PDF_new();
        PDF_begin_document(p, utf8(d.path).c_str(), 0, "");
        const int handle = PDF_load_image(p, "jpeg", utf8(image).c_str(), 0, "");
        // A batch of pages is written when it is complete.
        for (int page = 0; page < 300; ++page) {
            PDF_begin_page(p, 595, 842);
            PDF_fit_image(p, handle, 0, 0, "");
            PDF_end_page(p);
        }
        // The document's bytes are in a file by now: killed here, as a crash
        // would, nothing is cleaned up.
        for (int fd = 3; fd < 256; ++fd) {
            struct stat info {
            };
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 600 * 1024)
                _exit(0);
        }
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the document was written to a file when killed";
    EXPECT_TRUE(d.untouched()) << d.dir.fileNames().join(", ").toStdString();
}

// The writer fails on purpose (a file size limit, as a full disk would): the
// old destination survives and no temporary file remains.
TEST(PdfWriteTest, FailingWriteKeepsTheOldFile)
{
    // A small image joins the bytes held in memory; one larger than they
    // may be is copied by the system from file to file, or, encrypted
    // (AES), by the writer's threads, whose failure must fail the close.
    TempDir inputs;
    const QString png = inputs.filePath("big.png");
    const QString jpeg = inputs.filePath("large.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(png, ImageFixtures::pattern(400, 400), "PNG"));
    ASSERT_TRUE(ImageFixtures::writeImage(jpeg, PdfTestImages::noise(1200, 1200), "JPEG"));
    ASSERT_GT(QFileInfo(jpeg).size(), 1 << 20);
    for (const auto& [image, encrypted] :
         {std::pair{png, false}, std::pair{jpeg, false}, std::pair{png, true}, std::pair{jpeg, true}}) {
        SCOPED_TRACE(image.toStdString() + (encrypted ? " encrypted" : ""));
        Destination d;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            int number = 0;
            PDF* p = PDF_new();
            try {
                if (encrypted) {
                    PDF_set_parameter(p, "compatibility", "1.6");
                    PDF_set_parameter(p, "userpassword", "pw");
                }
                PDF_begin_document(p, utf8(d.path).c_str(), 0, "");
                const int handle = PDF_load_image(p, "auto", utf8(image).c_str(), 0, "");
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
}

// A page given up is cut back out of the output. Where little is kept of
// a large file the kept bytes move to a new temporary file: the result is
// the same to the byte, the destination is untouched until the commit, and
// no file is left beside it, whichever way the cut was made.
TEST(PdfWriteTest, CutBackKeepsTheBytesBeforeTheCut)
{
    struct Cut {
        std::uint64_t kept;
        std::uint64_t written;
    };
    const Cut cuts[] = {
        {100, std::uint64_t(80) << 20}, {std::uint64_t(20) << 20, std::uint64_t(90) << 20}, {5000, 6000}};
    QTemporaryDir memory(QStringLiteral("/dev/shm/velmora-test-XXXXXX"));
    for (const Cut& cut : cuts) {
        for (const bool commit : {true, false}) {
            SCOPED_TRACE(std::to_string(cut.kept) + " of " + std::to_string(cut.written)
                         + (commit ? "" : ", given up"));
            const TempDir dir;
            const QString folder = memory.isValid() ? memory.path() : dir.path();
            const QString out = folder + "/target.pdf";
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(oldContent) == oldContent.size());
            old.close();
            std::string piece(1 << 20, '\0');
            for (std::size_t i = 0; i < piece.size(); ++i)
                piece[i] = char((i * 13 + i / 509) & 0xFF);
            {
                PdfOutputFile output(utf8(out));
                for (std::uint64_t done = 0; done < cut.written; done += piece.size()) {
                    const std::size_t size = std::size_t(std::min<std::uint64_t>(piece.size(), cut.written - done));
                    output.write(reinterpret_cast<const unsigned char*>(piece.data()), size);
                }
                output.truncate(cut.kept);
                output.write(reinterpret_cast<const unsigned char*>("tail"), 4);
                EXPECT_EQ(readFileBytes(out), oldContent);
                if (commit)
                    output.commit();
            }
            const QByteArray bytes = readFileBytes(out);
            if (commit) {
                ASSERT_EQ(std::uint64_t(bytes.size()), cut.kept + 4);
                bool same = true;
                for (std::uint64_t i = 0; i < cut.kept && same; ++i)
                    same = bytes[qsizetype(i)] == piece[std::size_t(i % piece.size())];
                EXPECT_TRUE(same) << "the kept bytes";
                EXPECT_EQ(bytes.right(4), QByteArray("tail"));
            } else {
                EXPECT_EQ(bytes, oldContent);
            }
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"target.pdf"});
            QFile::remove(out);
        }
    }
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
    // A small image joins the bytes held in memory; a large one is copied
    // by the writer's threads, plain or encrypted (AES). Each is checked
    // against the file it was loaded from.
    const QImage pictures[] = {ImageFixtures::pattern(80, 60), PdfTestImages::noise(1200, 1200)};
    for (const auto& [picture, encrypted] : {std::pair{pictures[0], false}, std::pair{pictures[1], false},
                                             std::pair{pictures[0], true}, std::pair{pictures[1], true}}) {
        SCOPED_TRACE(std::to_string(picture.width()) + (encrypted ? " encrypted" : ""));
        Destination d;
        TempDir inputs;
        const QString image = inputs.filePath("photo.jpg");
        ASSERT_TRUE(ImageFixtures::writeImage(image, picture, "JPEG"));
        ASSERT_EQ(QFileInfo(image).size() > 1 << 20, picture.width() > 1000) << "the image's size chooses the way";
        PdfPtr p = newPdf();
        if (encrypted) {
            PDF_set_parameter(p.get(), "compatibility", "1.6");
            PDF_set_parameter(p.get(), "userpassword", "pw");
        }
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
        PDF_close(p.get()); // given up: nothing more happens
        EXPECT_TRUE(d.untouched());
    }
}

// A disk that fills for real (a small tmpfs) while a build's copies are
// written by the writer's threads, several at once (plain and encrypted):
// the build fails with the write error, the old destination is kept whole
// and no file is left beside it.
TEST(PdfWriteTest, FullDiskDuringCopiesKeepsTheOldFile)
{
    SmallFileSystem disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    TempDir inputs;
    QStringList jpegs;
    qint64 imageBytes = 0;
    for (int i = 0; i < 16; ++i) {
        jpegs << inputs.filePath(QStringLiteral("scan%1.jpg").arg(i));
        ASSERT_TRUE(ImageFixtures::writeImage(jpegs.last(), PdfTestImages::noise(500, 400, quint32(i) + 1), "JPEG"));
        imageBytes += QFileInfo(jpegs.last()).size();
    }
    ASSERT_GT(imageBytes, 2 * 1024 * 1024) << "the images fill the disk twice over";
    for (const char* level : {"1.4", "1.6", ""}) {
        SCOPED_TRACE(level);
        const QString target = disk.filePath(QStringLiteral("target.pdf"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(oldContent) == oldContent.size());
        }
        int number = 0;
        std::string message;
        {
            PdfPtr p = newPdf();
            if (*level != 0) {
                PDF_set_parameter(p.get(), "compatibility", level);
                PDF_set_parameter(p.get(), "userpassword", "pw");
            }
            try {
                ASSERT_EQ(beginDocument(p.get(), target), 1);
                for (const QString& jpeg : jpegs) {
                    const int image = PDF_load_image(p.get(), "auto", utf8(jpeg).c_str(), 0, "");
                    PDF_begin_page(p.get(), 300, 200);
                    PDF_fit_image(p.get(), image, 0, 0, "adjustpage");
                    PDF_close_image(p.get(), image);
                    PDF_end_page(p.get());
                }
                PDF_close(p.get());
            } catch (const PdfLibError& error) {
                number = error.number();
                message = error.message();
            }
        }
        EXPECT_EQ(number, PdfErrCannotWrite) << message;
        EXPECT_TRUE(readFileBytes(target) == oldContent);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"target.pdf"});
        ASSERT_TRUE(QFile::remove(target));
    }
}

// A disk that fills part-way while it still shows room, during a quiet
// load ("imagewarning" false) that writes the image it loaded.
// Fault guarded: the load recorded the destination's write error as an
// image that could not be loaded and returned -1; the document went on,
// and PDF_close put a damaged file (no cross-reference table) over the old one.
TEST(PdfWriteTest, FullDiskDuringAQuietLoadFailsTheDocumentNotTheImage)
{
    TempDir inputs;
    const QString backing = inputs.makeDir(QStringLiteral("backing"));
    RecordingFileSystem disk(inputs.makeDir(QStringLiteral("disk")), backing);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    QStringList pngs;
    for (quint32 i = 1; i <= 3; ++i) {
        pngs << inputs.filePath(QStringLiteral("scan%1.png").arg(i));
        ASSERT_TRUE(ImageFixtures::writeImage(pngs.last(), PdfTestImages::noise(500, 400, i), "PNG"));
    }
    const QString target = disk.path() + QStringLiteral("/target.pdf");
    {
        QFile old(backing + QStringLiteral("/target.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(oldContent) == oldContent.size());
    }
    // The first image is held in memory, the second sends both to the
    // disk, which takes one and a half.
    disk.setFullAfter(500 * 400 * 3 * 3 / 2);
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "imagewarning", "false");
    ASSERT_EQ(beginDocument(p.get(), target), 1);
    int number = 0;
    int loaded = 0;
    try {
        for (const QString& png : pngs) {
            const int image = PDF_load_image(p.get(), "auto", utf8(png).c_str(), 0, "");
            ASSERT_NE(image, -1) << PDF_get_errmsg(p.get());
            ++loaded;
            PDF_begin_page(p.get(), 500, 400);
            PDF_fit_image(p.get(), image, 0, 0, "adjustpage");
            PDF_close_image(p.get(), image);
            PDF_end_page(p.get());
        }
    } catch (const PdfLibError& error) {
        number = error.number();
    }
    EXPECT_EQ(number, PdfErrCannotWrite);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCannotWrite);
    EXPECT_NO_THROW(PDF_close(p.get())); // writes nothing after the error
    p.reset();
    EXPECT_EQ(readFileBytes(backing + QStringLiteral("/target.pdf")), oldContent);
    EXPECT_EQ(QDir(backing).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"target.pdf"});
}

// Fault guarded: the temporary name was 22 bytes longer than the
// destination's, so a valid name of 235 to 255 bytes (or a path just under
// the system's limit) failed in PDF_close after the whole job. Names the
// folder takes now work; one it cannot take fails when the document begins.
TEST(PdfWriteTest, LongNamesWorkAndTooLongOnesFailAtTheBeginning)
{
    TempDir dir;
    // A folder whose path is `length` bytes long.
    const auto folderOf = [&dir](int length) {
        QString path = dir.path();
        while (path.size() + 201 < length - 1)
            path += "/" + QString(200, QLatin1Char('d'));
        path += "/" + QString(length - path.size() - 1, QLatin1Char('e'));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    };
    const QString deep = folderOf(4060);
    const QString deeper = folderOf(4085);
    const struct {
        QString path;
        bool fits;
    } cases[] = {
        {dir.filePath(QString(236, QLatin1Char('n')) + ".pdf"), true},
        {dir.filePath(QString(251, QLatin1Char('n')) + ".pdf"), true},
        {dir.filePath(QString(252, QLatin1Char('n')) + ".pdf"), false},
        {deep + "/" + QString(30, QLatin1Char('n')) + ".pdf", true}, // 4,095 bytes
        {deep + "/" + QString(31, QLatin1Char('n')) + ".pdf", false},
        {deeper + "/n.pdf", false}, // no room for a temporary name
    };
    for (const auto& c : cases) {
        const std::string name = QFileInfo(c.path).fileName().toStdString();
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), c.path), c.fits ? 1 : -1) << name.size() << " bytes, path " << c.path.size();
        if (!c.fits) {
            EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCannotCreate);
            continue;
        }
        addPage(p.get());
        PDF_close(p.get());
        EXPECT_EQ(PdfCheck::pageCount(c.path), 1) << name.size() << " bytes";
        EXPECT_TRUE(QFile::remove(c.path));
        EXPECT_EQ(QDir(QFileInfo(c.path).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// Fault guarded: the temporary file that replaces a private file was made
// 0666 less the umask and got the old 0600 only when it was renamed, so the
// new content was readable by all while it was written.
TEST(PdfWriteTest, TemporaryFileIsNeverMoreOpenThanTheFileItReplaces)
{
    Destination d;
    ASSERT_EQ(::chmod(QFile::encodeName(d.path).constData(), 0600), 0);
    const mode_t old = ::umask(022);
    QPDF pdf;
    pdf.emptyPDF();
    QStringList seen;
    mode_t mode = 0777;
    pdfWriteDocument(pdf, utf8(d.path), PdfParameters(), false, "", [&] {
        for (const QString& name : d.dir.fileNames()) {
            struct stat info {
            };
            if (name != "target.pdf" && ::stat(QFile::encodeName(d.dir.filePath(name)).constData(), &info) == 0) {
                seen.append(name);
                mode = info.st_mode & 0777;
            }
        }
    });
    ::umask(old);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(mode, 0600u) << std::oct << mode;
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(d.path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Fault guarded: a link planted by another user in a sticky, world-writable
// folder was followed, and our temporary file renamed over its target: the
// victim's file was replaced. Needs two users besides the folder's owner,
// which only root can make up.
TEST(PdfWriteTest, LinkPlantedByAnotherUserInASharedFolderIsRefused)
{
    if (!SharedFolderScene::available())
        GTEST_SKIP() << SharedFolderScene::unavailableReason().toStdString();
    const SharedFolderScene scene(QStringLiteral("report.pdf"), QStringLiteral(".pdf"), oldContent);

    // The victim writes to the planted link (refused) and to a link of his
    // own to another of his files (followed: that file gets the document).
    const int result = scene.runAsVictim([&] {
        PDF* p = PDF_new();
        const bool refused = PDF_begin_document(p, utf8(scene.planted()).c_str(), 0, "") == -1
                             && PDF_get_errnum(p) == PdfErrCannotCreate
                             && std::string(PDF_get_errmsg(p)).find("another user") != std::string::npos;
        PDF_delete(p);
        p = PDF_new();
        bool followed = false;
        try {
            followed = PDF_begin_document(p, utf8(scene.ownLink()).c_str(), 0, "") == 1;
            PDF_begin_page(p, 100, 100);
            PDF_end_page(p);
            PDF_close(p);
        } catch (const PdfLibError&) {
            followed = false;
        }
        PDF_delete(p);
        return refused ? (followed ? 0 : 2) : 1;
    });
    EXPECT_EQ(result, 0) << "1: the planted link was followed; 2: the user's own link was not";
    EXPECT_TRUE(QFileInfo(scene.planted()).isSymLink());
    EXPECT_EQ(readFileBytes(scene.precious()), oldContent) << "the victim's file is untouched";
    EXPECT_EQ(PdfCheck::pageCount(scene.mine()), 1) << "the user's own link leads to his file";
}
