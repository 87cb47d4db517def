#include "pdflib/PdfLib.h"

#include "EventWait.h"
#include "HostileFiles.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fault guarded: a FIFO given as a source blocked open() for ever, before
// any check of its type, so that not even Cancel could end the job. Every
// call that opens a user's file now refuses it at once.
TEST(PdfHostileInputTest, FifoSourcesAreRefusedWithoutWaiting)
{
    TempDir dir;
    const std::string fifo = utf8(dir.filePath("pipe"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::function<int(PDF*)> open;
    } cases[] = {
        {"PDF", [&](PDF* p) { return PDF_open_pdi(p, fifo.c_str(), "", 0); }},
        {"TIFF", [&](PDF* p) { return PDF_load_image(p, "tiff", fifo.c_str(), 0, ""); }},
        {"auto", [&](PDF* p) { return PDF_load_image(p, "auto", fifo.c_str(), 0, ""); }},
        {"PNG", [&](PDF* p) { return PDF_load_image(p, "png", fifo.c_str(), 0, ""); }},
    };
    for (const auto& c : cases) {
        PdfPtr p = newPdf();
        ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
        PDF_set_parameter(p.get(), "imagewarning", "false");
        auto result = std::async(std::launch::async, [&] { return c.open(p.get()); });
        if (result.wait_for(std::chrono::milliseconds(kEventWaitMs)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the open waits for a writer";
            ::close(::open(fifo.c_str(), O_RDWR)); // lets the blocked open go on
        }
        EXPECT_EQ(result.get(), -1) << c.name;
        EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCannotOpenInput) << c.name;
        EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("not a regular file"), std::string::npos)
            << c.name << ": " << PDF_get_errmsg(p.get());
    }
}

// Fault guarded: a file whose name is not UTF-8 (a Latin-1 name in a folder)
// reached the layer with U+FFFD in place of its bytes and failed as "no
// such file". The message now says what is wrong with the name.
TEST(PdfHostileInputTest, NameThatIsNotUtf8IsNamedAsSuch)
{
    TempDir dir;
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xE9.png";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // What a program gets from the folder's listing, and gives back.
    const std::string asListed = QFile::encodeName(QFile::decodeName(latin1)).toStdString();
    PdfPtr p = newPdf();
    ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
    PDF_set_parameter(p.get(), "imagewarning", "false");
    EXPECT_EQ(PDF_load_image(p.get(), "auto", asListed.c_str(), 0, ""), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCannotOpenInput);
    EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("not valid UTF-8"), std::string::npos)
        << PDF_get_errmsg(p.get());
}

struct HostileCase {
    const char* name;
    const char* kind; // "pdf" or "image"
    std::function<QByteArray()> make;
    int error; // the error expected, 0 for a normal result
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Files that crashed the layer, hung it or took gigabytes (the names say
// which), each run in a child process capped at 1 GB and 30 s, so that a
// regression fails here instead of taking the test runner down.
const HostileCase kHostileCases[] = {
    // Crashes: stack overflows while listing pages and while copying one.
    {"page-tree-chain-100000", "pdf", [] { return HostileFiles::pageTreeChain(100000); }, PdfErrPdiDamaged},
    {"page-tree-chain-100", "pdf", [] { return HostileFiles::pageTreeChain(100); }, 0},
    {"resource-chain-100000", "pdf", [] { return HostileFiles::resourceChain(100000); }, PdfErrPdiDamaged},
    {"resource-chain-500", "pdf", [] { return HostileFiles::resourceChain(500); }, 0},
    // Crash: an internal error and then a crash when the object was deleted.
    {"resources-into-page-tree", "pdf", [] { return HostileFiles::resourcesIntoPageTree(); }, 0},
    // Memory: 2^40 pages from 40 nodes; 900 MB of content from a few KB.
    {"duplicated-kids", "pdf", [] { return HostileFiles::duplicatedKids(40); }, 0},
    {"content-bomb", "pdf", [] { return HostileFiles::contentBomb(3, 300); }, PdfErrPdiDamaged},
    // Time: filters nested deep, decoded and compressed again on write.
    {"nested-filters", "pdf", [] { return HostileFiles::nestedFilters(20); }, 0},
    // Memory: gigabytes allocated from an image header alone.
    {"tiff-header-100000-square", "image", [] { return HostileFiles::tiffHeader(100000, 100000); },
     PdfErrImageTooLarge},
    {"png-header-100000-square", "image", [] { return HostileFiles::pngHeader(100000, 100000); }, PdfErrImageTooLarge},
    // Size: a header of a few hundred bytes copied as an image viewers try to draw.
    {"jpeg-header-65000-square", "image", [] { return HostileFiles::jpegHeader(65000, 65000); }, PdfErrImageTooLarge},
    {"jpeg-header-within-the-limit", "image", [] { return HostileFiles::jpegHeader(16384, 16384); }, 0},
};

class PdfHostileTableTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(PdfHostileTableTest, EndsWithItsResultOrALibraryErrorWithinTheCaps)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    const QString input = dir.filePath(QString::fromLatin1(c.name) + (c.kind == std::string("pdf") ? ".pdf" : ".img"));
    ASSERT_TRUE(HostileFiles::write(input, c.make()));
    const QString output = dir.filePath(QStringLiteral("out.pdf"));

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sanitizers' allocator ignores an address-space limit; it has caps
    // of its own.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":hard_rss_limit_mb=1024:max_allocation_size_mb=1024"));
    probe.setProcessEnvironment(environment);
    probe.setChildProcessModifier([] {
        const rlimit seconds{30, 30};
        ::setrlimit(RLIMIT_CPU, &seconds);
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
    });
    probe.start(QStringLiteral(VELMORA_HOSTILE_PROBE), {QString::fromLatin1(c.kind), input, output});
    ASSERT_TRUE(probe.waitForStarted());
    if (!probe.waitForFinished(kProgramHangMs)) {
        probe.kill();
        probe.waitForFinished();
        FAIL() << c.name << " ran longer than " << kProgramHangMs / 1000 << " s";
    }
    const QString said = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << c.name << " crashed\n"
                                                        << probe.readAllStandardError().toStdString();
    ASSERT_EQ(probe.exitCode(), 0) << c.name << "\n" << probe.readAllStandardError().toStdString();
    if (c.error != 0) {
        EXPECT_TRUE(said.startsWith(QStringLiteral("error %1 ").arg(c.error))) << said.toStdString();
        EXPECT_TRUE(said.contains(input)) << "the message names the file: " << said.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    } else {
        EXPECT_TRUE(said.startsWith(QStringLiteral("ok "))) << said.toStdString();
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(output, &report)) << report.toStdString();
    }
    EXPECT_EQ(dir.fileNames().size(), c.error != 0 ? 1 : 2)
        << "a temporary file was left: " << dir.fileNames().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Inputs, PdfHostileTableTest, ::testing::ValuesIn(kHostileCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
