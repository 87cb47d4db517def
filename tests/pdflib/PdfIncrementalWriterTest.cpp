#include "pdflib/PdfLib.h"

// Before Qt's headers, whose `emit` would take the writer's method name.
#include "pdflib/PdfIncrementalWriter_p.h"
#include "pdflib/PdfInputFile_p.h"
#include "pdflib/PdfParameters_p.h"
#include "pdflib/PdfWriter_p.h"

#include "FormPdf.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"
#include "PdfTestUtil.h"
#include "SparsePdf.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <malloc.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime: bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
// tcmalloc's, when the program runs on it (weak: absent otherwise).
extern "C" int MallocExtension_GetNumericProperty(const char* property, std::size_t* value) __attribute__((weak));
#endif

namespace {

// Heap bytes in use now, by the count of the allocator that runs: the
// address sanitizer's, tcmalloc's or the C library's.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::size_t bytes = 0;
    if (MallocExtension_GetNumericProperty
        && MallocExtension_GetNumericProperty("generic.current_allocated_bytes", &bytes) != 0)
        return bytes;
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// `count` pages of 200 x 200 points that share one content stream and one
// resource dictionary (a font and a colour space). The content ends with
// `padding` bytes of comments that do not compress much.
QByteArray sharedPagesPdf(int count, int padding = 0)
{
    QByteArray content = "/C cs 1 sc 10 10 80 80 re f BT /F 24 Tf 20 150 Td (Shared) Tj ET";
    std::uint32_t noise = 1;
    while (padding > 0) {
        QByteArray line = "\n%";
        for (int i = 0; i < 64; ++i) {
            noise = noise * 1664525u + 1013904223u;
            line += "0123456789abcdef"[noise >> 28];
        }
        content += line;
        padding -= int(line.size());
    }
    QByteArray kids;
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        "<< /Font << /F 4 0 R >> /ColorSpace << /C [/Indexed /DeviceRGB 1 <0000ff 0000ff>] >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        streamObject(content),
    };
    for (int i = 0; i < count; ++i) {
        kids += QByteArray::number(objects.size() + 1) + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 3 0 R /Contents 5 0 R >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return handMadePdf(objects);
}

// Runs `measure` in a child process of its own, whose memory holds nothing
// else, and returns what it gives (-1 when it fails).
long long measuredInChild(const std::function<long long()>& measure)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        long long value = -1;
        try {
            value = measure();
        } catch (const PdfLibError&) {
            value = -1;
        }
        const bool sent = ::write(channel[1], &value, sizeof value) == ssize_t(sizeof value);
        _exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    long long value = -1;
    const bool received = child > 0 && ::read(channel[0], &value, sizeof value) == ssize_t(sizeof value);
    ::close(channel[0]);
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
    return received && ended && WEXITSTATUS(status) == 0 ? value : -1;
}

// The most memory this process has held since the mark was last reset
// (resetMemoryPeak), in bytes.
long long memoryPeak()
{
    const long long kilobytes = procValue(QStringLiteral("/proc/self/status"), "VmHWM:");
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

void resetMemoryPeak()
{
    QFile marks(QStringLiteral("/proc/self/clear_refs"));
    if (marks.open(QIODevice::WriteOnly))
        marks.write("5");
}

// Places `image` on a page of its own size.
void placeImage(PDF* p, const QString& image)
{
    const int handle = PDF_load_image(p, "auto", utf8(image).c_str(), 0, "");
    PDF_begin_page(p, 595, 842);
    PDF_fit_image(p, handle, 0, 0, " adjustpage ");
    PDF_close_image(p, handle);
    PDF_end_page(p);
}

} // namespace

// Keys are written without a name object where they need no escape: every
// key, plain or not, must still be spelt as qpdf spells the name and read
// back as itself (but for a '#', which qpdf writes as it stands).
TEST(PdfIncrementalWriterTest, KeysReadBackAsThemselvesWhateverTheyHold)
{
    using namespace std::string_literals;
    const std::string keys[] = {
        "/Type", "/", "/A B", "/A#B", "/(x)", "/a/b", "/~!", "/A\x01"s, "/\xc3\xa9t\xc3\xa9", "/\x7f"s, "/Font%1"};
    for (const std::string& key : keys) {
        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        dictionary.replaceKey(key, QPDFObjectHandle::newInteger(1));
        std::string text;
        ASSERT_TRUE(PdfIncrementalWriter::textOf(dictionary, text)) << key;
        EXPECT_EQ(text.rfind("<<" + QPDFObjectHandle::newName(key).unparse(), 0), 0u) << key << " as " << text;
        if (key.find('#') == std::string::npos) {
            EXPECT_EQ(QPDFObjectHandle::parse(text).getKeys(), std::set<std::string>{key}) << key << " as " << text;
        }
    }
}

// Fault guarded: pages written with an earlier batch are let go in the
// output; a later page that shares their resources lost them (it read the
// written copy as empty), and a shared content stream written as a page's
// content was turned into a form afterwards. Every page must look as its
// source, the ones placed through a form too.
TEST(PdfIncrementalWriterTest, PagesWrittenInBatchesKeepWhatTheyShare)
{
    TempDir dir;
    const int count = 600;
    const QString source = dir.writeFile("shared.pdf", sharedPagesPdf(count));
    const QString out = dir.filePath("out.pdf");
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        ASSERT_GE(doc, 0);
        for (int n = 1; n <= count; ++n)
            ASSERT_TRUE(placeImportedPage(p.get(), doc, n)) << n;
        const int page = PDF_open_pdi_page(p.get(), doc, 1, "");
        PDF_begin_page(p.get(), 595, 842);
        PDF_fit_pdi_page(p.get(), page, 0, 0, " adjustpage scale 0.5 ");
        PDF_close_pdi_page(p.get(), page);
        PDF_end_page(p.get());
        PDF_close_pdi(p.get(), doc);
        PDF_close(p.get());
    }
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(out), count + 1);
    const QImage expected = PdfCheck::renderPage(source, 1);
    ASSERT_FALSE(expected.isNull());
    for (int n : {1, 257, 300, count}) {
        const QImage actual = PdfCheck::renderPage(out, n);
        EXPECT_LE(PdfCheck::differingPixelShare(actual, expected, 8), 0.002) << "page " << n;
    }
    const QImage half = PdfCheck::renderPage(out, count + 1);
    EXPECT_LE(PdfCheck::differingPixelShare(half, PdfCheck::renderPage(source, 1, 36), 8), 0.01) << "the form";
}

namespace {

// Merges `sources` copies of the `pages` pages of `source` into `out`,
// each opened anew (no source cache: every open parses the file, as a
// merge of different files does). Returns how much the heap grew from the
// source `measuredFrom` on, or 0 when it shrank.
std::size_t mergeGrowth(const QString& source, const QString& out, int sources, int pages, int measuredFrom)
{
    std::size_t before = 0;
    std::size_t after = 0;
    PdfPtr p = newPdf();
    EXPECT_EQ(beginDocument(p.get(), out), 1);
    for (int i = 0; i < sources; ++i) {
        if (i == measuredFrom)
            before = heapInUse();
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        EXPECT_GE(doc, 0);
        for (int n = 1; n <= pages; ++n)
            EXPECT_TRUE(placeImportedPage(p.get(), doc, n));
        PDF_close_pdi(p.get(), doc);
    }
    after = heapInUse();
    PDF_close(p.get());
    return after > before ? after - before : 0;
}

} // namespace

// Fault guarded: every source stayed parsed in memory, with the output's
// copies of its pages, until the document was written at its close: a
// merge of thousands of files took hundreds of megabytes. Sources closed
// after their pages are let go once those pages are written.
TEST(PdfIncrementalWriterTest, MemoryStaysFlatAsSourcesComeAndGo)
{
    TempDir dir;
    const QString source = dir.filePath("five.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(source, QList<QSizeF>(5, QSizeF(300, 200)), QStringLiteral("Merged")));
    const QString out = dir.filePath("merged.pdf");
    const int sources = 400;
    const std::size_t growth = mergeGrowth(source, out, sources, 5, 100);
    const std::size_t pages = std::size_t(sources - 100) * 5;
    EXPECT_LT(growth, pages * 4096) << "growth of " << growth / pages << " bytes a page";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(out), sources * 5);
    EXPECT_TRUE(PdfCheck::text(out, sources * 5).contains(QStringLiteral("Merged")));
}

// Filled-in forms merged keep their fields, each source's renamed where a
// name is taken; what the document keeps of them to its end is their
// names and a reference each, so that the merge stays as flat as one of
// plain pages.
TEST(PdfIncrementalWriterTest, MemoryStaysFlatAsFormsAreMerged)
{
    TempDir dir;
    const QString source = dir.filePath("form.pdf");
    ASSERT_TRUE(FormPdf::write(source));
    const QString out = dir.filePath("forms.pdf");
    const int sources = 400;
    const std::size_t growth = mergeGrowth(source, out, sources, 1, 100);
    EXPECT_LT(growth, std::size_t(sources - 100) * 8192) << "growth of " << growth / (sources - 100) << " bytes a form";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const QMap<QString, QString> fields = PdfCheck::formFields(out);
    EXPECT_EQ(fields.size(), sources * 6);
    EXPECT_EQ(fields.value(QStringLiteral("name_400")), QStringLiteral("u:Alice"));
}

// A page of a merge whose pages share their content and resources leaves
// nothing behind in the output document once written: the page is never an
// object of it. Fault guarded: each page kept its entry there, with the
// stand-in written in its place, a few hundred bytes a page to the end.
TEST(PdfIncrementalWriterTest, APageNothingRefersToLeavesNothingBehind)
{
    TempDir dir;
    // Each source's content takes the output past the bytes the writer
    // holds in memory (1 MB) well before the growth is measured.
    const QString source = dir.writeFile("shared.pdf", sharedPagesPdf(20, 64 * 1024));
    const QString out = dir.filePath("merged.pdf");
    // Measured from one write of a batch to another (256 pages each), with
    // as many pages waiting and sources held at both ends.
    const int sources = 320;
    const int from = 64;
    const long long growth =
        measuredInChild([&] { return static_cast<long long>(mergeGrowth(source, out, sources, 20, from)); });
    ASSERT_GE(growth, 0) << "the merge failed";
    const long long pages = (sources - from) * 20;
    EXPECT_LT(growth / pages, 150) << "growth of " << growth / pages << " bytes a page";
    EXPECT_EQ(PdfCheck::pageCount(out), sources * 20);
}

// Where a document is written as it goes, a page is built outside the
// output document until something refers to it: what does (a link's /P,
// a form field's widgets, the open action) names its own page, in pages
// written with a batch of hundreds and in the last ones alike.
TEST(PdfIncrementalWriterTest, WhatRefersToAPageNamesItsOwnPage)
{
    TempDir dir;
    const QString form = dir.filePath("form.pdf");
    ASSERT_TRUE(FormPdf::write(form));
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(plain, QList<QSizeF>(2, QSizeF(300, 200)), QStringLiteral("Plain")));
    const QString out = dir.filePath("out.pdf");
    const int rounds = 80; // four pages a round: more than a batch
    {
        PdfPtr p = newPdf();
        PDF_set_parameter(p.get(), "openaction", "type fitwindow");
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        for (int i = 0; i < rounds; ++i) {
            const int doc = PDF_open_pdi(p.get(), utf8(plain).c_str(), "", 0);
            ASSERT_GE(doc, 0);
            ASSERT_TRUE(placeImportedPage(p.get(), doc, 1));
            PDF_begin_page(p.get(), 300, 200);
            PDF_add_weblink(p.get(), 10, 10, 100, 40, "https://example.org/");
            PDF_end_page(p.get());
            ASSERT_TRUE(placeImportedPage(p.get(), doc, 2));
            PDF_close_pdi(p.get(), doc);
            const int fields = PDF_open_pdi(p.get(), utf8(form).c_str(), "", 0);
            ASSERT_GE(fields, 0);
            ASSERT_TRUE(placeImportedPage(p.get(), fields, 1));
            PDF_close_pdi(p.get(), fields);
        }
        PDF_close(p.get());
    }
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::formFields(out).size(), rounds * 6);
    QPDF pdf;
    pdf.processFile(utf8(out).c_str());
    std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    ASSERT_EQ(pages.size(), std::size_t(rounds) * 4);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        QPDFObjectHandle annotations = pages[n].getKey("/Annots");
        const bool annotated = n % 4 == 1 || n % 4 == 3;
        ASSERT_EQ(annotations.isArray() && annotations.getArrayNItems() > 0, annotated) << "page " << n + 1;
        for (int i = 0; annotated && i < annotations.getArrayNItems(); ++i) {
            QPDFObjectHandle annotation = annotations.getArrayItem(i);
            ASSERT_TRUE(annotation.isIndirect()) << "page " << n + 1;
            EXPECT_EQ(annotation.getKey("/P").getObjGen(), pages[n].getObjGen()) << "page " << n + 1;
        }
    }
    QPDFObjectHandle action = pdf.getRoot().getKey("/OpenAction");
    ASSERT_TRUE(action.isArray());
    EXPECT_EQ(action.getArrayItem(0).getObjGen(), pages[0].getObjGen());
}

// A merge lets go of what it kept for each source once the source's pages
// are written. Handles keep their numbers meanwhile: those of the sources
// let go are refused, never given again, and a source opened before all
// the others, with a page handle it opened then, still places its pages
// after hundreds of sources have come and gone.
TEST(PdfIncrementalWriterTest, HandlesStayTrueAsSourcesAreLetGo)
{
    TempDir dir;
    const QString merged = dir.filePath("merged.pdf");
    const QString kept = dir.filePath("kept.pdf");
    ASSERT_TRUE(ImageFixtures::writePdf(merged, QList<QSizeF>(2, QSizeF(300, 200)), QStringLiteral("Merged")));
    ASSERT_TRUE(ImageFixtures::writePdf(kept, QList<QSizeF>(3, QSizeF(200, 300)), QStringLiteral("Kept")));
    const QString out = dir.filePath("out.pdf");
    const int sources = 300;
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        const int keptDoc = PDF_open_pdi(p.get(), utf8(kept).c_str(), "", 0);
        ASSERT_GE(keptDoc, 0);
        const int keptPage = PDF_open_pdi_page(p.get(), keptDoc, 2, "");
        ASSERT_GE(keptPage, 0);
        std::vector<int> docs;
        for (int i = 0; i < sources; ++i) {
            const int doc = PDF_open_pdi(p.get(), utf8(merged).c_str(), "", 0);
            ASSERT_GT(doc, docs.empty() ? keptDoc : docs.back()) << "a handle given again";
            docs.push_back(doc);
            for (int n = 1; n <= 2; ++n)
                ASSERT_TRUE(placeImportedPage(p.get(), doc, n)) << i;
            PDF_close_pdi(p.get(), doc);
        }
        for (const int doc : {docs.front(), docs[docs.size() / 2]}) {
            EXPECT_EQ(PDF_open_pdi_page(p.get(), doc, 1, ""), -1) << "source " << doc << " was closed";
            EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrBadHandle);
        }
        PDF_begin_page(p.get(), 200, 300);
        PDF_fit_pdi_page(p.get(), keptPage, 0, 0, " adjustpage ");
        PDF_close_pdi_page(p.get(), keptPage);
        PDF_end_page(p.get());
        ASSERT_TRUE(placeImportedPage(p.get(), keptDoc, 3));
        PDF_close_pdi(p.get(), keptDoc);
        PDF_close(p.get());
    }
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(out), sources * 2 + 2);
    EXPECT_TRUE(PdfCheck::text(out, 1).contains(QStringLiteral("Merged")));
    EXPECT_TRUE(PdfCheck::text(out, sources * 2 + 1).contains(QStringLiteral("Kept")));
    EXPECT_TRUE(PdfCheck::text(out, sources * 2 + 2).contains(QStringLiteral("Kept")));
}

// Fault guarded: every JPEG was read into memory when the document was
// written, and its bytes held once more by the writer to learn their
// length: a build's memory rose by twice its largest image. Image data
// embedded as it stands goes from file to file.
TEST(PdfIncrementalWriterTest, ImageBytesGoFromFileToFileNotThroughMemory)
{
    TempDir dir;
    const QString jpeg = dir.filePath("scan.jpg");
    const QString jp2 = dir.filePath("scan.jp2");
    ASSERT_TRUE(ImageFixtures::writeImage(jpeg, PdfTestImages::noise(3200, 3200, 7), "JPEG", 95));
    ASSERT_TRUE(PdfTestImages::writeJpeg2000(jp2, PdfTestImages::noise(1000, 1000, 9)));
    const long long largest = std::max(QFileInfo(jpeg).size(), QFileInfo(jp2).size());
    ASSERT_GT(largest, 4 << 20);
    const QString out = dir.filePath("scans.pdf");
    const long long rise = measuredInChild([&] {
        PdfPtr p = newPdf();
        beginDocument(p.get(), out);
        placeImage(p.get(), jpeg); // the libraries' first use out of the way
        resetMemoryPeak();
        const long long before = memoryPeak();
        for (const QString& image : {jpeg, jp2, jpeg})
            placeImage(p.get(), image);
        PDF_close(p.get());
        return memoryPeak() - before;
    });
    ASSERT_GE(rise, 0) << "the build failed";
    // The writer's own buffers may take a few megabytes while the document
    // is small (its 1 MB in-memory part and a piece read into it), and the
    // sanitizers' allocator about 6 MB (its caches for the copying threads,
    // its quarantine and stacks); one image held whole raises the peak by
    // its size, 12 MB.
    EXPECT_LT(rise, largest) << "the peak rose by " << rise << " bytes";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    const auto streams = PdfCheck::imageStreams(out);
    ASSERT_EQ(streams.size(), 4);
    EXPECT_TRUE(streams[0] == readFileBytes(jpeg) && streams[1] == readFileBytes(jpeg));
    EXPECT_TRUE(streams[2] == readFileBytes(jp2) && streams[3] == readFileBytes(jpeg));
}

// Copies with and without encryption: "" none, else the compatibility
// level of an encrypted document (RC4 128-bit, AES 128-bit).
class PdfIncrementalWriterCopyTest : public ::testing::TestWithParam<const char*>
{
};

// A stream whose data is pieces of a file, out of their order there and
// with other bytes between them, some past the bytes the writer holds in
// memory, is the pieces joined in the order given; encrypted, it is
// encrypted on the side into the room the writer left for it.
TEST_P(PdfIncrementalWriterCopyTest, StreamCopiedFromPiecesOfAFileIsThePiecesJoined)
{
    const std::string level = GetParam();
    TempDir dir;
    const QString jpeg = dir.filePath("scan.jpg");
    ASSERT_TRUE(ImageFixtures::writeImage(jpeg, PdfTestImages::noise(1200, 1200, 3), "JPEG"));
    const QByteArray bytes = readFileBytes(jpeg);
    ASSERT_GT(bytes.size(), 1 << 20);
    const qsizetype end = bytes.size() - 2000;
    const QByteArray first = bytes.left(1000), middle = bytes.mid(1000, end - 1000), last = bytes.mid(end);
    const QByteArray before = "unrelated", between = "also unrelated";
    const QString source = dir.writeFile("pieces.bin", before + last + between + first + "x" + middle);
    auto pieces = std::make_shared<PdfFilePieces>();
    pieces->path = utf8(source);
    pieces->stamp = PdfInputFile(pieces->path).stamp();
    const std::uint64_t firstAt = before.size() + last.size() + between.size();
    pieces->pieces = {
        {firstAt, first.size()}, {firstAt + first.size() + 1, middle.size()}, {before.size(), last.size()}};

    const QString out = dir.filePath("out.pdf");
    QPDF pdf;
    pdf.emptyPDF();
    {
        PdfParameters parameters;
        parameters.deterministic = true;
        if (!level.empty()) {
            parameters.set("compatibility", level);
            parameters.userPassword = "user";
            parameters.masterPassword = "owner";
        }
        PdfIncrementalWriter writer(pdf, std::make_unique<PdfOutputFile>(utf8(out)), utf8(out), parameters);
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string());
        image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(1200));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(1200));
        image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        image.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/DCTDecode"));
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 300] >>");
        page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
        page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q 300 0 0 300 0 0 cm /Im1 Do Q"));
        writer.copyStreamData(image, pieces);
        writer.addPage(pdf.makeIndirectObject(page));
        writer.finish("1.4", [] {});
    }
    const QString password = level.empty() ? QString() : QStringLiteral("user");
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, password)) << report.toStdString();
    EXPECT_TRUE(PdfCheck::imageStreams(out, password).value(0) == bytes);
    EXPECT_EQ(PdfCheck::encryption(out, password).encrypted, !level.empty());
}

INSTANTIATE_TEST_SUITE_P(Encryption, PdfIncrementalWriterCopyTest, ::testing::Values("", "1.4", "1.6"));

// Images placed on pages of their own, as a build places a folder of
// scans, leave about 1 KB each in memory (the output's record of the
// objects written; the allocator's own bookkeeping takes it just past 1 KB
// in an optimised build), so that a build of thousands of images stays
// flat; encrypted too (fault guarded: an encrypted document was held whole
// until its close, which kept each image's many kilobytes).
TEST_P(PdfIncrementalWriterCopyTest, MemoryStaysFlatAsImagesArePlaced)
{
    const std::string level = GetParam();
    TempDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    const QString png = dir.filePath("drawing.png");
    ASSERT_TRUE(ImageFixtures::writeImage(jpeg, ImageFixtures::pattern(256, 192), "JPEG"));
    ASSERT_TRUE(
        ImageFixtures::writeImage(png, ImageFixtures::pattern(192, 256).convertToFormat(QImage::Format_RGB888), "PNG"));
    ASSERT_GT(QFileInfo(jpeg).size() + QFileInfo(png).size(), 2 * 4096) << "an image held whole must stand out";
    const QString out = dir.filePath("images.pdf");
    // From one image to the other, the same number of pages waits to be written.
    const int measuredFrom = 300;
    const int measuredTo = measuredFrom + 512;
    const int count = measuredTo + 20;
    const long long growth = measuredInChild([&] {
        PdfPtr p = newPdf();
        if (!level.empty()) {
            PDF_set_parameter(p.get(), "compatibility", level.c_str());
            PDF_set_parameter(p.get(), "userpassword", "user");
        }
        beginDocument(p.get(), out);
        long long before = 0;
        long long perImage = -1;
        for (int i = 0; i < count; ++i) {
            if (i == measuredFrom)
                before = static_cast<long long>(heapInUse());
            if (i == measuredTo)
                perImage = (static_cast<long long>(heapInUse()) - before) / (measuredTo - measuredFrom);
            placeImage(p.get(), i % 2 ? png : jpeg);
        }
        PDF_close(p.get());
        return std::max(perImage, 0LL);
    });
    ASSERT_GE(growth, 0) << "the build failed";
    EXPECT_LT(growth, 1536) << "bytes kept for each image placed";
    const QString password = level.empty() ? QString() : QStringLiteral("user");
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, password)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(out, password), count);
}

// Fault guarded: a stream of an imported page that the output compresses
// (an image stored uncompressed) was read whole into memory and then
// compressed: a page of a 2 GB file took 2.7 GB, and a cancel inside it
// waited for the copies of that buffer. It is compressed as it is read.
TEST(PdfIncrementalWriterTest, LargeImportedStreamIsCompressedAsItIsRead)
{
    TempDir dir;
    const QString source = dir.filePath("large.pdf");
    const std::uint64_t bytes = std::uint64_t(512) << 20;
    ASSERT_TRUE(SparsePdf::write(utf8(source), bytes));
    const QString out = dir.filePath("out.pdf");
    resetMemoryPeak();
    const long long before = memoryPeak();
    {
        PdfPtr p = newPdf();
        ASSERT_EQ(beginDocument(p.get(), out), 1);
        const int doc = PDF_open_pdi(p.get(), utf8(source).c_str(), "", 0);
        ASSERT_GE(doc, 0);
        ASSERT_TRUE(placeImportedPage(p.get(), doc, 1));
        PDF_close_pdi(p.get(), doc);
        PDF_close(p.get());
    }
    const long long grown = memoryPeak() - before;
    EXPECT_LT(grown, 128ll << 20) << "held while the page was written, for a stream of " << bytes;
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(out), 1);
    EXPECT_LT(QFileInfo(out).size(), 8 << 20) << "the zeros of the image compressed";
}
